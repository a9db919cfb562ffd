#pragma once

#include <QObject>

class QWidget;

namespace orvane {

// Whether the platform asks applications to turn animations off. Off unless the platform layer says so;
// animated controls follow changes while they are shown.
class ReduceMotion : public QObject
{
    Q_OBJECT

public:
    static ReduceMotion &instance();

    bool on() const { return m_on; }
    void setOn(bool on);

Q_SIGNALS:
    void changed(bool on);

private:
    ReduceMotion() = default;
    bool m_on = false;
};

// True when animations are to be left out.
bool reduceMotion(const QWidget *context = nullptr);

} // namespace orvane
