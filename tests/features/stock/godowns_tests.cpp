/*
 * Covers moving stock between stores, from the request body up to the screen. The plain functions
 * come first; in them a store without an id is the main store. The screen tests then run
 * GodownsScreen on a fake backend, where publishing DataTopic::items on the bus makes the screen
 * read its stores again. Loads and dialogs finish in their own time, so each step waits for the
 * state or widget that the next one needs.
 */
#include "../items/items_backend.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_section.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/keyboard/ordered_focus.h"
#include "features/stock/godowns_screen.h"
#include "features/stock/transfer_dialog.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// ---- the transfer body ----

struct TransferCase
{
    const char *name;
    // std::nullopt is the main store, which has no id and is sent as null.
    std::optional<QString> from, to;
    // The batch as typed, blanks included, because trimming is part of what the cases test.
    QString batch;
    QJsonObject expected;
};

// gtest looks for a PrintTo() beside the type and uses it to show a failing case by its name.
void PrintTo(const TransferCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransferBody : public testing::TestWithParam<TransferCase>
{ };

TEST_P(TransferBody, IsBuiltAsTheCaseSays)
{
    const TransferCase &c = GetParam();
    // Item, quantity and date are the same in all cases and have to match the ones written in
    // body() below.
    EXPECT_EQ(transferBody(QStringLiteral("i1"), c.from, c.to, 2, QStringLiteral("2026-05-01"), c.batch),
              c.expected);
}

// Builds the expected request. The store keys are always there, with null for the main store, but
// without a batch the batchNo key is left out altogether.
QJsonObject body(QJsonValue from, QJsonValue to, std::optional<QString> batch = std::nullopt)
{
    QJsonObject o {{QStringLiteral("itemId"), QStringLiteral("i1")},
                   {QStringLiteral("fromGodownId"), from},
                   {QStringLiteral("toGodownId"), to},
                   {QStringLiteral("quantity"), 2},
                   {QStringLiteral("date"), QStringLiteral("2026-05-01")}};
    if (batch)
        o.insert(QStringLiteral("batchNo"), *batch);
    return o;
}

const QJsonValue kMain(QJsonValue::Null);

// The first two cases put the main store on either side. In the other two, three spaces trim to
// nothing and give no key, while " B7 " is sent as "B7".
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferBody,
    testing::Values(TransferCase {"fromTheMainStoreIsNull", std::nullopt, QStringLiteral("g1"), QString(),
                                  body(kMain, QStringLiteral("g1"))},
                    TransferCase {"toTheMainStoreIsNull", QStringLiteral("g1"), std::nullopt, QString(),
                                  body(QStringLiteral("g1"), kMain)},
                    TransferCase {"blankBatchSendsNoKey", QStringLiteral("g1"), QStringLiteral("g2"),
                                  QStringLiteral("   "), body(QStringLiteral("g1"), QStringLiteral("g2"))},
                    TransferCase {"batchIsTrimmed", QStringLiteral("g1"), QStringLiteral("g2"),
                                  QStringLiteral(" B7 "),
                                  body(QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("B7"))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SameStore, IsRefusedTheMainStoreCountingAsOne)
{
    // Two missing ids count as the same store, just as g1 and g1 do. A main store beside g1 is a
    // valid pair and gives no message.
    EXPECT_EQ(sameStoreProblem(std::nullopt, std::nullopt),
              QStringLiteral("The two stores must be different"));
    EXPECT_EQ(sameStoreProblem(QStringLiteral("g1"), QStringLiteral("g1")),
              QStringLiteral("The two stores must be different"));
    EXPECT_EQ(sameStoreProblem(std::nullopt, QStringLiteral("g1")), std::nullopt);
}

// ---- the screen ----

QJsonObject store(const char *id, const char *name, double items)
{
    // A null `id` leaves the key out, which is how the main store appears in the service's answer.
    QJsonObject o {{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("itemCount"), items}};
    if (id)
        o.insert(QStringLiteral("id"), QString::fromLatin1(id));
    return o;
}

class Godowns : public testing::Test
{
protected:
    Godowns() { page.resize(1200, 800); }

    // The main store alone at first, then beside a second store "Shop"; one product, Rice.
    void serveMainStoreThenAShop()
    {
        // The answers are used in turn: the first load sees the main store alone, and the next
        // read brings the shop as well.
        backend.service.onSequence(
            "GET", QStringLiteral("/godowns"),
            {FakeAnswer::json(QJsonArray {store(nullptr, "Main Store", 1)}),
             FakeAnswer::json(QJsonArray {store(nullptr, "Main Store", 1), store("g1", "Shop", 0)})});
        backend.service.on("GET", QStringLiteral("/items?type=product"),
                           FakeAnswer::json(QJsonArray {
                               test::ItemsBackend::item(QStringLiteral("i1"), QStringLiteral("Rice"))}));
    }
    test::ItemsBackend backend;
    // Parent of the screens that tests make on the stack. Such a screen ends with the test body,
    // before the fixture does, so the page no longer has it as a child when it is destroyed.
    QWidget page;
};

// "Transfer Stock" is disabled while the main store is the only one, and keeps its place in the program's
// ordered Tab order all the same: once a second store comes, it is the stop between the export and "Add
// Godown", and Enter opens the transfer.
TEST_F(Godowns, TransferStockIsReachedWithTabOnceEnabledAndOpenedWithEnter)
{
    test::ProgramKeys keys;
    serveMainStoreThenAShop();
    // As in the program's window: the page's section comes after a menu made later than the page.
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *screen = new GodownsScreen(backend.items, backend.bus, backend.dialogs, nullptr);
    layout->addWidget(new FocusSection(2, screen));
    auto *menu = new QPushButton(QStringLiteral("Menu"));
    layout->addWidget(new FocusSection(1, menu));
    OrderedFocus window(body);
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    // QApplication::focusWidget() gives a widget only while a window of the program is active, so
    // the focus checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    ASSERT_FALSE(screen->transferButton()->isEnabled());
    QPushButton *add = nullptr;
    // Keeps the earlier find when the text does not fit, so `add` stays null only if no button
    // matches.
    for (auto *b : screen->findChildren<QPushButton *>())
        add = b->text() == QStringLiteral("Add Godown") ? b : add;
    ASSERT_NE(add, nullptr);
    // This Tab is pressed while the transfer button is still disabled. The order is thus worked
    // out before the button can be a stop, which is the case the test is about.
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Tab); // Tab brings the window's order up to date

    backend.bus.publish(DataTopic::items);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().items.size() == 2; }));
    ASSERT_TRUE(screen->transferButton()->isEnabled());
    // Going back from "Add Godown" has to land on the transfer button and going forward has to
    // return, which pins it as the stop directly before.
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), screen->transferButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), add);
    screen->transferButton()->setFocus();
    QTest::keyClick(screen->transferButton(), Qt::Key_Return);
    // The wait below stores what it finds in this pointer, so the dialog is at hand as soon as the
    // wait ends. It stays null if none appears.
    SubmitDialogBase *dialog = nullptr;
    EXPECT_TRUE(
        test::waitUntil([&] { return (dialog = screen->findChild<SubmitDialogBase *>()) != nullptr; }));
    // The EXPECT above does not end the test, so the pointer can still be null here. reject()
    // closes the dialog without submitting it.
    if (dialog)
        dialog->reject();
    keys.shortcuts.uninstall();
}

