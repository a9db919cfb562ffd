/*
 * Drives the bulk item editor at three levels: the check on one typed row, the cubit that holds
 * the edits, and the screen whose grid is used from the keyboard. The fixture answers GET /items
 * with the same three items, so a test adds its own PATCH answer, saves, and reads back the
 * request that the fake service recorded. Typed prices are held as text beside the loaded items,
 * become numbers in the PATCH body, and are dropped when a save succeeds and the list is loaded
 * again. Tests that look at focus need an active window first and mostly wait for focus, because
 * it can move through the event loop.
 */
#include "../items/items_backend.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/utilities/bulk_items_model.h"
#include "features/utilities/bulk_update_items_screen.h"
#include "shared/design/app_colors.h"
#include "shared/notices.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ItemsBackend;

// The check goes through sale price, purchase price and minimum stock in that order and reports
// one sentence. In the fourth case both prices are bad, "abc" and a blank, and the sale price is
// the one named.
TEST(ItemEditProblem, NamesTheFirstFieldThatIsNotANumber)
{
    struct Case
    {
        // The braces below fill sale price, purchase price, GST rate and minimum stock, in that
        // order.
        ItemEdit edit;
        // No value means that the row has nothing wrong and may be sent.
        std::optional<QString> problem;
    };
    // Grouping commas and outer spaces are accepted, so "1,250.50" and " 12 " pass. A blank price
    // is a problem, but a blank minimum is not, even one made of spaces, since an item may have no
    // minimum. Negative figures are refused: "-1" as a cost and "-2" as a minimum. Zero passes.
    const Case cases[] = {
        {{u"1,250.50"_s, u"10"_s, std::nullopt, QString()}, std::nullopt},
        {{u" 12 "_s, u"0"_s, 18.0, u"  "_s}, std::nullopt},
        {{QString(), u"10"_s, std::nullopt, QString()}, u"Sale price is not a valid number"_s},
        {{u"abc"_s, QString(), std::nullopt, QString()}, u"Sale price is not a valid number"_s},
        {{u"5"_s, u"-1"_s, std::nullopt, QString()}, u"Purchase price is not a valid number"_s},
        {{u"5"_s, u"1"_s, std::nullopt, u"x"_s}, u"Min stock is not a valid number"_s},
        {{u"5"_s, u"1"_s, std::nullopt, u"-2"_s}, u"Min stock is not a valid number"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.edit.problem(), c.problem)
            << qPrintable(c.edit.salePrice + u"|"_s + c.edit.purchasePrice + u"|"_s + c.edit.minStock);
}

QJsonObject item(const QString &id, const QString &name, const QString &type, const QJsonObject &more)
{
    return ItemsBackend::item(id, name, type, more);
}

// The tests use these rows by position, 0 to 2, and rely on what each one lacks. The first has no
// GST rate. The second has no minimum, has a code that matches "ric" where its name does not, and
// has a rate of 7 that the grid has no entry for. The third is a service, whose minimum stock
// cannot be edited. A change here shifts expected texts and counts in many tests below.
const QJsonArray kItems {
    item(u"a"_s, u"Basmati Rice"_s, u"product"_s,
         {{u"salePrice"_s, 80}, {u"purchasePrice"_s, 60}, {u"minStock"_s, 5}}),
    item(u"b"_s, u"Sugar"_s, u"product"_s,
         {{u"salePrice"_s, 45.5}, {u"itemCode"_s, u"RIC-2"_s}, {u"gstRate"_s, 7}}),
    item(u"c"_s, u"Delivery"_s, u"service"_s, {{u"salePrice"_s, 100}}),
};

// The backend is a member while cubits and screens are locals of the test bodies, so they are gone
// before the service they talk to is destroyed.
class BulkUpdate : public testing::Test
{
protected:
    // The same answer serves the first load and the reload after a save. After a successful save
    // the grid therefore shows the old figures again, 80 for the first item, and counts changes
    // from zero.
    BulkUpdate() { backend.service.on("GET", u"/items"_s, FakeAnswer::json(kItems)); }

    // Returns once the load task has run, so the items can be used at once. The outcome is not
    // checked here.
    std::shared_ptr<BulkUpdateCubit> loaded()
    {
        auto cubit = std::make_shared<BulkUpdateCubit>(backend.items, backend.api, backend.bus);
        test::runTask(cubit->load());
        return cubit;
    }

    // Tests call this again for each edit instead of keeping the reference, which a reload of the
    // list could leave dangling.
    const Item &at(const BulkUpdateCubit &c, int i) { return c.state().items.at(i); }

    // The screen in `window`, shown, active and loaded.
    std::unique_ptr<BulkUpdateItemsScreen> shownIn(QWidget &window)
    {
        // The screen has two owners, the window as its Qt parent and the returned pointer. Declare
        // the window before the variable that takes the screen: the screen then goes first and
        // removes itself from its parent. The other way round it would be deleted twice.
        auto screen = std::make_unique<BulkUpdateItemsScreen>(
            std::make_shared<BulkUpdateCubit>(backend.items, backend.api, backend.bus), &window);
        window.resize(900, 600);
        window.show();
        // Qt reports a focus widget only inside the active window, so without this the focus
        // checks in the tests would see null.
        QApplication::setActiveWindow(&window);
        test::waitOrStop([&] { return screen->holder().state().loadStatus == LoadStatus::success; },
                         "the items to load");
        return screen;
    }

    // Gives the body of the first PATCH on record, so after two saves it still shows the first. An
    // empty object stands for no PATCH at all, which the tests use both to wait for a save and to
    // prove that none was sent.
    QJsonObject sentBody() const
    {
        for (const test::FakeRequest &r : backend.service.requests()) {
            if (r.method == "PATCH")
                return QJsonDocument::fromJson(r.body).object();
        }
        return {};
    }

    ItemsBackend backend;
};

TEST_F(BulkUpdate, AnEditTypedBackCountsNothingAndSearchKeepsHiddenEdits)
{
    auto cubit = loaded();
    ASSERT_EQ(cubit->state().loadStatus, LoadStatus::success);
    // A row nobody has touched still has an edit to read, filled from the item: 45.5 becomes the
    // text "45.5".
    EXPECT_EQ(cubit->state().editOf(at(*cubit, 1)).salePrice, u"45.5"_s);
    // The function gets the row's present edit and returns the new one, so the fields it leaves
    // alone keep their values.
    cubit->edit(at(*cubit, 0), [](ItemEdit e) {
        e.salePrice = u"81"_s;
        return e;
    });
    EXPECT_EQ(cubit->state().changed().size(), 1);
    // A change is judged against the loaded figure and not by whether edit() was called: 81
    // differs from 80 and counts, 80 typed back does not.
    cubit->edit(at(*cubit, 0), [](ItemEdit e) {
        e.salePrice = u"80"_s;
        return e;
    });
    EXPECT_TRUE(cubit->state().changed().isEmpty());

    cubit->edit(at(*cubit, 0), [](ItemEdit e) {
        e.salePrice = u"90"_s;
        return e;
    });
    // The spaces are trimmed and case is ignored. "ric" finds the first item in its name, Basmati
    // Rice, and the second in its code, RIC-2.
    cubit->searchChanged(u" ric "_s);
    QStringList shown;
    for (const Item &i : cubit->state().visible())
        shown << i.id;
    EXPECT_EQ(shown, (QStringList {u"a"_s, u"b"_s})) << "by name or code, in any case";
    // This search hides the first item, whose price was just set to 90, and the change must still
    // be counted.
    cubit->searchChanged(u"deliv"_s);
    EXPECT_EQ(cubit->state().changed().size(), 1) << "an edit of a hidden row stays";
}

TEST_F(BulkUpdate, AChangedRowIsTintedInTheAccentOfTheMoment)
{
    auto cubit = loaded();
    // The test only reads from the model, so the callback that would receive an edit does nothing.
    BulkItemsModel model([](const Item &, int, const QVariant &) {});
    cubit->edit(at(*cubit, 0), [](ItemEdit e) {
        e.salePrice = u"81"_s;
        return e;
    });
    model.show(cubit->state());
    // The model is shown once, before the loop, and asked again after each accent. A tint stored
    // at show() would be right for at most one of the two colours.
    for (const QColor accent : {QColor(0xE0, 0x31, 0x31), QColor(0x12, 0x8C, 0x4A)}) {
        AppColors::applyAccent(accent);
        const QColor tint = model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>();
        // rgb() leaves the alpha out, so this compares the hue alone. The next check bounds the
        // alpha: below 64 of 255 the tint is under a quarter opaque and the text stays readable.
        EXPECT_EQ(tint.rgb(), AppColors::primary().rgb()) << accentHex(accent).toStdString();
        EXPECT_LT(tint.alpha(), 64);
        EXPECT_FALSE(model.data(model.index(1, 0), Qt::BackgroundRole).isValid()) << "an unchanged row";
    }
    // The accent is shared by the whole process, so it is put back for the tests that run after
    // this one.
    AppColors::applyAccent(AppColors::defaultAccent());
}

TEST_F(BulkUpdate, SavesEveryChangeInOneRequestThenReloads)
{
    backend.service.on("PATCH", u"/items/bulk"_s, FakeAnswer::json(QJsonObject {{u"updated"_s, 2}}));
    auto cubit = loaded();
    int notices = 0;
    QObject::connect(cubit.get(), &HolderBase::changed, [&] { ++notices; });
    // Two fields of one row change here. The text "1,250.50" must go out as the number 1250.5, and
    // the emptied minimum must go out as null to clear the stored 5.
    cubit->edit(at(*cubit, 0), [](ItemEdit e) {
        e.salePrice = u"1,250.50"_s;
        e.minStock = QString();
        return e;
    });
    cubit->edit(at(*cubit, 1), [](ItemEdit e) {
        e.purchasePrice = u"30"_s;
        return e;
    });
    cubit->searchChanged(u"sugar"_s); // the first item is hidden but still saved
    test::runTask(cubit->save());

    const QJsonArray sent = sentBody().value(u"items"_s).toArray();
    ASSERT_EQ(sent.size(), 2);
    // The whole object is compared, which fixes that a changed row is sent with all its figures:
    // the untouched cost of 60 goes along, and a missing rate is written as null and not left out.
    EXPECT_EQ(sent[0].toObject(),
              (QJsonObject {{u"id"_s, u"a"_s},
                            {u"salePrice"_s, 1250.5},
                            {u"purchasePrice"_s, 60},
                            {u"gstRate"_s, QJsonValue()},
                            {u"minStock"_s, QJsonValue()}}));
    EXPECT_EQ(sent[1].toObject().value(u"gstRate"_s).toDouble(), 7) << "a rate that is not a slab is kept";
    // A missing key would read as undefined, which is not equal to null, so this also proves that
    // the key is in the body.
    EXPECT_EQ(sent[1].toObject().value(u"minStock"_s), QJsonValue()) << "no minimum stays none";
    // The save task includes the reload, so by now the edits are cleared and the reloading flag is
    // down again.
    const BulkUpdateState &s = cubit->state();
    EXPECT_EQ(s.status, SubmitStatus::success);
    EXPECT_EQ(s.updated, 2);
    EXPECT_TRUE(s.edits.isEmpty());
    EXPECT_FALSE(s.reloading);
    EXPECT_EQ(s.rev, 2);
}

TEST_F(BulkUpdate, ABadFigureOrAFailedRequestKeepsTheEdits)
{
    backend.service.on("PATCH", u"/items/bulk"_s, FakeAnswer::error(500, u"Try later"_s));
    auto cubit = loaded();
    // A blank sale price fails the check made before sending, so the server's 500 answer is not
    // reached in this first save. The error starts with the item's name, since the row may be
    // hidden by a search.
    cubit->edit(at(*cubit, 1), [](ItemEdit e) {
        e.salePrice = QString();
        return e;
    });
    test::runTask(cubit->save());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Sugar: Sale price is not a valid number"_s);
    EXPECT_TRUE(sentBody().isEmpty()) << "nothing is sent";

    // With a valid price the same row passes the check, and this time the failure comes from the
    // server, in its own words. The edit must survive it so that the user can save again.
    cubit->edit(at(*cubit, 1), [](ItemEdit e) {
        e.salePrice = u"50"_s;
        return e;
    });
    test::runTask(cubit->save());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Try later"_s);
    EXPECT_EQ(cubit->state().changed().size(), 1);
}

TEST_F(BulkUpdate, TheGridTakesNoEditsWhileTheReloadAfterASaveRuns)
{
    backend.service.on("PATCH", u"/items/bulk"_s, FakeAnswer::json(QJsonObject {}));
    QWidget window;
    BulkUpdateItemsScreen screen(std::make_shared<BulkUpdateCubit>(backend.items, backend.api, backend.bus),
                                 &window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().loadStatus == LoadStatus::success; }));
    QApplication::setActiveWindow(&window);
    // The page puts the keyboard in the search box when it opens.
    EXPECT_TRUE(test::waitUntil([&] { return screen.findChild<QLineEdit *>(u"search"_s)->hasFocus(); }));
    QAbstractItemModel *model = screen.table()->model();
    // This item's rate is 7, which the grid has no entry for, so the cell reads None. The stored
    // rate is not lost by that: a save of the row still sends 7, as the save test above checks.
    EXPECT_EQ(model->data(model->index(1, BulkItemsModel::gstRate)).toString(), u"None"_s);
    // A service has no stock, so its minimum shows a dash and cannot be opened.
    EXPECT_EQ(model->data(model->index(2, BulkItemsModel::minStock)).toString(), u"-"_s);
    EXPECT_FALSE(model->flags(model->index(2, BulkItemsModel::minStock)) & Qt::ItemIsEditable);
    EXPECT_EQ(screen.saveButton()->text(), u"No changes"_s);

    // setData with the edit role is the way a cell editor hands over its value: text for a figure,
    // a number for a rate.
    ASSERT_TRUE(model->setData(model->index(0, BulkItemsModel::salePrice), u"99"_s, Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(1, BulkItemsModel::gstRate), 18.0, Qt::EditRole));
    EXPECT_EQ(screen.saveButton()->text(), u"Save 2 changes"_s);
    EXPECT_EQ(model->data(model->index(1, BulkItemsModel::gstRate)).toString(), u"GST@18%"_s);

    // The reload is held back so the window between the save and its reload can be seen.
    backend.service.on("GET", u"/items"_s, FakeAnswer::json(kItems).after(300));
    screen.saveButton()->click();
    // The flag is up from the answer to the PATCH until the delayed list arrives, about 300 ms in
    // which the checks below must run.
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().reloading; }));
    // Both ways in are closed, the flag that lets a view open a box and a direct setData. An edit
    // taken now would be set against figures that the reload is about to replace.
    EXPECT_FALSE(model->flags(model->index(0, BulkItemsModel::salePrice)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, BulkItemsModel::purchasePrice), u"1"_s, Qt::EditRole));
    // The PATCH answer here is an empty object without a count, so the 2 in the notice comes from
    // the rows that were sent.
    EXPECT_EQ(currentNoticeText(&screen), u"2 items updated"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen.holder().state().reloading; }));
    EXPECT_TRUE(model->flags(model->index(0, BulkItemsModel::salePrice)) & Qt::ItemIsEditable);
    EXPECT_EQ(screen.saveButton()->text(), u"No changes"_s);
}

