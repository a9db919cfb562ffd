/*
 * Fetches, uploads and attaches server files, keeping fetched ones in a memo limited by bytes.
 * get() looks there first and on a miss fetches and calls remember(), which drops the entries
 * longest unused through forget() until the new one fits. m_memo, m_uses and m_memoBytes describe
 * the same entries and must change together. An upload does not enter the memo, so the first get()
 * of a new file still asks the server.
 */
#include "data/repositories/files_repository.h"

#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
// What an entry costs besides its content: its texts and bookkeeping, roughly.
constexpr qsizetype kEntryOverhead = 256;
} // namespace

FilesRepository::FilesRepository(ApiClient &api, qsizetype memoBytes)
    : m_api(&api)
    , m_budget(memoBytes)
{ }

void FilesRepository::forget(const QString &fileId)
{
    const auto it = m_memo.find(fileId);
    if (it == m_memo.end())
        return;
    m_memoBytes -= it->bytes;
    // fileId may refer into this very list, as when remember() passes m_uses.back(), so it must
    // not be read after this erase. The hash entry is removed by iterator for that reason.
    m_uses.erase(it->use);
    m_memo.erase(it);
}

void FilesRepository::remember(const QString &fileId, const StoredFile &file)
{
    // Two overlapping get() calls can both miss and fetch the same file; without this its bytes
    // would be counted twice.
    forget(fileId);
    const qsizetype bytes = kEntryOverhead + (file.content ? file.content->size() : 0);
    if (bytes > m_budget)
        return; // larger than the whole memo: fetched again when asked again
    // With a budget of 1000 and 900 held, a file of 144 bytes costs 256 + 144 = 400, so entries go
    // until at most 600 remain.
    while (m_memoBytes + bytes > m_budget && !m_uses.empty())
        forget(m_uses.back());
    m_uses.push_front(fileId);
    m_memo.insert(fileId, Entry {file, bytes, m_uses.begin()});
    m_memoBytes += bytes;
}

QCoro::Task<StoredFile> FilesRepository::get(QString fileId)
{
    const auto it = m_memo.find(fileId);
    if (it != m_memo.end()) {
        // Splicing moves the node to the front without copying it, so the stored iterator stays
        // valid.
        m_uses.splice(m_uses.begin(), m_uses, it->use);
        // A copy: handed the memo's own record as it stands, the task's result would move its bytes out of
        // the memo, and the next printout would get the picture empty.
        const StoredFile &kept = it->file;
        co_return kept;
    }
    const QString path = repo::path(u"/files"_s, {fileId});
    const QJsonValue answer = co_await m_api->get(path);
    const StoredFile file = repo::recordOf<StoredFile>(answer);
    remember(fileId, file);
    co_return file;
}

QCoro::Task<std::optional<QByteArray>> FilesRepository::bytesOrNull(std::optional<QString> fileId)
{
    if (!fileId)
        co_return std::nullopt;
    std::optional<StoredFile> file;
    try {
        file = co_await get(*fileId);
    } catch (...) {
        co_return std::nullopt; // printing goes on without the picture
    }
    co_return file->content;
}

QCoro::Task<StoredFile> FilesRepository::upload(QByteArray bytes, QString mimeType, QString name)
{
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"mimeType"_s, mimeType);
    body.insert(u"dataBase64"_s, QString::fromLatin1(bytes.toBase64()));
    const QJsonValue answer = co_await m_api->post(u"/files"_s, QJsonValue(body));
    co_return repo::recordOf<StoredFile>(answer);
}

QCoro::Task<QList<Attachment>> FilesRepository::attachments(QString ownerType, QString ownerId)
{
    const QueryMap query {repo::param(u"ownerType"_s, ownerType), repo::param(u"ownerId"_s, ownerId)};
    const QJsonValue answer = co_await m_api->get(u"/attachments"_s, query);
    co_return repo::recordsOf<Attachment>(answer);
}

QCoro::Task<QList<Attachment>> FilesRepository::attach(QString ownerType, QString ownerId, QString fileId)
{
    QJsonObject body;
    body.insert(u"ownerType"_s, ownerType);
    body.insert(u"ownerId"_s, ownerId);
    body.insert(u"fileId"_s, fileId);
    const QJsonValue answer = co_await m_api->post(u"/attachments"_s, QJsonValue(body));
    co_return repo::recordsOf<Attachment>(answer);
}

QCoro::Task<> FilesRepository::detach(QString attachmentId)
{
    const QString path = repo::path(u"/attachments"_s, {attachmentId});
    co_await m_api->del(path);
}

} // namespace orvane
