#pragma once

#include "core/keyboard/app_command.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {

// Wraps a part of a screen and says which commands it answers there. Shortcut routing asks the scopes
// around the focused widget, nearest first. An entry without an action counts as absent (a command that is
// unavailable at the moment). The scope itself can be given the focus (not by Tab, nor by a click); with
// `autofocus` it takes focus when shown while its window has none.
class KeyboardScope : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;
    using Handlers = QHash<AppCommand, Action>;

    explicit KeyboardScope(const QString &name, Handlers handlers = {}, QWidget *child = nullptr,
                           QWidget *parent = nullptr);
    ~KeyboardScope() override;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const Handlers &handlers() const { return m_handlers; }
    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }
    void setHandler(AppCommand command, Action action) { m_handlers.insert(command, std::move(action)); }
    bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    void setChild(QWidget *child);
    // The page commands reach from the rest of this scope: while the focus is inside this scope but outside
    // `source` (the shell's sidebar and app bar around its page column), the scopes nearest below `source`
    // answer before this one, as when the page itself holds the focus. See `reachesFromOutside`.
    void setCommandSource(QWidget *source) { m_commandSource = source; }
    QWidget *commandSource() const { return m_commandSource; }

    // Commands whose action needs something the screen may not have at the moment (a chosen row): while
    // `available` says no, the scope answers none of them, so their keys pass on outwards and the
    // shortcut overlay does not offer them.
    void setAvailableWhen(const QList<AppCommand> &commands, std::function<bool()> available);

    // Whether other screens reached from inside this scope answer commands this screen does not (the
    // shortcut overlay lists them as working elsewhere); by default they do. An area of a few screens of its
    // own (the master administrator's console) says no, so that no key of a screen it lacks is offered.
    void setOtherScreensWhen(std::function<bool()> others) { m_otherScreens = std::move(others); }
    bool hasOtherScreens() const { return !m_otherScreens || m_otherScreens(); }

    // True when the scope has an action for the command and the action is available now.
    bool answers(AppCommand command) const;
    // The commands that have actions, in command order.
    QList<AppCommand> commands() const;

    // The scopes shown so far and not yet gone, in the order they were first shown.
    static QList<KeyboardScope *> mounted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_name;
    Handlers m_handlers;
    QHash<AppCommand, std::function<bool()>> m_available;
    std::function<bool()> m_otherScreens;
    bool m_autofocus = false;
    QPointer<QWidget> m_commandSource;
};

// The scopes in effect for the focused widget (or `focus` when given), innermost first; empty when nothing
// has focus.
QList<KeyboardScope *> activeKeyboardScopes(QWidget *focus = nullptr);

// Whether a scope lent by a command source (a page, to the focus outside it) answers `command`: the
// screen-wide commands do, except those that dismiss or delete, which act only where the focus is; row
// commands act on the row the focus is on.
bool reachesFromOutside(AppCommand command);
// A scope lent to the focus (neither around it nor below it).
bool isLentScope(const KeyboardScope *scope, const QWidget *focus);

} // namespace orvane
