/*
 * Drives the items page, its product, service and category tabs, and the item form through real
 * widgets against a scripted backend, checking both what the user sees and which requests go out.
 * The fixture registers canned answers, loads the shared catalog and shows one parent window; a
 * test then replaces answers, builds a tab or form on that window and sends it keys, clicks or
 * wheel turns. Answers have to be in place before the action that asks for them. Where a result
 * arrives through the event loop, the test polls with waitUntil instead of reading at once. One
 * test speaks to the X server directly and skips itself on other platforms.
 */
#include "core/id_stream.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/keyboard/shortcut_label.h"
#include "features/items/catalog_cubit.h"
#include "features/items/category_tab.h"
#include "features/items/item_detail.h"
#include "features/items/item_form_dialog.h"
#include "features/items/items_screen.h"
#include "features/items/items_tab.h"
#include "items_backend.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/paged_list_pane.h"
#include "support/escape_asks.h"
#include "support/memory_prefs_store.h"
#include "support/program_keys.h"
#include "support/row_menu_keys.h"
#include "support/run_task.h"
#include "support/window_wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>
#include <xcb/xcb.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ItemsBackend;

// GoogleTest builds a new fixture for each test, so replaced answers, the salesman flag and the
// settings source do not carry over. The member order matters: services points into backend and is
// declared after it, and page comes last, so page goes first at destruction and backend goes last.
class ItemsScreens : public testing::Test
{
protected:
    // Registers the answers first and loads the catalog last, since the load asks for the
    // categories and units set up here.
    ItemsScreens()
    {
        // The order of the two categories is relied on: the category tab falls back to the first,
        // Grocery, and the form's category box is compared entry by entry.
        backend.service.on(
            "GET", QStringLiteral("/categories"),
            FakeAnswer::json(QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("c1")},
                                                      {QStringLiteral("name"), QStringLiteral("Grocery")}},
                                         QJsonObject {{QStringLiteral("id"), QStringLiteral("c2")},
                                                      {QStringLiteral("name"), QStringLiteral("Dairy")}}}));
        // With no units from the service the form's unit box holds its two fixed entries and
        // nothing else, which one test counts.
        backend.service.on("GET", QStringLiteral("/units"), FakeAnswer::json(QJsonArray {}));
        // Rice lies in Dairy (c2) and Repair in Grocery (c1), so each category has exactly one
        // item and the headings of the category tab both read "1 items".
        const QJsonObject rice = ItemsBackend::item(
            QStringLiteral("p1"), QStringLiteral("Rice"), QStringLiteral("product"),
            {{QStringLiteral("categoryId"), QStringLiteral("c2")}, {QStringLiteral("stockQty"), 4}});
        const QJsonObject repair =
            ItemsBackend::item(QStringLiteral("s1"), QStringLiteral("Repair"), QStringLiteral("service"),
                               {{QStringLiteral("categoryId"), QStringLiteral("c1")}});
        // The query string is part of the registered path, so each item type gets its own answer.
        // A test that replaces the product list leaves the other two lists as they are.
        backend.service.on("GET", QStringLiteral("/items?type=product"), FakeAnswer::json(QJsonArray {rice}));
        backend.service.on("GET", QStringLiteral("/items?type=service"),
                           FakeAnswer::json(QJsonArray {repair}));
        backend.service.on("GET", QStringLiteral("/items?type=all"),
                           FakeAnswer::json(QJsonArray {rice, repair}));
        // Tests that put p2 or p9 in the product list register the same path for that id.
        backend.service.on("GET", QStringLiteral("/items/p1/movements"), FakeAnswer::json(QJsonArray {}));
        // These are plain addresses of members of backend, so the bundle and the tabs built from
        // it are only usable while the fixture lives.
        services.items = &backend.items;
        services.files = &backend.files;
        services.bus = &backend.bus;
        services.dialogs = &backend.dialogs;
        services.catalog = std::make_shared<CatalogCubit>(backend.items, backend.bus);
        // Run to its end here, so a form opened on the first line of a test already finds its
        // categories.
        test::runTask(services.catalog->load());
        page.resize(1280, 800);
        page.show();
    }
    // The destructor's body runs before any member is destroyed, so the catalog is closed while
    // the backend and bus it was built on still exist.
    ~ItemsScreens() override { services.catalog->close(); }

    // Shows `tab` in the active window and waits for its list and its first choice.
    ::testing::AssertionResult shownWithList(ItemsTab &tab)
    {
        tab.resize(1200, 700);
        tab.show();
        page.activateWindow();
        // Focus checks need an active window, because QApplication::focusWidget() is null without
        // one. The result is returned, not asserted, since ASSERT macros cannot be used in a
        // function that returns a value; callers wrap the call in ASSERT_TRUE.
        if (!QTest::qWaitForWindowActive(&page))
            return ::testing::AssertionFailure() << "the window did not become active";
        // A pane alone is not enough: the edit, delete and adjust checks act on the chosen item.
        // selectedId is an optional that the tab fills by itself, so this waits for it to hold a
        // value.
        if (!test::waitUntil([&] { return tab.listPane() != nullptr && tab.holder().state().selectedId; }))
            return ::testing::AssertionFailure() << "the list and its first choice did not come";
        return ::testing::AssertionSuccess();
    }

    ItemsBackend backend;
    ItemsServices services;
    // Parent of the tabs and dialogs. The notice of a successful save is read from here, while the
    // notice of refused input is read from the form itself.
    QWidget page;
};

// The form opens on tab 0 and the faulty box is on tab 1, so the move to tab 1 can only come from
// save(), which refuses "ten" and sends nothing.
TEST_F(ItemsScreens, AWrongNumberOnTheHiddenStockTabShowsThatTab)
{
    auto *dialog = showItemForm(&page, services);
    dialog->box(QStringLiteral("name"))->setText(QStringLiteral("Rice"));
    dialog->box(QStringLiteral("openingQty"))->setText(QStringLiteral("ten"));
    ASSERT_EQ(dialog->tabs()->currentIndex(), 0);
    dialog->save(false);
    EXPECT_EQ(dialog->tabs()->currentIndex(), 1);
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Opening quantity must be a number"));
    // Lets the service settle before looking: an empty request list read straight after save()
    // could merely mean that a request had not arrived yet.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/items")).isEmpty());
    dialog->reject();
}