TEST_F(BulkUpdate, TheGridFromTheKeyboardCountsATypedFigureSavesItWithCtrlSAndTabLeavesFromAnOpenBox)
{
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    backend.service.on("PATCH", u"/items/bulk"_s, FakeAnswer::json(QJsonObject {}));
    QWidget window;
    const auto shown = shownIn(window);
    BulkUpdateItemsScreen &screen = *shown;
    QTableView *table = screen.table();
    QAbstractItemModel *model = table->model();
    // An open box is a descendant of the table, so this is true for the table and for a box in it.
    // It is false when nothing has focus.
    const auto inGrid = [table] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == table || table->isAncestorOf(focus));
    };
    // Opens a cell's box with F2 and waits until the focus is on a descendant of the table, as the
    // table itself does not count. If no box opens in time the result is whatever has focus then,
    // which is why callers check its type where it matters.
    const auto editorAt = [&](int row, int column) -> QWidget * {
        table->setFocus();
        table->setCurrentIndex(model->index(row, column));
        QTest::keyClick(table, Qt::Key_F2);
        QWidget *editor = nullptr;
        test::waitUntil([&] {
            editor = QApplication::focusWidget();
            return editor && table->isAncestorOf(editor);
        });
        return editor;
    };

    // A figure still in its box counts, and Ctrl+S sends it without leaving the box first.
    QWidget *sale = editorAt(0, BulkItemsModel::salePrice);
    ASSERT_TRUE(qobject_cast<QLineEdit *>(sale));
    // The old figure is replaced by the typing, not added to: 80 gives way to 1,250.50.
    QTest::keyClicks(sale, u"1,250.50"_s);
    EXPECT_EQ(screen.saveButton()->text(), u"Save 1 change"_s);
    QTest::keyClick(sale, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return !sentBody().isEmpty(); }));
    EXPECT_EQ(sentBody()[u"items"_s][0][u"salePrice"_s].toDouble(), 1250.5);
    // The reload closes the box; the keyboard stays on that cell instead of falling out of the page.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen.holder().state().status == SubmitStatus::success && !screen.holder().state().reloading;
    }));
    EXPECT_EQ(currentNoticeText(&screen), u"1 items updated"_s);
    EXPECT_TRUE(test::waitUntil(inGrid));
    EXPECT_EQ(table->currentIndex(), model->index(0, BulkItemsModel::salePrice));

    // A rate picked with the arrow keys counts at once; Tab from the last editable cell leaves the grid.
    QWidget *rate = editorAt(2, BulkItemsModel::gstRate);
    ASSERT_TRUE(qobject_cast<QComboBox *>(rate));
    // The rate is unset, so the list starts at None and one step down gives GST@0%.
    QTest::keyClick(rate, Qt::Key_Down);
    EXPECT_EQ(screen.saveButton()->text(), u"Save 1 change"_s);
    QTest::keyClick(rate, Qt::Key_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return !inGrid(); })) << "Tab went round the grid again";
    EXPECT_EQ(model->data(model->index(2, BulkItemsModel::gstRate)).toString(), u"GST@0%"_s);

    // Shift+Tab before the first editable cell leaves it the other way.
    QWidget *first = editorAt(0, BulkItemsModel::salePrice);
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(test::waitUntil([&] { return !inGrid(); }));
    // Escape takes back what was typed in the box, though each keystroke already counted.
    QWidget *cost = editorAt(0, BulkItemsModel::purchasePrice);
    QTest::keyClicks(cost, u"99"_s);
    EXPECT_EQ(screen.saveButton()->text(), u"Save 2 changes"_s);
    QTest::keyClick(cost, Qt::Key_Escape);
    EXPECT_EQ(model->data(model->index(0, BulkItemsModel::purchasePrice)).toString(), u"60"_s);
    EXPECT_EQ(screen.saveButton()->text(), u"Save 1 change"_s) << "the rate picked above stays";

    // From an open box in the middle of the grid Tab keeps the figure and leaves the grid too.
    QWidget *purchase = editorAt(1, BulkItemsModel::purchasePrice);
    QTest::keyClicks(purchase, u"31"_s);
    QTest::keyClick(purchase, Qt::Key_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return !inGrid(); })) << "Tab walked on to the next cell";
    EXPECT_EQ(model->data(model->index(1, BulkItemsModel::purchasePrice)).toString(), u"31"_s);
}

