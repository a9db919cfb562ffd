/*
 * Passes theme changes on to callbacks through the signal of one shared notifier object. The owner
 * is the context of the connection, so Qt drops the callback when the owner is destroyed.
 */
#include "shared/design/theme_follow.h"

#include <QObject>

namespace orvane {

namespace {

class ThemeNotifier : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void changed();

public:
    static ThemeNotifier &instance()
    {
        static ThemeNotifier notifier;
        return notifier;
    }

    void notify() { Q_EMIT changed(); }
};

} // namespace

void followTheme(QObject *owner, std::function<void()> restyle)
{
    if (!owner || !restyle)
        return;
    // Has to run before the move below, which gives the function away.
    restyle();
    onThemeChanged(owner, std::move(restyle));
}

void onThemeChanged(QObject *owner, std::function<void()> restyle)
{
    if (!owner || !restyle)
        return;
    QObject::connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, owner, std::move(restyle));
}

void notifyThemeChanged()
{
    ThemeNotifier::instance().notify();
}

} // namespace orvane

#include "theme_follow.moc"