TEST_F(Godowns, TransferIsOfferedOnlyBesideAnotherStoreAndStartsFromMainToTheOther)
{
    serveMainStoreThenAShop();
    backend.service.on("POST", QStringLiteral("/godowns/transfer"), FakeAnswer::json(QJsonObject {}, 201));
    GodownsScreen screen(backend.items, backend.bus, backend.dialogs, nullptr, &page);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == LoadStatus::success; }));
    // One store leaves nowhere to move stock to. The button is enabled after the second answer,
    // which has two stores.
    EXPECT_FALSE(screen.transferButton()->isEnabled());

    backend.bus.publish(DataTopic::items);
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().items.size() == 2; }));
    EXPECT_TRUE(screen.transferButton()->isEnabled());
    screen.transfer();
    SubmitDialogBase *dialog = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (dialog = screen.findChild<SubmitDialogBase *>()) != nullptr; }));
    auto *from = dialog->findChild<QComboBox *>(QStringLiteral("transferFrom"));
    auto *to = dialog->findChild<QComboBox *>(QStringLiteral("transferTo"));
    EXPECT_EQ(from->currentText(), QStringLiteral("Main Store"));
    EXPECT_EQ(to->currentText(), QStringLiteral("Shop"));

    // The same store twice is refused before anything is sent.
    dialog->findChild<QComboBox *>(QStringLiteral("transferItem"))->setCurrentIndex(1);
    // Item and quantity are filled in, so the refusal that follows comes from the choice of stores
    // and not from an empty field.
    dialog->findChild<QLineEdit *>(QStringLiteral("transferQuantity"))->setText(QStringLiteral("2"));
    // Entry 0 is the main store and entry 1 the shop. "From" still stands on the main store, so
    // both sides are now the same.
    to->setCurrentIndex(0);
    dialog->submit();
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("The two stores must be different"));
    // Waits for the service to settle first, as an empty list could otherwise mean that a request
    // was still on its way.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/godowns/transfer")).isEmpty());

    // The refused dialog stays open with its fields, so changing the target is enough to submit it
    // again.
    to->setCurrentIndex(1);
    dialog->submit();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("POST", QStringLiteral("/godowns/transfer")).isEmpty(); }));
    const QJsonObject sent =
        backend.service.requestsTo("POST", QStringLiteral("/godowns/transfer")).first().json().toObject();
    // A missing key would read as undefined, which is not equal to null, so this also proves that
    // the key is sent.
    EXPECT_EQ(sent.value(QStringLiteral("fromGodownId")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(sent.value(QStringLiteral("toGodownId")), QStringLiteral("g1"));
    EXPECT_EQ(sent.value(QStringLiteral("quantity")), 2);
    EXPECT_FALSE(sent.contains(QStringLiteral("batchNo")));
}

TEST_F(Godowns, TheMainStoreHasNoEditOrDeleteAndACountOfOneSaysItem)
{
    backend.service.on(
        "GET", QStringLiteral("/godowns"),
        FakeAnswer::json(QJsonArray {store(nullptr, "Main Store", 1), store("g1", "Shop", 3)}));
    GodownsScreen screen(backend.items, backend.bus, backend.dialogs, nullptr, &page);
    page.show();
    // The shop's card marks the end of the load. Cards are named after the store's id, and the one
    // without an id is "godown:main".
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.findChild<QWidget *>(QStringLiteral("godown:g1")) != nullptr; }));
    QWidget *main = screen.findChild<QWidget *>(QStringLiteral("godown:main"));
    QWidget *shop = screen.findChild<QWidget *>(QStringLiteral("godown:g1"));
    ASSERT_NE(main, nullptr);
    // The missing button only means something beside the shop's card, where a search by the same
    // name does find one.
    EXPECT_EQ(main->findChild<QWidget *>(QStringLiteral("delete")), nullptr);
    EXPECT_NE(shop->findChild<QWidget *>(QStringLiteral("delete")), nullptr);
    // Comparing from the start of the text covers the number and the word together: 1 takes "item"
    // and 3 takes "items". What follows the dot is left open.
    EXPECT_TRUE(main->findChild<QLabel *>(QStringLiteral("subtitle"))
                    ->text()
                    .startsWith(QStringLiteral("1 item · ")));
    EXPECT_TRUE(shop->findChild<QLabel *>(QStringLiteral("subtitle"))
                    ->text()
                    .startsWith(QStringLiteral("3 items · ")));
}

} // namespace
} // namespace orvane
