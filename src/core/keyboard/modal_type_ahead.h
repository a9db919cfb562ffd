#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>

namespace orvane {

// Keys typed while the keyboard focus moves to a modal window that has just opened go to that window.
//
// On X11 a window manager hands the input focus to a new window some milliseconds after it is mapped.
// Until then the X server sends the keys to the window under it, which the modal window blocks, and Qt
// drops key events aimed at a blocked window before anyone can see them: the first letters typed into a
// dialog opened from the keyboard were lost. This filter sees the X events before Qt does, keeps the key
// events that Qt would drop while a modal window is open, and once the modal window can take them (it
// has the focus, or no window of the program has) sends them again to that window through the X server,
// so that they come back in order behind the focus change, and Qt turns them into key events of the
// dialog's focused field. Keys that wait longer than two seconds (the modal window never got the focus)
// are dropped, as Qt would have dropped them.
//
// Does nothing on other platforms than xcb.
class ModalTypeAhead : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit ModalTypeAhead(QObject *parent = nullptr);
    ~ModalTypeAhead() override;

    // Starts and stops watching the application's X events.
    void install();
    void uninstall();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // One X key event as it came, and when it was kept or sent.
    struct Key
    {
        std::array<std::uint8_t, 32> bytes {};
        QElapsedTimer since;
    };

    bool onKey(const void *event);
    void onFocusIn(std::uint32_t window);
    // Whether Qt would deliver a key event that came for `window`, given where it holds the focus.
    bool deliverable(std::uint32_t window) const;
    void hold(Key key, bool first);
    // Sends the kept keys to the modal window when it can take them.
    void flush();
    void tick();

    bool m_installed = false;
    // The X window that Qt takes as having the focus (0: none), as its focus events left it.
    std::uint32_t m_focus = 0;
    std::deque<Key> m_held;
    // Keys sent again and not yet back, oldest first.
    std::deque<Key> m_sent;
    // How many keys that came back sent and still could not be delivered were put before the held ones.
    std::size_t m_requeued = 0;
    QTimer m_timer;
};

} // namespace orvane
