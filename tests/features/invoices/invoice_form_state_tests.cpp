/*
 * Checks the figures and flags an invoice form derives from its state, and how the form detects
 * unsaved edits. The figure tests build a loaded state by hand, set text fields as a user would
 * type them, and read totals, payments, currency, loyalty and credit limit results straight from
 * it. Within a test the state is often changed step by step, so later expectations depend on the
 * assignments above them. The last test instead drives a form made by a rig, which has to load
 * before its edits can be compared with a baseline.
 */
#include "features/invoices/invoice_form_state.h"
#include "invoice_form_rig.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Quantity and price stay text because the state parses them itself. Leaving out gst gives a line
// with no rate at all, which is distinct from a rate of 0.
LineDraft line(int uid, const char *qty, const char *price, std::optional<double> gst = std::nullopt)
{
    LineDraft l;
    l.uid = uid;
    l.name = QStringLiteral("Item");
    l.qty = QString::fromLatin1(qty);
    l.price = QString::fromLatin1(price);
    l.gstRate = gst;
    return l;
}

// Marks the state as loaded and turns rounding off, so expected totals are the exact sums of the
// lines.
InvoiceFormState stateOf(const QString &type, QList<LineDraft> lines)
{
    InvoiceFormState s;
    s.kind = InvoiceKind::of(type);
    s.loadStatus = LoadStatus::success;
    s.roundOff = false;
    s.lines = std::move(lines);
    return s;
}

// ---- figures of the payment side ----

struct PaymentRow
{
    std::string name;
    const char *type;
    bool isCash;
    bool inFull;
    const char *received;
    // Typed amounts of the payment parts beyond the first; the first part is worked out from
    // received, isCash and inFull.
    std::vector<const char *> parts;
    const char *tdsRate;
    double linked;
    // Expected results; the fields above are inputs.
    double deductions, payable, firstPart, receivedValue, balance;
};

TEST(InvoiceFormFigures, PaymentFiguresOverKindsAndSettings)
{
    // Payable is the total less deductions: 2% TDS on 1,000 gives 20, leaving 980. Extra parts are
    // counted first and the first part gets only the room left, so 900 typed beside a part of 300
    // becomes 700, and parts of 700 and 600 count as 1,000 with nothing left for the first. Linked
    // amounts reduce the balance separately: 1,000 − 300 − 200 = 500. The estimate ignores typed
    // payments yet still subtracts its linked 150, giving 850.
    const QList<PaymentRow> rows = {
        // One line of 1,000 without GST throughout.
        {"CashSaleWithTds", "sale", true, false, "", {}, "2", 0, 20, 980, 980, 980, 0},
        {"TypedAboveTotalIsCapped", "sale", false, false, "5,000", {}, "", 0, 0, 1000, 1000, 1000, 0},
        {"TypedWithPartsCappedToRoom", "sale", false, false, "900", {"300"}, "", 0, 0, 1000, 700, 1000, 0},
        {"PartsAbovePayableCountOnlyToPayable",
         "sale",
         false,
         false,
         "",
         {"700", "600"},
         "",
         0,
         0,
         1000,
         0,
         1000,
         0},
        {"InFullTakesRoomLessParts", "purchase", false, true, "", {"250"}, "", 0, 0, 1000, 750, 1000, 0},
        {"PartiallyReceivedWithLinked",
         "credit_note",
         false,
         false,
         "300",
         {},
         "",
         200,
         0,
         1000,
         300,
         300,
         500},
        {"EstimateTakesNothing", "estimate", false, true, "500", {"100"}, "2", 150, 0, 1000, 0, 0, 850},
        {"PurchaseOrderTakesNothing", "purchase_order", true, false, "500", {}, "", 0, 0, 1000, 0, 0, 1000},
        {"DebitNoteTdsNotApplied", "debit_note", false, false, "", {}, "2", 0, 0, 1000, 0, 0, 1000},
    };
    for (const PaymentRow &row : rows) {
        SCOPED_TRACE(row.name);
        InvoiceFormState s = stateOf(QString::fromLatin1(row.type), {line(1, "1", "1000")});
        s.isCash = row.isCash;
        s.receivedInFull = row.inFull;
        s.received = QString::fromLatin1(row.received);
        s.extras.tdsRate = QString::fromLatin1(row.tdsRate);
        s.linkedAmount = row.linked;
        // Keys only need to differ between the parts of one state, so the count restarts for each
        // row.
        int key = 10;
        for (const char *amount : row.parts)
            s.extraParts.append(
                PartDraft {key++, QStringLiteral("bank"), std::nullopt, QString::fromLatin1(amount)});
        EXPECT_DOUBLE_EQ(s.deductions(), row.deductions);
        EXPECT_DOUBLE_EQ(s.payable(), row.payable);
        EXPECT_DOUBLE_EQ(s.firstPartValue(), row.firstPart);
        EXPECT_DOUBLE_EQ(s.receivedValue(), row.receivedValue);
        EXPECT_DOUBLE_EQ(s.balance(), row.balance);
    }
}

