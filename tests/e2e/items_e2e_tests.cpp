/*
 * Works the items and godowns pages through their own dialogs, fields and keys, against a running
 * service. The first case follows one product whose stock goes from 10 to 7 and is then split 5
 * and 2 between two stores, so each step rests on the figures of the one before. The second signs
 * in as a salesman and checks that edit and delete controls are absent. Answers arrive on the
 * event loop, so a step that changes data is followed by a wait on what the screen then holds or
 * shows, and the next step starts from there.
 */
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/items_repository.h"
#include "features/items/adjust_stock_dialog.h"
#include "features/items/category_tab.h"
#include "features/items/item_form_dialog.h"
#include "features/items/items_screen.h"
#include "features/items/items_tab.h"
#include "features/stock/godowns_screen.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;


// The program against the local service in this process, signed in as the demo company's owner.
class ItemsEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // showHome() needs the signed-in services, and a fatal failure in startSignedIn() does not
        // end SetUp by itself.
        ASSERT_FALSE(HasFatalFailure());
        showHome();
    }

    // Picks the choice labelled `text` of `combo` as a user would.
    static void pick(QComboBox *combo, const QString &text)
    {
        // findText() gives -1 for a label that is not there; the assertion then ends pick() alone,
        // and the calling case runs on to its next check.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so it is emitted by hand for the code that listens to it.
        Q_EMIT combo->activated(index);
    }
};

