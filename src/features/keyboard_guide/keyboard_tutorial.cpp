/*
 * Runs a dialog in which the user practises keys one page at a time. The step number in the
 * TutorialCubit decides the page: 0 is the introduction, 1 to n are the practice pages, and n + 1
 * is the end page. The buttons move that number or close the dialog, and the practice box reports
 * an answered step to the same cubit. render() then refreshes the buttons and replaces the page if
 * it has to. The steps are made from the user's present keys, so a change of preferences also
 * leads to a new page.
 */
#include "features/keyboard_guide/keyboard_tutorial.h"

#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/logical_key.h"
#include "features/keyboard_guide/guide_widgets.h"
#include "features/keyboard_guide/practice_key.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// Gives three to five steps, so step numbers depend on the preferences. With the lookup key turned
// off and the submit key set there are four, and saving is step 4 instead of 5.
QList<TutorialStep> tutorialSteps(const KeyboardPrefs &prefs)
{
    // The last two texts of a step say the same in two verb forms, "go to" and "goes to"; the
    // practice box receives both.
    QList<TutorialStep> steps {
        {QStringLiteral("Use Tab to move forward."), KeyCombo::plain(LogicalKey::tab),
         QStringLiteral("go to the next field"), QStringLiteral("goes to the next field")},
        {QStringLiteral("Use Shift + Tab to move backward."), KeyCombo::plain(LogicalKey::tab, true),
         QStringLiteral("go back a field"), QStringLiteral("goes back a field")},
        {QStringLiteral("Use Enter to confirm."), KeyCombo::plain(LogicalKey::enter),
         QStringLiteral("confirm, or go to the next field"),
         QStringLiteral("confirms, or goes to the next field")},
    };
    if (const auto lookup = prefs.keyOf(AppCommand::lookup))
        steps.append({QStringLiteral("Press ") + lookup->label() + QStringLiteral(" to search."), *lookup,
                      QStringLiteral("search for an item"), QStringLiteral("searches for an item")});
    if (const auto submit = prefs.keyOf(AppCommand::submit))
        steps.append({QStringLiteral("Press ") + submit->label() + QStringLiteral(" to save."), *submit,
                      QStringLiteral("save"), QStringLiteral("saves")});
    return steps;
}

// The dialog makes its own TutorialCubit, so two openings do not share their progress.
KeyboardTutorial::KeyboardTutorial(std::shared_ptr<KeyboardPrefsCubit> prefs, QWidget *parent)
    : QDialog(parent)
    , m_prefs(std::move(prefs))
    , m_cubit(std::make_shared<TutorialCubit>())
{
    setObjectName(QStringLiteral("keyboardTutorial"));
    setWindowTitle(QStringLiteral("Welcome to Keyboard Mode"));
    setFixedWidth(360);
    // Esc that no practice box judges closes the tutorial, not the screen under it.
    QWidget *content = cancellableContent(this, QStringLiteral("Tutorial"));
    auto *column = new QVBoxLayout(content);
    // Keeps the page apart from the button row, so render() can replace one without touching the
    // other.
    m_pageHolder = new QVBoxLayout;
    column->addLayout(m_pageHolder);
    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Back"));
    m_close = new QPushButton(QStringLiteral("Close"));
    m_main = new QPushButton;
    AppButtons::apply(m_main, AppButtons::Style::filled);
    // Push buttons in a dialog are auto-default: with the focus on one of these, Enter would press
    // it instead of the main button.
    for (auto *b : {m_back, m_close})
        b->setAutoDefault(false);
    // Enter presses the main button; the practice box judges Enter until its step is answered.
    m_main->setDefault(true);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_main);
    column->addLayout(buttons);

    // Back is visible on practice pages only, where the step is at least 1, so this does not go
    // below 0.
    connect(m_back, &QPushButton::clicked, this, [this] { m_cubit->go(state().step - 1); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_main, &QPushButton::clicked, this, [this] {
        // With 5 steps, a click on step 5 leads to 6, the end page; there 6 is above the count,
        // and the click closes the dialog.
        if (state().step > stepCount())
            accept();
        else
            m_cubit->go(state().step + 1);
    });
    m_cubit.bind(this, &KeyboardTutorial::render);
    // Step -1 matches no page, so render() gets past its early return. Otherwise a changed key
    // would keep its old label whenever the number of steps stayed the same.
    connect(m_prefs.get(), &HolderBase::changed, this, [this] {
        m_renderedStep = -1;
        render();
    });
    render();
}

