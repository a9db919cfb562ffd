/*
 * Keeps the Windows animation flag up to date by reading it at construction and again from a
 * native event filter on the application. The application object must therefore exist before a
 * source is created.
 */
#include "platform/motion_source.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace orvane {

namespace {

bool clientAreaAnimation()
{
    BOOL on = TRUE;
    // When the flag cannot be read, animations count as on.
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0))
        return true;
    return on != FALSE;
}

// The client-area animation flag of SystemParametersInfo, read again on every WM_SETTINGCHANGE.
class WindowsMotionSource : public MotionSource, public QAbstractNativeEventFilter
{
public:
    explicit WindowsMotionSource(QObject *parent)
        : MotionSource(parent)
        , m_reduced(!clientAreaAnimation())
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~WindowsMotionSource() override
    {
        // The application object may already be gone when this source is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool reduced() const override { return m_reduced; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        // The cast is valid only for the event type checked above.
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SETTINGCHANGE) {
            const bool reduced = !clientAreaAnimation();
            // The message also announces unrelated settings, so only a changed value is signalled.
            if (reduced != m_reduced) {
                m_reduced = reduced;
                Q_EMIT reducedChanged(reduced);
            }
        }
        // False lets the message travel on to its usual receivers.
        return false;
    }

private:
    bool m_reduced;
};

} // namespace

MotionSource *createSystemMotionSource(QObject *parent)
{
    return new WindowsMotionSource(parent);
}

} // namespace orvane
