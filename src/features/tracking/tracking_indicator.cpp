/*
 * Draws one tracking state as the look of a tool button: hidden while off, a green mark while
 * positions are recorded, an amber one when the device shares nothing. The constructor draws the
 * current state itself, since the connection only brings later changes.
 */
#include "features/tracking/tracking_indicator.h"

#include "features/tracking/tracking_cubit.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"

using namespace Qt::StringLiterals;

namespace orvane {

TrackingIndicator::TrackingIndicator(std::shared_ptr<TrackingCubit> cubit, QWidget *parent)
    : QToolButton(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(u"trackingIndicator"_s);
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setFocusPolicy(Qt::TabFocus);
    connect(m_cubit.get(), &HolderBase::changed, this, [this] { render(m_cubit->state()); });
    render(m_cubit->state());
}

void TrackingIndicator::render(const TrackingState &state)
{
    switch (state.status) {
    case TrackingStatus::off:
        setVisible(false);
        return;
    case TrackingStatus::active: {
        setIcon(AppIcons::named(u"my_location"_s, AppColors::success()));
        QString tip = u"Your location is being recorded for your team"_s;
        // The time is added only once a post has been accepted; a post at 14:05 ends the tip with
        // "(last at 2:05 PM)".
        if (state.lastRecordedAt)
            tip += u" (last at "_s + state.lastRecordedAt->toString(u"h:mm AP"_s) + u")"_s;
        setToolTip(tip);
        break;
    }
    case TrackingStatus::denied:
        setIcon(AppIcons::named(u"location_off"_s, AppColors::amberDark()));
        setToolTip(
            u"Location tracking is on for this business, but this device does not share its location"_s);
        break;
    }
    // Runs after the switch because it copies the tip just set there.
    setAccessibleName(toolTip());
    setVisible(true);
}

} // namespace orvane

#include "moc_tracking_indicator.cpp"
