/*
 * Checks what the item form and the stock adjustment send to the service, and what they do when a
 * save is refused, pending or lost. Tables of cases feed typed values to the form's body and box
 * texts to itemBoxProblem, with no request made. The saving tests run a cubit's task to its end
 * against the fake service and read the state it leaves. The dialog tests drive a real
 * AdjustStockDialog by clicks and keys and wait for its state, its notices or its end. Answers
 * must be registered before the save that uses them.
 */
#include "features/items/adjust_stock_cubit.h"
#include "features/items/adjust_stock_dialog.h"
#include "features/items/item_form_checks.h"
#include "features/items/item_form_cubit.h"
#include "items_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// ---- the save body ----

struct BodyCase
{
    // Becomes part of the test's name through the generator at the end of the suite, so it must be
    // unique and hold only ASCII letters and digits.
    const char *name;
    QString type;
    FirmSettings settings;
    // Empty for a new item. A stored item can change which keys are sent, as the cess case shows.
    std::optional<Item> edited;
    bool wholesale;
    // What the boxes hold when the body is built; a number that is not in it counts as an empty
    // box.
    ItemTypedValues values;
    QJsonObject expectedSubset; // keys that must hold these values
    QStringList absent; // keys that must not be sent
};

// GoogleTest finds this by the type of its argument and prints the name instead of the raw bytes
// of the case. It has to stay in the namespace of BodyCase to be found.
void PrintTo(const BodyCase &c, std::ostream *os)
{
    *os << c.name;
}

// The two switches decide whether the cess and MRP keys are sent for a new item. The unit is what
// a form without a choice of its own sends, so PCS is expected in the first case.
FirmSettings firm(bool cess, bool mrp)
{
    FirmSettings s;
    s.cessEnabled = cess;
    s.mrpEnabled = mrp;
    s.defaultUnit = QStringLiteral("PCS");
    return s;
}

// A stored item that already has cess and MRP, for firms where both are switched off. Its id is
// the one in the PATCH and DELETE paths of the saving tests.
Item withCess()
{
    Item i;
    i.id = QStringLiteral("i1");
    i.type = QStringLiteral("product");
    i.name = QStringLiteral("Cola");
    i.cessRate = 12;
    i.mrp = 40;
    return i;
}

// Builds the typed values from short pairs; the name is filled in for each caller. For example,
// typed({{"openingQty", 10}}, 30) gives the name Widget, one number and a reminder of 30 days,
// with the other boxes left empty.
ItemTypedValues typed(std::initializer_list<std::pair<const char *, std::optional<double>>> numbers,
                      std::optional<qint64> reminder = std::nullopt)
{
    ItemTypedValues v;
    v.texts.insert(QStringLiteral("name"), QStringLiteral("Widget"));
    for (const auto &[key, value] : numbers)
        v.numbers.insert(QString::fromLatin1(key), value);
    v.serviceReminderDays = reminder;
    return v;
}

// The keys a product sends about its stock. The case of a service expects none of them, even
// though an opening quantity was typed.
const QStringList kStockKeys {QStringLiteral("openingQty"), QStringLiteral("openingPrice"),
                              QStringLiteral("openingDate"), QStringLiteral("minStock"),
                              QStringLiteral("location")};

class ItemBody : public testing::TestWithParam<BodyCase>
{
protected:
    // Needed only because the cubit is built over the items repository; no answer is registered,
    // since these cases save nothing.
    test::ItemsBackend backend;
};

