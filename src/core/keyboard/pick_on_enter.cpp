#include "core/keyboard/pick_on_enter.h"

#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"

#include <QApplication>
#include <QCompleter>
#include <QPointer>

namespace orvane {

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
    afterNextFrame(field, [guard, mayMoveOn, wasInside] {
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