TEST(InvoiceFormFigures, NegativeFiguresNeverFail)
{
    // −2 × 100 is −200, and 18% GST adds −36, giving −236. Payable stops at 0, so neither the
    // typed 50 nor the part of 10 counts, while the balance keeps the negative total.
    InvoiceFormState s = stateOf(QStringLiteral("sale"), {line(1, "-2", "100", 18)});
    s.received = QStringLiteral("50");
    s.extraParts.append(PartDraft {5, QStringLiteral("cash"), std::nullopt, QStringLiteral("10")});
    EXPECT_DOUBLE_EQ(s.total(), -236);
    EXPECT_DOUBLE_EQ(s.payable(), 0);
    EXPECT_DOUBLE_EQ(s.firstPartValue(), 0);
    EXPECT_DOUBLE_EQ(s.receivedValue(), 0);
    EXPECT_DOUBLE_EQ(s.balance(), -236);
}

TEST(InvoiceFormFigures, LinesWithAndWithoutGstAndACappedDiscount)
{
    // A discount of 250 on a line worth 200 is cut to 200, so the line ends at 0 instead of going
    // negative and the discount total shows 200. The other line is 2 × 50 plus 5% GST, or 105.
    LineDraft over = line(2, "1", "200");
    over.discountAmount = QStringLiteral("250");
    InvoiceFormState s = stateOf(QStringLiteral("sale"), {line(1, "2", "50", 5), over});
    EXPECT_DOUBLE_EQ(s.taxTotal(), 5);
    EXPECT_DOUBLE_EQ(s.amountOf(1), 105);
    EXPECT_DOUBLE_EQ(s.amountOf(2), 0);
    EXPECT_DOUBLE_EQ(s.taxOf(1), 5);
    EXPECT_DOUBLE_EQ(s.totalDiscount(), 200);
    EXPECT_DOUBLE_EQ(s.totalQty(), 3);
    EXPECT_FALSE(s.lines[1].gstRate.has_value());
}

TEST(InvoiceFormFigures, TcsAndTdsRatesApplyOnlyToSaleAndPurchase)
{
    for (const char *type : {"sale", "purchase", "credit_note", "estimate"}) {
        SCOPED_TRACE(type);
        InvoiceFormState s = stateOf(QString::fromLatin1(type), {line(1, "1", "1000")});
        s.extras.tcsRate = QStringLiteral("1");
        s.extras.tdsRate = QStringLiteral("2");
        const bool taxed = s.isSaleOrPurchase();
        EXPECT_DOUBLE_EQ(s.doc().tcs, taxed ? 10 : 0);
        EXPECT_DOUBLE_EQ(s.doc().tds, taxed ? 20 : 0);
    }
}

