#pragma once

#include "core/keyboard/app_command.h"
#include "core/keyboard/keyboard_prefs.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace orvane {

class KeyboardScope;

// What the shortcut overlay lists for a set of scopes (innermost first) and one user's keys.
struct OverlayContent
{
    // The commands some scope has an action for, each once, innermost scope first; never shortcutHelp.
    QList<AppCommand> here;
    // The scope names from the outermost inwards, without "App" and "List", joined by " › ".
    QString where;
    // Every other command that has at least one key, in command order; none where a scope says no other
    // screens are reached from it.
    QList<AppCommand> elsewhere;
    // Whether other screens are reached from here at all (the master administrator's console: none).
    bool otherScreens = true;

    // "ON THIS SCREEN", with the names in upper case after " · " when there are any.
    QString hereCaption() const;

    // With `focus`, a scope lent to a focus outside it lists only the commands that reach from there.
    static OverlayContent of(const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                             const QWidget *focus = nullptr);
};

// The "Keyboard Shortcuts" dialog: what the screen answers to now, the fixed navigation keys, then every
// other command with a key. With `go`, it also leads to the keyboard settings and the playbook.
class ShortcutOverlay : public QDialog
{
    Q_OBJECT

public:
    ShortcutOverlay(const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                    std::function<void(const QString &)> go, QWidget *parent = nullptr);

    const OverlayContent &content() const { return m_content; }

    // One line: the keys in a column 150 wide, then the label taking the rest.
    static QWidget *line(const QString &label, QWidget *keys);

private:
    OverlayContent m_content;
};

// Shows the overlay over `context` unless one is open already (then nothing happens). `onClosed` runs once
// the dialog is gone, whichever way it closed.
void showShortcutOverlay(QWidget *context, const QList<KeyboardScope *> &scopes, const KeyboardPrefs &prefs,
                         std::function<void(const QString &)> go = {}, std::function<void()> onClosed = {});

// Whether a shortcut overlay is open in this program.
bool shortcutOverlayOpen();

} // namespace orvane