void KeyboardTutorial::render()
{
    const auto steps = tutorialSteps(m_prefs->state());
    const int a = state().step;
    const int n = int(steps.size());
    const bool practising = a >= 1 && a <= n;
    m_back->setVisible(practising);
    m_close->setVisible(a <= n);
    // The order of the tests matters: the introduction and the end page are settled first, and
    // only a practice page looks at its answer. An unanswered step reads "Skip", so nobody has to
    // practise to get on.
    m_main->setText(a == 0                              ? QStringLiteral("Start Practice")
                        : a > n                         ? QStringLiteral("Done")
                        : state().practised.contains(a) ? QStringLiteral("Next")
                                                        : QStringLiteral("Skip"));
    for (auto *b : {m_back, m_close, m_main})
        b->setAccessibleName(b->text());
    // The page itself is made again only when the step (or the keys) change: the practice box keeps its
    // status while its page is up.
    if (a == m_renderedStep && steps.size() == m_steps.size())
        return;
    m_steps = steps;
    m_renderedStep = a;
    if (m_page) {
        // deleteLater() waits for the event loop, so the old page is hidden at once to keep both
        // from showing together. The delay also lets code still running in the old page's widgets
        // finish.
        m_page->hide();
        m_page->deleteLater();
    }
    // The box belonged to the old page, and practiceBox() must give null on a page without one.
    m_practice = nullptr;
    m_page = new QWidget;
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    if (a == 0) {
        for (int i = 0; i < n; ++i) {
            column->addWidget(guideText(QStringLiteral("STEP ") + QString::number(i + 1), 10,
                                        AppColors::muted(), QFont::Bold));
            column->addWidget(guideText(steps[i].title, 13, AppColors::ink()));
        }
        column->addWidget(
            guideText(QStringLiteral("You can practise each one here; nothing is saved while you do."), 12,
                      AppColors::muted()));
    } else if (practising) {
        // Steps count from 1 and the list from 0, so step 1 is the first entry, Tab.
        const auto &step = steps[a - 1];
        column->addWidget(
            guideText(QStringLiteral("STEP %1 OF %2").arg(a).arg(n), 10, AppColors::muted(), QFont::Bold));
        column->addWidget(guideText(step.title, 14, AppColors::ink(), QFont::DemiBold));
        // The callbacks below do not keep the cubit alive; they check this pointer instead. They
        // copy the step number, so an answer counts for the page it was given on.
        QPointer<TutorialCubit> cubit(m_cubit.get());
        m_practice = new PracticeKey({step.keys, step.action, step.done,
                                      [cubit, a] {
                                          if (cubit)
                                              cubit->practised(a);
                                      },
                                      true,
                                      // Once the step is answered Enter is "Next" again (the main button is
                                      // the dialog's default), not a wrong answer, on the Enter page too.
                                      [cubit, a](const KeyCombo &combo) {
                                          return cubit && cubit->state().practised.contains(a)
                                              && combo == KeyCombo::plain(LogicalKey::enter);
                                      }});
        column->addWidget(m_practice);
    } else {
        // The help command may have been turned off; the text then falls back to "?".
        const auto help = m_prefs->state().keyOf(AppCommand::shortcutHelp);
        column->addWidget(guideText(QStringLiteral("You are ready."), 14, AppColors::ink(), QFont::DemiBold));
        column->addWidget(
            guideText(QStringLiteral("You practised %1 of %2 keys. Press %3 on any screen to see its "
                                     "shortcuts, or open the Keyboard Playbook to learn more.")
                          .arg(state().practised.size())
                          .arg(n)
                          .arg(help ? help->label() : QStringLiteral("?")),
                      13, AppColors::body()));
    }
    m_pageHolder->addWidget(m_page);
    // On a practice page the focus is not moved here, as the main button would take keys meant for
    // the practice box.
    if (!practising)
        m_main->setFocus(Qt::OtherFocusReason);
}

// Searches the whole page, nested widgets included. The order follows the order in which render()
// added them.
QStringList KeyboardTutorial::pageTexts() const
{
    QStringList out;
    if (!m_page)
        return out;
    for (auto *label : m_page->findChildren<QLabel *>())
        out << label->text();
    return out;
}

// The dialog is a child of the context and so does not outlive it.
void showKeyboardTutorial(QWidget *context, std::shared_ptr<KeyboardPrefsCubit> prefs)
{
    openDialog(new KeyboardTutorial(std::move(prefs), context), context);
}

} // namespace orvane

#include "moc_keyboard_tutorial.cpp"
