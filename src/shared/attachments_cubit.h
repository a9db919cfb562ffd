#pragma once

#include "core/state/cubit.h"
#include "shared/attachments_state.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiException;
class FilesRepository;

// The attachment list of one document ("invoice"), payment ("payment") or expense ("expense") being
// edited. A picked file is uploaded at once; for a saved owner it is linked at once too, for a new one it
// waits as a draft until `commit` links it to the id the save gave. Keeps no file contents.
class AttachmentsCubit : public Cubit<AttachmentsState>
{
    Q_OBJECT

public:
    AttachmentsCubit(FilesRepository &repository, std::optional<QString> ownerId, QString ownerType);

    const QString &ownerType() const { return m_ownerType; }
    const std::optional<QString> &ownerId() const { return m_ownerId; }

    // The saved owner's list from the server; nothing for a new owner.
    QCoro::Task<> load();
    // Uploads one file and adds it (linked at once for a saved owner). Refused while an upload runs.
    QCoro::Task<> add(QByteArray bytes, QString mimeType, QString name);
    // Unlinks a linked entry and drops it; an unlinked draft is dropped without a request.
    QCoro::Task<> remove(AttachmentDraft draft);
    // The file's content, or none when it cannot be had.
    QCoro::Task<std::optional<QByteArray>> bytes(AttachmentDraft draft);
    // Links every entry without a link to `savedId`, in list order, each taking its link id as soon as it
    // is linked so that a later commit links only the rest. Never throws: true once every entry is linked
    // (the list of a new owner is then emptied for the next record); false after a failure, which is
    // published as the state's error.
    QCoro::Task<bool> commit(QString savedId);

private:
    void fail(const ApiException &error);

    FilesRepository *m_repository;
    std::optional<QString> m_ownerId;
    QString m_ownerType;
};

} // namespace orvane
