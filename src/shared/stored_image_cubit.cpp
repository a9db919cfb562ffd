/*
 * Starts out loading, awaits one request to the repository and publishes one finished state.
 */
#include "shared/stored_image_cubit.h"

#include "data/repositories/files_repository.h"

namespace orvane {

StoredImageCubit::StoredImageCubit(FilesRepository &repository, QString fileId)
    : Cubit(StoredImageState {})
    , m_repository(&repository)
    , m_fileId(std::move(fileId))
{ }

QCoro::Task<> StoredImageCubit::load()
{
    auto self = selfAs<StoredImageCubit>();
    auto pending = request(&FilesRepository::bytesOrNull, m_repository, std::optional<QString>(m_fileId));
    std::optional<QByteArray> bytes = co_await std::move(pending);
    // An answer without bytes is published too: with loading false, failed() then turns true.
    emit(StoredImageState {false, std::move(bytes)});
}

} // namespace orvane

#include "moc_stored_image_cubit.cpp"
