/*
 * Checks the keyboard guide at two levels: the functions that filter shortcuts and supply topics
 * are compared with literal lists, and the real screen is shown and driven by clicks, key events
 * and layout measurements. The screen tests share a fixture that builds the screen over in-memory
 * preferences and records requested routes instead of following them. Widgets are found by object
 * name, accessible name or label text, so changing those strings in the screen breaks lookups
 * here. Expected lists are ordered, so a reordering fails as surely as a missing entry.
 */
#include "core/id_stream.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/keyboard/logical_key.h"
#include "features/keyboard_guide/keyboard_playbook_screen.h"
#include "features/keyboard_guide/playbook_topics.h"
#include "features/keyboard_guide/practice_key.h"
#include "shared/design/app_theme.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

QStringList titles(const QList<ReferenceEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.title;
    return out;
}

// The "tab" case below takes the first two entries with mid(0, 2), so "Next field" and "Previous
// field" must stay at the front.
const QStringList navigationTitles {QStringLiteral("Next field"),
                                    QStringLiteral("Previous field"),
                                    QStringLiteral("Confirm, or go to the next field"),
                                    QStringLiteral("Cancel or close"),
                                    QStringLiteral("Previous / next item"),
                                    QStringLiteral("Previous / next cell or section"),
                                    QStringLiteral("First / last item")};

struct FilterCase
{
    // Ends up as the suffix of the generated test's name, so it must be unique and hold only
    // letters, digits or underscores.
    const char *name;
    QString search;
    // nullopt puts no limit on the section.
    std::optional<ShortcutSection> category;
    QStringList expected; // titles in order
};

class ReferenceFilterTest : public testing::TestWithParam<FilterCase>
{ };

TEST_P(ReferenceFilterTest, ListsTheMatchingLinesInOrder)
{
    const auto &c = GetParam();
    // Both overrides apply to every case. "Adjust stock" gets a Ctrl combination here, which is
    // why it belongs in the "ctrl" list, as its last line.
    KeyboardPrefs prefs;
    // A key the user set counts like a built-in one; a key turned off is not found by its old keys.
    prefs.custom[AppCommand::adjustStock] = KeyCombo::withCtrl(LogicalKey::keyK + 1);
    // An entry holding nullopt means turned off; a command without an entry keeps its built-in
    // key.
    prefs.custom[AppCommand::quickSearch] = std::nullopt;
    EXPECT_EQ(titles(referenceEntries({c.search, c.category}, prefs)), c.expected);
}

