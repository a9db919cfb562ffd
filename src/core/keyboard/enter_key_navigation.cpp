#include "core/keyboard/enter_key_navigation.h"

#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/skip_on_enter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace orvane {

namespace {

QList<EnterKeyNavigation *> &instances()
{
    static QList<EnterKeyNavigation *> list;
    return list;
}

constexpr int maxSteps = 50;

// The drop-down of fixed choices that `focus` is, or whose open list it is in; nullptr for anything else,
// an editable drop-down included (its text box follows the text box rules).
QComboBox *choiceDropDownOf(QWidget *focus)
{
    for (auto *w = focus; w; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->isEditable() ? nullptr : combo;
        if (w != focus && w->isWindow() && !(w->windowType() == Qt::Popup))
            return nullptr;
    }
    return nullptr;
}

} // namespace

EnterKeyNavigation::EnterKeyNavigation(QObject *parent)
    : QObject(parent)
{
    instances().append(this);
}

EnterKeyNavigation::~EnterKeyNavigation()
{
    instances().removeAll(this);
}

EnterKeyNavigation *EnterKeyNavigation::current()
{
    return instances().isEmpty() ? nullptr : instances().last();
}

void EnterKeyNavigation::apply(EnterBehavior behavior)
{
    m_enabled = behavior != EnterBehavior::off;
    m_action = m_enabled ? enterKeyActionFor(behavior) : EnterKeyAction::automatic;
}

bool EnterKeyNavigation::handleEnterKey(QKeyEvent *event, QWidget *focus) const
{
    if (!m_enabled || !focus || event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const auto held = event->modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier)
        return false;
    if (auto *dropDown = choiceDropDownOf(focus)) {
        if (SkipOnEnter::isInside(dropDown) || EnterKeyBehavior::of(dropDown) == EnterKeyAction::ignore)
            return false;
        // Enter in its open list only picks the highlighted entry (the list does so itself, and closes; the
        // key then passes on up the list's parents, here too): the focus stays on the drop-down, so the
        // user's next Tab goes to the field after it.
        if (focus != dropDown || (dropDown->view() && dropDown->view()->isVisible()))
            return false;
        // The form's last field submits the form itself.
        if (hasOwnSubmit(dropDown))
            return false;
        focusNextField(dropDown);
        return true;
    }
    auto *box = editableTextBoxOf(focus);
    if (!box || isComposing(box) || isComposing(focus))
        return false;
    const auto action = EnterKeyBehavior::of(focus);
    if (enterBelongsToField(box, action))
        return false;
    if (action == EnterKeyAction::tab)
        focusLikeTab(focus);
    else
        focusNextField(focus);
    return true;
}

bool EnterKeyNavigation::enterBelongsToField(QWidget *box, EnterKeyAction action)
{
    if (action == EnterKeyAction::ignore)
        return true;
    if (isInsideAutocomplete(box))
        return true;
    const bool singleLine = !isMultiLineTextBox(box);
    if (action == EnterKeyAction::next || action == EnterKeyAction::tab)
        return !singleLine;
    if (!singleLine)
        return true;
    if (hasOwnSubmit(box) || (box->parentWidget() && hasOwnSubmit(box->parentWidget())))
        return true;
    const auto inputAction = textInputAction(box);
    return inputAction == TextInputAction::search || inputAction == TextInputAction::send
        || inputAction == TextInputAction::go || inputAction == TextInputAction::newline;
}

bool EnterKeyNavigation::isEligible(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    if (SkipOnEnter::isInside(widget))
        return false;
    if (auto *box = editableTextBoxOf(widget))
        return !isTextBoxReadOnly(box);
    // Otherwise only fields that hold a value, such as a drop-down.
    return qobject_cast<QComboBox *>(widget) != nullptr;
}

bool EnterKeyNavigation::focusNextField(QWidget *node)
{
    if (!node)
        return false;
    auto *scope = focusScopeOf(node);
    const auto sequence = tabSequence(node->window());
    QWidget *first = nullptr;
    for (auto *w : sequence) {
        if (w == scope || (scope && scope->isAncestorOf(w))) {
            first = w;
            break;
        }
    }
    if (sequence.isEmpty())
        return false;
    auto at = sequence.indexOf(node);
    if (at < 0) {
        auto *next = nextTabStop(node);
        at = next ? sequence.indexOf(next) - 1 : -1;
        if (at < -1)
            return false;
    }
    for (int step = 1; step <= maxSteps; ++step) {
        auto *candidate = sequence.at((at + step) % sequence.size());
        if (candidate == node || candidate == first)
            break;
        if (isEligible(candidate)) {
            candidate->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool EnterKeyNavigation::focusLikeTab(QWidget *node)
{
    auto *next = nextTabStop(node);
    if (!next)
        return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace orvane

#include "moc_enter_key_navigation.cpp"