// A box the chosen type hides does not stop the save: what it holds is not sent.
TEST_F(ItemsScreens, OnlyTheBoxesTheChosenTypeShowsAreChecked)
{
    backend.service.on("POST", QStringLiteral("/items"),
                       FakeAnswer::json(ItemsBackend::item(QStringLiteral("n1"), QStringLiteral("New"))));
    // One round: open the form as startType, type into a box that type shows, then switch to the
    // other type so that the box is hidden with its value still in it.
    struct Case
    {
        const char *name;
        QString startType;
        QString box;
        QString typed;
        bool toService;
    };
    const Case cases[] = {
        {"a product's stock on a service", QStringLiteral("product"), QStringLiteral("openingQty"),
         QStringLiteral("ten"), true},
        {"a service's reminder on a product", QStringLiteral("service"),
         QStringLiteral("serviceReminderDays"), QStringLiteral("0"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the POST of the first round would satisfy the wait of the second.
        backend.service.clearRequests();
        // A successful save closes the form while the wait below runs the event loop, and the form
        // may be destroyed there. The QPointer then reads null, which is why both later uses test
        // it.
        QPointer<ItemFormDialog> dialog = showItemForm(&page, services, std::nullopt, c.startType);
        dialog->box(QStringLiteral("name"))->setText(QStringLiteral("New"));
        dialog->box(c.box)->setText(c.typed);
        QTest::mouseClick(c.toService ? dialog->serviceButton() : dialog->productButton(), Qt::LeftButton);
        dialog->save(false);
        // If no POST comes, the failure text carries the form's own notice, which tells what the
        // save was refused for.
        EXPECT_TRUE(test::waitUntil([&] {
            return !backend.service.requestsTo("POST", QStringLiteral("/items")).isEmpty();
        })) << (dialog ? currentNoticeText(dialog) : QString()).toStdString();
        if (dialog)
            dialog->reject();
    }
}

// Opens an existing product, so the save is a PATCH to its id and not a POST, and the form's two
// buttons read "Update" and "Delete".
TEST_F(ItemsScreens, AProductTurnedServiceLosesTheStockTabAndSendsNoStockKeys)
{
    backend.service.on("PATCH", QStringLiteral("/items/p1"),
                       FakeAnswer::json(ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"))));
    // The item carries an opening quantity of 4, so there is a stock value that could be sent. Its
    // absence from the request is then due to the change of type and not to an empty box.
    Item rice =
        Item::fromJson(ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"),
                                          QStringLiteral("product"), {{QStringLiteral("openingQty"), 4}}));
    auto *dialog = showItemForm(&page, services, rice);
    EXPECT_EQ(dialog->primaryButton()->text(), QStringLiteral("Update"));
    EXPECT_EQ(dialog->secondaryButton()->text(), QStringLiteral("Delete"));
    EXPECT_TRUE(dialog->tabs()->isTabVisible(1));
    QTest::mouseClick(dialog->serviceButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->tabs()->isTabVisible(1));
    dialog->save(false);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("PATCH", QStringLiteral("/items/p1")).isEmpty(); }));
    const QJsonObject body =
        backend.service.requestsTo("PATCH", QStringLiteral("/items/p1")).first().json().toObject();
    EXPECT_EQ(body.value(QStringLiteral("type")), QStringLiteral("service"));
    // Tests for the key itself: contains() is also true for a key sent as null or 0, so the stock
    // keys must be left out altogether, not blanked.
    for (const char *key : {"openingQty", "openingPrice", "openingDate", "minStock", "location"})
        EXPECT_FALSE(body.contains(QLatin1String(key))) << key;
    // Success is told on the window that opened the form, not on the form, which closes after the
    // save.
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(&page) == QStringLiteral("Item updated"); }));
}

// An item whose unit the firm's list lacks (imported, or the unit since deleted) shows that unit, and an
// untouched update sends it back as it was.
TEST_F(ItemsScreens, AUnitTheFirmsListLacksIsShownAndKeptByAnUntouchedUpdate)
{
    // Replaces the fixture's empty unit list and loads the catalog again, so the catalog knows
    // Pieces (PCS) and nothing else. The item below has the unit BOX, which matches no entry.
    backend.service.on(
        "GET", QStringLiteral("/units"),
        FakeAnswer::json(QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("u1")},
                                                  {QStringLiteral("name"), QStringLiteral("Pieces")},
                                                  {QStringLiteral("shortName"), QStringLiteral("PCS")}}}));
    test::runTask(services.catalog->load());
    backend.service.on("PATCH", QStringLiteral("/items/p1"),
                       FakeAnswer::json(ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"))));
    const Item rice = Item::fromJson(ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"),
                                                        QStringLiteral("product"),
                                                        {{QStringLiteral("unit"), QStringLiteral("BOX")}}));
    QPointer<ItemFormDialog> dialog = showItemForm(&page, services, rice);
    // Both sides of the entry are checked: the text is what the user reads, the data is the value
    // stored behind it. An entry that showed BOX over empty data would look right and still lose
    // the unit.
    EXPECT_EQ(dialog->unitChoice()->currentText(), QStringLiteral("BOX"));
    EXPECT_EQ(dialog->unitChoice()->currentData().toString(), QStringLiteral("BOX"));
    // Clicks the button with no box touched since the form opened, so what goes out is what the
    // form made of the item by itself.
    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("PATCH", QStringLiteral("/items/p1")).isEmpty(); }));
    const QJsonObject body =
        backend.service.requestsTo("PATCH", QStringLiteral("/items/p1")).first().json().toObject();
    EXPECT_EQ(body.value(QStringLiteral("unit")), QStringLiteral("BOX"));
    if (dialog)
        dialog->reject();
}

// Escape while the item is being saved neither asks nor leaves; once the answer lands the form closes as
// after any save, with the one item sent.
TEST_F(ItemsScreens, EscapeWhileTheItemSavesWaitsForTheAnswer)
{
    // A held-back answer is not delivered until release() is called, which keeps the save under
    // way while Escape is pressed.
    backend.service.on(
        "POST", QStringLiteral("/items"),
        FakeAnswer::json(ItemsBackend::item(QStringLiteral("n1"), QStringLiteral("Basmati"))).heldBack());
    // The helper is handed, in order: how to open the form, which box to type in, the text, how to
    // save, how to let the answer go, and what must hold at the end. The static_casts are valid
    // because the first function returns an ItemFormDialog.
    test::expectEscapeWaitsForTheSave(
        {[&]() -> QDialog * { return showItemForm(&page, services); },
         [](QDialog *d) { return static_cast<ItemFormDialog *>(d)->box(QStringLiteral("name")); },
         QStringLiteral("Basmati"), [](QDialog *d) { static_cast<ItemFormDialog *>(d)->save(false); },
         [&] { return backend.service.release(); },
         [&](const QPointer<QDialog> &d) {
             return test::closed(d) && currentNoticeText(&page) == QStringLiteral("Item saved");
         }});
    // Counts the requests over the whole run, so a second save set off by Escape or by the late
    // answer would show as 2.
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/items")).size(), 1);
}

TEST_F(ItemsScreens, AssignCodeReplacesTheBoxWithElevenDigitsAndTheChoicesComeFromTheCatalog)
{
    auto *dialog = showItemForm(&page, services);
    QLineEdit *code = dialog->box(QStringLiteral("itemCode"));
    // The old text tells replacing from adding: "old" followed by eleven digits would be 14
    // characters long and fail the size check.
    code->setText(QStringLiteral("old"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("assignCode")), Qt::LeftButton);
    EXPECT_EQ(code->text().size(), 11);
    // Rules out a leading zero, which would be lost if the code were ever read as a number.
    EXPECT_NE(code->text().front(), QLatin1Char('0'));
    QStringList categories;
    for (int i = 0; i < dialog->categoryChoice()->count(); ++i)
        categories << dialog->categoryChoice()->itemText(i);
    // Compares the whole list with its order: the empty choice first, the catalog's categories as
    // the service sent them, and the entry that adds a new one last.
    EXPECT_EQ(categories,
              (QStringList {QStringLiteral("None"), QStringLiteral("Grocery"), QStringLiteral("Dairy"),
                            QStringLiteral("+ Add new category")}));
    EXPECT_EQ(dialog->unitChoice()->count(), 2); // "None" and "+ Add new unit"
    dialog->reject();
}

