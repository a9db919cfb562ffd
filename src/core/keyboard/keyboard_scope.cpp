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
    setFocusPolicy(Qt::ClickFocus);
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

bool KeyboardScope::answers(AppCommand command) const
{
    const auto it = m_handlers.constFind(command);
    return it != m_handlers.constEnd() && bool(*it);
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

QList<KeyboardScope *> activeKeyboardScopes(QWidget *focus)
{
    if (!focus)
        focus = QApplication::focusWidget();
    if (!focus)
        return {};
    KeyboardScope *nearest = nullptr;
    int nearestDepth = 0;
    for (auto *scope : registry()) {
        if (!scope->isVisible())
            continue;
        if (scope != focus && !focus->isAncestorOf(scope))
            continue;
        const int depth = depthOf(scope);
        if (!nearest || depth < nearestDepth) {
            nearest = scope;
            nearestDepth = depth;
        }
    }
    auto out = enclosingScopes(nearest ? static_cast<QWidget *>(nearest) : focus);
    out.removeIf([](KeyboardScope *scope) { return !scope->isVisible(); });
    return out;
}

} // namespace orvane
