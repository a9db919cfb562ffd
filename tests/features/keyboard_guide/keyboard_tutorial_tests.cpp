/*
 * Walks through the tutorial dialog with made-up key events and checks how its practice boxes
 * judge them. A box compares each press with the wanted key and reports a status; the dialog then
 * marks the step as practised and turns its main button from "Skip" to "Next". Steps count from 1
 * to stepCount(), and the closing page with "Done" comes one after that. The steps are built from
 * the user's current keys, so a test that changes keys opens the tutorial again. Focus decides
 * where keys go, so the helpers wait for the box to have it.
 */
#include "core/id_stream.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/logical_key.h"
#include "features/keyboard_guide/keyboard_tutorial.h"
#include "features/keyboard_guide/practice_key.h"
#include "support/memory_prefs_store.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Built by hand because QTest::keyClick cannot mark a press as a repeat. sendEvent() delivers at
// once, so the box's state can be read right after the call.
void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool repeat = false)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &up);
}

class TutorialTest : public testing::Test
{
protected:
    TutorialTest()
    {
        prefs = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        prefs->loadFor(QStringLiteral("u1"));
    }
    ~TutorialTest() override
    {
        // The dialog uses the cubit, so it is destroyed before the cubit is closed.
        tutorial.reset();
        prefs->close();
    }
    void open()
    {
        // A second call replaces the earlier dialog, which is how a test gets steps that match
        // keys changed in between.
        tutorial = std::make_unique<KeyboardTutorial>(prefs);
        tutorial->show();
        // A widget has the focus only while its window is active, so without this the waits for
        // hasFocus() could run out.
        QApplication::setActiveWindow(tutorial.get());
    }
    // Goes to practice page `step` and waits for its box to take the focus.
    PracticeKey *page(int step)
    {
        // At most one of the two loops does anything. Going forward uses the main button, which
        // moves on whether it reads "Skip" or "Next", so the pages passed on the way stay
        // unpractised.
        while (tutorial->state().step < step)
            tutorial->mainButton()->click();
        while (tutorial->state().step > step)
            tutorial->backButton()->click();
        test::waitOrStop([&] { return tutorial->practiceBox() && tutorial->practiceBox()->hasFocus(); },
                         "the practice box to take the focus");
        return tutorial->practiceBox();
    }
    // Clicks on until the step is past stepCount(): with 5 steps it stops at step 6, the closing
    // page. Its texts are joined so that a test can search them as one string.
    QString endText()
    {
        while (tutorial->state().step <= tutorial->stepCount())
            tutorial->mainButton()->click();
        EXPECT_EQ(tutorial->mainButton()->text(), QStringLiteral("Done"));
        return tutorial->pageTexts().join(QLatin1Char('\n'));
    }

    test::MemoryPrefsStore store;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> prefs;
    std::unique_ptr<KeyboardTutorial> tutorial;
};

TEST_F(TutorialTest, StepsFollowTheUsersKeys)
{
    open();
    EXPECT_EQ(tutorial->stepCount(), 5);
    EXPECT_TRUE(tutorial->pageTexts().contains(QStringLiteral("Press F4 to search.")));
    EXPECT_TRUE(
        endText().contains(QStringLiteral("You practised 0 of 5 keys. Press Ctrl + / on any screen")));

    test::runTask(prefs->turnOff(AppCommand::lookup));
    test::runTask(prefs->turnOff(AppCommand::shortcutHelp));
    // Lookup loses its page, so five steps become four. The help command has no page here, but
    // without its key the closing text names "?" instead.
    open();
    ASSERT_EQ(tutorial->stepCount(), 4);
    const auto intro = tutorial->pageTexts();
    // A step's text directly follows its "STEP n" label, hence the + 1. Were both texts absent,
    // the sides would be 0 and -1, so the check fails then too.
    EXPECT_EQ(intro.indexOf(QStringLiteral("STEP 4")) + 1,
              intro.indexOf(QStringLiteral("Press F10 to save.")));
    EXPECT_TRUE(endText().contains(QStringLiteral("You practised 0 of 4 keys. Press ? on any screen")));
}

TEST_F(TutorialTest, TheTabPageJudgesTheFirstTabAndTheNextMovesOn)
{
    open();
    auto *box = page(1);
    EXPECT_EQ(tutorial->mainButton()->text(), QStringLiteral("Skip"));
    // Qt reports Shift + Tab as Key_Backtab. The box judges it as a wrong answer and keeps the
    // focus, where a plain widget would let it move.
    press(box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(box->statusText(), QStringLiteral("That was Shift + Tab. Press Tab to go to the next field."));
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->state().status, PracticeStatus::correct);
    EXPECT_EQ(box->statusText(), QString::fromUtf8("✓ Correct! Tab goes to the next field."));
    EXPECT_EQ(tutorial->mainButton()->text(), QStringLiteral("Next"));
    EXPECT_TRUE(box->hasFocus());
    // The first right Tab was the answer and stayed in the box. Now that the step is answered, Tab
    // does its normal work and moves the focus on.
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return !box->hasFocus(); }));
    EXPECT_EQ(tutorial->state().practised, QSet<int> {1});
}

