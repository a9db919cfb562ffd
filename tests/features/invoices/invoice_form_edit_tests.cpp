/*
 * Runs the edit methods of the invoice form without any widgets and checks the state they leave.
 * The rig serves items, parties and settings from a fake service, and open() returns a form of the
 * given document type that has loaded them, so those answers are normally set first. Lines are
 * addressed by uid and not by row, because rows shift as lines are added and removed. Much of what
 * is checked is how one field moves another: an item fills a line, a quantity moves the price, and
 * one discount box fills the other.
 */
#include "data/models/stock.h"
#include "support/test_text.h"
#include "invoice_form_rig.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::itemJson;

// Gives the tests two contrasting items. Item 0, Rice, is priced without tax at 50 with 5% GST and
// costs 45 from a quantity of 10. Item 1, Soap, is priced at 118 with its 18% GST included, which
// is 100 without, and has a 10% sale discount.
class InvoiceFormEdit : public testing::Test
{
protected:
    InvoiceFormEdit()
    {
        rig.givenItems({itemJson(s("i1"), s("Rice"), 50,
                                 {{s("itemCode"), s("RICE")},
                                  {s("gstRate"), 5},
                                  {s("unit"), s("KG")},
                                  {s("wholesalePrice"), 45},
                                  {s("wholesaleMinQty"), 10}}),
                        itemJson(s("i2"), s("Soap"), 118,
                                 {{s("itemCode"), s("SOAP")},
                                  {s("gstRate"), 18},
                                  {s("salePriceIncludesTax"), true},
                                  {s("saleDiscount"), 10},
                                  {s("saleDiscountType"), s("percent")},
                                  {s("mrp"), 130},
                                  {s("cessRate"), 1}})});
    }

    // Looks the uid up at each call, so it names whatever line is in that row now. A uid needed
    // after its line has moved or gone must be saved beforehand.
    int uid(qsizetype row) const { return form->state().lines.at(row).uid; }
    const LineDraft &lineAt(qsizetype row) const { return form->state().lines.at(row); }
    const Item &item(qsizetype i) const { return form->state().items.at(i); }

    test::InvoiceFormRig rig;
    std::shared_ptr<InvoiceFormCubit> form;
};

// ---- party, dates, cash and currency ----

TEST_F(InvoiceFormEdit, PartyChoiceAndTypingOverIt)
{
    rig.givenParties(
        {test::partyJson(s("p1"), s("Asha Stores"),
                         {{s("phone"), s("98")}, {s("stateCode"), s("29")}, {s("currencyCode"), s("USD")}})});
    // Served before the form opens, so that choosing a party with currency USD can fill in the
    // rate of 83.5.
    rig.rig.service.on(
        "GET", s("/currencies"),
        FakeAnswer::json(QJsonArray {QJsonObject {
            {s("id"), s("c1")}, {s("code"), s("USD")}, {s("symbol"), s("$")}, {s("rate"), 83.5}}}));
    form = rig.open(s("sale"));
    form->partySelected(form->state().parties.first());
    EXPECT_EQ(form->state().partyId, s("p1"));
    EXPECT_EQ(form->state().phone, s("98"));
    EXPECT_EQ(form->state().stateOfSupply, s("29"));
    EXPECT_EQ(form->state().currencyCode, s("USD"));
    EXPECT_EQ(form->state().exchangeRate, s("83.5"));
    EXPECT_EQ(form->state().partyRev, 1);
    form->partyNameChanged(s("Asha Store"));
    EXPECT_FALSE(form->state().partyId);
    // Typing over the name drops the link to the party, and typing the exact old name again does
    // not restore it.
    form->partyNameChanged(s("Asha Stores"));
    EXPECT_FALSE(form->state().partyId);
    // With no currency chosen the exchange rate is emptied too.
    form->currencyChanged(std::nullopt);
    EXPECT_EQ(form->state().exchangeRate, QString());
}

TEST_F(InvoiceFormEdit, CashOnlyOnSalesAndDueDateFollowsTheDateUntilSet)
{
    rig.givenSettings({{s("dueDatesEnabled"), true}, {s("defaultCreditDays"), 10}});
    form = rig.open(s("purchase"));
    // A purchase ignores the cash switch.
    form->cashToggled(true);
    EXPECT_FALSE(form->state().isCash);
    form->dateChanged(s("2026-03-01"));
    // 1 March plus 10 credit days. Once a due date is set by hand, a new document date no longer
    // moves it.
    EXPECT_EQ(form->state().dueDate, s("2026-03-11"));
    form->dueDateChanged(s("2026-04-01"));
    form->dateChanged(s("2026-03-05"));
    EXPECT_EQ(form->state().dueDate, s("2026-04-01"));
}

