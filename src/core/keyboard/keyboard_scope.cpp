#include "core/keyboard/keyboard_scope.h"

#include "core/keyboard/focus_traversal.h"

#include <QApplication>

namespace orvane {

namespace {

QList<KeyboardScope *> &registry()
{
    static QList<KeyboardScope *> scopes;
    return scopes;
}

int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (auto *w = widget->parentWidget(); w; w = w->parentWidget())
        ++depth;
    return depth;
}

// The scope and every scope around it, innermost first.
QList<KeyboardScope *> enclosingScopes(QWidget *from)
{
    QList<KeyboardScope *> out;
    for (auto *w = from; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<KeyboardScope *>(w))
            out << scope;
        // A modal dialog keeps the keys to itself: the page it was opened over (and the app around the page)
        // does not act on them until it has closed.
        if (w->isWindow() && w->isModal())
            break;
    }
    return out;
}

} // namespace

KeyboardScope::KeyboardScope(const QString &name, Handlers handlers, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("KeyboardScope"));
    // Focused only on purpose (autofocus, a page putting the focus on itself): a click on a blank part of the
    // screen leaves the focus where it was instead of hiding it on a widget that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    wrapChild(this, child);
}

KeyboardScope::~KeyboardScope()
{
    registry().removeAll(this);
}

void KeyboardScope::setChild(QWidget *child)
{
    wrapChild(this, child);
}

void KeyboardScope::setAvailableWhen(const QList<AppCommand> &commands, std::function<bool()> available)
{
    for (const auto command : commands)
        m_available.insert(command, available);
}

bool KeyboardScope::answers(AppCommand command) const
{
    const auto it = m_handlers.constFind(command);
    if (it == m_handlers.constEnd() || !bool(*it))
        return false;
    const auto when = m_available.constFind(command);
    return when == m_available.constEnd() || !*when || (*when)();
}

QList<AppCommand> KeyboardScope::commands() const
{
    QList<AppCommand> out;
    for (const auto command : AppCommand::values()) {
        if (answers(command))
            out << command;
    }
    return out;
}

QList<KeyboardScope *> KeyboardScope::mounted()
{
    return registry();
}

void KeyboardScope::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!registry().contains(this))
        registry().append(this);
    if (m_autofocus && !window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

namespace {

// Of the shown scopes at or below `node`, the one with the fewest ancestors (on a tie, the one shown first).
KeyboardScope *nearestBelow(QWidget *node)
{
    KeyboardScope *nearest = nullptr;
    int nearestDepth = 0;
    for (auto *scope : registry()) {
        if (!scope->isVisible())
            continue;
        if (scope != node && !node->isAncestorOf(scope))
            continue;
        const int depth = depthOf(scope);
        if (!nearest || depth < nearestDepth) {
            nearest = scope;
            nearestDepth = depth;
        }
    }
    return nearest;
}

bool within(const QWidget *widget, const QWidget *root)
{
    return widget == root || root->isAncestorOf(widget);
}

} // namespace

QList<KeyboardScope *> activeKeyboardScopes(QWidget *focus)
{
    if (!focus)
        focus = QApplication::focusWidget();
    if (!focus)
        return {};
    KeyboardScope *nearest = nearestBelow(focus);
    auto out = enclosingScopes(nearest ? static_cast<QWidget *>(nearest) : focus);
    out.removeIf([](KeyboardScope *scope) { return !scope->isVisible(); });
    // A scope with a command source lends the source's scopes to the focus outside the source: they answer
    // before it, as they would with the source itself focused.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QWidget *source = out.at(i)->commandSource();
        if (!source || !source->isVisible() || within(focus, source))
            continue;
        if (KeyboardScope *lender = nearestBelow(source)) {
            auto lent = enclosingScopes(lender);
            lent.removeIf(
                [source](KeyboardScope *scope) { return !scope->isVisible() || !within(scope, source); });
            for (qsizetype j = 0; j < lent.size(); ++j)
                out.insert(i + j, lent.at(j));
        }
        break;
    }
    return out;
}

bool reachesFromOutside(AppCommand command)
{
    return command.area() == ShortcutArea::global && command != AppCommand::cancel
        && command != AppCommand::delete_ && command != AppCommand::lookup;
}

bool isLentScope(const KeyboardScope *scope, const QWidget *focus)
{
    return focus && !within(focus, scope) && !within(scope, focus);
}

} // namespace orvane

#include "moc_keyboard_scope.cpp"
