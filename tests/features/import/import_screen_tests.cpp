/*
 * Drives the import screen, its column-matching dialog and the items export screen with key
 * presses and clicks, and checks what a user would see or hold: label texts, button states,
 * keyboard focus, notices and saved bytes. The tests share one pattern: prepare the files the file
 * dialog will hand out and the answers the service will give, show the screen, press a button,
 * then wait for the result while the event loop runs. The answers for a request have to be set
 * before the press that sends it. Reading, matching and importing finish later than the press that
 * starts them, so a check made straight after a press looks at the state in between on purpose.
 * Some tests also read the screen's cubit, where the rows and the column mapping can be compared
 * exactly.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/items_repository.h"
#include "features/import/export_items_screen.h"
#include "features/import/import_screen.h"
#include "features/import/match_columns_dialog.h"
#include "import_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane {
namespace {

using test::FakeAnswer;

// Matches the start of the accessible name, so a button whose name goes on after the prefix is
// still found. Hidden buttons are found too, which is why visibility is checked separately with
// isVisibleTo. The first match in child order wins, and nullptr comes back when there is none.
QPushButton *buttonNamed(QWidget *root, const QString &prefix)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->accessibleName().startsWith(prefix))
            return b;
    }
    return nullptr;
}

// Looks for the text anywhere inside a label, so "2 ready" is found within a longer summary line.
// isVisibleTo(root) asks whether the label would show if root did, so labels hidden inside the
// page are passed over even though they still exist.
bool showsText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text().contains(text))
            return true;
    }
    return false;
}

// Opened without text mode, so a byte order mark and \r\n line ends arrive unchanged and can be
// compared. A file that cannot be opened gives an empty array, which then fails the comparison
// with the expected content.
QByteArray savedBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImportScreenTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture for each test, so prepared files and answers do not leak from
    // one test into the next. As a member it also outlives the screens, which are locals of the
    // test bodies and are built on its api, bus and dialogs.
    test::ImportBackend backend;
};

TEST_F(ImportScreenTest, ChoosingReviewingAndImportingFromTheKeyboard)
{
    // 250 rows, of which only the third has a GSTIN, the malformed "XX". That gives 249 ready and
    // 1 skipped, and with "50 more rows" expected below, 200 rows are listed.
    QString csv = QStringLiteral("Party Name,GSTIN\n");
    for (int i = 1; i <= 250; ++i)
        csv += QStringLiteral("Party %1,%2\n").arg(i).arg(i == 3 ? QStringLiteral("XX") : QString());
    backend.prepare(QStringLiteral("p.csv"), csv.toUtf8());
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.resize(900, 700);
    screen.show();
    // A widget has keyboard focus only in the active window, so without this the wait for
    // hasFocus() below could not succeed and the key press would have no focus widget to go to.
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(
        test::waitUntil([&] { return buttonNamed(&screen, QStringLiteral("Choose file"))->hasFocus(); }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("249 ready")); }));
    EXPECT_TRUE(showsText(&screen, QStringLiteral("1 with problems (skipped)")));
    EXPECT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("… and 50 more rows")); }));
    EXPECT_TRUE(showsText(&screen, QStringLiteral("Line 3")));
    EXPECT_TRUE(buttonNamed(&screen, QStringLiteral("Match columns"))->isVisibleTo(&screen));

    // The 100 ms delay keeps the request running long enough for the check that "Choose file" is
    // disabled to run before the answer comes.
    backend.service.on("POST", QStringLiteral("/parties/import"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("created"), 249},
                                                     {QStringLiteral("errors"), QJsonArray {}}})
                           .after(100));
    // The button's name carries the count of ready rows, so finding it also checks that the
    // skipped row is left out. The pointer is used again after the import, when the button must be
    // hidden but still exist.
    QPushButton *import = buttonNamed(&screen, QStringLiteral("Import 249 parties"));
    ASSERT_NE(import, nullptr);
    import->setFocus();
    QTest::keyClick(import, Qt::Key_Space);
    // While the request runs no other file can be read into the rows it belongs to.
    EXPECT_FALSE(buttonNamed(&screen, QStringLiteral("Choose file"))->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("249 imported.")); }));
    EXPECT_FALSE(import->isVisibleTo(&screen));
    EXPECT_TRUE(buttonNamed(&screen, QStringLiteral("Choose file"))->isEnabled());
    // The focused import button has just been hidden, so the focus has to be placed deliberately
    // for a keyboard user to go on with the next file.
    EXPECT_TRUE(buttonNamed(&screen, QStringLiteral("Choose file"))->hasFocus());
    EXPECT_FALSE(buttonNamed(&screen, QStringLiteral("Match columns"))->isVisibleTo(&screen));
}

// The review names the file's columns that feed nothing; an import the service works on for longer than the
// client's usual wait for an answer is waited for, with the service's progress shown meanwhile.
TEST(ImportScreenLongWork, TheReviewNamesUnmatchedColumnsAndALongImportIsWaitedForWithItsProgress)
{
    // Built here and not taken from the fixture, whose backend has the default timeouts. With the
    // short ones, an answer that takes 3 seconds is already longer than the client's usual wait.
    test::ImportBackend backend(test::ClientStores::shortTimeouts());
    // The fourth header is empty, so the review has to name that column by its position, "Column
    // 4". Bina's row has nothing but a name and still counts as ready, hence "2 ready".
    backend.prepare(QStringLiteral("p.csv"),
                    "Party Name,Selling Price (incl. GST),Phone,\nAsha,105,9810000001,x\nBina,,,\n");
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.resize(900, 700);
    screen.show();
    buttonNamed(&screen, QStringLiteral("Choose file"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("2 ready")); }));
    EXPECT_TRUE(showsText(&screen, QStringLiteral(": Selling Price (incl. GST), Column 4")));

    // The progress answer below is available at once while this one is held back for 3 seconds, so
    // the progress text has time to appear before the result replaces it.
    backend.service.on("POST", QStringLiteral("/parties/import"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("created"), 2},
                                                     {QStringLiteral("errors"), QJsonArray {}}})
                           .after(3000));
    backend.service.on("GET", QStringLiteral("/imports/progress"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("running"), true},
                                                     {QStringLiteral("done"), 1},
                                                     {QStringLiteral("total"), 2}}));
    buttonNamed(&screen, QStringLiteral("Import 2 parties"))->click();
    EXPECT_TRUE(
        test::waitUntil([&] { return showsText(&screen, QStringLiteral("Importing… 1 of 2 rows")); }));
    EXPECT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("2 imported.")); }))
        << "the import was given up while the service worked on it";
    EXPECT_FALSE(showsText(&screen, QStringLiteral("Importing…")));
}

TEST_F(ImportScreenTest, TabReachesTheReviewRowsAndEndOrPageDownBringsTheLastOneIntoView)
{
    KeyboardShortcuts shortcuts; // the keys pass the program's handler first, as they do there
    shortcuts.install();
    QString csv = QStringLiteral("Party Name,Phone\n");
    for (int i = 1; i <= 60; ++i)
        csv += QStringLiteral("Party %1,%2\n").arg(i).arg(i == 60 ? QStringLiteral("12ab") : QString());
    backend.prepare(QStringLiteral("p.csv"), csv.toUtf8());
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.resize(900, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(
        test::waitUntil([&] { return buttonNamed(&screen, QStringLiteral("Choose file"))->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("59 ready")); }));
    // visibleRegion() is empty for a label that is scrolled out of sight, whereas isVisible()
    // stays true for it. The lambda also returns false when there is no such label at all, so the
    // row's existence is waited for before the result is relied on.
    const auto lastRowInView = [&] {
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Line 61"))
                return !label->visibleRegion().isEmpty();
        }
        return false;
    };
    // The rows are shown on the next turn of the event loop.
    ASSERT_TRUE(test::waitUntil([&] {
        // Here isVisible() is the right question: the row must have been made and shown, wherever
        // it is scrolled to. Without this wait, the check that follows could pass merely because
        // the row was not there yet.
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Line 61"))
                return label->isVisible();
        }
        return false;
    }));
    EXPECT_FALSE(lastRowInView());

    QPushButton *import = buttonNamed(&screen, QStringLiteral("Import 59 parties"));
    ASSERT_NE(import, nullptr);
    import->setFocus();
    // One Tab from the import button must land on the list of rows itself, which then handles End,
    // Home and Page Down.
    QTest::keyClick(import, Qt::Key_Tab);
    QWidget *rows = QApplication::focusWidget();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->accessibleName(), QStringLiteral("Review rows"));
    QTest::keyClick(rows, Qt::Key_End);
    EXPECT_TRUE(lastRowInView()) << "End";
    // Back to the top, so that the Page Down presses have the whole way to go and do not pass on
    // what End had already done.
    QTest::keyClick(rows, Qt::Key_Home);
    EXPECT_FALSE(lastRowInView()) << "Home";
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(rows, Qt::Key_PageDown);
    EXPECT_TRUE(lastRowInView()) << "Page Down";
}

// After the import the review marks a row the service refused as refused, with its reason; the rows it took
// keep their tick.
TEST_F(ImportScreenTest, ARowTheServiceRefusedLosesItsTick)
{
    backend.prepare(QStringLiteral("p.csv"), "Party Name,GSTIN\nAsha,\nBina,\n");
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.resize(900, 700);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(
        test::waitUntil([&] { return buttonNamed(&screen, QStringLiteral("Choose file"))->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("2 ready")); }));
    backend.service.on(
        "POST", QStringLiteral("/parties/import"),
        FakeAnswer::json(
            QJsonObject {{QStringLiteral("created"), 1},
                         {QStringLiteral("errors"),
                          QJsonArray {QJsonObject {{QStringLiteral("row"), 2},
                                                   {QStringLiteral("name"), QStringLiteral("Bina")},
                                                   {QStringLiteral("message"), QStringLiteral("Taken")}}}}}));
    QPushButton *import = buttonNamed(&screen, QStringLiteral("Import 2 parties"));
    ASSERT_NE(import, nullptr);
    import->setFocus();
    QTest::keyClick(import, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("1 imported, 1 rejected.")); }));

    // The texts of the review row that names `name`.
    const auto rowTexts = [&](const QString &name) {
        // Finds the label whose whole text is the name, then collects the texts of all labels
        // under the same parent, which are the parts of that row: its mark, its name and any
        // reason. The list is empty while no such row is shown, and the wait below relies on that.
        QStringList texts;
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->isVisibleTo(&screen) && label->text() == name) {
                for (QLabel *part : label->parentWidget()->findChildren<QLabel *>())
                    texts << part->text();
            }
        }
        return texts;
    };
    // The review's rows are made anew with the answer and shown on the next turn of the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return !rowTexts(QStringLiteral("Bina")).isEmpty(); }));
    const QStringList bina = rowTexts(QStringLiteral("Bina"));
    EXPECT_TRUE(bina.contains(QStringLiteral("⚠"))) << bina.join(u'|').toStdString();
    EXPECT_FALSE(bina.contains(QStringLiteral("✓"))) << bina.join(u'|').toStdString();
    EXPECT_TRUE(bina.contains(QStringLiteral("Taken")));
    EXPECT_TRUE(rowTexts(QStringLiteral("Asha")).contains(QStringLiteral("✓")));
}

// A choice in the match dialog is applied to the rows read while the window's event loop turns: the rows
// are those the match gives when the file is read with it, a quick second choice wins over one still being
// applied (whose rows are never shown), and Cancel goes back to what was shown.
TEST_F(ImportScreenTest, AChangedMatchIsAppliedWhileTheWindowKeepsTurning)
{
    // The columns are Name 0, Mobile 1, Town 2 and Email 3, the positions used in the mappings
    // below. Every row has an e-mail address, so an empty Email cell later can only come from a
    // mapping without that column. The 60,000 rows make applying a match long enough for the event
    // loop to turn several times.
    QByteArray csv = "Name,Mobile,Town,Email\n";
    for (int i = 0; i < 60000; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "Party " + n + ",98450" + QByteArray::number(i % 100000) + ",Town " + QByteArray::number(i % 50)
            + ",p" + n + "@example.com\n";
    }
    backend.prepare(QStringLiteral("big.csv"), csv);
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.resize(900, 700);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ImportCubit &cubit = screen.cubit();
    buttonNamed(&screen, QStringLiteral("Choose file"))->click();
    // Reading 60,000 rows takes a while in a sanitized build on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().rows.size() == 60000; }, 120000));
    buttonNamed(&screen, QStringLiteral("Match columns"))->click();
    // The dialog is looked up right after click() returns, so it must be open by then without
    // holding the caller in a loop of its own.
    QWidget *dialog = screen.findChild<MatchColumnsDialog *>();
    ASSERT_NE(dialog, nullptr);
    // The cast in the last return gives both returns the same type, which a lambda without a
    // declared return type needs; a bare nullptr would not compile.
    const auto choice = [&](const QString &name) {
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            if (box->accessibleName() == name)
                return box;
        }
        return static_cast<QComboBox *>(nullptr);
    };
    QComboBox *name = choice(QStringLiteral("Party Name *"));
    QComboBox *email = choice(QStringLiteral("Email"));
    ASSERT_TRUE(name && email);
    ASSERT_EQ(name->currentText(), QStringLiteral("Name"));
    const QString nameLabel = QStringLiteral("Party Name");
    // A position among the import's own columns, not the file's: a row's cells follow the order of
    // the spec, whichever file column feeds them.
    const qsizetype emailAt = partyImportSpec().columns.indexOf(QStringLiteral("Email"));

    // Every turn of the loop counts; each state shown is noted with the turns up to it.
    int turns = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start();
    // One entry per change the cubit announces, with its rows as they were then. The list
    // therefore also keeps states that were replaced before a wait could look at them.
    struct Shown
    {
        int turns;
        QList<ImportRow> rows;
    };
    QList<Shown> shown;
    QObject::connect(&cubit, &HolderBase::changed, [&] { shown.append({turns, cubit.state().rows}); });

    // The mobile number as the name.
    const ImportState before = cubit.state();
    name->setFocus();
    // Down moves the box from "Name" to the next file column, "Mobile", which is position 1 in the
    // expected mapping.
    QTest::keyClick(name, Qt::Key_Down);
    const ColumnMapping byMobile = withPosition(before.mapping, nameLabel, 1);
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().rows != before.rows; }, 120000));
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().mapping == byMobile; }));
    // The first announced state with new rows is the moment the match took effect. At least three
    // ticks of the 5 ms timer must have come by then, and they can only arrive while the event
    // loop turns.
    const auto firstNewRows = std::find_if(shown.cbegin(), shown.cend(),
                                           [&](const Shown &s) { return s.rows != before.rows; });
    ASSERT_NE(firstNewRows, shown.cend());
    EXPECT_GE(firstNewRows->turns, 3) << "the event loop stood still while the match was applied";
    // The expected rows come from reading the same bytes afresh with the same mapping, so applying
    // a match to rows already read must give exactly what a full read gives.
    const MatchedFile mobile = readMatched(csv, QStringLiteral("big.csv"), partyImportSpec(), byMobile);
    EXPECT_EQ(cubit.state().rows, mobile.rows);
    // For the first row i is 0, so its mobile number is "98450" followed by "0".
    EXPECT_EQ(cubit.state().rows.first().name(), QStringLiteral("984500"));

    // Two choices in quick succession: the town as the name, then no e-mail column. The second builds on
    // the first and only its rows are shown.
    shown.clear();
    // The name box moves from "Mobile" to "Town", position 2. Home in the e-mail box then picks
    // its first entry, which stands for no column. No wait comes between the two, so the second
    // choice is made while the first is still being applied.
    QTest::keyClick(name, Qt::Key_Down);
    email->setFocus();
    QTest::keyClick(email, Qt::Key_Home);
    const ColumnMapping latest = withPosition(withPosition(byMobile, nameLabel, 2), QStringLiteral("Email"),
                                              std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().rows != mobile.rows; }, 120000));
    // Checked without another wait: the first rows to differ from the mobile ones must already
    // belong to the combined mapping.
    EXPECT_EQ(cubit.state().mapping, latest);
    EXPECT_EQ(cubit.state().rows, readMatched(csv, QStringLiteral("big.csv"), partyImportSpec(), latest).rows);
    EXPECT_EQ(name->currentText(), QStringLiteral("Town"));
    for (const Shown &s : std::as_const(shown)) {
        if (s.rows != mobile.rows) {
            EXPECT_TRUE(s.rows.first().cells.at(emailAt).isEmpty()) << "the first choice's rows were shown";
        }
    }

    // Cancel while a choice is applied: the match and the rows shown before it.
    const ImportState settled = cubit.state();
    name->setFocus();
    // Up would change the name from "Town" back to "Mobile". Cancel is pressed before that has
    // been applied.
    QTest::keyClick(name, Qt::Key_Up);
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelMatching"));
    ASSERT_NE(cancel, nullptr);
    // The button is visible only while a choice is being applied, so this also proves that the
    // cancel comes in time. Its disappearance afterwards marks the end of the cancelling.
    ASSERT_TRUE(cancel->isVisibleTo(dialog));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !cancel->isVisibleTo(dialog); }));
    EXPECT_EQ(cubit.state(), settled);
    EXPECT_EQ(name->currentText(), QStringLiteral("Town"));
}

TEST_F(ImportScreenTest, TheFileButtonsAreWalkedWithTabAndClearLeavesTheKeyboardOnChooseFile)
{
    // Two ledgers but only one ready row: Asha under Sundry Debtors is taken as a party, while the
    // Cash ledger is not counted.
    const QByteArray tally = "<ENVELOPE><LEDGER NAME=\"Asha\"><PARENT>Sundry Debtors</PARENT>"
                             "<OPENINGBALANCE>-500.00</OPENINGBALANCE></LEDGER>"
                             "<LEDGER NAME=\"Cash\"><PARENT>Cash-in-Hand</PARENT></LEDGER></ENVELOPE>";
    backend.prepare(QStringLiteral("masters.xml"), tally);
    KeyboardShortcuts shortcuts; // Tab as the program walks it
    EnterKeyNavigation enter;
    shortcuts.setEnterNavigation(&enter);
    shortcuts.install();
    // In a window with more after the page, as in the program, so a focus let go of goes elsewhere.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The layout makes the window the parent of this local object. Being declared after the
    // window, the screen is destroyed first and takes itself off the window's children; the other
    // way round, the window would delete an object that lives on the stack.
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    layout->addWidget(&screen);
    layout->addWidget(new QPushButton(QStringLiteral("Elsewhere")));
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    QPushButton *choose = buttonNamed(&screen, QStringLiteral("Choose file"));
    ASSERT_TRUE(test::waitUntil([&] { return choose->hasFocus(); }));
    QTest::keyClick(choose, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("1 ready")); }));
    QPushButton *importOne = buttonNamed(&screen, QStringLiteral("Import 1 party"));
    ASSERT_NE(importOne, nullptr);
    // The focus moves to the import button by itself once the file is read. Waiting for that first
    // keeps the move from undoing the setFocus() on "Choose file" below.
    ASSERT_TRUE(test::waitUntil([&] { return importOne->hasFocus(); }))
        << "on the review's import button after reading";

    choose->setFocus();
    QPushButton *swap = buttonNamed(&screen, QStringLiteral("Swap receive / pay"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), swap);
    QTest::keyClick(swap, Qt::Key_Space);
    // Cell 7, counted from 0 in the spec's order, is the balance type. The swap changes the rows
    // already read, so it can be checked right after the key press.
    EXPECT_EQ(screen.cubit().state().rows.at(0).cells.at(7), QStringLiteral("pay")) << "Balance Type";
    EXPECT_TRUE(swap->hasFocus());

    // "Clear" goes with what it clears: the keyboard is back on "Choose file", not thrown out of the page.
    QPushButton *clear = buttonNamed(&screen, QStringLiteral("Clear"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), clear);
    QTest::keyClick(clear, Qt::Key_Space);
    // This check and the next are made without a wait, so hiding the button and moving the focus
    // must both be done by the time the key press returns.
    EXPECT_FALSE(clear->isVisibleTo(&screen));
    EXPECT_TRUE(choose->hasFocus());
}

// The file dialog gives the window its focus back wherever it may (the header, when "Choose file" is off
// while the file is read): once the file is read, the keyboard is in the review, on the import button, or on
// the rows when nothing can be imported.
TEST_F(ImportScreenTest, AfterTheFileDialogTheKeyboardIsInTheReview)
{
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *header = new QPushButton(QStringLiteral("Header"));
    layout->addWidget(header);
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    layout->addWidget(&screen);
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    QPushButton *choose = buttonNamed(&screen, QStringLiteral("Choose file"));
    ASSERT_TRUE(test::waitUntil([&] { return choose->hasFocus(); }));
    // Runs while the file dialog is open and puts the focus on the header button, outside the
    // import screen. The screen then has to fetch the focus back and cannot simply keep it.
    backend.dialogs.whileOpen = [header] {
        header->setFocus(Qt::OtherFocusReason);
    };

    backend.prepare(QStringLiteral("p.csv"), QByteArrayLiteral("Party Name\nAsha\nBina\n"));
    QTest::keyClick(choose, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("2 ready")); }));
    QPushButton *importTwo = buttonNamed(&screen, QStringLiteral("Import 2 parties"));
    ASSERT_NE(importTwo, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return importTwo->hasFocus(); })) << "on the review's import button";

    // The only row has a bad phone number, so no import button can take the focus and the list of
    // rows must get it instead.
    backend.prepare(QStringLiteral("q.csv"), QByteArrayLiteral("Party Name,Phone\nAsha,12ab\n"));
    choose->setFocus();
    QTest::keyClick(choose, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("1 with problems")); }));
    EXPECT_TRUE(test::waitUntil([&] {
        return QApplication::focusWidget()
            && QApplication::focusWidget()->accessibleName() == QStringLiteral("Review rows");
    })) << "nothing to import: on the rows";
    shortcuts.uninstall();
}

TEST_F(ImportScreenTest, SampleFileSavesOrStaysQuietWhenCancelled)
{
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, itemImportSpec());
    screen.show();
    backend.dialogs.cancelSave = true;
    buttonNamed(&screen, QStringLiteral("Download sample file"))->click();
    // Giving up the save dialog is not an error, so no notice of either kind may appear.
    EXPECT_EQ(currentNoticeText(&screen), QString());
    backend.dialogs.cancelSave = false;
    buttonNamed(&screen, QStringLiteral("Download sample file"))->click();
    // Offered as the sample's name; the notice names the file written where the user chose.
    EXPECT_EQ(backend.dialogs.suggestedNames.last(), QStringLiteral("items-sample.csv"));
    EXPECT_EQ(currentNoticeText(&screen), QStringLiteral("Saved saved.csv"));
    // The file is the spec's sample text in UTF-8 with the three-byte order mark in front.
    EXPECT_EQ(savedBytes(backend.dialogs.savePath), "\xEF\xBB\xBF" + itemImportSpec().sampleCsv().toUtf8());
}

TEST_F(ImportScreenTest, TheChosenFileIsReadWhileTheWindowKeepsAnswering)
{
    // A pipe stands for a slow drive: its bytes come only once the writer is let go (at the latest
    // after a few seconds, so that nothing waits on it for ever).
    const QString path = backend.dir.filePath(QStringLiteral("slow.csv"));
    // Opening a named pipe for reading blocks until something opens it for writing. If the screen
    // read the file on the window's thread, click() would hang until the writer stopped waiting
    // after 5 seconds, and "sending" would be true by then.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    backend.dialogs.openPaths.append(path);
    std::mutex lock;
    std::condition_variable letGo;
    bool released = false;
    // Atomic because the test reads it while the writer may be setting it, without taking the
    // lock; "released" is touched only under the lock.
    std::atomic_bool sending = false;
    std::thread writer([&] {
        {
            std::unique_lock<std::mutex> held(lock);
            // The condition is tested before waiting as well as after each wake-up, so a release
            // that comes before the thread gets here is not missed.
            letGo.wait_for(held, std::chrono::seconds(5), [&] { return released; });
        }
        sending = true;
        // Opened without waiting, again and again until a reader has the pipe open (for at most a few
        // seconds, so that a reader that never comes fails the test rather than hanging it).
        const QByteArray name = QFile::encodeName(path);
        int fd = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fd < 0 && std::chrono::steady_clock::now() < until) {
            // With O_NONBLOCK, opening a pipe for writing fails at once when it has no reader, so
            // the loop tries again every 5 ms until the screen's reader is there or the 10 seconds
            // are over.
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0) {
            const char rows[] = "Party Name\nAsha\nRavi\n";
            // Turns blocking back on for the write, which would otherwise fail if the pipe had no
            // room. The size less one leaves out the string's closing zero byte, and closing the
            // pipe gives the reader its end of file.
            fcntl(fd, F_SETFL, 0);
            (void)!::write(fd, rows, sizeof rows - 1);
            ::close(fd);
        }
    });
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> held(lock);
            released = true;
        }
        letGo.notify_all();
    };

    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.show();
    buttonNamed(&screen, QStringLiteral("Choose file"))->click();
    // Both results are taken before release(), while no bytes can have come, and checked only
    // after it. The checks are EXPECT and not ASSERT because leaving the test early would destroy
    // a thread not yet joined, which ends the whole program.
    const bool answeredBeforeTheBytes = !sending;
    const bool showsReading = showsText(&screen, QStringLiteral("Reading the file…"))
        && buttonNamed(&screen, QStringLiteral("Cancel"))->isVisibleTo(&screen);
    release();
    EXPECT_TRUE(answeredBeforeTheBytes);
    EXPECT_TRUE(showsReading);
    EXPECT_TRUE(test::waitUntil([&] { return showsText(&screen, QStringLiteral("2 ready")); }));
    // The thread uses locals of this test by reference, so it has to finish before they go out of
    // scope.
    writer.join();
}

TEST_F(ImportScreenTest, AnUnreadableFileLeavesTheScreenAsItWas)
{
    // The dialog hands out the prepared files in order: the first click reads p.csv, the second
    // the empty file.
    backend.prepare(QStringLiteral("p.csv"), "Party Name\nAsha\n");
    backend.prepare(QStringLiteral("empty.csv"), "");
    ImportScreen screen(backend.api, backend.bus, backend.dialogs, partyImportSpec());
    screen.show();
    buttonNamed(&screen, QStringLiteral("Choose file"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().rows.size() == 1; }));
    // The rows can be there while the state still says it is reading. A copy taken then would
    // differ from the later one in that field alone.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cubit().state().reading; }));
    const ImportState before = screen.cubit().state();
    buttonNamed(&screen, QStringLiteral("Choose file"))->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return currentNoticeText(&screen) == QStringLiteral("Could not read that file."); }));
    ImportState after = screen.cubit().state();
    // The one field that may change with a failed read is made equal, so the comparison below
    // covers all the others, the rows and the mapping among them.
    after.unreadable = before.unreadable;
    EXPECT_EQ(after, before);
}

TEST_F(ImportScreenTest, ExportSavesTheItemsAsTheImportReadsThem)
{
    // The opening quantity is 2 and the present stock 7. The exported "Opening Stock" is expected
    // to be 7, so it comes from stockQty.
    backend.service.on("GET", QStringLiteral("/items"),
                       FakeAnswer::json(QJsonArray {
                           QJsonObject {{QStringLiteral("id"), QStringLiteral("1")},
                                        {QStringLiteral("name"), QStringLiteral("Soap")},
                                        {QStringLiteral("type"), QStringLiteral("product")},
                                        {QStringLiteral("salePrice"), 40},
                                        {QStringLiteral("salePriceIncludesTax"), false},
                                        {QStringLiteral("saleDiscount"), 0},
                                        {QStringLiteral("saleDiscountType"), QStringLiteral("percent")},
                                        {QStringLiteral("purchasePrice"), 30},
                                        {QStringLiteral("purchasePriceIncludesTax"), false},
                                        {QStringLiteral("openingQty"), 2},
                                        {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                                        {QStringLiteral("stockValue"), 210},
                                        {QStringLiteral("lowStock"), false},
                                        {QStringLiteral("stockQty"), 7}}}));
    // Declared before the screen that is given it, so it is destroyed after the screen.
    ItemsRepository items(backend.api, backend.bus);
    ExportItemsScreen screen(items, backend.dialogs);
    screen.show();
    buttonNamed(&screen, QStringLiteral("Export Items"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(&screen).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(&screen), QStringLiteral("Saved saved.csv"));
    EXPECT_EQ(backend.service.requests().first().query, QStringLiteral("type=all"));
    // Values the service did not send, such as the item code, unit and GST rate, become empty
    // cells, so the row keeps all eleven columns. Lines are separated by \r\n, with none after the
    // last.
    EXPECT_EQ(savedBytes(backend.dialogs.savePath),
              "\xEF\xBB\xBFItem Name,Type,Item Code,HSN,Unit,Category,Sale Price,Purchase Price,GST Rate,"
              "Opening Stock,Min Stock\r\nSoap,product,,,,,40,30,,7,");
}

} // namespace
} // namespace orvane
