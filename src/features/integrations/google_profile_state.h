#pragma once

#include "data/models/integrations.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

enum class GoogleStage { loading, notConnected, pickLocation, ready, failure };

// The Google listing screen's state.
struct GoogleProfileState
{
    GoogleStage stage = GoogleStage::loading;
    std::optional<QString> email; // the signed-in Google account
    QList<GoogleLocation> locations; // to choose from
    std::optional<GoogleProfileInfo> profile;
    std::optional<GoogleReviews> reviews;
    bool busy = false;
    std::optional<QString> message; // a success to show
    std::optional<QString> error; // a failure to show (the failure stage's text)
    int revision = 0;

    bool operator==(const GoogleProfileState &) const = default;
};

} // namespace orvane