// ExtraSpaces shows that spaces around and between words don't count, and that the search looks
// beyond titles: "invoice" is in neither expected title. An empty search leaves only the section
// to filter by, as in the billing case.
INSTANTIATE_TEST_SUITE_P(
    Filters, ReferenceFilterTest,
    testing::Values(
        FilterCase {"CtrlKeysNow",
                    QStringLiteral("ctrl"),
                    std::nullopt,
                    {QStringLiteral("New"), QStringLiteral("Save"), QStringLiteral("Save & complete"),
                     QStringLiteral("Print"), QStringLiteral("Refresh"), QStringLiteral("Search this screen"),
                     QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("First record"),
                     QStringLiteral("Last record"), QStringLiteral("Show shortcuts"),
                     QStringLiteral("Duplicate item row"), QStringLiteral("Adjust stock")}},
        FilterCase {"NextField",
                    QStringLiteral("next field"),
                    std::nullopt,
                    {QStringLiteral("Next field"), QStringLiteral("Confirm, or go to the next field")}},
        FilterCase {"ExtraSpaces",
                    QStringLiteral("  save   invoice "),
                    std::nullopt,
                    {QStringLiteral("Save"), QStringLiteral("Save & complete")}},
        FilterCase {
            "BillingLeavesOutNavigation",
            QString(),
            ShortcutSection::billing,
            {QStringLiteral("Add row"), QStringLiteral("Remove row"), QStringLiteral("Duplicate item row")}},
        FilterCase {"GeneralKeepsNavigation", QStringLiteral("tab"), ShortcutSection::general,
                    navigationTitles.mid(0, 2)},
        FilterCase {"Nothing", QStringLiteral("Zebra"), std::nullopt, {}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

TEST(PlaybookTopicsTest, SixTopicsOfThirtySevenSteps)
{
    QStringList ids;
    qsizetype steps = 0;
    for (const auto &topic : playbookTopics()) {
        ids << topic.id;
        steps += topic.steps.size();
        // A step may name a command or list literal keys, but not both; having neither is allowed.
        for (const auto &step : topic.steps)
            EXPECT_FALSE(step.command && !step.keys.isEmpty()) << qPrintable(step.text);
    }
    // The order matters beyond this test: the card test below clicks index 4 and expects "tables".
    EXPECT_EQ(
        ids,
        (QStringList {QStringLiteral("navigation"), QStringLiteral("billing"), QStringLiteral("inventory"),
                      QStringLiteral("search"), QStringLiteral("tables"), QStringLiteral("barcode")}));
    // A total over all topics, so adding or removing a step anywhere means updating it.
    EXPECT_EQ(steps, 37);
}

class PlaybookTest : public testing::Test
{
protected:
    // Preferences are loaded for a user before any test can open a screen.
    PlaybookTest()
    {
        prefs = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        prefs->loadFor(QStringLiteral("u1"));
    }
    // The screen goes first because it was built with prefs and its callback writes to went. Left
    // to member destruction, it would outlive both the closing of prefs and went, which is
    // declared after it.
    ~PlaybookTest() override
    {
        screen.reset();
        prefs->close();
    }
    // May be called again within a test. The new screen replaces the old one, so widget pointers
    // taken from the earlier screen must not be used afterwards.
    void open(std::optional<QString> topic)
    {
        KeyboardPlaybookScreen::Actions actions;
        // Only records the route. The same screen stays up after a click, so a test can press
        // several buttons in turn.
        actions.go = [this](const QString &l) {
            went << l;
        };
        screen = std::make_unique<KeyboardPlaybookScreen>(topic, prefs, actions);
        screen->show();
    }
    // The step row of the lesson with this text.
    QWidget *stepRow(const QString &text)
    {
        // Matches the whole text exactly and gives null when no row has it, so callers assert on
        // the result before using it.
        for (auto *row : screen->lessonArea()->findChildren<QWidget *>(QStringLiteral("step"))) {
            if (row->accessibleName() == text)
                return row;
        }
        return nullptr;
    }
    bool rowSays(QWidget *row, const QString &text)
    {
        for (auto *label : row->findChildren<QLabel *>()) {
            if (label->text() == text)
                return true;
        }
        return false;
    }

    test::MemoryPrefsStore store;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> prefs;
    std::unique_ptr<KeyboardPlaybookScreen> screen;
    QStringList went;
};

TEST_F(PlaybookTest, TheTopicChoosesTheLessonOrTheCards)
{
    open(QStringLiteral("tables"));
    ASSERT_NE(screen->lesson(), nullptr);
    EXPECT_EQ(screen->lesson()->title, QStringLiteral("Tables"));
    // Takes the first button found in the lesson area, so "All topics" has to come before any
    // other button there.
    screen->lessonArea()->findChild<QPushButton *>()->click(); // "All topics"
    EXPECT_EQ(went, QStringList {QStringLiteral("/keyboard/playbook")});

    // An unknown topic id must behave like no topic at all.
    for (const auto &topic : {std::optional<QString>(QStringLiteral("chess")), std::optional<QString>()}) {
        open(topic);
        EXPECT_EQ(screen->lesson(), nullptr);
        // Counts every button in the area, so any button there besides the six cards would fail
        // the test.
        const auto cards = screen->lessonArea()->findChildren<QPushButton *>();
        ASSERT_EQ(cards.size(), 6);
        // Counting from zero, the topics run navigation, billing, inventory, search, tables, so
        // index 4 is "tables".
        cards[4]->click();
        EXPECT_EQ(went.last(), QStringLiteral("/keyboard/playbook?topic=tables"));
    }
}

// Every topic card is a stop of Tab, in reading order right after the buttons above them and before the
// shortcut search, and opens its lesson with Space or Enter.
TEST_F(PlaybookTest, TabReachesEveryTopicCardWhichSpaceAndEnterOpen)
{
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    open(std::nullopt);
    QApplication::setActiveWindow(screen.get());
    // Qt reports no focus widget until a window is active, and the steps below send keys to
    // whatever has focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QPushButton *change = nullptr;
    for (auto *b : screen->findChildren<QPushButton *>())
        change = b->text() == QStringLiteral("Change Shortcuts") ? b : change;
    ASSERT_NE(change, nullptr);
    change->setFocus();
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        // Each press goes to the widget the previous one reached, so the six presses walk the
        // chain from "Change Shortcuts".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QStringList cards;
    for (const auto &topic : playbookTopics())
        cards << QStringLiteral("topic-") + topic.id;
    EXPECT_EQ(reached, cards);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen->findChild<QLineEdit *>()) << "then the shortcut search";

    auto *first = screen->findChild<QPushButton *>(cards.first());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Cleared for each key, so the comparison also proves that one press opens the topic
        // exactly once.
        went.clear();
        first->setFocus();
        QTest::keyClick(first, key);
        EXPECT_EQ(went,
                  QStringList {QStringLiteral("/keyboard/playbook?topic=") + playbookTopics().front().id})
            << (key == Qt::Key_Space ? "Space" : "Enter");
    }
    shortcuts.uninstall();
}

// Under the program's look each topic card shows its title and description, drawn inside the card.
TEST_F(PlaybookTest, TopicCardsShowTheirTextUnderTheProgramsLook)
{
    // The style sheet belongs to the whole application, so it is kept here and put back at the end
    // for the tests that follow.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(buildTheme(false).styleSheet);
    open(std::nullopt);
    screen->resize(900, 700);
    // Lets pending layout and style work finish before positions are measured.
    QApplication::processEvents();
    const auto cards = screen->lessonArea()->findChildren<QPushButton *>();
    ASSERT_EQ(cards.size(), 6);
    for (QPushButton *card : cards) {
        // Pairs card and topic by object name, so this test doesn't depend on card order.
        const auto topic =
            std::find_if(playbookTopics().cbegin(), playbookTopics().cend(), [&](const auto &t) {
                return card->objectName() == QStringLiteral("topic-") + t.id;
            });
        ASSERT_NE(topic, playbookTopics().cend());
        for (const QString &want : {topic->title, topic->subtitle}) {
            QLabel *label = nullptr;
            for (auto *l : card->findChildren<QLabel *>())
                label = l->text() == want ? l : label;
            ASSERT_NE(label, nullptr) << want.toStdString();
            EXPECT_TRUE(label->isVisibleTo(card)) << want.toStdString();
            const QRect inCard(label->mapTo(card, QPoint()), label->size());
            // A label lower than one line of its font would cut its text off.
            EXPECT_GE(label->height(), label->fontMetrics().height()) << want.toStdString();
            EXPECT_TRUE(card->rect().contains(inCard)) << want.toStdString();
        }
        // Something darker than the card is drawn: the text is there to read.
        const QImage shot = card->grab().toImage();
        // Counts pixels with a grey value below 140 on the 0 to 255 scale: RGB (100, 100, 100)
        // counts, (200, 200, 200) doesn't.
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 140;
        EXPECT_GT(dark, 50) << card->objectName().toStdString();
    }
    qApp->setStyleSheet(before);
}

// In a wide window every step's text starts at the row's left edge, one under the other, and its keys
// stand at its right: the rows are not centred each by the width of its own text.
TEST_F(PlaybookTest, LessonStepTextsLineUpAtTheLeftWithTheirKeysAtTheRight)
{
    open(QStringLiteral("navigation"));
    // Wide enough to leave spare room in the rows, where centring would show as differing left
    // edges.
    screen->resize(1100, 800);
    QApplication::processEvents();
    const QStringList texts {QStringLiteral("Go to the next field, button or row."),
                             QStringLiteral("Go back to the previous one."),
                             QStringLiteral("Search parties, items and documents from any screen.")};
    for (const QString &text : texts) {
        QWidget *row = stepRow(text);
        ASSERT_NE(row, nullptr) << text.toStdString();
        QLabel *label = nullptr;
        for (auto *l : row->findChildren<QLabel *>())
            label = l->text() == text ? l : label;
        ASSERT_NE(label, nullptr) << text.toStdString();
        // Takes the first chip found, which must itself touch the right edge for the last check to
        // hold.
        auto *keys = row->findChild<KeyChip *>();
        ASSERT_NE(keys, nullptr) << text.toStdString();
        const QPoint textAt = label->mapTo(row, QPoint());
        const QPoint keysAt = keys->mapTo(row, QPoint());
        EXPECT_EQ(textAt.x(), row->contentsRect().left()) << text.toStdString();
        EXPECT_GE(keysAt.x(), textAt.x() + label->width()) << text.toStdString();
        // QRect::right() is the last pixel inside, one less than left plus width. With a left of 0
        // and a width of 500 it gives 499, while a chip flush with the edge ends at 500.
        EXPECT_EQ(keysAt.x() + keys->width(), row->contentsRect().right() + 1) << text.toStdString();
    }
}

TEST_F(PlaybookTest, LessonStepsShowTheUsersKeysAndPracticeBoxes)
{
    // Turned off before the screen is opened, so the lesson is built from the changed preferences.
    test::runTask(prefs->turnOff(AppCommand::adjustStock));
    open(QStringLiteral("inventory"));
    QWidget *adjust = stepRow(QStringLiteral("Add or reduce its stock."));
    ASSERT_NE(adjust, nullptr);
    EXPECT_TRUE(rowSays(adjust, QStringLiteral("Shortcut turned off")));
    EXPECT_EQ(adjust->findChild<PracticeKey *>(), nullptr);
    // A step without an action phrase shows the key and has nothing to practise.
    QWidget *del = stepRow(QStringLiteral("Delete it (you are asked first)."));
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->findChild<PracticeKey *>(), nullptr);
    EXPECT_FALSE(rowSays(del, QStringLiteral("Shortcut turned off")));
    QWidget *add = stepRow(QStringLiteral("On Items, add a new item."));
    ASSERT_NE(add, nullptr);
    auto *box = add->findChild<PracticeKey *>();
    ASSERT_NE(box, nullptr);
    // The name carries the actual key, so it changes with the key bound to the command.
    EXPECT_EQ(box->accessibleName(), QStringLiteral("Practice: press Ctrl + N to add an item"));
    EXPECT_FALSE(box->hasFocus());

    // The reference follows the filter; no match keeps the text as typed.
    QTest::keyClicks(screen->searchBox(), QStringLiteral("Adjust"));
    EXPECT_EQ(screen->referenceTitles(), QStringList {QStringLiteral("Adjust stock")});
    // The message comes back as the list's only entry, with the capitals as typed.
    screen->searchBox()->setText(QStringLiteral("No Such KEY"));
    EXPECT_EQ(screen->referenceTitles(),
              QStringList {QStringLiteral("No shortcut matches \"No Such KEY\".")});
    // Search and section apply together, so the old text must go before the section is tested
    // alone.
    screen->searchBox()->clear();
    screen->categoryBox()->setCurrentIndex(2); // Billing
    // The same three billing lines as in BillingLeavesOutNavigation.
    EXPECT_EQ(screen->referenceTitles().size(), 3);
}

} // namespace
} // namespace orvane