// A slip typed into a cell stays marked with its sentence once Enter has closed the box, in any cell it
// is typed into, and the save refuses it rather than sending a figure read from part of it.
TEST_F(BulkUpdate, ASlipKeptWithEnterStaysMarkedAndIsNeverSent)
{
    backend.service.on("PATCH", u"/items/bulk"_s, FakeAnswer::json(QJsonObject {}));
    QWidget window;
    const auto shown = shownIn(window);
    BulkUpdateItemsScreen &screen = *shown;
    QTableView *table = screen.table();
    QAbstractItemModel *model = table->model();
    struct Case
    {
        int column;
        QString typed;
        std::optional<QString> sentence;
    };
    // The cases run on one row and build on each other: the bad sale price stays while the cost is
    // typed, and the last case empties the minimum that the third one spoiled. At the save the row
    // holds "5z", "-4" and a blank. A blank minimum carries no mark.
    const Case cases[] = {
        {BulkItemsModel::salePrice, u"5z"_s, u"Sale Price must be a number"_s},
        {BulkItemsModel::purchasePrice, u"-4"_s, u"Purchase Price cannot be negative"_s},
        {BulkItemsModel::minStock, u"1o"_s, u"Min Stock must be a number"_s},
        {BulkItemsModel::minStock, QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QModelIndex cell = model->index(0, c.column);
        table->setFocus();
        table->setCurrentIndex(cell);
        QTest::keyClick(table, Qt::Key_F2);
        QWidget *box = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            box = QApplication::focusWidget();
            return box && table->isAncestorOf(box);
        }));
        // The box is cleared by hand because the last case types nothing, and an empty text sends
        // no keys that could replace the old content.
        static_cast<QLineEdit *>(box)->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), table) << "the box closed";
        EXPECT_EQ(cell.data().toString(), c.typed);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), c.sentence.value_or(QString()));
        if (c.sentence)
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), AppColors::error()) << "drawn as wrong";
        else
            EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());
    }

    screen.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == SubmitStatus::failure; }));
    // Both prices are wrong by now and the sale price is named, being checked first. The save has
    // its own wording, different from the sentence on the cell.
    EXPECT_EQ(screen.holder().state().error, u"Basmati Rice: Sale price is not a valid number"_s);
    EXPECT_TRUE(sentBody().isEmpty()) << "neither 5 nor 0 is sent";
    EXPECT_EQ(model->index(0, BulkItemsModel::salePrice).data(Qt::ToolTipRole).toString(),
              u"Sale Price must be a number"_s)
        << "still marked after the refusal";
}