TEST_F(InvoiceFormEdit, AddPartyFinishedPicksTheNewParty)
{
    form = rig.open(s("sale"));
    form->addPartyStarted();
    // The list changes between addPartyStarted and addPartyFinished, as it would when a party is
    // saved in between. Finishing reloads the list and selects p9, not the first entry.
    rig.givenParties({test::partyJson(s("p1"), s("Asha Stores")), test::partyJson(s("p9"), s("New One"))});
    test::runTask(form->addPartyFinished());
    EXPECT_EQ(form->state().partyId, s("p9"));
    EXPECT_EQ(form->state().parties.size(), 2);
}

// ---- lines ----

TEST_F(InvoiceFormEdit, PickingAnItemFillsTheLineAndKeepsABlankLineLast)
{
    rig.givenSettings({{s("mrpEnabled"), true}, {s("cessEnabled"), true}});
    form = rig.open(s("sale"));
    form->itemSelected(uid(0), item(1));
    ASSERT_EQ(form->state().lines.size(), 2);
    const LineDraft &soap = lineAt(0);
    EXPECT_EQ(soap.itemId, s("i2"));
    EXPECT_EQ(soap.qty, s("1"));
    EXPECT_EQ(soap.price, s("100")); // 118 with tax, the document without
    EXPECT_EQ(soap.discountPct, s("10"));
    // The amount follows from the percentage: 10% of 1 × 100.
    EXPECT_EQ(soap.discountAmount, s("10"));
    EXPECT_EQ(soap.gstRate, 18.0);
    EXPECT_EQ(soap.cessRate, 1.0);
    EXPECT_EQ(soap.mrp, s("130"));
    EXPECT_EQ(soap.rowRev, 1);
    EXPECT_TRUE(lineAt(1).isBlank());

    form->itemSelected(uid(0), item(0)); // a middle line now: no new line
    EXPECT_EQ(form->state().lines.size(), 2);
    // Rice has no sale discount, so the amount left by Soap must be cleared and not carried over.
    EXPECT_EQ(lineAt(0).discountAmount, QString());
}

TEST_F(InvoiceFormEdit, PurchaseSideTakesNoSaleDiscount)
{
    form = rig.open(s("purchase_order"));
    form->itemSelected(uid(0), item(1));
    EXPECT_EQ(lineAt(0).discountPct, QString());
    EXPECT_EQ(lineAt(0).price, s("59")); // purchase price 59 as the item keeps it
}

// One case for priceFor: item is the index in the fixture's list, and docIncludesTax says whether
// the document shows prices with tax.
struct PriceRow
{
    const char *name;
    QString type;
    bool wholesaleOn;
    bool docIncludesTax;
    qsizetype item;
    double quantity;
    double price;
};

TEST_F(InvoiceFormEdit, PriceForKindWholesaleAndTax)
{
    // The wholesale quantity is inclusive: 9 still costs 50, while 10 costs 45. Tax is added or
    // taken out only when item and document differ: 50 × 1.05 = 52.5 and 118 ÷ 1.18 = 100, but 118
    // stays 118 when both include it.
    const QList<PriceRow> rows = {
        {"SaleBelowWholesaleQty", s("sale"), true, false, 0, 9, 50},
        {"SaleAtWholesaleQty", s("sale"), true, false, 0, 10, 45},
        {"WholesaleOff", s("sale"), false, false, 0, 10, 50},
        {"ItemWithoutTaxDocWith", s("sale"), true, true, 0, 1, 52.5},
        {"ItemWithTaxDocWithout", s("sale"), true, false, 1, 1, 100},
        {"ItemWithTaxDocWith", s("sale"), true, true, 1, 1, 118},
        {"PurchaseIgnoresWholesale", s("purchase"), true, false, 0, 10, 25},
    };
    for (const PriceRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Settings are read when the form loads, so each row sets them and then opens a new form.
        rig.givenSettings({{s("wholesalePriceEnabled"), row.wholesaleOn}});
        form = rig.open(row.type);
        form->pricesIncludeTaxChanged(row.docIncludesTax);
        EXPECT_DOUBLE_EQ(form->priceFor(item(row.item), row.quantity), row.price);
    }
}

TEST_F(InvoiceFormEdit, QuantityMovesAnUntouchedPriceOnly)
{
    form = rig.open(s("sale"));
    form->itemSelected(uid(0), item(0));
    form->lineQtyChanged(uid(0), s("9"));
    EXPECT_EQ(lineAt(0).price, s("50"));
    form->lineQtyChanged(uid(0), s("10"));
    EXPECT_EQ(lineAt(0).price, s("45"));
    // The quantity was changed twice but the price moved once, at 10, so the counter stands at 1.
    EXPECT_EQ(lineAt(0).priceRev, 1);
    // A price typed by hand sticks: going down to 5 would otherwise bring back 50.
    form->linePriceChanged(uid(0), s("44"));
    form->lineQtyChanged(uid(0), s("5"));
    EXPECT_EQ(lineAt(0).price, s("44"));
}

