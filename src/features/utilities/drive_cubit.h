#pragma once

#include "core/api_result.h"
#include "core/state/cubit.h"
#include "data/models/utilities.h"

#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace orvane {

class UtilitiesRepository;

// The link that copies each server backup to Google Drive: none while the status is being fetched; a status
// that could not be fetched reads as a server without Drive copies.
class DriveCubit : public Cubit<std::optional<DriveStatus>>
{
    Q_OBJECT

public:
    explicit DriveCubit(UtilitiesRepository &repository);

    QCoro::Task<> load();
    // The Google sign-in address the server prepares.
    QCoro::Task<ApiResult<QString>> authUrl();
    // Removes the link, then loads the status again. A refused one keeps the status as it was; one whose
    // answer never came, or that the server failed on, loads it again too.
    QCoro::Task<ApiResult<void>> disconnect();

    // Whether a sign-in address may be opened in the browser: https on Google's sign-in host only.
    static bool signInAllowed(const QUrl &url);

private:
    UtilitiesRepository *m_repository;
};

} // namespace orvane
