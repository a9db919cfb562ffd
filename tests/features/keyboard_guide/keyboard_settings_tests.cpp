/*
 * Drives the keyboard settings screen over an in-memory store and checks that a click reaches
 * KeyboardPrefsCubit and comes back as a changed row, button or dialog. The fixture loads one
 * user's preferences, then builds and shows the screen, and counts tutorial offers instead of
 * opening a tutorial. Much of a click's effect arrives later through the event loop, so the tests
 * wait for a state before they compare it. One test swaps in a slower store to overlap two
 * choices, and the last one measures how the descriptions are laid out.
 */
#include "core/id_stream.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/logical_key.h"
#include "features/keyboard_guide/keyboard_settings_screen.h"
#include "features/keyboard_guide/shortcut_editor.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using C = AppCommand;

// Members are destroyed in reverse order of declaration, so store and userIds, which are handed to
// the cubit, outlive both prefs and screen.
class SettingsTest : public testing::Test
{
protected:
    SettingsTest()
    {
        prefs = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        // Loading comes before the screen is built, so the rows start from the preferences of
        // "u1". The store is new in each test, so these are the defaults.
        prefs->loadFor(QStringLiteral("u1"));
        KeyboardSettingsScreen::Actions actions;
        actions.go = [this](const QString &l) {
            went << l;
        };
        actions.tutorial = [this](QWidget *) {
            ++tutorials;
        };
        screen = std::make_unique<KeyboardSettingsScreen>(prefs, actions);
        screen->resize(900, 700);
        screen->show();
    }
    ~SettingsTest() override
    {
        // The screen has to go while the cubit is still open. Left to the member order it would be
        // destroyed after this body, and so after close().
        screen.reset();
        prefs->close();
    }
    QStringList keys(C command) { return screen->row(command)->shownKeys(); }
    // isHidden() tells whether the button itself was hidden. isVisible() would also depend on its
    // parents being shown.
    bool undoShown(C command) { return !screen->row(command)->undoButton()->isHidden(); }
    // The open dialog of the given kind over the screen.
    template<typename D = QDialog>
    D *dialog()
    {
        // The search covers the screen's whole child tree, so a dialog is found when it has the
        // screen among its parents. Hidden ones are passed over because a closed dialog may still
        // be a child for a while. The result is null when none is open, which the waits below rely
        // on.
        for (auto *d : screen->findChildren<D *>()) {
            if (d->isVisible())
                return d;
        }
        return nullptr;
    }
    void answerReset()
    {
        // The question may open after the click that asks for it, so wait for it first. A fatal
        // failure in here leaves this helper, not the test that called it.
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        for (auto *b : dialog()->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Reset")) {
                b->click();
                return;
            }
        }
        FAIL() << "no Reset button";
    }

    test::MemoryPrefsStore store;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> prefs;
    std::unique_ptr<KeyboardSettingsScreen> screen;
    QStringList went;
    int tutorials = 0;
};

TEST_F(SettingsTest, WithoutOwnKeysNothingCanBeResetAndBuiltInKeysShow)
{
    EXPECT_FALSE(screen->restoreButton()->isEnabled());
    for (const auto section : allShortcutSections()) {
        auto *card = screen->sectionCard(section);
        ASSERT_NE(card, nullptr);
        // A section without a reset has a null action, so it is skipped here and checked by name
        // further down.
        if (card->action()) {
            EXPECT_FALSE(card->action()->isEnabled()) << qPrintable(shortcutSectionLabel(section));
        }
    }
    for (const auto command : AppCommand::values()) {
        EXPECT_FALSE(undoShown(command)) << qPrintable(command.name());
    }
    // Refresh has two built-in keys. The row gives them as three parts, with "or" between the
    // combinations.
    EXPECT_EQ(keys(C::refresh),
              (QStringList {QStringLiteral("F5"), QStringLiteral("or"), QStringLiteral("Ctrl + R")}));
    // Duplicate row and Delete share one built-in key, so the same text on both rows is expected
    // and is no conflict.
    EXPECT_EQ(keys(C::duplicateRow), QStringList {QStringLiteral("Ctrl + D")});
    EXPECT_EQ(keys(C::delete_), QStringList {QStringLiteral("Ctrl + D")});

    // Purchase and Reports have no commands: only their note, no reset.
    for (const auto section : {ShortcutSection::purchase, ShortcutSection::reports}) {
        auto *card = screen->sectionCard(section);
        EXPECT_EQ(card->action(), nullptr);
        EXPECT_TRUE(card->findChildren<ShortcutRow *>().isEmpty());
        EXPECT_EQ(card->findChildren<QLabel *>(QStringLiteral("keyboardNote")).size(), 1);
    }
    EXPECT_EQ(screen->row(C::newRecord)->editButton()->text(), QStringLiteral("Change"));
}

