/*
 * Keeps the attachment list and runs its uploads, links and unlinks as coroutines that wait for a
 * request and then publish a changed state. An entry's `id` tells its stage: none while the file
 * is only uploaded, set once it is linked. With an owner id, add links right after the upload and
 * reads the list again through load; without one, drafts collect until commit links them. State is
 * read again after a wait, since other calls may have changed it meanwhile.
 */
#include "shared/attachments_cubit.h"

#include "core/api_result.h"
#include "data/repositories/files_repository.h"

namespace orvane {

namespace {

AttachmentDraft draftOf(const Attachment &attachment)
{
    return AttachmentDraft {attachment.id, attachment.fileId, attachment.name, attachment.mimeType};
}

} // namespace

AttachmentsCubit::AttachmentsCubit(FilesRepository &repository, std::optional<QString> ownerId,
                                   QString ownerType)
    : Cubit(AttachmentsState {})
    , m_repository(&repository)
    , m_ownerId(std::move(ownerId))
    , m_ownerType(std::move(ownerType))
{ }

void AttachmentsCubit::fail(const ApiException &error)
{
    AttachmentsState next = state();
    next.busy = false;
    // A blank message becomes none, so that whoever shows the error puts its own text in its
    // place.
    next.error = error.message().trimmed().isEmpty() ? std::nullopt : std::optional<QString>(error.message());
    // Two failures with the same text would otherwise publish equal states, and the second would
    // go unnoticed.
    ++next.errorRev;
    emit(std::move(next));
}

QCoro::Task<> AttachmentsCubit::load()
{
    auto self = selfAs<AttachmentsCubit>();
    if (!m_ownerId)
        co_return;
    auto pending = request(&FilesRepository::attachments, m_repository, m_ownerType, *m_ownerId);
    ApiResult<QList<Attachment>> listed = co_await attempt(std::move(pending));
    if (!listed) {
        fail(listed.error());
        co_return;
    }
    // Starting from a fresh state clears `busy` and the error, which is how an add that ends in
    // load finishes.
    AttachmentsState next;
    for (const Attachment &attachment : std::as_const(*listed))
        next.items.append(draftOf(attachment));
    // The count must carry over: falling from 2 to 0 would look like a new failure to a control
    // that compares it.
    next.errorRev = state().errorRev;
    emit(std::move(next));
}

QCoro::Task<> AttachmentsCubit::add(QByteArray bytes, QString mimeType, QString name)
{
    auto self = selfAs<AttachmentsCubit>();
    if (state().busy)
        co_return;
    // Published before the first wait, so a second add started during the upload is refused by the
    // check above.
    AttachmentsState busy = state();
    busy.busy = true;
    busy.error.reset();
    emit(std::move(busy));

    auto uploading = request(&FilesRepository::upload, m_repository, std::move(bytes), std::move(mimeType),
                             std::move(name));
    ApiResult<StoredFile> stored = co_await attempt(std::move(uploading));
    if (!stored) {
        fail(stored.error());
        co_return;
    }
    if (!m_ownerId) {
        AttachmentsState next = state();
        // The name and type are those the upload answered with, not the ones passed in.
        next.items.append(AttachmentDraft {std::nullopt, stored->id, stored->name, stored->mimeType});
        next.busy = false;
        emit(std::move(next));
        co_return;
    }
    auto linking = request(&FilesRepository::attach, m_repository, m_ownerType, *m_ownerId, stored->id);
    ApiResult<QList<Attachment>> linked = co_await attempt(std::move(linking));
    if (!linked) {
        fail(linked.error());
        co_return;
    }
    // Replaces the whole list, so the new entry arrives with its link id. Success and failure in
    // load both clear `busy`.
    co_await load();
}

QCoro::Task<> AttachmentsCubit::remove(AttachmentDraft draft)
{
    auto self = selfAs<AttachmentsCubit>();
    // No id means a draft that was never linked; an empty id means commit linked it but could not
    // learn the link. Neither can be detached, so both are just dropped from the list.
    if (draft.id && !draft.id->isEmpty()) {
        auto pending = request(&FilesRepository::detach, m_repository, *draft.id);
        ApiResult<void> detached = co_await attempt(std::move(pending));
        if (!detached) {
            fail(detached.error());
            co_return;
        }
    }
    AttachmentsState next = state();
    // Entries are compared by all their fields, so two links to the same file stay apart by their
    // ids.
    next.items.removeAll(draft);
    next.busy = false;
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<std::optional<QByteArray>> AttachmentsCubit::bytes(AttachmentDraft draft)
{
    auto self = selfAs<AttachmentsCubit>();
    auto pending = request(&FilesRepository::bytesOrNull, m_repository, std::optional<QString>(draft.fileId));
    std::optional<QByteArray> content = co_await std::move(pending);
    co_return content;
}

QCoro::Task<bool> AttachmentsCubit::commit(QString savedId)
{
    auto self = selfAs<AttachmentsCubit>();
    // A copy, because the state can change at each wait below. Files added after this point are
    // not part of this commit.
    QList<AttachmentDraft> waiting;
    for (const AttachmentDraft &draft : state().items) {
        if (!draft.id)
            waiting.append(draft);
    }
    // One at a time, stopping at the first failure. If the second of three fails, the first
    // already has its id, and the next commit sends only the other two.
    for (const AttachmentDraft &draft : std::as_const(waiting)) {
        auto pending = request(&FilesRepository::attach, m_repository, m_ownerType, savedId, draft.fileId);
        ApiResult<QList<Attachment>> linked = co_await attempt(std::move(pending));
        if (!linked) {
            fail(linked.error());
            co_return false;
        }
        // The link of this file that no entry holds yet (the same file may be attached twice).
        const auto linkOf = [this, &draft](const QList<Attachment> &links) -> std::optional<QString> {
            // Read from the current state at each call, so ids given earlier in this loop count as
            // taken. With one file attached twice, the first entry takes link a; when the next
            // answer lists a and b, the second takes b.
            QStringList taken;
            for (const AttachmentDraft &item : state().items) {
                if (item.id)
                    taken.append(*item.id);
            }
            std::optional<QString> found;
            for (const Attachment &attachment : links) {
                if (attachment.fileId == draft.fileId && !taken.contains(attachment.id))
                    found = attachment.id;
            }
            return found;
        };
        std::optional<QString> linkId = linkOf(*linked);
        if (!linkId) {
            // The answer did not show it: the owner's list does, so that removing the entry later unlinks it.
            auto listing = request(&FilesRepository::attachments, m_repository, m_ownerType, savedId);
            ApiResult<QList<Attachment>> listed = co_await attempt(std::move(listing));
            if (listed)
                linkId = linkOf(*listed);
        }
        AttachmentsState next = state();
        // The entry may have been removed during the request, and then there is nothing to mark.
        // Of two equal drafts the first is found; once it has an id, the next search finds the
        // other.
        const qsizetype at = next.items.indexOf(draft);
        if (at >= 0) {
            // A link found nowhere still counts as made: an empty id keeps it from going again.
            next.items[at].id = linkId.value_or(QString());
            emit(std::move(next));
        }
    }
    if (!m_ownerId) {
        // Ready for the next new record; a file added while this ran stays for it.
        AttachmentsState next;
        for (const AttachmentDraft &item : state().items) {
            if (!item.id && !waiting.contains(item))
                next.items.append(item);
        }
        // An upload may still be running, so its flag must survive the emptying of the list.
        next.busy = state().busy;
        next.errorRev = state().errorRev;
        emit(std::move(next));
    }
    co_return true;
}

} // namespace orvane

#include "moc_attachments_cubit.cpp"