TEST_F(TutorialTest, EnterPageJudgesCtrlTabAndLetsEscClose)
{
    open();
    auto *box = page(3);
    // Ctrl + Tab must be judged like other wrong keys and must not move the focus out of the box.
    press(box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(box->state().status, PracticeStatus::wrong);
    EXPECT_TRUE(box->hasFocus());
    // Holding Enter judges it once; a second right press runs the completion no more.
    press(box, Qt::Key_Return);
    press(box, Qt::Key_Return, Qt::NoModifier, true);
    EXPECT_EQ(box->state().status, PracticeStatus::correct);
    // The keypad's Enter has its own key code and modifier but counts as the same key. Steps 1 and
    // 2 were skipped on the way here, so the set holds just 3.
    press(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tutorial->state().practised, QSet<int> {3});
    EXPECT_TRUE(tutorial->isVisible());
    // Esc is not judged as an answer, even on a practice page; it closes the dialog.
    press(box, Qt::Key_Escape);
    EXPECT_FALSE(tutorial->isVisible());
}

TEST_F(TutorialTest, AfterAnAnswerEnterGoesOnAndTheStepStaysPractised)
{
    test::ProgramKeys keys; // Enter reaches the dialog through the program's key handling
    open();
    auto *box = page(2);
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(box->state().status, PracticeStatus::correct);
    EXPECT_EQ(tutorial->mainButton()->text(), QStringLiteral("Next"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(tutorial->state().step, 3) << box->statusText().toStdString();

    // A wrong key after the answer is named, but Enter still goes on and the step still counts.
    box = page(4);
    QTest::keyClick(box, Qt::Key_F4);
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(box->statusText(), QStringLiteral("That was X. Press F4 to search for an item."));
    EXPECT_EQ(tutorial->mainButton()->text(), QStringLiteral("Next"));
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tutorial->state().step, 5);
    // Step 3 is missing because page(4) went past it without an answer, while the wrong X did not
    // take step 4 out again.
    EXPECT_EQ(tutorial->state().practised, (QSet<int> {2, 4}));

    // Before an answer Enter is judged; on the Enter page the first Enter is the answer and the next one goes
    // on, as on every other page.
    box = tutorial->practiceBox();
    // The dialog has just moved to step 5, and the new page's box may take the focus a moment
    // later.
    ASSERT_TRUE(test::waitUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->statusText(), QStringLiteral("That was Enter. Press F10 to save."));
    EXPECT_EQ(tutorial->state().step, 5);
    // Two clicks on the back button lead from step 5 to 3. That step was skipped before, so its
    // first Enter still counts as the answer.
    box = page(3);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(tutorial->state().step, 3);
    EXPECT_EQ(box->state().status, PracticeStatus::correct);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(tutorial->state().step, 4);
    EXPECT_TRUE(tutorial->state().practised.contains(3));
}

TEST(PracticeKeyTest, TheCompletionRunsOncePerRightPressAfterAWrongOne)
{
    int completions = 0;
    // The first text completes the accessible name ("press Ctrl + K to ...") and the second
    // completes the praise after a right press. The callback is the completion being counted.
    PracticeKey box({KeyCombo::withCtrl(LogicalKey::keyK), QStringLiteral("open quick search"),
                     QStringLiteral("opens quick search"), [&completions] {
                         ++completions;
                     }});
    box.show();
    EXPECT_EQ(box.accessibleName(), QStringLiteral("Practice: press Ctrl + K to open quick search"));
    // The first Ctrl + K runs the completion (1) and the second does not. Ctrl + J is wrong and
    // makes the box ready again, Ctrl alone is no answer, and the last Ctrl + K runs it once more
    // (2).
    for (const auto &[key, mods] :
         QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> {{Qt::Key_K, Qt::ControlModifier},
                                                           {Qt::Key_K, Qt::ControlModifier},
                                                           {Qt::Key_J, Qt::ControlModifier},
                                                           {Qt::Key_Control, Qt::ControlModifier},
                                                           {Qt::Key_K, Qt::ControlModifier}})
        press(&box, key, mods);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(box.accessibleDescription(), QString::fromUtf8("✓ Correct! Ctrl + K opens quick search."));
}

} // namespace
} // namespace orvane