// Asks each tab's scope which commands it answers, with no key pressed, so this covers the offer
// of a command and not the dispatch of its key.
TEST_F(ItemsScreens, TheProductsTabOffersAdjustStockAndTheServicesTabDoesNot)
{
    ItemsTab products(services, QStringLiteral("product"), std::nullopt, &page);
    products.resize(1200, 700);
    products.show();
    // The scope is tested for null before it is used, and the wait for a chosen item makes the
    // answers those of a tab with something to act on.
    ASSERT_TRUE(
        test::waitUntil([&] { return products.scope() != nullptr && products.holder().state().selectedId; }));
    EXPECT_TRUE(products.scope()->answers(AppCommand::adjustStock));
    EXPECT_TRUE(products.scope()->answers(AppCommand::delete_));
    EXPECT_TRUE(products.scope()->answers(AppCommand::newRecord));

    // The trailing underscore keeps this local apart from the fixture's services, which the
    // constructor needs as its argument. The tab is not shown, yet its list loads and its scope
    // answers.
    ItemsTab services_(services, QStringLiteral("service"), std::nullopt, &page);
    ASSERT_TRUE(test::waitUntil(
        [&] { return services_.scope() != nullptr && services_.holder().state().selectedId; }));
    EXPECT_FALSE(services_.scope()->answers(AppCommand::adjustStock));
    EXPECT_TRUE(services_.scope()->answers(AppCommand::editSelected));
}

// The item form opened from the keyboard names itself in its window's title bar, as every dialog does.
TEST_F(ItemsScreens, TheItemFormsWindowIsTitledAfterWhatItDoes)
{
    // Turns key presses into commands for this test; uninstalled at the end so that it does not
    // outlast the test's own widgets.
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    ItemsTab products(services, QStringLiteral("product"), std::nullopt, &page);
    products.resize(1200, 700);
    products.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return products.scope() != nullptr && products.holder().state().selectedId; }));
    QApplication::setActiveWindow(&page);
    // Ctrl+N opens an empty form and Ctrl+E opens one on the chosen item, so the two titles also
    // tell which of the two commands ran.
    const struct
    {
        QKeyCombination key;
        QString title;
    } cases[] = {{Qt::ControlModifier | Qt::Key_N, QStringLiteral("Add Item")},
                 {Qt::ControlModifier | Qt::Key_E, QStringLiteral("Edit Item")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        products.scope()->setFocus();
        // The press goes to the widget that has the focus, as a real one would, with the scope as
        // a fallback because keyClick needs a widget.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : products.scope(),
                        c.key.key(), c.key.keyboardModifiers());
        QPointer<ItemFormDialog> dialog;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = products.findChild<ItemFormDialog *>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->windowTitle(), c.title);
        dialog->reject();
        // Waits until the form is destroyed and not just hidden, since findChild in the next round
        // could otherwise return the old one.
        ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
    }
    shortcuts.uninstall();
}

// Items are added, stock adjusted, and items changed or deleted, by the other roles only (the service
// refuses a salesman all four): a salesman is offered neither the buttons, nor the row's menu, nor their
// keys.
TEST_F(ItemsScreens, ASalesmanIsNotOfferedStockAdjustmentEditOrDelete)
{
    // The owner's round runs first and proves that each button and key is found where the test
    // looks. Without it, a wrong name or lookup would pass as "not offered" in the salesman's
    // round.
    for (bool salesman : {false, true}) {
        SCOPED_TRACE(salesman ? "salesman" : "owner");
        // Set before the tab is built; each role gets a tab of its own.
        services.salesman = salesman;
        ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
        ASSERT_TRUE(shownWithList(tab));
        EXPECT_EQ(tab.scope()->answers(AppCommand::adjustStock), !salesman);
        // isVisibleTo asks whether the button would show if the tab did, so the result does not
        // depend on the state of the window around it.
        EXPECT_EQ(tab.detail()->adjustButton()->isVisibleTo(&tab), !salesman);
        EXPECT_EQ(tab.addButton()->isVisibleTo(&tab), !salesman);
        for (const AppCommand command : {AppCommand::edit, AppCommand::editSelected, AppCommand::delete_,
                                         AppCommand::newRecord, AppCommand::addRow})
            EXPECT_EQ(tab.scope()->answers(command), !salesman) << command.label().toStdString();
        // Found by its accessible name, the same text a screen reader is given.
        QToolButton *edit = nullptr;
        for (auto *button : tab.findChildren<QToolButton *>()) {
            if (button->accessibleName() == QStringLiteral("Edit item"))
                edit = button;
        }
        // The two controls are withheld in different ways: the edit button exists for both roles
        // and is hidden for a salesman, while the row's menu button is not created for him at all.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->isVisibleTo(&tab), !salesman);
        QWidget *row = tab.findChild<QWidget *>(QStringLiteral("itemRow"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChild<QToolButton *>() != nullptr, !salesman) << "the row's More menu";

        // From the keyboard, on the item's row: Ctrl+E, F2, Delete and Ctrl+N open nothing for him.
        test::ProgramKeys keys;
        for (const auto &[key, mods] :
             {std::pair {Qt::Key_E, Qt::ControlModifier}, std::pair {Qt::Key_F2, Qt::NoModifier},
              std::pair {Qt::Key_Delete, Qt::NoModifier}, std::pair {Qt::Key_N, Qt::ControlModifier}}) {
            // Looked up afresh for every key, so a row rebuilt since the last round is not reached
            // through a stale pointer.
            QWidget *focusRow = tab.findChild<QWidget *>(QStringLiteral("itemRow"));
            ASSERT_NE(focusRow, nullptr);
            focusRow->setFocus();
            QTest::keyClick(focusRow, key, mods);
            // The wait ends as soon as a dialog shows, so the owner's rounds can afford a limit of
            // 5000. The salesman's rounds expect nothing and have to sit out their whole limit, so
            // it is kept to 300.
            const bool opened = test::waitUntil(
                [&] {
                    // Searches the top-level windows as well as the children of page, so a dialog
                    // is found whichever way it was parented. Only dialogs count, which leaves out
                    // menus and tooltips.
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        if (w->isVisible() && w != &page && qobject_cast<QDialog *>(w))
                            return true;
                    }
                    for (QDialog *d : page.findChildren<QDialog *>()) {
                        if (d->isVisible())
                            return true;
                    }
                    return false;
                },
                salesman ? 300 : 5000);
            EXPECT_EQ(opened, !salesman) << QKeySequence(key | mods).toString().toStdString();
            // Closes whatever the key opened, form or question, so that the next key does not meet
            // a modal dialog.
            for (QDialog *d : page.findChildren<QDialog *>())
                d->reject();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                    d->reject();
            }
            ASSERT_TRUE(test::waitForQueuedWork()); // the rejected dialogs gone
        }
    }
}