TEST_F(ItemsEndToEnd, AProductWithOpeningStockIsAdjustedAndMovedToANewGodown)
{
    auto *screen = go<ItemsScreen>(QStringLiteral("/items"));
    ASSERT_NE(screen, nullptr);
    auto *products = qobject_cast<ItemsTab *>(screen->currentContent());
    ASSERT_NE(products, nullptr);
    products->addItem();
    auto *form = waitForDialog<ItemFormDialog>(screen);
    ASSERT_NE(form, nullptr);

    // A category and a unit made on the spot become the item's choices.
    pick(form->categoryChoice(), QStringLiteral("+ Add new category"));
    // Looked for under the form and by title, since this dialog opens over the item form, which
    // stays open behind it.
    auto *categoryDialog = waitForDialog<SubmitDialogBase>(form, QStringLiteral("Add Category"));
    ASSERT_NE(categoryDialog, nullptr);
    QTest::keyClicks(categoryDialog->findChild<QLineEdit *>(QStringLiteral("categoryName")),
                     QStringLiteral("Pulses"));
    categoryDialog->submit();
    ASSERT_TRUE(test::waitUntil(
        [&] { return form->categoryChoice()->currentText() == QStringLiteral("Pulses"); }, kWait));
    pick(form->unitChoice(), QStringLiteral("+ Add new unit"));
    auto *unitDialog = waitForDialog<SubmitDialogBase>(form, QStringLiteral("Add Unit"));
    ASSERT_NE(unitDialog, nullptr);
    QTest::keyClicks(unitDialog->findChild<QLineEdit *>(QStringLiteral("unitName")), QStringLiteral("Bags"));
    // Typed as "bag" but expected as "BAG" in the form's state and in the list: the short name is
    // put in capitals on the way.
    QTest::keyClicks(unitDialog->findChild<QLineEdit *>(QStringLiteral("unitShortName")),
                     QStringLiteral("bag"));
    unitDialog->submit();
    ASSERT_TRUE(test::waitUntil([&] { return form->holder().state().unit == QStringLiteral("BAG"); }, kWait));
    // The choice shows the new unit once the catalog has reloaded with it.
    EXPECT_TRUE(test::waitUntil(
        [&] { return form->unitChoice()->currentText() == QStringLiteral("Bags (BAG)"); }, kWait))
        << qPrintable(form->unitChoice()->currentText());

    QTest::keyClicks(form->box(QStringLiteral("name")), QStringLiteral("Toor Dal"));
    QTest::keyClicks(form->box(QStringLiteral("purchasePrice")), QStringLiteral("100"));
    QTest::keyClicks(form->box(QStringLiteral("openingQty")), QStringLiteral("10"));
    form->save(false);

    // Searches the current state again at each call, so a wait sees reloaded rows. It returns a
    // copy, which stays valid when the list is replaced.
    const auto listed = [&]() -> std::optional<Item> {
        for (const Item &i : products->holder().state().items) {
            if (i.name == QStringLiteral("Toor Dal"))
                return i;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(test::waitUntil([&] { return listed() && listed()->stockQty == 10; }, kWait));
    EXPECT_EQ(listed()->unit, QStringLiteral("BAG"));
    EXPECT_EQ(listed()->categoryName, QStringLiteral("Pulses"));
    // The opening 10 at the purchase price of 100 gives 1000.
    EXPECT_EQ(listed()->stockValue, 1000);

    // Reduce by 3: the stock shows 7 and the movement is a reduce adjustment.
    products->holder().add(ItemSelected {listed()->id});
    // Acts on the holder's selected item, which is why ItemSelected is added first.
    products->adjustSelected();
    auto *adjust = waitForDialog<AdjustStockDialog>(screen);
    ASSERT_NE(adjust, nullptr);
    QTest::mouseClick(adjust->reduceButton(), Qt::LeftButton);
    QTest::keyClicks(adjust->quantityBox(), QStringLiteral("3"));
    // save() follows straight after Ctrl+S, yet the stock has to end at 7 and not at 4 (10 - 3 -
    // 3): the reduction may be booked only once.
    QTest::keyClick(adjust->quantityBox(), Qt::Key_S, Qt::ControlModifier);
    adjust->save();
    // One wait asks for the new quantity and the movement together, because either may reach the
    // state before the other.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const ItemsState &s = products->holder().state();
            bool reduced = false;
            for (const StockMovement &m : s.movements)
                reduced = reduced || m.label() == QStringLiteral("Reduce Adjustment");
            return listed() && listed()->stockQty == 7 && reduced;
        },
        kWait));
    // Kept in a variable because the case now leaves the items page, and listed() reads that
    // page's tab.
    const QString itemId = listed()->id;

    // A new godown takes 2 from the main store.
    auto *godowns = go<GodownsScreen>(QStringLiteral("/godowns"));
    ASSERT_NE(godowns, nullptr);
    godowns->showGodownDialog(std::nullopt);
    auto *storeDialog = waitForDialog<SubmitDialogBase>(godowns, QStringLiteral("Add Godown"));
    ASSERT_NE(storeDialog, nullptr);
    QTest::keyClicks(storeDialog->findChild<QLineEdit *>(QStringLiteral("godownName")),
                     QStringLiteral("Back Room"));
    storeDialog->submit();
    // The main store counts as a row, so the new godown makes two and stands second, at index 1.
    ASSERT_TRUE(test::waitUntil([&] { return godowns->holder().state().items.size() == 2; }, kWait));
    ASSERT_TRUE(godowns->transferButton()->isEnabled());
    godowns->transfer();
    auto *transfer = waitForDialog<SubmitDialogBase>(godowns, QStringLiteral("Transfer Stock"));
    ASSERT_NE(transfer, nullptr);
    auto *item = transfer->findChild<QComboBox *>(QStringLiteral("transferItem"));
    // Chosen by the item's id, held as the entry's data, so the wording of the entry does not
    // matter.
    item->setCurrentIndex(item->findData(itemId));
    QTest::keyClicks(transfer->findChild<QLineEdit *>(QStringLiteral("transferQuantity")),
                     QStringLiteral("2"));
    transfer->submit();
    // A copy taken while the transfer may still be under way: its id is used from here on, while
    // the item count is read afresh from the holder.
    const Godown backRoom = godowns->holder().state().items.at(1);
    // The id is optional, and a godownStock() call without one asks for the main store. An empty
    // id here would make the next check read the wrong store.
    ASSERT_TRUE(backRoom.id.has_value());
    ItemsRepository items(m_services->client(), m_services->bus());
    // The count of 1 shows that the transfer is booked and the list reloaded, so the stock queries
    // below see its result.
    ASSERT_TRUE(test::waitUntil([&] { return godowns->holder().state().items.at(1).itemCount == 1; }, kWait));
    const QList<GodownStock> inBackRoom = test::runTask(items.godownStock(backRoom.id));
    ASSERT_EQ(inBackRoom.size(), 1);
    EXPECT_EQ(inBackRoom.first().quantity, 2);
    // Starts at -1, so an item missing from the main store's lines cannot be mistaken for one with
    // no stock.
    double inMain = -1;
    for (const GodownStock &line : test::runTask(items.godownStock(std::nullopt))) {
        if (line.itemId == itemId)
            inMain = line.quantity;
    }
    // 7 after the adjustment, less the 2 moved to the back room.
    EXPECT_EQ(inMain, 5);

    // The store holds stock, so the service refuses to delete it, and says why.
    godowns->deleteGodown(backRoom);
    auto *confirm = waitForDialog<QDialog>(godowns, QStringLiteral("Delete godown"));
    ASSERT_NE(confirm, nullptr);
    QPushButton *yes = nullptr;
    for (QPushButton *b : confirm->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Delete"))
            yes = b;
    }
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return currentNoticeText(godowns)
                == QStringLiteral("This godown still holds stock. Move it to another store first.");
        },
        kWait));
    EXPECT_EQ(godowns->holder().state().items.size(), 2);
}

