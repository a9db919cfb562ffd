#include "features/utilities/drive_cubit.h"

#include "data/repositories/utilities_repository.h"
#include "platform/url_opener.h"

using namespace Qt::StringLiterals;

namespace orvane {

DriveCubit::DriveCubit(UtilitiesRepository &repository)
    : Cubit(std::nullopt)
    , m_repository(&repository)
{ }

QCoro::Task<> DriveCubit::load()
{
    auto self = selfAs<DriveCubit>();
    auto pending = request(&UtilitiesRepository::driveStatus, m_repository);
    ApiResult<DriveStatus> status = co_await attempt(std::move(pending));
    emit(status ? std::optional<DriveStatus>(status.value()) : std::optional<DriveStatus>(DriveStatus {}));
}

QCoro::Task<ApiResult<QString>> DriveCubit::authUrl()
{
    auto self = selfAs<DriveCubit>();
    auto pending = request(&UtilitiesRepository::driveAuthUrl, m_repository);
    ApiResult<QString> url = co_await attempt(std::move(pending));
    co_return url;
}

QCoro::Task<ApiResult<void>> DriveCubit::disconnect()
{
    auto self = selfAs<DriveCubit>();
    auto pending = request(&UtilitiesRepository::driveDisconnect, m_repository);
    ApiResult<void> done = co_await attempt(std::move(pending));
    // One whose answer never came, or that the server failed on, may have removed the link all the same.
    if ((done || done.error().mayHaveLanded()) && !isClosed())
        co_await load();
    co_return done;
}

bool DriveCubit::signInAllowed(const QUrl &url)
{
    // The program's one rule for sign-in pages, with the sign-in hosts of the build.
    return isAllowedSignInUrl(url, signInHosts());
}

} // namespace orvane

#include "moc_drive_cubit.cpp"