// The menu key and Shift+F10 on an item's row open that row's menu, as on the other lists; its "View/Edit"
// opens the item.
TEST_F(ItemsScreens, TheMenuKeysOpenTheItemRowsMenu)
{
    ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
    ASSERT_TRUE(shownWithList(tab));
    QWidget *row = tab.findChild<QWidget *>(QStringLiteral("itemRow"));
    ASSERT_NE(row, nullptr);
    row->setFocus();
    // This call also has to trigger "View/Edit", because nothing else here does so before the form
    // is awaited.
    test::expectTheMenuKeysOpenTheRowsMenu(row, {QStringLiteral("View/Edit"), QStringLiteral("Delete")});
    // An ASSERT that fails inside the helper only returns from the helper. This stops the test as
    // well, which would otherwise wait for a form that cannot come.
    if (testing::Test::HasFatalFailure())
        return;
    QPointer<ItemFormDialog> dialog;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = tab.findChild<ItemFormDialog *>();
        return dialog && dialog->isVisible();
    }));
    // The name in the form shows that the entry acted on the row whose menu was opened.
    EXPECT_EQ(dialog->box(QStringLiteral("name"))->text(), QStringLiteral("Rice"));
    dialog->reject();
}

TEST_F(ItemsScreens, WithoutStockMaintenanceTheProductsTabShowsPricesAndNoStockCommands)
{
    // The figures are chosen so that both modes differ: with stock kept the row reads -2 in the
    // negative style, and without it the row reads the price, ₹ 55.00, in the ordinary style.
    backend.service.on("GET", QStringLiteral("/items?type=product"),
                       FakeAnswer::json(QJsonArray {ItemsBackend::item(
                           QStringLiteral("p1"), QStringLiteral("Rice"), QStringLiteral("product"),
                           {{QStringLiteral("salePrice"), 55},
                            {QStringLiteral("stockQty"), -2},
                            {QStringLiteral("lowStock"), true}})}));
    for (bool stock : {true, false}) {
        FirmSettings settings;
        settings.stockMaintenance = stock;
        // Captured by value because the source stays in services after this round's settings has
        // gone out of scope.
        services.settingsSource = [settings] {
            return settings;
        };
        // Built after the settings source is in place, with a new tab for each mode.
        ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
        tab.resize(1200, 700);
        tab.show();
        ASSERT_TRUE(test::waitUntil([&] { return tab.scope() != nullptr && tab.listPane() != nullptr; }));
        auto *figure = tab.listPane()->findChild<QLabel *>(QStringLiteral("figure"));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->text(), stock ? QStringLiteral("-2") : QStringLiteral("₹ 55.00"));
        // Red for a negative or low stock only while stock is kept.
        EXPECT_EQ(AppText::has(figure, AppText::Role::negative), stock);
        // The answer marks the item as low in both rounds, so without stock maintenance the label
        // has to be left out in spite of the flag.
        EXPECT_EQ(tab.listPane()->findChild<QLabel *>(QStringLiteral("lowStock")) != nullptr, stock);
        EXPECT_EQ(tab.scope()->answers(AppCommand::adjustStock), stock);
        EXPECT_EQ(tab.detail()->adjustButton()->isVisibleTo(&tab), stock);
        // facts() is a list of strings; filter keeps those that contain "Stock Quantity", giving 1
        // line with stock kept and 0 without.
        EXPECT_EQ(tab.detail()->facts().filter(QStringLiteral("Stock Quantity")).size(), stock ? 1 : 0);
        // The transactions card does not depend on stock maintenance, so it is expected in both
        // rounds.
        EXPECT_TRUE(tab.detail()->transactionsCard()->isVisibleTo(&tab));
    }
}

TEST_F(ItemsScreens, OnANarrowWindowTheDetailPageOfADeletedItemClosesOnceTheListReloads)
{
    // Made narrow before the tab is built on it; this test does not give the tab a width of its
    // own. The check of wide() below confirms that the one-page layout is in use.
    page.resize(800, 700);
    ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return tab.listPane() != nullptr; }));
    ASSERT_FALSE(tab.wide());
    // In the narrow layout opening an item shows its detail page in place of the list, the state
    // the deletion has to undo.
    tab.open(tab.holder().state().items.first());
    EXPECT_TRUE(tab.showsDetailPage());

    // The new answer has to be registered before the topic is published, since publishing is what
    // makes the tab ask again. The item then vanishes as if deleted elsewhere, with no action on
    // the tab itself.
    backend.service.on("GET", QStringLiteral("/items?type=product"), FakeAnswer::json(QJsonArray {}));
    backend.bus.publish(DataTopic::items);
    ASSERT_TRUE(test::waitUntil([&] { return tab.holder().state().items.isEmpty(); }));
    EXPECT_FALSE(tab.showsDetailPage());
}

// The keys of the master list: from the search box Tab reaches the filtered list before the buttons beside
// the box, and Down then Enter opens the one item found.
TEST_F(ItemsScreens, FromTheSearchBoxTheKeysReachTheFilteredList)
{
    const QJsonObject rice = ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"),
                                                QStringLiteral("product"), {{QStringLiteral("stockQty"), 4}});
    const QJsonObject bottle =
        ItemsBackend::item(QStringLiteral("p2"), QStringLiteral("Steel Bottle"), QStringLiteral("product"),
                           {{QStringLiteral("stockQty"), 2}});
    // Two items, of which only p2 contains "Steel", so the filter has one row to drop and one to
    // keep.
    backend.service.on("GET", QStringLiteral("/items?type=product"),
                       FakeAnswer::json(QJsonArray {rice, bottle}));
    backend.service.on("GET", QStringLiteral("/items/p2/movements"), FakeAnswer::json(QJsonArray {}));
    ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
    ASSERT_TRUE(shownWithList(tab));
    // p1 is the choice to begin with, so p2 at the end can only come from the Enter key.
    ASSERT_EQ(tab.holder().state().selectedId, QStringLiteral("p1"));

    tab.searchBox()->setFocus();
    QTest::keyClicks(tab.searchBox(), QStringLiteral("Steel"));
    // shownIndexes() falls from 2 to 1 once the filter has been applied. The keys below must not
    // be sent before that, or they would act on the unfiltered list.
    ASSERT_TRUE(test::waitUntil(
        [&] { return tab.listPane()->shownIndexes().size() == 1 && tab.listPane()->isVisible(); }));

    // Focus moves while the key press is handled, so it can be read straight after with no wait.
    QTest::keyClick(tab.searchBox(), Qt::Key_Tab);
    QWidget *afterTab = QApplication::focusWidget();
    EXPECT_TRUE(afterTab && tab.listPane()->isAncestorOf(afterTab))
        << (afterTab ? afterTab->metaObject()->className() : "nothing");

    // The Tab step left the focus in the list; Down is a second way there and starts again from
    // the search box.
    tab.searchBox()->setFocus();
    QTest::keyClick(tab.searchBox(), Qt::Key_Down);
    QWidget *row = QApplication::focusWidget();
    // Insists on an item row and not just any widget of the list, because Enter is sent to this
    // widget next.
    ASSERT_TRUE(row && row->objectName() == QStringLiteral("itemRow"));
    QTest::keyClick(row, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return tab.holder().state().selectedId == QStringLiteral("p2"); }));
}

