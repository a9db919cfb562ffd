#include "core/keyboard/pick_on_enter.h"

#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

#include <memory>
#include <set>
#include <vector>

namespace orvane {

namespace {

// Keys typed at the field while the focus is on its way to the next one (the pick is applied and the form
// redrawn first): held, then handed to wherever the focus went, so a quantity typed at once lands in the
// quantity and not after the picked name. Only keys pressed from now on are held: the Enter that picked goes
// on to the field's parents as usual, and its release is let through.
class HeldKeys : public QObject
{
public:
    explicit HeldKeys(QWidget *field)
        : QObject(field)
        , m_field(field)
    {
        qApp->installEventFilter(this);
    }
    ~HeldKeys() override { qApp->removeEventFilter(this); }

    // Each key goes where the keyboard is when its turn comes, as if typed then: a Tab moves the focus on and
    // the keys behind it follow, instead of all landing in the field the focus first went to.
    void release()
    {
        qApp->removeEventFilter(this);
        const auto keys = std::move(m_keys);
        m_keys.clear();
        QPointer<QWidget> field = m_field;
        for (const auto &key : keys) {
            QWidget *target = keyReceiver();
            if (!target)
                target = field;
            if (!target)
                return;
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QApplication::sendEvent(target, &copy);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // A key is held where it is first delivered (the focused box), not again on its way up the parents.
        // Keys typed while the suggestion list was still open are queued for the list's window and reach the
        // list even after the pick closed it (the list hands them to the box): those are held too.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !(isFocusedBox(widget) || isFieldList(widget)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            m_pressed.insert(key->key());
        else if (!m_pressed.contains(key->key()))
            return false; // the release of a key pressed before the pick
        m_keys.push_back(std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                                     key->isAutoRepeat(), ushort(key->count())));
        return true;
    }

private:
    // Where the display would send a key now: an open list (a suggestion list hands keys to its box), else
    // the focused widget.
    static QWidget *keyReceiver()
    {
        if (QWidget *grabber = QWidget::keyboardGrabber())
            return grabber;
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    bool isInField(const QWidget *widget) const { return widget == m_field || m_field->isAncestorOf(widget); }
    bool isFocusedBox(QWidget *widget) const
    {
        return widget == QApplication::focusWidget() && isInField(widget);
    }
    bool isFieldList(const QWidget *widget) const
    {
        const QWidget *list = widget->window();
        return list->windowType() == Qt::Popup && list->focusProxy() && isInField(list->focusProxy());
    }

    QWidget *m_field;
    std::set<int> m_pressed;
    std::vector<std::unique_ptr<QKeyEvent>> m_keys;
};

} // namespace

PickOnEnter::PickOnEnter(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PickOnEnter"));
    wrapChild(this, child);
}

bool PickOnEnter::hasFocusInside() const
{
    auto *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void PickOnEnter::watchCompleter(QCompleter *completer)
{
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this, completer] { submit(completer->widget() ? completer->widget() : this, [] {}); });
}

void PickOnEnter::submit(QWidget *context, const std::function<void()> &pick)
{
    PickOnEnter *field = nullptr;
    for (auto *w = context; w && !field; w = w->isWindow() ? nullptr : w->parentWidget())
        field = qobject_cast<PickOnEnter *>(w);
    if (pick)
        pick();
    if (!field)
        return;
    const bool mayMoveOn = EnterKeyBehavior::of(field) != EnterKeyAction::ignore;
    const bool wasInside = field->hasFocusInside();
    QPointer<PickOnEnter> guard(field);
    QPointer<HeldKeys> held = mayMoveOn && wasInside ? new HeldKeys(field) : nullptr;
    afterNextFrame(field, [guard, mayMoveOn, wasInside, held] {
        // Whatever happens below, the keys held meanwhile go on to the focus it leaves.
        const auto release = qScopeGuard([held] {
            if (held) {
                held->release();
                held->deleteLater();
            }
        });
        if (!guard || !guard->isVisible())
            return;
        auto *focus = QApplication::focusWidget();
        if (wasInside && !guard->hasFocusInside() && (!focus || isFocusScope(focus))) {
            QWidget *target = nullptr;
            for (auto *w : tabSequence(guard->window())) {
                if (guard->isAncestorOf(w) && EnterKeyNavigation::isEligible(w)) {
                    target = w;
                    break;
                }
            }
            if (!target)
                return;
            target->setFocus(Qt::OtherFocusReason);
        }
        if (mayMoveOn && guard->hasFocusInside())
            EnterKeyNavigation::focusNextField(QApplication::focusWidget());
    });
}

} // namespace orvane

#include "moc_pick_on_enter.cpp"
