#pragma once

#include "core/keyboard/app_command.h"
#include "core/keyboard/keyboard_prefs.h"

#include <QFrame>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class KeyboardPrefsCubit;

// A titled card with an optional action button at the end of its title row.
class KeyboardCard : public QFrame
{
    Q_OBJECT

public:
    explicit KeyboardCard(const QString &title, QAbstractButton *action = nullptr, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QAbstractButton *action() const { return m_action; }

private:
    QVBoxLayout *m_body;
    QAbstractButton *m_action;
};

// A small grey heading in capitals above a group of shortcut rows.
QLabel *groupHeading(const QString &text);

// One command: its label and description, its keys, "Set" or "Change", and an undo button while the user
// changed or turned off its key.
class ShortcutRow : public QWidget
{
    Q_OBJECT

public:
    ShortcutRow(AppCommand command, std::function<void()> edit, std::function<void()> undo,
                QWidget *parent = nullptr);

    AppCommand command() const { return m_command; }
    void render(const KeyboardPrefs &prefs);

    // The key texts shown, in order: each key's parts joined with " + ", "Off", or "or".
    QStringList shownKeys() const;
    QPushButton *editButton() const { return m_edit; }
    QToolButton *undoButton() const { return m_undo; }

private:
    AppCommand m_command;
    QWidget *m_keys;
    QHBoxLayout *m_keysLayout;
    QStringList m_shown;
    QPushButton *m_edit;
    QToolButton *m_undo;
};

// The keyboard settings: the keyboard mode, what Enter does, the barcode focus, and every command's key,
// each change applied and stored at once for this login on this device.
class KeyboardSettingsScreen : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &)> go;
        // Opens the keyboard tutorial over the screen; none: the tutorial is not offered.
        std::function<void(QWidget *context)> tutorial;
    };

    KeyboardSettingsScreen(std::shared_ptr<KeyboardPrefsCubit> prefs, Actions actions,
                           QWidget *parent = nullptr);

    ShortcutRow *row(AppCommand command) const { return m_rows.value(command.index()); }
    KeyboardCard *sectionCard(ShortcutSection section) const { return m_sections.value(int(section)); }
    QPushButton *restoreButton() const { return m_restore; }
    QAbstractButton *modeButton(KeyboardMode mode) const;
    QAbstractButton *enterButton(EnterBehavior behavior) const;
    QCheckBox *barcodeBox() const { return m_barcode; }

private:
    void render(const KeyboardPrefs &prefs);
    void chooseMode(KeyboardMode mode);
    void resetSection(ShortcutSection section);
    void resetOne(AppCommand command);
    void restoreAll();
    KeyboardCard *buildSectionCard(ShortcutSection section);

    std::shared_ptr<KeyboardPrefsCubit> m_prefs;
    Actions m_actions;
    bool m_tutorialOffered = false; // a choice here offered it (its save may still be under way)
    QButtonGroup *m_modes;
    QButtonGroup *m_enters;
    QCheckBox *m_barcode;
    QHash<int, ShortcutRow *> m_rows;
    QHash<int, KeyboardCard *> m_sections;
    QPushButton *m_restore;
};

// Asks with a "Cancel" and a filled "Reset" button; `onYes` runs only on "Reset", while `context` exists.
void confirmReset(QWidget *context, const QString &title, const QString &message,
                  std::function<void()> onYes);

} // namespace orvane
