/*
 * Chooses between an error view and a loading view by load status: each failure call builds a new
 * ErrorRetry, while any other status counts as loading.
 */
#include "shared/waiting_view.h"

#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/state_switcher.h"

using namespace Qt::StringLiterals;

namespace orvane {

void showWaiting(StateSwitcher &switcher, LoadStatus status, const std::optional<QString> &error,
                 std::function<void()> retry)
{
    if (status == LoadStatus::failure)
        switcher.show(u"failure"_s, new ErrorRetry(error.value_or(u"Could not load"_s), std::move(retry)));
    else if (switcher.key() != u"loading"_s)
        switcher.show(u"loading"_s, new LoadingView);
}

} // namespace orvane
