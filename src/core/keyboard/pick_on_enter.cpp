#include "core/keyboard/pick_on_enter.h"

#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/held_keys.h"

#include <QApplication>
#include <QCompleter>
#include <QPointer>
#include <QScopeGuard>

namespace orvane {

namespace {

// Keys typed at the field while the focus is on its way to the next one (the pick is applied and the form
// redrawn first) are held, then handed to wherever the focus went, so a quantity typed at once lands in the
// quantity and not after the picked name. The Enter that picked goes on to the field's parents as usual.
// A key is held where it is first delivered (the focused box), not again on its way up the parents. Keys
// typed while the suggestion list was still open are queued for the list's window and reach the list even
// after the pick closed it (the list hands them to the box): those are held too.
HeldKeys *holdKeysAt(QWidget *field)
{
    QPointer<QWidget> guard(field);
    const auto inField = [guard](const QWidget *widget) {
        return guard && (widget == guard || guard->isAncestorOf(widget));
    };
    return new HeldKeys(field, [inField](QWidget *widget, const QKeyEvent &) {
        if (widget == QApplication::focusWidget() && inField(widget))
            return true;
        const QWidget *list = widget->window();
        return list->windowType() == Qt::Popup && list->focusProxy() && inField(list->focusProxy());
    });
}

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
    QPointer<HeldKeys> held = mayMoveOn && wasInside ? holdKeysAt(field) : nullptr;
    afterNextFrame(field, [guard, mayMoveOn, wasInside, held] {
        // Whatever happens below, the keys held meanwhile go on to the focus it leaves.
        const auto release = qScopeGuard([held] {
            if (held) {
                held->release(qobject_cast<QWidget *>(held->parent()));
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
