#pragma once

#include <QObject>

namespace orvane {

// Where the desktop says whether applications should leave animations out. Tells its value at once and
// again whenever the desktop's setting changes.
class MotionSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool reduced() const = 0;

Q_SIGNALS:
    void reducedChanged(bool reduced);
};

// The desktop's own setting. Windows: the client-area animation flag, followed on every settings change.
// Linux: the desktop's animation key where the desktop exposes one (read and followed through gsettings),
// otherwise animations stay on.
MotionSource *createSystemMotionSource(QObject *parent);

} // namespace orvane
