#include "core/keyboard/held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace orvane {

namespace {

// Where the display would send a key now: an open list (a suggestion list hands keys to its box), else the
// focused widget.
QWidget *keyReceiver()
{
    if (QWidget *grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

} // namespace

HeldKeys::HeldKeys(QObject *owner, Rule holds)
    : QObject(owner)
    , m_holds(std::move(holds))
{
    qApp->installEventFilter(this);
}

HeldKeys::~HeldKeys()
{
    qApp->removeEventFilter(this);
}

void HeldKeys::release(QWidget *fallback)
{
    qApp->removeEventFilter(this);
    m_holding = false;
    const auto keys = std::move(m_keys);
    m_keys.clear();
    QPointer<QWidget> spare = fallback;
    // Each key goes where the keyboard is when its turn comes: a Tab moves the focus on and the keys behind
    // it follow, instead of all landing where the focus first was.
    for (const auto &key : keys) {
        QWidget *target = keyReceiver();
        if (!target)
            target = spare;
        if (!target)
            return;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       ushort(key->count()));
        QApplication::sendEvent(target, &copy);
    }
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!widget || !m_holds(widget, *key))
        return false;
    if (event->type() == QEvent::KeyPress)
        m_pressed.insert(key->key());
    else if (!m_pressed.contains(key->key()))
        return false; // the release of a key pressed before the wait began
    m_keys.push_back(std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                                 key->isAutoRepeat(), ushort(key->count())));
    return true;
}

} // namespace orvane