TEST_F(SettingsTest, ChangingTurningOffAndUndoingKeys)
{
    // Change Print through the editor.
    screen->row(C::print)->editButton()->click();
    ShortcutEditor *editor = nullptr;
    // The lambda stores the dialog it finds, so editor is set as soon as the wait succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (editor = dialog<ShortcutEditor>()) != nullptr; }));
    QTest::keyClick(editor->captureBox(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    editor->saveButton()->click();
    // Saving runs through the preferences before the row is redrawn, so the test waits for the
    // row's text instead of reading it straight after the click.
    ASSERT_TRUE(
        test::waitUntil([&] { return keys(C::print) == QStringList {QStringLiteral("Ctrl + Shift + P")}; }));
    EXPECT_TRUE(undoShown(C::print));
    EXPECT_EQ(screen->row(C::print)->undoButton()->toolTip(),
              QStringLiteral("Back to the default, Ctrl + P"));
    EXPECT_TRUE(screen->restoreButton()->isEnabled());
    // Print belongs to the general section, so its change enables that section's reset and leaves
    // the billing one disabled.
    EXPECT_TRUE(screen->sectionCard(ShortcutSection::general)->action()->isEnabled());
    EXPECT_FALSE(screen->sectionCard(ShortcutSection::billing)->action()->isEnabled());

    // A changed Refresh shows only its new key; a turned-off Payment shows "Off" and "Set".
    EXPECT_FALSE(test::runTask(prefs->assign(C::refresh, KeyCombo::plain(LogicalKey::fKey(6)))).has_value());
    test::runTask(prefs->turnOff(C::payment));
    EXPECT_EQ(keys(C::refresh), QStringList {QStringLiteral("F6")});
    EXPECT_EQ(keys(C::payment), QStringList {QStringLiteral("Off")});
    EXPECT_EQ(screen->row(C::payment)->editButton()->text(), QStringLiteral("Set"));
    EXPECT_TRUE(undoShown(C::payment));
    // Undo takes away the "Off" setting, so the row falls back to the built-in F8.
    screen->row(C::payment)->undoButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return keys(C::payment) == QStringList {QStringLiteral("F8")}; }));
    EXPECT_FALSE(undoShown(C::payment));

    // Delete may share Ctrl + D with Duplicate item row: undoing a change to it reports nothing.
    EXPECT_FALSE(
        test::runTask(prefs->assign(C::delete_, KeyCombo {LogicalKey::keyD, true, true, false})).has_value());
    screen->row(C::delete_)->undoButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return keys(C::delete_) == QStringList {QStringLiteral("Ctrl + D")}; }));
    EXPECT_EQ(dialog(), nullptr);

    // Restore asks first, then every key goes back.
    screen->restoreButton()->click();
    answerReset();
    // Print and Refresh still hold their own keys here, while Payment and Delete were undone
    // above. An empty map shows that both remaining changes are gone.
    ASSERT_TRUE(test::waitUntil([&] { return prefs->state().custom.empty(); }));
    EXPECT_EQ(keys(C::print), QStringList {QStringLiteral("Ctrl + P")});
    EXPECT_FALSE(screen->restoreButton()->isEnabled());
}

