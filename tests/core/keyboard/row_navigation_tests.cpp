/*
 * Drives row navigation from the keyboard and checks where the current row, the page and the focus
 * end up. One fixture wraps a table that holds a single page of records at a time: a page key
 * calls back into the fixture, which swaps the model's rows and sets new callbacks for the page it
 * landed on. The other starts with a placeholder and brings the rows in later, so a jump asked for
 * early has to wait. The focus must be in place before a key is pressed, and the outcome of a page
 * turn is read only after a frame has passed.
 */
#include "keyboard_fixture.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/row_navigation.h"
#include "support/run_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// A paged table: `pageSize` rows of `total` shown at a time, in a view too short to show them all, with a
// search box above it.
class RowNavigationTest : public test::KeyboardWidgetTest
{
protected:
    // The order matters: nav must exist before loadPage(), which sets its callbacks, and the
    // current index needs the loaded rows. The window owns nav and the view owns the model, so the
    // tests delete neither.
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        view = new QTableView;
        model = new QStandardItemModel(0, 2, view);
        view->setModel(model);
        // Fifty rows cannot fit in this height, so a jump to the far end of a page has to scroll
        // before currentRowVisible() can hold.
        view->setFixedHeight(160);
        search = new QLineEdit;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(search);
        layout->addWidget(view);
        nav = new RowNavigation(content);
        window.reset(nav);
        loadPage(0);
        show(nav);
        view->setFocus();
        view->setCurrentIndex(model->index(0, 0));
    }

    // Replaces the rows with those of page p, counted from 0, then sets all four callbacks again,
    // because the directions that exist depend on the page. A direction that leads nowhere gets a
    // null callback. With 180 records, page 3 starts at 150 and stops at min(180, 200), so it
    // holds 30 rows.
    void loadPage(int p)
    {
        page = p;
        model->setRowCount(0);
        const int first = p * pageSize;
        for (int row = first; row < std::min(total, first + pageSize); ++row)
            model->appendRow({new QStandardItem(QString::number(row)), new QStandardItem(u"Party"_s)});
        // Taking one off the total keeps a full last page from counting twice: 179 / 50 is 3, and
        // 100 records would give 1, not 2.
        const int lastPage = (total - 1) / pageSize;
        nav->setOnNextPage(p < lastPage ? RowNavigation::PageAction([this] { loadPage(page + 1); })
                                        : nullptr);
        nav->setOnPreviousPage(p > 0 ? RowNavigation::PageAction([this] { loadPage(page - 1); }) : nullptr);
        nav->setOnFirstPage(p > 0 ? RowNavigation::PageAction([this] { loadPage(0); }) : nullptr);
        nav->setOnLastPage(p < lastPage ? RowNavigation::PageAction([this, lastPage] { loadPage(lastPage); })
                                        : nullptr);
    }

    QString currentText() const { return view->currentIndex().data().toString(); }

    // A row that shows only in part counts as visible. Without a current index the rectangle is
    // empty and intersects nothing, so the result is false.
    bool currentRowVisible() const
    {
        return view->viewport()->rect().intersects(view->visualRect(view->currentIndex()));
    }

    const int pageSize = 50;
    const int total = 180;
    int page = 0;
    QStandardItemModel *model = nullptr;
    QTableView *view = nullptr;
    QLineEdit *search = nullptr;
    RowNavigation *nav = nullptr;
};

// End stops at 49, the last row of the loaded page, and not at record 179; plain Home and End do
// not turn pages.
TEST_F(RowNavigationTest, ArrowsWalkRowsAndHomeEndJumpKeepingTheRowVisible)
{
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(currentText(), u"2"_s);
    press(Qt::Key_End);
    EXPECT_EQ(currentText(), u"49"_s);
    EXPECT_TRUE(currentRowVisible());
    press(Qt::Key_Up);
    EXPECT_EQ(currentText(), u"48"_s);
    press(Qt::Key_Home);
    EXPECT_EQ(currentText(), u"0"_s);
    EXPECT_TRUE(currentRowVisible());
    EXPECT_EQ(focused(), view);
}

// The walk starts from row 1, so landing on 50 proves that the first row is taken; keeping the
// same offset would give 51.
TEST_F(RowNavigationTest, PageKeysTurnPagesAndFocusTheFirstRow)
{
    press(Qt::Key_Down);
    press(Qt::Key_PageDown);
    nextFrame();
    EXPECT_EQ(page, 1);
    EXPECT_EQ(currentText(), u"50"_s);
    press(Qt::Key_PageUp);
    nextFrame();
    EXPECT_EQ(page, 0);
    EXPECT_EQ(currentText(), u"0"_s);
    press(Qt::Key_PageUp); // first page: left to the table itself
    nextFrame();
    EXPECT_EQ(page, 0);
}

// The jump goes from page 0 straight to page 3, the callback made with lastPage, and then on to
// the last of its rows, 150 to 179.
TEST_F(RowNavigationTest, FirstAndLastRecordCrossPages)
{
    press(Qt::Key_End, Qt::ControlModifier);
    nextFrame();
    EXPECT_EQ(page, 3);
    EXPECT_EQ(currentText(), u"179"_s);
    EXPECT_TRUE(currentRowVisible());
    press(Qt::Key_Home, Qt::ControlModifier);
    nextFrame();
    EXPECT_EQ(page, 0);
    EXPECT_EQ(currentText(), u"0"_s);
    EXPECT_EQ(activeKeyboardScopes().first()->name(), u"List"_s);
}

