#pragma once

#include "core/keyboard/app_command.h"
#include "features/keyboard_guide/shortcut_capture_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace orvane {

class KeyboardPrefsCubit;
class CaptureBox;

// The dialog that gives one command a new key: the user presses the combination, the dialog says at once
// whether it can be used, and Save stores it. Turn Off leaves the command without a key. Nothing is stored
// before Save or Turn Off.
class ShortcutEditor : public QDialog
{
    Q_OBJECT

public:
    ShortcutEditor(AppCommand command, std::shared_ptr<KeyboardPrefsCubit> prefs, QWidget *parent = nullptr);

    AppCommand command() const { return m_command; }
    const std::optional<KeyCombo> &captured() const { return m_capture->state(); }
    // Why the captured combination cannot be used; none when nothing is captured, it is the key now, or
    // it can be used.
    std::optional<QString> problem() const;
    bool saveAllowed() const;

    QWidget *captureBox() const;
    QLabel *line() const { return m_line; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *turnOffButton() const { return m_turnOff; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The capture box's key handler: true when the event was taken.
    bool key(QKeyEvent *event);

private:
    void render();
    void save();
    void turnOff();
    std::optional<KeyCombo> currentKey() const;

    AppCommand m_command;
    std::shared_ptr<KeyboardPrefsCubit> m_prefs;
    BoundHolder<ShortcutCaptureCubit> m_capture;
    CaptureBox *m_box;
    QLabel *m_line;
    QPushButton *m_cancel;
    QPushButton *m_turnOff;
    QPushButton *m_save;
};

// Opens the editor for `command` over `context`; `onClosed` runs once it has gone.
void showShortcutEditor(QWidget *context, AppCommand command, std::shared_ptr<KeyboardPrefsCubit> prefs,
                        std::function<void()> onClosed = {});

} // namespace orvane
