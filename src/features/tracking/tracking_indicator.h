#pragma once

#include <QToolButton>

#include <memory>

namespace orvane {

class TrackingCubit;
struct TrackingState;

// The app bar's word on location tracking: nothing while off, a location mark while this device's position
// is being recorded, a warning mark while tracking is on for the business but this device shares nothing.
class TrackingIndicator : public QToolButton
{
    Q_OBJECT

public:
    TrackingIndicator(std::shared_ptr<TrackingCubit> cubit, QWidget *parent = nullptr);

    void render(const TrackingState &state);

private:
    std::shared_ptr<TrackingCubit> m_cubit;
};

} // namespace orvane