// "Add" shows the key of a new record from Keyboard First on; ADJUST ITEM, not a main button, shows the key
// of a stock adjustment in Keyboard Only.
TEST_F(ItemsScreens, AddAndAdjustItemShowTheirKeysByTheKeyboardMode)
{
    // Preferences are kept in memory, so changing the mode does not touch those of the person
    // running the tests.
    test::MemoryPrefsStore store;
    IdStream userIds;
    services.keyboard = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
    services.keyboard->loadFor(QStringLiteral("u1"));
    const struct
    {
        KeyboardMode mode;
        bool addKey;
        bool adjustKey;
    } cases[] = {{KeyboardMode::standard, false, false},
                 {KeyboardMode::keyboardFirst, true, false},
                 {KeyboardMode::keyboardOnly, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The mode is set before the tab is built, so each round sees the buttons as they are made
        // in that mode.
        test::runTask(services.keyboard->setMode(c.mode));
        ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
        ASSERT_TRUE(shownWithList(tab));
        const auto *add = tab.addButton()->findChild<ShortcutLabel *>();
        ASSERT_TRUE(add);
        EXPECT_EQ(add->isKeyShown(), c.addKey);
        // The expected name is put together from the current binding of the command, so a
        // different default key does not break the check. Where the key is not shown, the name
        // leaves it out too.
        EXPECT_EQ(tab.addButton()->accessibleName(),
                  c.addKey ? QStringLiteral("Add item, shortcut ")
                          + services.keyboard->state().keyOf(AppCommand::newRecord)->parts().join(u" + ")
                           : QStringLiteral("Add item"));
        // Its plus shows on the filled button: drawn apart from the button's own colour.
        const QLabel *plus = nullptr;
        // The button holds several labels; the one with a pixmap is the plus.
        for (const QLabel *label : tab.addButton()->findChildren<QLabel *>()) {
            if (!label->pixmap().isNull())
                plus = label;
        }
        ASSERT_TRUE(plus);
        const QImage glyph = plus->pixmap().toImage();
        const QColor fill = AppColors::primary(); // a filled button's colour
        bool shows = false;
        // The plus counts as seen once one pixel is more than half opaque (alpha over 128 of 255)
        // and its lightness is over 60 steps from the fill's. With a fill of lightness 100, a
        // white pixel (255) differs by 155 and passes, while a plus in the fill's own colour
        // differs by 0 and fails. Both loops stop at the first such pixel.
        for (int y = 0; y < glyph.height() && !shows; ++y) {
            for (int x = 0; x < glyph.width() && !shows; ++x) {
                // This c is the pixel and hides the case of the outer loop within these braces.
                const QColor c = glyph.pixelColor(x, y);
                shows = c.alpha() > 128 && std::abs(c.lightness() - fill.lightness()) > 60;
            }
        }
        EXPECT_TRUE(shows) << "the plus is lost on the button's fill";
        ASSERT_TRUE(test::waitUntil([&] { return tab.detail()->adjustButton()->isVisible(); }));
        const auto *adjust = tab.detail()->adjustButton()->findChild<ShortcutLabel *>();
        ASSERT_TRUE(adjust);
        EXPECT_EQ(adjust->isKeyShown(), c.adjustKey);
        EXPECT_TRUE(tab.detail()->adjustButton()->accessibleName().startsWith(u"Adjust item"));
        // The label knows its key in each mode; the mode decides only whether it is shown.
        EXPECT_EQ(adjust->keyText().isEmpty(), false);
    }
    // Closed while store and userIds, the locals it was built on, are still alive; services keeps
    // its pointer beyond the end of this test's body.
    services.keyboard->close();
}

// A row's "More" button takes Enter as Space: it opens the row's menu, and the row does not take the key for
// itself.
TEST_F(ItemsScreens, EnterOnARowsMoreButtonOpensItsMenu)
{
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
    ASSERT_TRUE(shownWithList(tab));
    QToolButton *more = nullptr;
    // Keeps the last visible button found. The wait is needed because the row's button may not be
    // visible yet when the list first appears.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QFrame *row : tab.listPane()->findChildren<QFrame *>(QStringLiteral("itemRow"))) {
            if (auto *button = row->findChild<QToolButton *>(); button && button->isVisible())
                more = button;
        }
        return more != nullptr;
    }));
    ASSERT_TRUE(more->menu());
    more->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(more->hasFocus());
    // Queued before the key press because an open menu runs its own event loop, and keyClick may
    // not return until the menu closes. The timer fires inside that loop, sees the menu open and
    // closes it. With the menu as context object, the call is dropped if the menu is destroyed
    // first.
    QTimer::singleShot(0, more->menu(), [menu = more->menu()] {
        EXPECT_TRUE(menu->isVisible());
        menu->close();
    });
    bool opened = false;
    // Records that the menu opened at all: by the time keyClick returns it is closed again, so its
    // visibility can no longer tell.
    QObject::connect(more->menu(), &QMenu::aboutToShow, more, [&] { opened = true; });
    QTest::keyClick(more, Qt::Key_Return);
    EXPECT_TRUE(opened);
}

// A reload (F5, or another screen's change) makes the list anew: the row the keyboard was on keeps it, so the
// list's keys still act, and F5 works twice in a row.
TEST_F(ItemsScreens, AReloadedListKeepsTheKeyboardOnItsRow)
{
    const QJsonObject rice = ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice"),
                                                QStringLiteral("product"), {{QStringLiteral("stockQty"), 4}});
    const QJsonObject bottle =
        ItemsBackend::item(QStringLiteral("p2"), QStringLiteral("Steel Bottle"), QStringLiteral("product"),
                           {{QStringLiteral("stockQty"), 2}});
    backend.service.on("GET", QStringLiteral("/items?type=product"),
                       FakeAnswer::json(QJsonArray {rice, bottle}));
    backend.service.on("GET", QStringLiteral("/items/p2/movements"), FakeAnswer::json(QJsonArray {}));
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    ItemsTab tab(services, QStringLiteral("product"), std::nullopt, &page);
    ASSERT_TRUE(shownWithList(tab));
    // Finds a row by the item id it carries. It is called anew after each reload, because the rows
    // are made again and a pointer to an old one would be stale.
    const auto rowOf = [&](const QString &id) -> QWidget * {
        for (QFrame *row : tab.listPane()->findChildren<QFrame *>(QStringLiteral("itemRow"))) {
            if (row->property("itemId").toString() == id)
                return row;
        }
        return nullptr;
    };
    ASSERT_NE(rowOf(QStringLiteral("p2")), nullptr);
    rowOf(QStringLiteral("p2"))->setFocus();
    // The second round is the real proof: F5 is sent to whatever has the focus, so it only reloads
    // again if the first reload left the focus on a working row.
    for (int reload = 1; reload <= 2; ++reload) {
        SCOPED_TRACE(reload);
        // Counts the list requests so far, so that a later count above this one means a new
        // request. With 1 asked before, the wait needs at least 2.
        const qsizetype asked = backend.service.requestsTo("GET", QStringLiteral("/items")).size();
        // Kept only to compare addresses; the old pane may be gone after the reload and is not to
        // be used.
        PagedListPane *before = tab.listPane();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // Needs both signs: the request shows that the key was taken, and the changed pane shows
        // that the answer has been put on screen.
        ASSERT_TRUE(test::waitUntil([&] {
            return backend.service.requestsTo("GET", QStringLiteral("/items")).size() > asked
                && tab.listPane() != before;
        })) << "F5 reloads the list";
        // Runs work still queued after the pane was swapped, before the focus is judged.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), rowOf(QStringLiteral("p2")))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
    }
}

