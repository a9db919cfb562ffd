#include "core/keyboard/modal_type_ahead.h"

#include <QApplication>
#include <QWindow>

#include <cstring>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORVANE_MODAL_TYPE_AHEAD 1
#endif

namespace orvane {

namespace {

constexpr int kGiveUpMs = 2000;
constexpr int kTickMs = 50;

#ifdef ORVANE_MODAL_TYPE_AHEAD

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The program's window with this X window, among those that have one.
QWindow *windowOf(xcb_window_t id)
{
    if (id == XCB_NONE)
        return nullptr;
    const auto windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (window->handle() && window->winId() == id)
            return window;
    }
    return nullptr;
}

// Whether `window` is `ancestor` or lies above it, through parents and the windows it is transient for.
bool within(const QWindow *window, const QWindow *ancestor)
{
    for (const QWindow *w = window; w; w = w->parent() ? w->parent() : w->transientParent()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Whether the open modal window keeps key events from `window`, as Qt decides it.
bool blocked(QWindow *window)
{
    if (QApplication::activePopupWidget())
        return false; // an open popup takes the keys whatever the modal window
    QWindow *modal = QGuiApplication::modalWindow();
    if (!modal || !modal->isVisible())
        return false;
    QWindow *top = window;
    while (top->parent())
        top = top->parent();
    if (within(top, modal))
        return false; // the modal window itself, or a window it opened
    if (modal->modality() == Qt::WindowModal)
        return within(modal, top);
    return true;
}

const xcb_key_press_event_t &keyEvent(const std::array<std::uint8_t, 32> &bytes)
{
    return *reinterpret_cast<const xcb_key_press_event_t *>(bytes.data());
}

#endif

} // namespace

ModalTypeAhead::ModalTypeAhead(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalTypeAhead::tick);
}

ModalTypeAhead::~ModalTypeAhead()
{
    uninstall();
}

void ModalTypeAhead::install()
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    if (m_installed || !qApp || QGuiApplication::platformName() != QLatin1String("xcb") || !connection())
        return;
    QWindow *focus = QGuiApplication::focusWindow();
    m_focus = focus && focus->handle() ? focus->winId() : XCB_NONE;
    qApp->installNativeEventFilter(this);
    m_installed = true;
#endif
}

void ModalTypeAhead::uninstall()
{
    if (!m_installed || !qApp)
        return;
    qApp->removeNativeEventFilter(this);
    m_installed = false;
    m_held.clear();
    m_sent.clear();
    m_requeued = 0;
    m_timer.stop();
}

bool ModalTypeAhead::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return onKey(event);
    case XCB_FOCUS_IN: {
        const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
        // Focus that only follows the pointer over a window changes nothing, for Qt as here.
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            onFocusIn(focus->event);
            flush();
        }
        return false;
    }
    case XCB_FOCUS_OUT: {
        const auto *focus = static_cast<const xcb_focus_out_event_t *>(message);
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            m_focus = XCB_NONE;
            flush();
        }
        return false;
    }
    default:
        return false;
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}

bool ModalTypeAhead::onKey(const void *message)
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    const auto &event = *static_cast<const xcb_key_press_event_t *>(message);
    if (m_held.empty() && m_sent.empty() && !QGuiApplication::modalWindow())
        return false;
    Key key;
    std::memcpy(key.bytes.data(), &event, key.bytes.size());
    key.since.start();

    if (!m_sent.empty()) {
        const auto &sent = keyEvent(m_sent.front().bytes);
        const bool back = (event.response_type & 0x80)
            && (event.response_type & 0x7f) == (sent.response_type & 0x7f) && event.detail == sent.detail
            && event.time == sent.time && event.state == sent.state && event.event == sent.event;
        if (back) {
            m_sent.pop_front();
            if (deliverable(event.event))
                return false;
            // The focus left the modal window again: the key waits, before those that came after it.
            hold(key, true);
            return true;
        }
    }
    // Keys stay in the order they were typed: behind those still waiting or on their way.
    if (m_held.empty() && m_sent.empty() && deliverable(event.event))
        return false;
    hold(key, false);
    flush();
    return true;
#else
    Q_UNUSED(message)
    return false;
#endif
}

void ModalTypeAhead::onFocusIn(std::uint32_t window)
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    // Qt passes the focus of a blocked window on to the modal window and keeps its own focus where it was.
    QWindow *target = windowOf(window);
    if (target && !blocked(target))
        m_focus = window;
#else
    Q_UNUSED(window)
#endif
}

bool ModalTypeAhead::deliverable(std::uint32_t window) const
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    // Qt sends a key to the window it holds focused, else to the one the event came for.
    QWindow *target = windowOf(m_focus != XCB_NONE ? m_focus : window);
    return !target || !blocked(target);
#else
    Q_UNUSED(window)
    return true;
#endif
}

void ModalTypeAhead::hold(Key key, bool first)
{
    if (first)
        m_held.insert(m_held.begin() + static_cast<std::ptrdiff_t>(m_requeued++), std::move(key));
    else
        m_held.push_back(std::move(key));
    if (!m_timer.isActive())
        m_timer.start();
}

void ModalTypeAhead::flush()
{
#ifdef ORVANE_MODAL_TYPE_AHEAD
    if (m_held.empty())
        return;
    xcb_connection_t *x = connection();
    QWindow *modal = QGuiApplication::modalWindow();
    if (!x)
        return;
    // To the modal window while one is open, else (it closed meanwhile) where each key was going.
    const xcb_window_t to = modal && modal->isVisible() && modal->handle() ? modal->winId() : XCB_NONE;
    if (to != XCB_NONE && !deliverable(to))
        return;
    for (Key &key : m_held) {
        auto &event = *reinterpret_cast<xcb_key_press_event_t *>(key.bytes.data());
        if (to != XCB_NONE) {
            event.event = to;
            event.child = XCB_NONE;
        }
        // An empty event mask sends the event to the client that made the window: this program.
        xcb_send_event(x, false, event.event, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        key.since.start();
        m_sent.push_back(std::move(key));
    }
    xcb_flush(x);
    m_held.clear();
    m_requeued = 0;
#endif
}

void ModalTypeAhead::tick()
{
    // What did not come back or could not be sent in time is given up.
    while (!m_sent.empty() && m_sent.front().since.hasExpired(kGiveUpMs))
        m_sent.pop_front();
    if (!m_held.empty() && m_held.front().since.hasExpired(kGiveUpMs)) {
        m_held.clear();
        m_requeued = 0;
    }
    flush();
    if (m_held.empty() && m_sent.empty())
        m_timer.stop();
}

} // namespace orvane