TEST_F(BulkUpdate, ArrowsWalkTheCellsAndABoxOpensOnlyWhenAskedFor)
{
    test::ProgramKeys keys;
    QWidget window;
    const auto shown = shownIn(window);
    BulkUpdateItemsScreen &screen = *shown;
    QTableView *table = screen.table();
    QAbstractItemModel *model = table->model();
    const auto cell = [model](int row, int column) {
        return model->index(row, column);
    };
    const auto text = [&](int row, int column) {
        return model->data(cell(row, column)).toString();
    };
    // Keys go to whatever has focus at that moment, as from a real keyboard. If a box opened by
    // mistake it would get the next arrow, and the cursor would end in the wrong cell.
    const auto focused = [] {
        return QApplication::focusWidget();
    };
    table->setFocus();
    table->setCurrentIndex(cell(0, BulkItemsModel::name));
    ASSERT_TRUE(test::waitUntil([&] { return table->hasFocus(); }));

    // Down, back up and along the row to Min Stock: the cursor moves, no box opens on the way.
    QTest::keyClick(table, Qt::Key_Down);
    // Four steps lead from the name over sale price, purchase price and GST rate to the minimum.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(focused(), Qt::Key_Right);
    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(table->currentIndex(), cell(0, BulkItemsModel::minStock));
    EXPECT_EQ(focused(), table) << "a box opened on a cell the cursor passed";
    EXPECT_EQ(text(0, BulkItemsModel::salePrice), u"80"_s);

    // A typed figure opens the cell with it in place of the old one; Enter keeps it and moves on.
    QTest::keyClick(focused(), '7');
    auto *box = qobject_cast<QLineEdit *>(focused());
    ASSERT_TRUE(box && table->isAncestorOf(box));
    EXPECT_EQ(box->text(), u"7"_s);
    QTest::keyClick(box, Qt::Key_Left); // inside the box: its text cursor
    EXPECT_EQ(focused(), box);
    // The minimum is the last cell of its row, so Enter goes on to the sale price of the next row.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(text(0, BulkItemsModel::minStock), u"7"_s);
    EXPECT_TRUE(test::waitUntil([&] { return focused() == table; }));
    EXPECT_EQ(table->currentIndex(), cell(1, BulkItemsModel::salePrice));
    EXPECT_EQ(screen.saveButton()->text(), u"Save 1 change"_s);

    // F2 opens the cell; Escape takes back what was typed and leaves the cursor where it was.
    QTest::keyClick(table, Qt::Key_F2);
    box = qobject_cast<QLineEdit *>(focused());
    ASSERT_TRUE(box && table->isAncestorOf(box));
    // The 9 counts at once as a change of the second row, beside the minimum of 7 kept in the
    // first. Escape brings back 45.5 and drops it again.
    QTest::keyClicks(box, u"9"_s);
    EXPECT_EQ(screen.saveButton()->text(), u"Save 2 changes"_s);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(text(1, BulkItemsModel::salePrice), u"45.5"_s);
    EXPECT_TRUE(test::waitUntil([&] { return focused() == table; }));
    EXPECT_EQ(table->currentIndex(), cell(1, BulkItemsModel::salePrice));

    // Enter opens the tax rate's drop-down too; a rate picked and Enter keep it.
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Return);
    auto *rate = qobject_cast<QComboBox *>(focused());
    ASSERT_TRUE(rate && table->isAncestorOf(rate));
    // The stored rate of 7 is not in the list, so the box starts at None and one step down picks
    // GST@0%.
    QTest::keyClick(rate, Qt::Key_Down);
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_EQ(text(1, BulkItemsModel::gstRate), u"GST@0%"_s);
    EXPECT_TRUE(test::waitUntil([&] { return focused() == table; }));
    EXPECT_EQ(table->currentIndex(), cell(1, BulkItemsModel::minStock));
    EXPECT_EQ(screen.saveButton()->text(), u"Save 2 changes"_s);

    // Tab and Shift+Tab leave the grid from a cell.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> tabs[] = {{Qt::Key_Tab, Qt::NoModifier},
                                                              {Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto &[key, modifiers] : tabs) {
        table->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return focused() == table; }));
        QTest::keyClick(table, key, modifiers);
        // Stricter than a plain check for being outside the grid: another widget must have taken
        // the focus, so focus that is simply lost does not pass.
        const auto left = [&] {
            return focused() && focused() != table && !table->isAncestorOf(focused());
        };
        EXPECT_TRUE(test::waitUntil(left)) << "Tab moved inside the grid";
    }
}

} // namespace
} // namespace orvane