// The tab is right as soon as the page is built, so it is checked without a wait; the asked item
// is checked once the list has loaded.
TEST_F(ItemsScreens, TheServiceTypeOpensTheServicesTabWithTheAskedItem)
{
    ItemsScreen screen(services, QStringLiteral("s1"), QStringLiteral("service"), &page);
    EXPECT_EQ(screen.tabs()->currentIndex(), 1);
    // The page's content is handed out as a general widget, so the cast also proves that an items
    // tab stands there.
    auto *tab = qobject_cast<ItemsTab *>(screen.currentContent());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->type(), QStringLiteral("service"));
    ASSERT_TRUE(test::waitUntil([&] { return tab->holder().state().status == LoadStatus::success; }));
    EXPECT_EQ(tab->holder().state().selectedId, QStringLiteral("s1"));
}

TEST_F(ItemsScreens, TheCategoryTabFallsBackToTheFirstCategoryWhenTheChosenOneIsDeleted)
{
    CategoryTab tab(services, &page);
    ASSERT_TRUE(test::waitUntil([&] { return tab.items().state().status == LoadStatus::success; }));
    EXPECT_EQ(tab.itemsHeading(), QStringLiteral("Grocery · 1 items"));
    // Moves off the default first category, so that the later return to Grocery is a real change.
    tab.choose(QStringLiteral("c2"));
    EXPECT_EQ(tab.itemsHeading(), QStringLiteral("Dairy · 1 items"));

    // The new list lacks c2, the category just chosen. The running tab learns of it through the
    // catalog it shares, not through a call on the tab.
    backend.service.on(
        "GET", QStringLiteral("/categories"),
        FakeAnswer::json(QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("c1")},
                                                  {QStringLiteral("name"), QStringLiteral("Grocery")}}}));
    test::runTask(services.catalog->load());
    // Two things are told apart here: selection() keeps the id the user asked for, and chosen()
    // gives the category in effect, which is the first one while the asked id is missing.
    EXPECT_EQ(tab.chosen()->id, QStringLiteral("c1"));
    EXPECT_EQ(tab.itemsHeading(), QStringLiteral("Grocery · 1 items"));
    EXPECT_EQ(tab.selection().state(), QStringLiteral("c2")); // kept, in case it comes back
}

// What an X server would send for `text` typed on a US keyboard into `window`: a press and a release per
// character, Shift held for capitals.
void typeThroughX(xcb_connection_t *x, xcb_window_t window, const QString &text)
{
    // The keycodes are looked up in the server's own keyboard map and not written as constants,
    // since they depend on the server's setup.
    const xcb_setup_t *setup = xcb_get_setup(x);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // Both ends are included, hence the + 1: a range of 8 to 255 gives 248 keycodes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    // Waits for the server's answer. The reply is allocated by xcb and belongs to the caller, who
    // releases it with free().
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(x, xcb_get_keyboard_mapping(x, setup->min_keycode, count), nullptr);
    ASSERT_NE(map, nullptr);
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    // The map is one flat table with keysyms_per_keycode entries for each key, the first being the
    // symbol without Shift. With 7 entries per key and a lowest keycode of 8, keycode 38 is row 30
    // and starts at index 210. X keycodes start at 8, so 0 can stand for "not found".
    auto codeOf = [&](xcb_keysym_t sym) -> xcb_keycode_t {
        for (int i = 0; i < count; ++i) {
            if (syms[i * map->keysyms_per_keycode] == sym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        return 0;
    };
    for (const QChar c : text) {
        // Looks up the small letter because the first column holds the unshifted symbol. For
        // Latin-1 characters the keysym equals the character code, so "c" is 0x63 in both.
        const xcb_keycode_t code = codeOf(c.toLower().unicode());
        ASSERT_NE(code, 0) << "no key for " << QString(c).toStdString();
        for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            // A release has the same layout as a press, so one struct serves for both and
            // response_type tells them apart. The braces set the fields not named below to zero.
            xcb_key_press_event_t event {};
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = root;
            event.event = window;
            event.same_screen = 1;
            // A capital is sent as the small letter's key with Shift marked in the state: "C" has
            // the keycode of "c". No press of the Shift key itself is sent.
            event.state = c.isUpper() ? XCB_MOD_MASK_SHIFT : 0;
            // With an empty event mask the X server delivers the event to the client that created
            // the window, whatever events it selected and wherever the input focus is. That lets
            // the keys reach the main window on purpose.
            xcb_send_event(x, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        }
    }
    free(map);
    // xcb buffers its requests; without the flush the events might stay on this side.
    xcb_flush(x);
}

// On a real X server: a window manager gives the X input focus to a dialog some milliseconds after it opens,
// so the keys typed right after Ctrl+N still come for the main window, which the dialog blocks. They land in
// the dialog's name field all the same, whether the focus has not moved yet or has just been taken back.
// The new-record key adds an item while the list loads and on an empty list, as it does on a full one.
TEST_F(ItemsScreens, TheNewRecordKeyAddsAnItemBeforeTheListLoadsAndOnAnEmptyList)
{
    // Brings the program's key handling into the test for as long as this object lives, as in the
    // tests below that press program keys.
    test::ProgramKeys keys;
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "empty list" : "loading");
        // In the first round the answer is delayed by 3000, so the key is pressed while the list
        // is still loading. In the second it comes at once and the test waits for the empty list.
        backend.service.on("GET", QStringLiteral("/items?type=product"),
                           FakeAnswer::json(QJsonArray {}).after(loaded ? 0 : 3000));
        ItemsTab products(services, QStringLiteral("product"), std::nullopt, &page);
        products.resize(1200, 700);
        products.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        if (loaded) {
            ASSERT_TRUE(
                test::waitUntil([&] { return products.holder().state().status == LoadStatus::success; }));
        }
        // Neither state has a row that could take the key, and the focus may be outside the tab
        // altogether. The press then goes to the tab itself.
        QWidget *at = QApplication::focusWidget() && products.isAncestorOf(QApplication::focusWidget())
            ? QApplication::focusWidget()
            : &products;
        QTest::keyClick(at, Qt::Key_N, Qt::ControlModifier);
        // Looked for without a wait: the form has to be open by the time the key press has been
        // handled.
        ItemFormDialog *dialog = products.findChild<ItemFormDialog *>();
        EXPECT_TRUE(dialog && dialog->isVisible()) << "the new-record key did nothing";
        if (dialog)
            dialog->done(QDialog::Rejected);
        // Carries out deletions put off with deleteLater, which ordinary event processing may
        // leave pending here, so the closed form is gone before the round ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The first item of a firm, added from the empty list with the keyboard: once it is saved the list that
// replaced "Add Your First Item" has the focus, and the new-record key adds the next item at once.
TEST_F(ItemsScreens, AfterTheFirstItemIsSavedTheNewRecordKeyAddsTheNext)
{
    test::ProgramKeys keys;
    backend.service.on("GET", QStringLiteral("/items?type=product"), FakeAnswer::json(QJsonArray {}));
    ItemsTab products(services, QStringLiteral("product"), std::nullopt, &page);
    products.resize(1200, 700);
    products.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QPushButton *first = nullptr;
    // Searched by its text among the visible buttons, since it belongs to the view shown for an
    // empty list.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QPushButton *b : products.findChildren<QPushButton *>()) {
            if (b->isVisible() && b->text() == QStringLiteral("Add Your First Item"))
                first = b;
        }
        return first != nullptr;
    }));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Space);
    QPointer<ItemFormDialog> dialog;
    // Waits for the focus in the name box as well as for the form, because the text below is typed
    // into whatever has the focus.
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = products.findChild<ItemFormDialog *>();
        return dialog && dialog->isVisible() && dialog->box(QStringLiteral("name"))->hasFocus();
    }));
    const QJsonObject shirt =
        ItemsBackend::item(QStringLiteral("p9"), QStringLiteral("Cotton Shirt"), QStringLiteral("product"));
    // Swapped in only now, after the empty list has been shown. The save gets its 201 answer and
    // the reload that follows finds p9, which replaces the empty view with a list.
    backend.service.on("POST", QStringLiteral("/items"), FakeAnswer::json(shirt, 201));
    backend.service.on("GET", QStringLiteral("/items?type=product"), FakeAnswer::json(QJsonArray {shirt}));
    backend.service.on("GET", QStringLiteral("/items/p9/movements"), FakeAnswer::json(QJsonArray {}));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cotton Shirt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // The form counts as closed whether it has been destroyed or only hidden; the order of the two
    // tests keeps a null pointer from being used.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); })) << "not saved";
    ASSERT_TRUE(test::waitUntil([&] { return products.listPane() && products.listPane()->isVisible(); }));
    // The closed form was the active window. The page has to be active again before a focus inside
    // it can be seen.
    page.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && products.isAncestorOf(focus);
    })) << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // keyClick needs a widget, so the window takes the press if nothing has the focus.
    QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : &page;
    QTest::keyClick(at, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] {
        // Goes through all forms and not just the first found, because the saved one may still
        // exist, hidden.
        for (ItemFormDialog *d : products.findChildren<ItemFormDialog *>()) {
            if (d->isVisible())
                return true;
        }
        return false;
    })) << "the new-record key did nothing";
    for (ItemFormDialog *d : products.findChildren<ItemFormDialog *>())
        d->done(QDialog::Rejected);
}

