#pragma once

#include "core/keyboard/app_command.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace orvane {

class KeyboardPrefsCubit;

// A button's label that shows the command's current key beside the text, depending on the keyboard mode:
// on main buttons (`primary`) from Keyboard First on, on every labelled button in Keyboard Only, and
// everywhere when `always`. Without preferences it shows only the text.
class ShortcutLabel : public QWidget
{
    Q_OBJECT

public:
    ShortcutLabel(const QString &text, AppCommand command, KeyboardPrefsCubit *prefs, bool primary = false,
                  bool always = false, QWidget *parent = nullptr);

    // Puts the label inside `button` (whose own text is cleared) and keeps its size and accessible name.
    // `icon`, when given, is drawn before the text (the button's own icon would be painted over the label).
    void placeIn(QAbstractButton *button, const QIcon &icon = {});

    // The name the button is announced by, where the shown text alone says too little ("Add item" for
    // "Add"); the shown text when not set.
    void setSpokenText(const QString &text);

    bool isKeyShown() const;
    QString keyText() const;
    QString accessibleText() const;

protected:
    bool event(QEvent *event) override;

private:
    void render();
    void fitButton();

    QString m_text;
    QString m_spoken;
    AppCommand m_command;
    QPointer<KeyboardPrefsCubit> m_prefs;
    bool m_primary;
    bool m_always;
    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QLabel *m_keyLabel;
    QPointer<QAbstractButton> m_button;
};

} // namespace orvane
