#pragma once

#include "data/models/utilities.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <list>
#include <optional>

namespace orvane {

class ApiClient;

// Files kept on the server (pictures, PDFs) and their attachment to documents, payments and expenses.
// Fetched files are remembered for the run, least recently used first out once their content passes the
// memo's byte budget, so that printing fetches each picture once. Announces nothing.
class FilesRepository
{
public:
    static constexpr qsizetype defaultMemoBytes = 32 * 1024 * 1024;

    explicit FilesRepository(ApiClient &api, qsizetype memoBytes = defaultMemoBytes);

    // From the memo, else fetched (and remembered).
    QCoro::Task<StoredFile> get(QString fileId);
    // The file's content; none for no id, a failed fetch or a file without content. Never fails.
    QCoro::Task<std::optional<QByteArray>> bytesOrNull(std::optional<QString> fileId);
    QCoro::Task<StoredFile> upload(QByteArray bytes, QString mimeType, QString name);
    // `ownerType` is "invoice", "payment" or "expense".
    QCoro::Task<QList<Attachment>> attachments(QString ownerType, QString ownerId);
    // Answers the owner's attachments after the change.
    QCoro::Task<QList<Attachment>> attach(QString ownerType, QString ownerId, QString fileId);
    QCoro::Task<> detach(QString attachmentId);

    // What the memo holds now, for the curious (and the tests).
    qsizetype memoBytes() const { return m_memoBytes; }
    bool remembers(const QString &fileId) const { return m_memo.contains(fileId); }

private:
    struct Entry
    {
        StoredFile file;
        qsizetype bytes = 0;
        std::list<QString>::iterator use;
    };

    void remember(const QString &fileId, const StoredFile &file);
    void forget(const QString &fileId);

    ApiClient *m_api;
    qsizetype m_budget;
    qsizetype m_memoBytes = 0;
    QHash<QString, Entry> m_memo;
    std::list<QString> m_uses; // most recent first
};

} // namespace orvane