// The wheel over a closed drop-down the user is not in scrolls the form past it: the tax rate and the
// discount's type keep their choice, and the focus stays where it was. Once the user is in a drop-down, the
// wheel turns it.
TEST_F(ItemsScreens, TheWheelOverADropDownTheUserIsNotInScrollsTheFormAndKeepsTheChoice)
{
    ItemFormDialog *dialog = showItemForm(&page, services, std::nullopt, QStringLiteral("product"));
    ASSERT_TRUE(dialog);
    // The form is deleted at the end through this pointer: if it has gone by then the pointer is
    // null, and deleting null does nothing.
    QPointer<ItemFormDialog> alive(dialog);
    dialog->resize(760, 360); // short enough that the form scrolls
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *scroll = dialog->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QLineEdit *name = dialog->box(QStringLiteral("name"));
    // Puts the user in the name box, so neither drop-down has the focus when the wheel turns over
    // it.
    name->setFocus();
    for (const char *box : {"Tax Rate", "Discount type"}) {
        SCOPED_TRACE(box);
        QComboBox *choice = nullptr;
        for (QComboBox *c : dialog->findChildren<QComboBox *>())
            if (c->accessibleName() == QString::fromUtf8(box))
                choice = c;
        ASSERT_TRUE(choice);
        scroll->ensureWidgetVisible(choice);
        QApplication::processEvents();
        // Moves the form 40 pixels back up, since bringing a low box into view may leave the bar
        // at its end, where a further turn could not scroll. The assertion below makes sure there
        // is room.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - 40);
        const int before = choice->currentIndex();
        const int scrolled = scroll->verticalScrollBar()->value();
        ASSERT_LT(scrolled, scroll->verticalScrollBar()->maximum()) << "room left to scroll down";
        test::turnWheel(choice);
        // Three things are checked for the one turn: the choice is unchanged, the focus is still
        // in the name box, and the bar has moved down.
        EXPECT_EQ(choice->currentIndex(), before) << choice->currentText().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), name) << "the wheel does not take the focus";
        EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled) << "the form scrolled past the box";
    }
    QComboBox *rate = nullptr;
    for (QComboBox *c : dialog->findChildren<QComboBox *>())
        if (c->accessibleName() == QStringLiteral("Tax Rate"))
            rate = c;
    // The same box and the same turn as before, but now with the focus in it. The choice must go
    // up by exactly one, which also shows that the turn used above does reach the box.
    rate->setFocus();
    scroll->ensureWidgetVisible(rate);
    const int before = rate->currentIndex();
    test::turnWheel(rate);
    EXPECT_EQ(rate->currentIndex(), before + 1) << "a drop-down the user is in takes the wheel";
    delete alive.data();
}

// The dialog's tab keys (Ctrl+Tab and Ctrl+Page Down forwards, Ctrl+Shift+Tab and Ctrl+Page Up back) turn its
// tabs from every kind of box, and a drop-down does not read them as a change of its choice.
TEST_F(ItemsScreens, TheTabKeysTurnTheDialogsTabsFromEveryBoxAndChangeNoValue)
{
    test::ProgramKeys keys;
    ItemFormDialog *dialog = showItemForm(&page, services, std::nullopt, QStringLiteral("product"));
    ASSERT_TRUE(dialog);
    QPointer<ItemFormDialog> alive(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QComboBox *rate = nullptr;
    for (QComboBox *c : dialog->findChildren<QComboBox *>())
        if (c->accessibleName() == QStringLiteral("Tax Rate"))
            rate = c;
    ASSERT_TRUE(rate);
    // An entry away from the start of the list, so a change of choice in either direction would
    // show.
    rate->setCurrentIndex(3);
    // One box of each kind that has its own use for such keys: a drop-down, a text box and the tab
    // bar itself.
    const struct
    {
        const char *name;
        QWidget *box;
    } boxes[] = {{"a drop-down", rate},
                 {"a text box", dialog->box(QStringLiteral("salePrice"))},
                 {"the tab headings", dialog->tabs()->tabBar()}};
    // Qt reports Shift+Tab as Key_Backtab, so Ctrl+Shift+Tab is sent as that key with Shift still
    // among the modifiers.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                   {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier},
                   {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                   {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier}};
    for (const auto &b : boxes) {
        for (const auto &p : presses) {
            SCOPED_TRACE(std::string(p.name) + " on " + b.name);
            // Starts each press from tab 0, where the drop-down and the price box are; a box on a
            // hidden tab could not take the focus.
            dialog->tabs()->setCurrentIndex(0);
            b.box->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), b.box);
            QTest::keyClick(b.box, p.key, p.modifiers);
            // From tab 0 of two, forwards gives 1 and backwards wraps round to 1 as well, so one
            // expected value serves all four keys.
            EXPECT_EQ(dialog->tabs()->currentIndex(), 1)
                << "the Stock tab shows (two tabs: back is forwards)";
            EXPECT_EQ(rate->currentIndex(), 3) << rate->currentText().toStdString();
            QWidget *focus = QApplication::focusWidget();
            // The box that had the focus is now on a hidden page. The focus must move to the page
            // shown or stay on the headings, or the next key would go to a box the user cannot
            // see.
            EXPECT_TRUE(focus
                        && (dialog->tabs()->currentWidget()->isAncestorOf(focus)
                            || focus == dialog->tabs()->tabBar()))
                << "the keys stay on the tab shown";
        }
    }
    delete alive.data();
}