TEST_F(InvoiceFormEdit, DiscountBoxesDeriveEachOther)
{
    form = rig.open(s("sale"));
    form->lineQtyChanged(uid(0), s("2"));
    form->linePriceChanged(uid(0), s("100"));
    form->lineDiscountAmountChanged(uid(0), s("15"));
    // 15 out of 2 × 100 is 7.5%. Typing the amount marks the line as discounted by amount.
    EXPECT_EQ(lineAt(0).discountPct, s("7.5"));
    EXPECT_TRUE(lineAt(0).discountByAmount);
    form->lineQtyChanged(uid(0), s("1"));
    form->lineDiscountPctChanged(uid(0), s("10"));
    EXPECT_EQ(lineAt(0).discountAmount, s("10"));
    form->linePriceChanged(uid(0), s("120"));
    // The percentage was typed last, so it is kept and the amount follows the new price: 10% of
    // 120 is 12.
    EXPECT_EQ(lineAt(0).discountAmount, s("12"));
    form->lineDiscountPctChanged(uid(0), s("x"));
    // Text that is not a number empties the other box, so no stale amount stays behind.
    EXPECT_EQ(lineAt(0).discountAmount, QString());
}

TEST_F(InvoiceFormEdit, ScanningRaisesTheItemsLineOrStartsANewOne)
{
    form = rig.open(s("sale"));
    EXPECT_FALSE(form->addByCode(s("NOPE")));
    // The code matches although it has spaces around it and is in lower case. A code that is
    // unknown gives no uid.
    const std::optional<int> first = form->addByCode(s(" rice "));
    ASSERT_TRUE(first);
    // The same uid comes back because the scan raised the quantity on the existing line instead of
    // adding one.
    EXPECT_EQ(form->addByCode(s("RICE")), first);
    EXPECT_EQ(lineAt(0).qty, s("2"));
    EXPECT_EQ(lineAt(0).rowRev, 2);
    // A line with a batch no longer takes further scans, since the next unit may come from another
    // batch.
    form->lineBatchChanged(*first, s("B1"));
    const std::optional<int> third = form->addByCode(s("RICE"));
    ASSERT_TRUE(third);
    EXPECT_NE(third, first);
    EXPECT_EQ(lineAt(1).uid, *third); // the blank line took it
    // The B1 line, the newly scanned one and a fresh blank line at the end.
    EXPECT_EQ(form->state().lines.size(), 3);
}

