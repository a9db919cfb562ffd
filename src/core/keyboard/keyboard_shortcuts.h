#pragma once

#include "core/keyboard/busy_focus.h"
#include "core/keyboard/focus_keeper.h"
#include "core/keyboard/keyboard_prefs.h"
#include "core/keyboard/modal_type_ahead.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace orvane {

class EnterKeyNavigation;

// The root key handler: one application event filter that sees each key press before the focused widget.
// It offers the key first to the row navigations around the focus, then to Enter navigation, then routes
// it as a shortcut: the combination's commands (from the user's preferences) go to the keyboard scopes
// around the focus, nearest first; when none answers, the find key focuses the screen's search box and the
// save keys in a dialog press its main button. What nobody takes goes on to the widget as usual.
// It also keeps scroll areas out of the Tab order, scrolls a control that takes the focus into view, and
// lets Enter press a focused button outside dialogs when nothing else wanted the key, and brings keys typed
// while a dialog that just opened takes the focus to that dialog, keeps the focus of a control switched
// off while its work runs from passing to the next one, and keeps the focus in the page when the
// widget that has it is rebuilt (FocusKeeper).
class KeyboardShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardShortcuts(QObject *parent = nullptr);
    ~KeyboardShortcuts() override;

    // Starts and stops watching the application's key events.
    void install();
    void uninstall();

    const KeyboardPrefs &prefs() const { return m_prefs; }
    void setPrefs(KeyboardPrefs prefs) { m_prefs = std::move(prefs); }
    void setEnterNavigation(EnterKeyNavigation *navigation) { m_enter = navigation; }

    // Routes one key event as a shortcut; true when handled. `focus` is the focused widget.
    static bool handleShortcutKey(QKeyEvent *event, const KeyboardPrefs &prefs, QWidget *focus);
    // What runs when no scope answers the commands; empty when nothing does. Besides the search box and a
    // dialog's main button, a first- or last-record jump is held while the page's list loads.
    static std::function<void()> fallback(const QList<AppCommand> &commands, QWidget *focus);
    // The first editable, not read-only search box under `root`, top to bottom then left to right.
    static QWidget *searchBox(QWidget *root);
    // The lowest, then right-most enabled filled button under `root` that is not destructive.
    static QWidget *mainButton(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event, QWidget *focus);
    // Enter that nothing took on its way to a window (not a dialog) presses the focused push or tool button,
    // as Space does, or opens its menu.
    static bool pressFocusedButton(QKeyEvent *event, QWidget *focus);

    KeyboardPrefs m_prefs;
    QPointer<EnterKeyNavigation> m_enter;
    // Keys typed while a dialog just opened is taking the focus reach it.
    ModalTypeAhead m_typeAhead;
    BusyFocus m_busyFocus;
    FocusKeeper m_focusKeeper;
    bool m_installed = false;
    // The key press last seen at the widget it was sent to: at the window it presses a button only if the
    // focus is still there (an action on the way may have moved it to a page it opened).
    const QEvent *m_keyEvent = nullptr;
    QPointer<QWidget> m_keyTarget;
};

} // namespace orvane