TEST_F(ItemsScreens, KeysTypedWhileTheAddItemDialogTakesTheFocusLandInIt)
{
    // Null unless the program runs on X11; the platform name and the connection are checked too,
    // and the test is skipped when one of them does not fit.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !x11 || !x11->connection())
        GTEST_SKIP() << "needs the xcb platform on an X server (its own ctest entry runs it under Xvfb)";
    xcb_connection_t *x = x11->connection();
    test::ProgramKeys keys;
    ItemsTab products(services, QStringLiteral("product"), std::nullopt, &page);
    ASSERT_TRUE(shownWithList(products));

    // Covers both orders: keys that come before the form was ever active, and keys that come after
    // it was active and the focus went back to the main window.
    for (const bool dialogTookTheFocus : {false, true}) {
        SCOPED_TRACE(dialogTookTheFocus ? "typed once the dialog had the focus and lost it"
                                        : "typed before the dialog got the focus");
        products.scope()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QPointer<ItemFormDialog> dialog = products.findChild<ItemFormDialog *>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        if (dialogTookTheFocus) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        // The window manager's late hand-over: the X focus is on the main window while the keys come, and
        // moves to the dialog after them.
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, page.winId(), XCB_CURRENT_TIME);
        // Addressed to the main window, which the open form blocks, so the text reaches the name
        // box only if the program passes the keys on.
        typeThroughX(x, page.winId(), QStringLiteral("Cotton Shirt"));
        xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, dialog->winId(), XCB_CURRENT_TIME);
        // Sends off the focus change, which would otherwise wait in xcb's buffer while the test
        // polls.
        xcb_flush(x);
        QLineEdit *name = dialog->box(QStringLiteral("name"));
        // The whole text is compared, so a key that was lost, doubled or out of order fails, as
        // does a capital without its Shift.
        EXPECT_TRUE(test::waitUntil([&] { return name->text() == QStringLiteral("Cotton Shirt"); }))
            << "the name reads " << name->text().toStdString();
        dialog->done(QDialog::Rejected); // closed without asking whether to drop what was typed
        // The form must be gone and the page active again before the second round, which looks up
        // the form and sets the focus anew.
        ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
}

// The items page in a shell: a new firm's first item is added from the keyboard wherever the focus stands on
// the page or beside it. After the save the focus lands on the tab headings, outside any tab's own keys.
TEST_F(ItemsScreens, TheNewRecordKeyAddsAnItemFromTheTabHeadingsAndFromBesideThePage)
{
    test::ProgramKeys keys;
    backend.service.on("GET", QStringLiteral("/items?type=product"), FakeAnswer::json(QJsonArray {}));
    // The layout makes the button and the page children of frame, so neither needs a parent of its
    // own.
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    auto *nav = new QPushButton(QStringLiteral("Items"));
    auto *screen = new ItemsScreen(services, std::nullopt, std::nullopt);
    row->addWidget(nav);
    row->addWidget(screen, 1);
    // The shell's scope lends the page's keys to the sidebar beside it.
    auto *shell = new KeyboardScope(QStringLiteral("App"), {}, frame, &page);
    shell->setCommandSource(screen);
    shell->resize(1200, 700);
    shell->show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(test::waitUntil([&] {
        auto *tab = qobject_cast<ItemsTab *>(screen->currentContent());
        return tab && tab->holder().state().status == LoadStatus::success;
    }));
    const struct
    {
        const char *where;
        QWidget *at;
    } cases[] = {{"the tab headings", screen->tabs()->tabBar()}, {"beside the page", nav}};
    // No tab widget is given the key here: the headings are part of the page but outside any tab,
    // and the button is outside the page altogether.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        c.at->setFocus();
        QTest::keyClick(c.at, Qt::Key_N, Qt::ControlModifier);
        bool opened = false;
        for (ItemFormDialog *d : page.findChildren<ItemFormDialog *>()) {
            // Visibility is read before done(), which hides the form. Searching from page finds
            // the form whichever widget under it is the parent.
            opened = opened || d->isVisible();
            d->done(QDialog::Rejected);
        }
        EXPECT_TRUE(opened) << "the new-record key did nothing";
        // Removes the closed form now, so the second round does not find it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete shell;
}

// From the tab headings the selected item is edited with the edit key, as from the list.
TEST_F(ItemsScreens, TheEditKeyOpensTheSelectedItemFromTheTabHeadings)
{
    test::ProgramKeys keys;
    ItemsScreen screen(services, std::nullopt, std::nullopt, &page);
    screen.resize(1200, 700);
    // The qualified call picks QWidget's show(), whatever ItemsScreen itself offers under that
    // name.
    screen.QWidget::show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // The content is cast again on each try, and an item has to be chosen before there is anything
    // for the edit key to open.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *tab = qobject_cast<ItemsTab *>(screen.currentContent());
        return tab && tab->holder().state().selectedId;
    }));
    QWidget *headings = screen.tabs()->tabBar();
    headings->setFocus();
    QTest::keyClick(headings, Qt::Key_F2);
    QPointer<ItemFormDialog> dialog;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = screen.findChild<ItemFormDialog *>();
        return dialog && dialog->isVisible();
    })) << "the edit key did nothing";
    // The title tells the edit form from an empty one, which would read "Add Item".
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Item"));
    dialog->reject();
}

// Enter from the item code goes on to the sale price; the "Assign Code" button inside the box is not a
// field, and a second Enter there would be needed for nothing.
TEST_F(ItemsScreens, EnterInTheItemCodeGoesOnToTheSalePrice)
{
    test::ProgramKeys keys;
    auto *dialog = showItemForm(&page, services);
    // Makes the form the active window, without which its boxes cannot hold the focus that is
    // checked below.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QLineEdit *code = dialog->box(QStringLiteral("itemCode"));
    code->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == code; }));
    QTest::keyClicks(code, QStringLiteral("BOT18"));
    QTest::keyClick(code, Qt::Key_Return);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focus, dialog->box(QStringLiteral("salePrice")))
        << "the focus is on " << (focus ? focus->objectName().toStdString() : "nothing");
    // The code still being BOT18 shows that Enter did not press "Assign Code", which would have
    // put eleven digits in its place.
    EXPECT_EQ(code->text(), QStringLiteral("BOT18"));
    dialog->reject();
}

} // namespace
} // namespace orvane