TEST_F(InvoiceFormEdit, AddRemoveAndDuplicateLines)
{
    form = rig.open(s("sale"));
    // The only line is still blank, so adding is refused. The issue key carries the uid of the
    // line, while the message gives its row number.
    form->addLine();
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(form->state().error, s("Enter the item details in row 1 before adding another row."));
    EXPECT_EQ(form->state().issue->key, s("row:") + QString::number(uid(0)));
    EXPECT_EQ(form->state().lines.size(), 1);
    EXPECT_FALSE(form->duplicateLine(uid(0))); // blank

    form->lineNameChanged(uid(0), s("Custom"));
    EXPECT_FALSE(form->state().error); // any edit clears the failure
    form->lineSerialsChanged(uid(0), s("A, B"));
    const std::optional<int> copy = form->duplicateLine(uid(0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(lineAt(1).uid, *copy);
    EXPECT_EQ(lineAt(1).name, s("Custom"));
    // Serial numbers are left out of the copy, since each one stands for a single unit.
    EXPECT_EQ(lineAt(1).serialNos, QString());
    form->addLine();
    EXPECT_EQ(form->state().lines.size(), 3);

    const int only = uid(0);
    // Lines are removed from the end, so the rows still to be removed keep their index.
    form->removeLine(uid(2));
    form->removeLine(uid(1));
    form->removeLine(only);
    ASSERT_EQ(form->state().lines.size(), 1);
    EXPECT_TRUE(lineAt(0).isBlank());
    // Removing the last line puts a new blank one in its place, with a new uid, so the form is
    // never left without a line.
    EXPECT_NE(lineAt(0).uid, only);
}

TEST_F(InvoiceFormEdit, ItemNameTypedOverUnlinksAndPicksFillBatchAndSerials)
{
    form = rig.open(s("sale"));
    form->itemSelected(uid(0), item(0));
    // Setting the same name again keeps the link to the item; only a different name drops it.
    form->lineNameChanged(uid(0), s("Rice"));
    EXPECT_EQ(lineAt(0).itemId, s("i1"));
    form->lineNameChanged(uid(0), s("Rice 2"));
    EXPECT_FALSE(lineAt(0).itemId);

    form->lineMrpChanged(uid(0), s("60"));
    // This batch has no value in its third field, and the MRP of 60 typed before survives the
    // pick.
    form->lineBatchPicked(uid(0), ItemBatch {s("B7"), s("2027-01-31"), std::nullopt, 4});
    EXPECT_EQ(lineAt(0).batchNo, s("B7"));
    EXPECT_EQ(lineAt(0).expiryDate, s("2027-01-31"));
    EXPECT_EQ(lineAt(0).mrp, s("60"));
    form->lineSerialsPicked(uid(0), {s("S1"), s("S2"), s("S3")});
    EXPECT_EQ(lineAt(0).serialNos, s("S1, S2, S3"));
    // The quantity follows the number of serials picked. They are stored as one text joined by
    // commas, which serials() splits again.
    EXPECT_EQ(lineAt(0).qty, s("3"));
    EXPECT_EQ(lineAt(0).serials(), (QStringList {s("S1"), s("S2"), s("S3")}));
}

TEST_F(InvoiceFormEdit, BatchesAskForTheMainGodownWhenNoneIsChosen)
{
    rig.givenSettings({{s("godownsEnabled"), true}});
    rig.rig.service.on("GET", s("/godowns"),
                       FakeAnswer::json(QJsonArray {QJsonObject {{s("id"), s("g1")}, {s("name"), s("A")}},
                                                    QJsonObject {{s("id"), s("g2")}, {s("name"), s("B")}}}));
    rig.rig.service.on(
        "GET", s("/items/i1/batches"),
        FakeAnswer::json(QJsonArray {QJsonObject {{s("batchNo"), s("B1")}, {s("quantity"), 2}}}));
    form = rig.open(s("sale"));
    const QList<ItemBatch> batches = test::runTask(form->batchesOf(s("i1")));
    ASSERT_EQ(batches.size(), 1);
    // No godown was chosen on the form, so the query asks for "main", which is neither of the
    // listed ids.
    EXPECT_EQ(rig.rig.service.requestsTo("GET", s("/items/i1/batches")).last().query, s("godownId=main"));
    rig.rig.service.on("GET", s("/items/i1/serials"), FakeAnswer::error(500, s("down")));
    // A failed lookup of serials gives an empty list instead of an error.
    EXPECT_TRUE(test::runTask(form->serialsOf(s("i1"))).isEmpty());
}

// ---- charges and payment parts ----

TEST_F(InvoiceFormEdit, ChargesTakeTheFirstUnusedName)
{
    form = rig.open(s("sale"));
    form->addCharge();
    form->addCharge();
    form->addCharge();
    const QList<ChargeDraft> &charges = form->state().extras.charges;
    ASSERT_EQ(charges.size(), 3);
    EXPECT_EQ(charges[0].name, s("Shipping"));
    EXPECT_EQ(charges[1].name, s("Packaging"));
    // The two suggested names are used up, so the third charge starts without one.
    EXPECT_EQ(charges[2].name, QString());
    form->chargeAmountChanged(charges[0].key, s("40"));
    // The list is read from state() again, as the edit above may have replaced the one that
    // charges refers to.
    form->removeCharge(form->state().extras.charges[1].key);
    EXPECT_EQ(form->state().extras.charges.size(), 2);
    // The remaining charge has no amount and counts as zero.
    EXPECT_DOUBLE_EQ(form->state().extras.chargesTotal(), 40);
}

TEST_F(InvoiceFormEdit, PartsTakeTheNextModeAndTheOnlyAccount)
{
    rig.givenBankAccounts({test::bankJson(s("b1"), s("Current"))});
    form = rig.open(s("sale"));
    form->addPart();
    ASSERT_EQ(form->state().extraParts.size(), 1);
    // A copy, so that its key can still be used after the edits below.
    PartDraft part = form->state().extraParts.first();
    EXPECT_EQ(part.mode, s("bank"));
    EXPECT_EQ(part.bankAccountId, s("b1"));
    // A cheque takes no bank account, so the one filled in is dropped. That also frees the bank
    // mode, which the next part takes.
    form->partModeChanged(part.key, s("cheque"));
    EXPECT_FALSE(form->state().extraParts.first().bankAccountId);
    form->addPart();
    EXPECT_EQ(form->state().extraParts.last().mode, s("bank"));
    form->paymentModeChanged(s("upi"));
    // The main payment also gets the only account once its mode needs one.
    EXPECT_EQ(form->state().bankAccountId, s("b1"));
    form->removePart(part.key);
    EXPECT_EQ(form->state().extraParts.size(), 1);
}

} // namespace
} // namespace orvane