TEST_F(SettingsTest, TheTutorialIsOfferedOnceWhenLeavingTheStandardMode)
{
    screen->modeButton(KeyboardMode::keyboardFirst)->click();
    ASSERT_TRUE(test::waitUntil([&] { return tutorials == 1; }));
    EXPECT_EQ(prefs->state().mode, KeyboardMode::keyboardFirst);
    EXPECT_TRUE(prefs->state().tutorialSeen);
    // Going back to standard and out again leaves the standard mode a second time. The tutorial is
    // already marked as seen, so the count must stay at 1.
    screen->modeButton(KeyboardMode::standard)->click();
    screen->modeButton(KeyboardMode::keyboardOnly)->click();
    ASSERT_TRUE(test::waitUntil([&] { return prefs->state().mode == KeyboardMode::keyboardOnly; }));
    // The mode can change before a second offer would arrive. Running the queued work first lets
    // such an offer be counted, so the check below means something.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(tutorials, 1);

    screen->enterButton(EnterBehavior::off)->click();
    screen->barcodeBox()->click();
    ASSERT_TRUE(test::waitUntil([&] { return prefs->state().enter == EnterBehavior::off; }));
    EXPECT_FALSE(prefs->state().barcodeReturnFocus);
    // Kept for this login: read back from the store.
    KeyboardPrefsCubit again(store, nullptr);
    // The same user id is needed, as the preferences are kept per login. The mode read back is the
    // last one chosen.
    again.loadFor(QStringLiteral("u1"));
    EXPECT_EQ(again.state().mode, KeyboardMode::keyboardOnly);
    EXPECT_TRUE(again.state().tutorialSeen);
}

// A store whose writes land a moment later, as the device's store does after its commit.
class SlowPrefsStore : public test::MemoryPrefsStore
{
public:
    // Key and value are taken by value because the coroutine is suspended before it uses them.
    // References to the caller's temporaries could be dangling by then.
    QCoro::Task<> write(QString key, QString value) override
    {
        // The wait comes before the write, so for 60 ms the store still holds the old value.
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
        co_await MemoryPrefsStore::write(std::move(key), std::move(value));
    }
};

// The event loop does not turn between the two clicks, so the second choice is made while the
// first one's 60 ms write is still under way. A screen that looked only at what is already stored
// would offer the tutorial twice.
TEST(KeyboardSettingsQuickChoices, TwoQuickModeChoicesOfferTheTutorialOnce)
{
    SlowPrefsStore store;
    IdStream userIds;
    auto prefs = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
    prefs->loadFor(QStringLiteral("u1"));
    int tutorials = 0;
    KeyboardSettingsScreen::Actions actions;
    actions.tutorial = [&](QWidget *) {
        ++tutorials;
    };
    KeyboardSettingsScreen screen(prefs, actions);
    screen.show();
    screen.modeButton(KeyboardMode::keyboardFirst)->click();
    screen.modeButton(KeyboardMode::keyboardOnly)->click();
    // The flag and the offer may come in either order, so the wait asks for both. The queued work
    // is then run so that an extra offer would raise the count above 1.
    ASSERT_TRUE(test::waitUntil([&] { return prefs->state().tutorialSeen && tutorials > 0; }));
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(tutorials, 1);
    prefs->close();
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// Every command's description is shown on all its lines at the width its row is given, whatever the width
// of the page (the column is narrower than the space beside it).
TEST_F(SettingsTest, EveryDescriptionIsShownOnAllItsLines)
{
    for (const QSize size : {QSize(900, 700), QSize(1280, 740), QSize(1700, 900)}) {
        screen->resize(size);
        // Resizing posts layout work, and handling that can post more, so the events are processed
        // several times before heights are read.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        int checked = 0;
        for (const AppCommand command : AppCommand::values()) {
            ShortcutRow *row = screen->row(command);
            if (!row)
                continue;
            for (QLabel *label : row->findChildren<QLabel *>()) {
                // Labels that wrap and have text are the ones whose height depends on their width.
                // Others would say nothing about cut-off lines.
                if (!label->wordWrap() || label->text().isEmpty())
                    continue;
                ++checked;
                // heightForWidth() gives the height the wrapped text needs at the width the label
                // really got. A smaller height would cut off its last line.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << size.width() << " " << label->text().toStdString();
            }
        }
        // Without this count the test would pass when the filter above matched no label at all.
        EXPECT_GT(checked, 0);
    }
}

} // namespace
} // namespace orvane
