#pragma once

#include "core/keyboard/key_combo.h"
#include "core/keyboard/keyboard_prefs.h"
#include "features/keyboard_guide/tutorial_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>
#include <QList>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class KeyboardPrefsCubit;
class PracticeKey;

// One step of the tutorial: what to press and what it does.
struct TutorialStep
{
    QString title;
    KeyCombo keys;
    QString action;
    QString done;
};

// The steps for the user's keys now: Tab, Shift + Tab, Enter, then the lookup and save keys when they have
// one.
QList<TutorialStep> tutorialSteps(const KeyboardPrefs &prefs);

// "Welcome to Keyboard Mode": an introduction, one practice page per step and an end page.
class KeyboardTutorial : public QDialog
{
    Q_OBJECT

public:
    KeyboardTutorial(std::shared_ptr<KeyboardPrefsCubit> prefs, QWidget *parent = nullptr);

    const TutorialState &state() const { return m_cubit->state(); }
    int stepCount() const { return int(m_steps.size()); }
    PracticeKey *practiceBox() const { return m_practice; }
    QPushButton *mainButton() const { return m_main; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *closeButton() const { return m_close; }
    // The texts of the page shown, top to bottom.
    QStringList pageTexts() const;

private:
    void render();

    std::shared_ptr<KeyboardPrefsCubit> m_prefs;
    BoundHolder<TutorialCubit> m_cubit;
    QList<TutorialStep> m_steps;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_pageHolder;
    PracticeKey *m_practice = nullptr;
    int m_renderedStep = -1;
    QPushButton *m_back;
    QPushButton *m_close;
    QPushButton *m_main;
};

void showKeyboardTutorial(QWidget *context, std::shared_ptr<KeyboardPrefsCubit> prefs);

} // namespace orvane