TEST_F(RowNavigationTest, ModifiedKeysAndTypingInTheSearchBoxAreLeftAlone)
{
    press(Qt::Key_PageDown, Qt::ControlModifier);
    press(Qt::Key_End, Qt::AltModifier);
    nextFrame();
    EXPECT_EQ(page, 0);

    search->setFocus();
    type(u"asha"_s);
    // Typing left the cursor after the fourth letter, so position 0 shows that Home reached the
    // box and not the table.
    press(Qt::Key_Home);
    EXPECT_EQ(search->cursorPosition(), 0);
    press(Qt::Key_PageDown);
    nextFrame();
    EXPECT_EQ(page, 0);
    EXPECT_EQ(focused(), search);
}

// A list of row widgets in a scrolling area: each row holds two buttons; a header button lies outside rows.
TEST_F(RowNavigationTest, RowsOfWidgetsCountOncePerRowThroughTheLeftMostPoint)
{
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(new QPushButton(u"Header"_s));
    QList<QPushButton *> firstCells;
    for (int i = 0; i < 30; ++i) {
        auto *row = new QWidget;
        markListRow(row);
        auto *rowLayout = new QHBoxLayout(row);
        auto *open = new QPushButton(QString::number(i));
        rowLayout->addWidget(open);
        rowLayout->addWidget(new QPushButton(u"Edit"_s));
        firstCells << open;
        listLayout->addWidget(row);
    }
    auto *area = new QScrollArea;
    area->setWidget(list);
    area->setWidgetResizable(true);
    area->setFixedHeight(200);
    auto *rows = new RowNavigation(area);
    // This destroys the table window made in SetUp, so nav, view and the other fixture pointers
    // must not be used from here on.
    window.reset(rows);
    show(rows);
    // The list holds 61 buttons, one header and two in each of 30 rows. Counting 30 means that
    // neither the header nor the Edit buttons are taken for rows.
    ASSERT_EQ(rows->rows().size(), 30);
    EXPECT_EQ(rows->rows().first(), firstCells.first());

    firstCells.at(3)->setFocus();
    press(Qt::Key_End);
    nextFrame();
    EXPECT_EQ(focused(), firstCells.last());
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    press(Qt::Key_Home);
    nextFrame();
    EXPECT_EQ(focused(), firstCells.first());
    // The header lies above row 0, so a value of 0 means the area went all the way up, not just
    // far enough to show the row.
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

// A page whose list is on its way: a placeholder stands where its rows will be, the focus on the page.
class RowNavigationWhileLoading : public test::KeyboardWidgetTest
{
protected:
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        page = new QWidget;
        markFocusScope(page);
        page->setFocusPolicy(Qt::ClickFocus);
        layout = new QVBoxLayout(page);
        search = new QLineEdit(page);
        layout->addWidget(search);
        placeholder = new QLabel(u"Loading"_s, page);
        markLoadingRows(placeholder);
        layout->addWidget(placeholder);
        window.reset(page);
        show(page);
        page->setFocus();
    }

    // The rows arrive in place of the placeholder.
    void arrive()
    {
        // Deleting a widget also takes it out of its layout, so the table added at the end stands
        // where the label stood. The pointer is not cleared, so call this once per test.
        delete placeholder;
        view = new QTableView;
        auto *model = new QStandardItemModel(0, 1, view);
        for (const QString &name : {u"Tea"_s, u"Fuel"_s, u"Rent"_s})
            model->appendRow(new QStandardItem(name));
        view->setModel(model);
        layout->addWidget(new RowNavigation(view));
    }

    QWidget *page = nullptr;
    QVBoxLayout *layout = nullptr;
    QLineEdit *search = nullptr;
    QLabel *placeholder = nullptr;
    QTableView *view = nullptr;
};

TEST_F(RowNavigationWhileLoading, FirstAndLastRecordWaitForTheRows)
{
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(focused(), page);
    arrive();
    // The jump asked for before the rows came is made some time after arrive(), hence the wait.
    // Row 2 is the last of the three names.
    ASSERT_TRUE(test::waitUntil([&] { return focused() == view && view->currentIndex().row() == 2; }));

    // With the rows there, a jump is made at once; nothing is left waiting.
    page->setFocus();
    press(Qt::Key_Home, Qt::ControlModifier);
    nextFrame();
    EXPECT_EQ(focused(), view);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(RowNavigationWhileLoading, TypingMeanwhileKeepsTheKeyboardAndALoadedEmptyListHoldsNothing)
{
    press(Qt::Key_End, Qt::ControlModifier);
    search->setFocus();
    type(u"fu"_s);
    arrive();
    // Several frames give a jump that was still waiting the time to show itself; the focus must
    // stay in the search box all the same.
    for (int i = 0; i < 5; ++i)
        nextFrame();
    EXPECT_EQ(focused(), search);
    EXPECT_EQ(search->text(), u"fu"_s);

    // Nothing loading and no rows: the key is not taken.
    auto *empty = new QLabel(u"No expenses"_s, page);
    layout->addWidget(empty);
    // Deleting the view's parent takes the table and its navigation away together, leaving only a
    // label that carries no loading mark.
    delete view->parentWidget();
    page->setFocus();
    // The handler is called directly because its return value is what counts here: false means the
    // key was not taken.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(KeyboardShortcuts::handleShortcutKey(&key, shortcuts.prefs(), page));
}

} // namespace
} // namespace orvane