TEST(InvoiceFormFigures, ForeignCurrencyRateAndSymbol)
{
    InvoiceFormState s = stateOf(QStringLiteral("sale"), {line(1, "1", "100")});
    EXPECT_EQ(s.currencySymbol(), QStringLiteral("\u20B9"));
    EXPECT_DOUBLE_EQ(s.rate(), 1);
    EXPECT_FALSE(s.baseTotal());
    s.currencies = {Currency {QStringLiteral("c1"), QStringLiteral("USD"), QStringLiteral("$"), 80}};
    // EUR is not in the currency list, so its code stands in for the symbol. With no exchange rate
    // typed the rate is 0, and the base total is absent rather than zero.
    s.currencyCode = QStringLiteral("EUR");
    EXPECT_EQ(s.currencySymbol(), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(s.rate(), 0);
    EXPECT_FALSE(s.baseTotal());
    s.currencyCode = QStringLiteral("USD");
    s.exchangeRate = QStringLiteral("80");
    EXPECT_EQ(s.currencySymbol(), QStringLiteral("$"));
    EXPECT_DOUBLE_EQ(*s.baseTotal(), 8000);
    EXPECT_EQ(s.fmt(1234.5), QStringLiteral("$ 1,234.50"));
}

TEST(InvoiceFormFigures, ShowFlags)
{
    InvoiceFormState s = stateOf(QStringLiteral("sale"), {});
    EXPECT_FALSE(s.showDueDate() || s.showTcs() || s.showTds() || s.showLoyalty() || s.showGodown()
                 || s.showLineExtras());
    s.settings.dueDatesEnabled = s.settings.tcsEnabled = s.settings.tdsEnabled = s.settings.loyaltyEnabled =
        true;
    // Enabling a setting is not enough for two of the flags: loyalty also needs a party, and the
    // godown choice needs more than one godown.
    s.settings.godownsEnabled = true;
    s.godowns = {Godown {QStringLiteral("g1"), QStringLiteral("Main")}};
    EXPECT_TRUE(s.showDueDate() && s.showTcs() && s.showTds());
    EXPECT_FALSE(s.showLoyalty()); // no party yet
    EXPECT_FALSE(s.showGodown()); // one godown
    s.partyId = QStringLiteral("p1");
    s.godowns.append(Godown {QStringLiteral("g2"), QStringLiteral("Back")});
    EXPECT_TRUE(s.showLoyalty() && s.showGodown());
    s.currencyCode = QStringLiteral("USD");
    EXPECT_FALSE(s.showLoyalty());
    s.isCash = true;
    EXPECT_FALSE(s.showDueDate());

    // Cess brings up the extra line fields only while GST is on for the invoice.
    s.settings.cessEnabled = true;
    s.gstEnabled = false;
    EXPECT_FALSE(s.showLineExtras());
    s.gstEnabled = true;
    EXPECT_TRUE(s.showLineExtras());
    InvoiceFormState order = stateOf(QStringLiteral("sale_order"), {});
    order.settings.serialTrackingEnabled = true;
    EXPECT_FALSE(order.showLineExtras()); // serials only on payment kinds
    order.settings.mrpEnabled = true;
    EXPECT_TRUE(order.showLineExtras());
}

TEST(InvoiceFormFigures, LoyaltyPointsStayDefinedForAnyRate)
{
    InvoiceFormState s = stateOf(QStringLiteral("sale"), {line(1, "1", "1050")});
    s.settings.loyaltyEnabled = true;
    s.partyId = QStringLiteral("p1");
    s.parties = {Party {QStringLiteral("p1"), QStringLiteral("Asha")}};
    s.parties[0].loyaltyPoints = 40;
    // The credit is added to the party's own points: 40 + 5 = 45 available.
    s.extras.loyaltyCredit = 5;
    // The fraction is dropped, giving 50 points. The amount and earning checks below rely on the
    // default point value and earning step.
    s.extras.loyaltyRedeem = QStringLiteral("50.9");
    EXPECT_EQ(s.loyaltyAvailable(), 45);
    EXPECT_EQ(s.extras.pointsRedeemed(), 50);
    EXPECT_DOUBLE_EQ(s.loyaltyAmount(), 50);
    EXPECT_EQ(s.loyaltyEarned(), 10); // ⌊(1,050 − 50) ÷ 100⌋
    EXPECT_DOUBLE_EQ(s.deductions(), 50);

    s.settings.loyaltyEarnPer = 0;
    EXPECT_EQ(s.loyaltyEarned(), 0);
    s.settings.loyaltyEarnPer = -5;
    EXPECT_EQ(s.loyaltyEarned(), 0);
    s.settings.loyaltyEarnPer = 1e-9; // beyond 2^31 points: held at the bound
    EXPECT_EQ(s.loyaltyEarned(), 2147483648LL);
    // NaN compares false with any number, so a plain "not above zero" test would not catch it.
    s.settings.loyaltyEarnPer = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(s.loyaltyEarned(), 0);
    // Huge input is held at 10^15 in either direction, because converting a double outside the
    // integer's range is undefined in C++.
    s.extras.loyaltyRedeem = QStringLiteral("1e300");
    EXPECT_EQ(s.extras.pointsRedeemed(), 1000000000000000LL);
    s.extras.loyaltyRedeem = QStringLiteral("-1e300");
    EXPECT_EQ(s.extras.pointsRedeemed(), -1000000000000000LL);
}

TEST(InvoiceFormFigures, CreditLimitSentences)
{
    Party asha {QStringLiteral("p1"), QStringLiteral("Asha Stores")};
    asha.balance = 1000;
    asha.creditLimit = 1000;

    InvoiceFormState sale = stateOf(QStringLiteral("sale"), {line(1, "1", "500")});
    sale.parties = {asha};
    sale.partyId = asha.id;
    // The part of the balance this invoice already accounts for is taken out before its new amount
    // is added, so it is not counted twice: 1,000 − 400 + 500 = 1,100.
    sale.originalUnpaid = 400;
    EXPECT_EQ(
        sale.creditLimitWarning().value_or(QString()),
        QStringLiteral("Asha Stores will owe \u20B9 1,100.00, over the credit limit of \u20B9 1,000.00."));
    sale.received = QStringLiteral("100");
    EXPECT_FALSE(sale.creditLimitWarning()); // owes 1,000: at the limit
    sale.received.clear();
    sale.isCash = true;
    EXPECT_FALSE(sale.creditLimitWarning());

    InvoiceFormState order = stateOf(QStringLiteral("sale_order"), {line(1, "1", "500")});
    order.parties = {asha};
    order.partyId = asha.id;
    EXPECT_EQ(order.creditLimitWarning().value_or(QString()),
              QStringLiteral("With this sale order Asha Stores would owe \u20B9 1,500.00, over the credit "
                             "limit of \u20B9 1,000.00."));
    // Copied while the limit is still set, so the missing warning comes from the kind alone.
    InvoiceFormState estimate = order;
    estimate.kind = InvoiceKind::of(QStringLiteral("estimate"));
    EXPECT_FALSE(estimate.creditLimitWarning());
    order.parties[0].creditLimit.reset();
    EXPECT_FALSE(order.creditLimitWarning());
    EXPECT_FALSE(order.creditLimitBlocks());
    // Blocking follows the mode even though this party now has no limit and gives no warning.
    order.settings.creditLimitMode = QStringLiteral("block");
    EXPECT_TRUE(order.creditLimitBlocks());
}

// ---- change detection ----

TEST(InvoiceFormChanges, OneSequenceOfEdits)
{
    test::InvoiceFormRig rig;
    auto form = rig.make(QStringLiteral("sale"));
    EXPECT_FALSE(form->hasChanges()); // loading
    test::runTask(form->load());
    EXPECT_FALSE(form->hasChanges());
    form->descriptionChanged(QStringLiteral("Deliver by noon"));
    EXPECT_TRUE(form->hasChanges());
    // Returning a field to its loaded value clears the change, since values are compared with the
    // baseline rather than edits being counted.
    form->descriptionChanged(QString());
    EXPECT_FALSE(form->hasChanges());
    const int uid = form->state().lines.first().uid;
    // Unlike the description, typing and clearing this amount still leaves a change, because the
    // edit also advances a revision that does not go back.
    form->lineDiscountAmountChanged(uid, QStringLiteral("5"));
    form->lineDiscountAmountChanged(uid, QString());
    EXPECT_TRUE(form->hasChanges()); // the per-cent box's revision moved
    test::runTask(form->load());
    EXPECT_FALSE(form->hasChanges()); // a new load is the new baseline
}

} // namespace
} // namespace orvane