// A salesman signed in: the service refuses him changes to items, to their categories and to units, so the
// items screen offers him none: no Edit or More on the products tab nor their keys, no Edit or Delete on a
// category, no unit delete.
TEST_F(ItemsEndToEnd, ASalesmansItemsScreenOffersNoEditOrDelete)
{
    // Made while the owner is still signed in, as a salesman may not create them. They give the
    // category and unit tabs a row on which a button could appear.
    ItemsRepository items(m_services->client(), m_services->bus());
    test::runTask(items.saveCategory(std::nullopt, QStringLiteral("Pulses")), kServerWait);
    test::runTask(items.createUnit(QStringLiteral("Bags"), QStringLiteral("BAG")), kServerWait);
    AuthBloc &session = *m_services->session();
    session.add(AuthLogoutRequested {});
    // The logout is handled later than add() returns. Waiting for it keeps the isSalesman() check
    // below from reading the owner.
    ASSERT_TRUE(test::waitUntil([&] { return session.state().currentUser() == nullptr; }, kWait));
    signIn(seed().salesmanEmail, kDemoPassword);
    ASSERT_TRUE(session.state().currentUser()->isSalesman());

    auto *screen = go<ItemsScreen>(QStringLiteral("/items"));
    ASSERT_NE(screen, nullptr);
    auto *products = qobject_cast<ItemsTab *>(screen->currentContent());
    ASSERT_NE(products, nullptr);
    // A missing button proves something only once a row is drawn and an item selected, so both are
    // awaited before looking.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return products->holder().state().selectedId.has_value()
                && products->findChild<QWidget *>(QStringLiteral("itemRow")) != nullptr;
        },
        kWait));
    // Asks the tab's keyboard scope directly, since a command could still answer to its key with
    // no button on show.
    for (const AppCommand command : {AppCommand::edit, AppCommand::editSelected, AppCommand::delete_})
        EXPECT_FALSE(products->scope()->answers(command)) << command.label().toStdString();
    // Returns the names found, joined, so that a failed comparison with "" prints the offending
    // buttons.
    const auto offered = [](const QWidget *tab, const QStringList &names) {
        QStringList shown;
        for (auto *button : tab->findChildren<QToolButton *>()) {
            // Compares the first two words of the accessible name: a button called "Delete unit
            // BAG" matches "Delete unit". isVisibleTo() leaves out buttons hidden within the tab.
            if (button->isVisibleTo(tab) && names.contains(button->accessibleName().section(u' ', 0, 1)))
                shown << button->accessibleName();
        }
        return shown.join(u", ").toStdString();
    };
    EXPECT_EQ(offered(products, {QStringLiteral("Edit item"), QStringLiteral("More")}), "");

    screen->tabs()->setCurrentIndex(2);
    auto *categories = qobject_cast<CategoryTab *>(screen->currentContent());
    ASSERT_NE(categories, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return categories->chosen().has_value(); }, kWait));
    EXPECT_EQ(offered(categories, {QStringLiteral("More")}), "");

    screen->tabs()->setCurrentIndex(3);
    QWidget *units = screen->currentContent();
    // This tab is held as a plain QWidget, so the card's object name is used to tell when its
    // content is there.
    ASSERT_TRUE(test::waitUntil(
        [&] { return units->findChild<QWidget *>(QStringLiteral("unitsCard")) != nullptr; }, kWait));
    EXPECT_EQ(offered(units, {QStringLiteral("Delete unit")}), "");
}

} // namespace
} // namespace orvane