// Each body is checked from two sides: keys that must hold a given value and keys that must be
// missing. A key in neither list is not looked at, so a case says nothing about it.
TEST_P(ItemBody, HoldsTheKeysOfItsCase)
{
    const BodyCase &c = GetParam();
    auto cubit = std::make_shared<ItemFormCubit>(backend.items, c.edited, c.type, c.settings);
    // Called with false as well, so that the case with wholesale off has typed figures that must
    // turn into nulls.
    cubit->wholesaleToggled(c.wholesale);
    const QJsonObject body = cubit->body(c.values);
    for (auto it = c.expectedSubset.begin(); it != c.expectedSubset.end(); ++it) {
        // value() of a missing key gives an undefined value, so this check comes first and tells a
        // missing key apart from a wrong one.
        ASSERT_TRUE(body.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (const QString &key : c.absent)
        EXPECT_FALSE(body.contains(key)) << key.toStdString();
}

// An explicit null is sent for an emptied field. It does not compare equal to the undefined value
// of a key that was left out.
const QJsonValue kNull(QJsonValue::Null);

// With nothing typed, prices, discount and opening quantity go as 0, while opening price, minimum
// stock and GST rate go as null. Cess and MRP are sent when the firm has them on or the edited
// item already carries them; otherwise the keys are left out. The last case shows both: with cess
// on and MRP off, the typed 0 goes as cessRate 0, not null, and there is no mrp key. Type matters
// too: a typed reminder of 30 becomes null for a product and stays 30 for a service.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemBody,
    testing::Values(
        BodyCase {"emptyNumbersOfAProductAreZeroOrNull",
                  QStringLiteral("product"),
                  firm(false, false),
                  std::nullopt,
                  false,
                  typed({}),
                  {{QStringLiteral("salePrice"), 0},
                   {QStringLiteral("saleDiscount"), 0},
                   {QStringLiteral("purchasePrice"), 0},
                   {QStringLiteral("openingQty"), 0},
                   {QStringLiteral("openingPrice"), kNull},
                   {QStringLiteral("minStock"), kNull},
                   {QStringLiteral("hsnCode"), QString()},
                   {QStringLiteral("location"), QString()},
                   {QStringLiteral("unit"), QStringLiteral("PCS")},
                   {QStringLiteral("categoryId"), kNull},
                   {QStringLiteral("gstRate"), kNull},
                   {QStringLiteral("serviceReminderDays"), kNull}},
                  {QStringLiteral("cessRate"), QStringLiteral("mrp")}},
        BodyCase {"aProductSendsNoReminderWhateverWasTyped",
                  QStringLiteral("product"),
                  firm(false, false),
                  std::nullopt,
                  false,
                  typed({{"openingQty", 10}}, 30),
                  {{QStringLiteral("serviceReminderDays"), kNull}, {QStringLiteral("openingQty"), 10}},
                  {}},
        BodyCase {"aServiceSendsNoStockKeysAndItsReminder",
                  QStringLiteral("service"),
                  firm(false, false),
                  std::nullopt,
                  false,
                  typed({{"openingQty", 10}}, 30),
                  {{QStringLiteral("serviceReminderDays"), 30}},
                  kStockKeys},
        BodyCase {"wholesaleOffSendsNulls",
                  QStringLiteral("product"),
                  firm(false, false),
                  std::nullopt,
                  false,
                  typed({{"wholesalePrice", 90}, {"wholesaleMinQty", 12}}),
                  {{QStringLiteral("wholesalePrice"), kNull}, {QStringLiteral("wholesaleMinQty"), kNull}},
                  {}},
        BodyCase {"wholesaleOnSendsTheTypedFigures",
                  QStringLiteral("product"),
                  firm(false, false),
                  std::nullopt,
                  true,
                  typed({{"wholesalePrice", 90}, {"wholesaleMinQty", 12}}),
                  {{QStringLiteral("wholesalePrice"), 90}, {QStringLiteral("wholesaleMinQty"), 12}},
                  {}},
        BodyCase {"firmWithCessAndMrpSendsThemEvenEmpty",
                  QStringLiteral("product"),
                  firm(true, true),
                  std::nullopt,
                  false,
                  typed({}),
                  {{QStringLiteral("cessRate"), kNull}, {QStringLiteral("mrp"), kNull}},
                  {}},
        BodyCase {"anItemThatHasCessKeepsTheKeysSoTheyCanBeEmptied",
                  QStringLiteral("product"),
                  firm(false, false),
                  withCess(),
                  false,
                  typed({}),
                  {{QStringLiteral("cessRate"), kNull}, {QStringLiteral("mrp"), kNull}},
                  {}},
        BodyCase {"zeroIsSentAsZeroNotNull",
                  QStringLiteral("product"),
                  firm(true, false),
                  std::nullopt,
                  false,
                  typed({{"openingPrice", 0}, {"cessRate", 0}, {"minStock", 0}}),
                  {{QStringLiteral("openingPrice"), 0},
                   {QStringLiteral("cessRate"), 0},
                   {QStringLiteral("minStock"), 0}},
                  {QStringLiteral("mrp")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- saving ----

class ItemSave : public testing::Test
{
protected:
    // Without an item the form creates one by POST; with one it changes that item by PATCH. Cess
    // and MRP are not switched on here, as these tests look at the state and not at those keys.
    std::shared_ptr<ItemFormCubit> make(const QString &type, std::optional<Item> item = std::nullopt)
    {
        FirmSettings settings;
        settings.defaultUnit = QStringLiteral("PCS");
        return std::make_shared<ItemFormCubit>(backend.items, std::move(item), type, settings);
    }
    test::ItemsBackend backend;
};

TEST_F(ItemSave, SaveAndNewStartsABlankItemOfTheSameTypeInTheDefaultUnit)
{
    backend.service.on("POST", QStringLiteral("/items"),
                       FakeAnswer::json(test::ItemsBackend::item(
                           QStringLiteral("n1"), QStringLiteral("Repair"), QStringLiteral("service"))));
    auto cubit = make(QStringLiteral("service"));
    // Both choices differ from those of a blank form, so the checks below can see that they were
    // reset.
    cubit->unitChanged(QStringLiteral("HRS"));
    cubit->categoryChanged(QStringLiteral("c1"));
    // The second argument asks for a new form after the save. The cubit then goes back to a blank
    // item, and only the type carries over.
    test::runTask(cubit->save(typed({}), true));
    const ItemFormState &s = cubit->state();
    EXPECT_EQ(s.status, SubmitStatus::success);
    EXPECT_EQ(s.result, ItemFormResult::savedAndNew);
    EXPECT_EQ(s.type, QStringLiteral("service"));
    EXPECT_EQ(s.unit, QStringLiteral("PCS"));
    EXPECT_FALSE(s.categoryId.has_value());
    ASSERT_EQ(backend.service.requestsTo("POST", QStringLiteral("/items")).size(), 1);
    // The state is back at PCS by now, so HRS in the request shows that the body was made before
    // the reset.
    EXPECT_EQ(
        backend.service.requestsTo("POST", QStringLiteral("/items")).first().json()[QStringLiteral("unit")],
        QStringLiteral("HRS"));
}

TEST_F(ItemSave, EditingPatchesTheItemAndAFailureKeepsTheChoicesUntilAFieldChangeClearsOnlyTheMessage)
{
    backend.service.on("PATCH", QStringLiteral("/items/i1"),
                       FakeAnswer::error(400, QStringLiteral("Name is taken.")));
    // The unit differs from the firm's PCS, so finding BTL after the failure proves that the
    // item's own choice was kept and not replaced by the default.
    Item item = withCess();
    item.unit = QStringLiteral("BTL");
    auto cubit = make(QStringLiteral("product"), item);
    test::runTask(cubit->save(typed({}), false));
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, QStringLiteral("Name is taken."));
    EXPECT_EQ(cubit->state().unit, QStringLiteral("BTL"));

    // A change after a failure takes away the message but not the failure status, and the new rate
    // is taken over in the same call.
    cubit->gstRateChanged(18);
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_FALSE(cubit->state().error.has_value());
    EXPECT_EQ(cubit->state().gstRate, 18);
}

TEST_F(ItemSave, DeleteReportsDeletedOrTheServersMessage)
{
    // The answers are handed out in order, one to a request. The first removal is refused and the
    // second goes through, so a refusal must leave the cubit able to try again.
    backend.service.onSequence("DELETE", QStringLiteral("/items/i1"),
                               {FakeAnswer::error(409, QStringLiteral("The item is on an invoice.")),
                                FakeAnswer::json(QJsonObject {{QStringLiteral("ok"), true}})});
    auto cubit = make(QStringLiteral("product"), withCess());
    test::runTask(cubit->remove());
    EXPECT_EQ(cubit->state().error, QStringLiteral("The item is on an invoice."));
    test::runTask(cubit->remove());
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
    EXPECT_EQ(cubit->state().result, ItemFormResult::deleted);
}

// ---- the checks of the dialog's boxes ----

struct CheckCase
{
    const char *name;
    ItemBox box;
    QString text;
    // Each case passes one, but it makes the difference for the discount: 150 is too much as a
    // percentage and fine as an amount.
    QString discountType;
    // Empty when the text is accepted.
    std::optional<QString> message;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture has no members because the check depends on nothing but its three arguments.
class ItemChecks : public testing::TestWithParam<CheckCase>
{ };

TEST_P(ItemChecks, GiveTheirMessage)
{
    const CheckCase &c = GetParam();
    EXPECT_EQ(itemBoxProblem(c.box, c.text, c.discountType), c.message);
}

const QString kPercent = QStringLiteral("percent");
// One sentence covers a value that is too small, too large or not whole: 0, 3651 and 2.5 all give
// it.
const QString kReminder = QStringLiteral("Service reminder must be a whole number of days, from 1 to 3650");

// The limits are tried on both sides: reminders of 1 and 3650 days pass while 0 and 3651 do not,
// and a cess of 300 passes while 300.5 does not. Empty means different things: a name of two
// blanks and an empty wholesale price are missing, but an empty HSN code is allowed. A negative
// number is refused for cess and accepted for the sale price. The text "₹ 1,250" has to be read as
// a number despite its sign, blank and comma.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ItemChecks,
    testing::Values(
        CheckCase {"nameRequired", ItemBox::name, QStringLiteral("  "), kPercent,
                   QStringLiteral("Item name is required")},
        CheckCase {"hsnThreeDigits", ItemBox::hsn, QStringLiteral("123"), kPercent,
                   QStringLiteral("HSN/SAC code must be 4 to 8 digits")},
        CheckCase {"hsnEightDigits", ItemBox::hsn, QStringLiteral("12345678"), kPercent, std::nullopt},
        CheckCase {"hsnEmpty", ItemBox::hsn, QString(), kPercent, std::nullopt},
        CheckCase {"reminderZero", ItemBox::serviceReminder, QStringLiteral("0"), kPercent, kReminder},
        CheckCase {"reminderOne", ItemBox::serviceReminder, QStringLiteral("1"), kPercent, std::nullopt},
        CheckCase {"reminder3650", ItemBox::serviceReminder, QStringLiteral("3650"), kPercent, std::nullopt},
        CheckCase {"reminder3651", ItemBox::serviceReminder, QStringLiteral("3651"), kPercent, kReminder},
        CheckCase {"reminderDecimal", ItemBox::serviceReminder, QStringLiteral("2.5"), kPercent, kReminder},
        CheckCase {"discount150Percent", ItemBox::saleDiscount, QStringLiteral("150"), kPercent,
                   QStringLiteral("Discount cannot be more than 100%")},
        CheckCase {"discount150Amount", ItemBox::saleDiscount, QStringLiteral("150"),
                   QStringLiteral("amount"), std::nullopt},
        CheckCase {"discountText", ItemBox::saleDiscount, QStringLiteral("ten"), kPercent,
                   QStringLiteral("Discount must be a number")},
        CheckCase {"cess300", ItemBox::cessRate, QStringLiteral("300"), kPercent, std::nullopt},
        CheckCase {"cess300Point5", ItemBox::cessRate, QStringLiteral("300.5"), kPercent,
                   QStringLiteral("Cess rate cannot be more than 300")},
        CheckCase {"cessNegative", ItemBox::cessRate, QStringLiteral("-1"), kPercent,
                   QStringLiteral("Cess rate cannot be negative")},
        CheckCase {"negativeSalePricePasses", ItemBox::salePrice, QStringLiteral("-5"), kPercent,
                   std::nullopt},
        CheckCase {"rupeeAndCommasRead", ItemBox::salePrice, QStringLiteral("₹ 1,250"), kPercent,
                   std::nullopt},
        CheckCase {"wholesaleRequired", ItemBox::wholesalePrice, QString(), kPercent,
                   QStringLiteral("Wholesale price is required")},
        CheckCase {"minimumQuantityZero", ItemBox::wholesaleMinQty, QStringLiteral("0"), kPercent,
                   QStringLiteral("Minimum quantity must be greater than 0")},
        CheckCase {"openingQuantityText", ItemBox::openingQty, QStringLiteral("ten"), kPercent,
                   QStringLiteral("Opening quantity must be a number")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ItemCode, ElevenDigitsNeverStartingWithZeroAndEachDrawFresh)
{
    // A fixed seed makes each run draw the same 1000 codes, so the counts at the end cannot change
    // from run to run.
    QRandomGenerator random(7);
    QSet<QString> seen;
    QSet<QChar> firsts;
    for (int i = 0; i < 1000; ++i) {
        const QString code = drawItemCode(random);
        ASSERT_EQ(code.size(), 11);
        // A code starting with zero would lose a digit wherever it is read as a number.
        ASSERT_NE(code.front(), QLatin1Char('0'));
        for (QChar c : code)
            ASSERT_TRUE(c.isDigit());
        firsts.insert(code.front());
        seen.insert(code);
    }
    EXPECT_EQ(firsts.size(), 9); // every first digit 1 to 9 came up
    // Up to nine repeats among the 1000 codes would still pass. Were the generator copied for each
    // draw instead of advanced, one code would come up every time and the set would hold just one.
    EXPECT_GT(seen.size(), 990);
}

// ---- the stock adjustment body ----

TEST(AdjustStock, EmptyPriceIsNullZeroIsZeroAndNotesAreTrimmed)
{
    test::ItemsBackend backend;
    auto cubit = std::make_shared<AdjustStockCubit>(backend.items, QStringLiteral("i1"));
    cubit->typeChanged(QStringLiteral("reduce"));
    cubit->dateChanged(QStringLiteral("2026-05-01"));
    // Type and date come from the cubit's state, set by the two calls above, while quantity, price
    // and notes are passed in with the call.
    const QJsonObject empty = cubit->body(3, std::nullopt, QStringLiteral("  broken  "));
    EXPECT_EQ(empty.value(QStringLiteral("pricePerUnit")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(empty.value(QStringLiteral("type")), QStringLiteral("reduce"));
    EXPECT_EQ(empty.value(QStringLiteral("quantity")), 3);
    EXPECT_EQ(empty.value(QStringLiteral("notes")), QStringLiteral("broken"));
    EXPECT_EQ(empty.value(QStringLiteral("date")), QStringLiteral("2026-05-01"));
    // A price of 0 was typed and stays 0; only a price that was not given turns into null.
    EXPECT_EQ(cubit->body(3, 0.0, QString()).value(QStringLiteral("pricePerUnit")), 0);
}

TEST(AdjustStock, SubmitPostsAndReportsTheServersRefusal)
{
    test::ItemsBackend backend;
    // The refusal comes first, then the success, so the second submit shows that a failed cubit
    // can be used again without being rebuilt.
    backend.service.onSequence("POST", QStringLiteral("/items/i1/adjust"),
                               {FakeAnswer::error(400, QStringLiteral("Only a product has stock to adjust.")),
                                FakeAnswer::json(QJsonObject {}, 201)});
    auto cubit = std::make_shared<AdjustStockCubit>(backend.items, QStringLiteral("i1"));
    test::runTask(cubit->submit(2, std::nullopt, QString()));
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, QStringLiteral("Only a product has stock to adjust."));
    test::runTask(cubit->submit(2, std::nullopt, QString()));
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
    // One request for each submit: the refused one is not repeated by itself.
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/items/i1/adjust")).size(), 2);
}

// The product whose stock the dialogs below adjust.
Item soapToAdjust()
{
    Item item;
    // The id is part of the path the dialog tests register, /items/i1/adjust, so the two have to
    // change together.
    item.id = QStringLiteral("i1");
    item.type = QStringLiteral("product");
    item.name = QStringLiteral("Soap");
    return item;
}

// A refused adjustment is never shown as made: the dialog stays with what was typed and the service's
// sentence, and no "Stock adjusted" notice goes up.
TEST(AdjustStock, ARefusedAdjustmentKeepsTheDialogAndWhatWasTyped)
{
    test::ItemsBackend backend;
    backend.service.on("POST", QStringLiteral("/items/i1/adjust"),
                       FakeAnswer::error(400, QStringLiteral("Only a product has stock to adjust.")));
    QWidget page;
    page.show();
    const Item item = soapToAdjust();
    // The dialog can be destroyed once it closes; a QPointer then reads as null, where a plain
    // pointer would dangle.
    QPointer<AdjustStockDialog> dialog = showAdjustStockDialog(&page, backend.items, item);
    auto *quantity = dialog->findChild<QLineEdit *>(QStringLiteral("quantity"));
    ASSERT_NE(quantity, nullptr);
    quantity->setText(QStringLiteral("5"));
    dialog->saveButton()->click();
    // The pointer is tested first, so the notice is not looked up on a dialog that has gone.
    ASSERT_TRUE(test::waitUntil([&] { return dialog && !currentNoticeText(dialog).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Only a product has stock to adjust."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(quantity->text(), QStringLiteral("5"));
    EXPECT_TRUE(dialog->saveButton()->isEnabled()) << "it can be tried again";
    // The notice of success goes up on the page and not on the dialog, so the page has to be
    // looked at as well.
    EXPECT_NE(currentNoticeText(&page), QStringLiteral("Stock adjusted"));
    // The dialog was refused and is still open, so the test ends it itself.
    delete dialog.data();
}

// Escape while the adjustment is being saved neither asks nor leaves; once the answer lands the dialog ends
// as after any save, with the one adjustment sent.
TEST(AdjustStock, EscapeWhileTheAdjustmentSavesWaitsForTheAnswer)
{
    test::ItemsBackend backend;
    // The answer waits for release() below, which keeps the save pending for as long as the test
    // needs.
    backend.service.on("POST", QStringLiteral("/items/i1/adjust"),
                       FakeAnswer::json(QJsonObject {}, 201).heldBack());
    QWidget page;
    page.show();
    const Item item = soapToAdjust();
    QPointer<AdjustStockDialog> dialog = showAdjustStockDialog(&page, backend.items, item);
    dialog->quantityBox()->setFocus();
    QTest::keyClicks(dialog->quantityBox(), QStringLiteral("1"));
    dialog->saveButton()->click();
    // Escape proves something only while the save is under way, so the test stops here if it is
    // not.
    ASSERT_EQ(dialog->holder().state().status, SubmitStatus::submitting);

    QTest::keyClick(dialog->quantityBox(), Qt::Key_Escape);
    // A question could open only after control is back in the event loop, so it gets a little time
    // to appear.
    QTest::qWait(50);
    // A question to discard would be a top-level window of its own. If one is found, the test has
    // failed, but it still confirms it, so that no window stays open and the checks below show
    // whether the dialog was left.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *asked = qobject_cast<QDialog *>(w);
        if (asked && asked->isVisible() && asked->objectName() == QStringLiteral("confirmDialog")) {
            ADD_FAILURE() << "Escape asked to discard an adjustment that is being saved";
            asked->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
            QTest::qWait(50);
            break;
        }
    }
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible()) << "the dialog was left while its save was on its way";

    ASSERT_TRUE(backend.service.release());
    // The dialog may be hidden or already destroyed by the time this looks; either counts as its
    // end.
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_EQ(currentNoticeText(&page), QStringLiteral("Stock adjusted"));
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/items/i1/adjust")).size(), 1);
}

// A save that failed may still have been stored by the service (its answer lost to a time-out): closing the
// dialog after it has the items read again, while one that succeeded or was never tried announces nothing
// more than its own write.
TEST(AdjustStock, ClosingAfterAFailedSaveHasTheItemsReadAgain)
{
    test::ItemsBackend backend;
    // The request gets no answer at all, so the dialog cannot know whether the adjustment was
    // stored.
    backend.service.on("POST", QStringLiteral("/items/i1/adjust"), FakeAnswer::drop());
    int announced = 0;
    // Counts the announcements on the items topic, which stand here for the items being read
    // again.
    backend.bus.on({DataTopic::items}, &backend.bus, [&](DataTopic) { ++announced; });
    QWidget page;
    page.show();
    const Item item = soapToAdjust();

    QPointer<AdjustStockDialog> untried = showAdjustStockDialog(&page, backend.items, item);
    untried->reject();
    ASSERT_TRUE(test::waitUntil([&] { return untried.isNull(); }));
    // An announcement may still be queued when the dialog has gone. Without this wait a count of 0
    // could simply be too early.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(announced, 0) << "a dialog left untried had the items read again";

    QPointer<AdjustStockDialog> dialog = showAdjustStockDialog(&page, backend.items, item);
    dialog->quantityBox()->setText(QStringLiteral("1"));
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().status == SubmitStatus::failure; }));
    ASSERT_TRUE(test::waitForQueuedWork());
    // The failure alone announces nothing; it is the closing that follows which does.
    EXPECT_EQ(announced, 0);
    dialog->done(QDialog::Rejected);
    ASSERT_TRUE(test::waitUntil([&] { return announced > 0; })) << "the items were not read again";
    // The dialog may have gone by itself after closing; the pointer is null then, and deleting
    // null does nothing.
    delete dialog.data();
}

} // namespace
} // namespace orvane
