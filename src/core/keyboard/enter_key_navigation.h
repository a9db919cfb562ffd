#pragma once

#include "core/keyboard/enter_key_action.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace orvane {

// Enter-to-next-field for the whole application. The keyboard's event filter (KeyboardShortcuts) offers it
// every key press before shortcut routing; when enabled it moves focus from a single-line box to the next
// field unless the box keeps Enter for itself. The most recently made instance provides the Enter action
// in force.
class EnterKeyNavigation : public QObject
{
    Q_OBJECT

public:
    explicit EnterKeyNavigation(QObject *parent = nullptr);
    ~EnterKeyNavigation() override;

    static EnterKeyNavigation *current();

    bool isEnabled() const { return m_enabled; }
    EnterKeyAction action() const { return m_action; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setAction(EnterKeyAction action) { m_action = action; }
    // `off` disables it; the other behaviours enable it with their action.
    void apply(EnterBehavior behavior);

    // True when the key was handled here; `focus` is the focused widget.
    bool handleEnterKey(QKeyEvent *event, QWidget *focus) const;

    static bool enterBelongsToField(QWidget *box, EnterKeyAction action);
    // Moves focus to the next eligible field; false (focus unchanged) when there is none before the
    // traversal wraps around.
    static bool focusNextField(QWidget *node);
    // Moves focus exactly as Tab does.
    static bool focusLikeTab(QWidget *node);
    static bool isEligible(QWidget *widget);

private:
    bool m_enabled = true;
    EnterKeyAction m_action = EnterKeyAction::automatic;
};

} // namespace orvane
