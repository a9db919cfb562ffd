/*
 * Pins the fixed tables the app looks things up in: invoice kinds, payment directions, payment
 * modes, GST rates and state codes, along with the reading of a bank account from JSON. Most tests
 * hold a list of expected rows and loop over it, attaching the row's own text to a failure so that
 * the bad row can be told from its neighbours. Lookups are tried with unlisted keys too, because
 * some answer a default row and others answer null or no value. The bank-account tests build on
 * each other: one fixes how a record is read, a later one how a payment mode and a list of
 * accounts lead to a chosen account or a message.
 */
#include "data/models/bank_account.h"
#include "data/models/gst.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_kind.h"
#include "data/models/payment_modes.h"
#include "record_check.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Reduces rows to their type texts so that a failed comparison prints readable names instead of
// addresses. Each pointer is dereferenced unchecked, so the list must hold no null; an empty list
// gives an empty result, which is what kinds without conversion targets are compared with.
QStringList typesOf(const QList<const InvoiceKind *> &kinds)
{
    QStringList types;
    for (const InvoiceKind *kind : kinds)
        types.append(kind->type);
    return types;
}

// --- Document kinds ---

TEST(InvoiceKindTable, NineKindsInTableOrder)
{
    // The order is part of the expectation: QStringList equality compares position by position, so
    // moving a row in the table fails here even when its contents stay the same.
    QStringList types;
    for (const InvoiceKind &kind : InvoiceKind::all())
        types.append(kind.type);
    EXPECT_EQ(types,
              (QStringList {u"sale"_s, u"purchase"_s, u"estimate"_s, u"sale_order"_s, u"delivery_challan"_s,
                            u"proforma"_s, u"credit_note"_s, u"purchase_order"_s, u"debit_note"_s}));
}

struct KindRow
{
    QString type;
    // Not derivable from isPurchase: credit_note expects "Paid" with isPurchase false, while
    // purchase_order and debit_note expect "Received" with isPurchase true.
    QString paidLabel;
    QString numberLabel;
    QString addressLabel;
    QString route;
    bool isPurchase;
    // In the rows below, the kinds with this flag set are exactly those that have conversion
    // targets; a new row that breaks the pairing needs a deliberate decision.
    bool nonPosting;
    // Order matters here as well: estimate must offer sale before sale_order.
    QStringList convertTargets;
};

TEST(InvoiceKindTable, ColumnsAndConversionTargets)
{
    const QList<KindRow> rows = {
        {u"sale"_s, u"Received"_s, u"Invoice Number"_s, u"Bill To"_s, u"/sale-invoices"_s, false, false, {}},
        {u"purchase"_s, u"Paid"_s, u"Bill Number"_s, u"Bill From"_s, u"/purchase-bills"_s, true, false, {}},
        {u"estimate"_s,
         u"Received"_s,
         u"Ref No."_s,
         u"Estimate For"_s,
         u"/estimates"_s,
         false,
         true,
         {u"sale"_s, u"sale_order"_s}},
        {u"sale_order"_s,
         u"Received"_s,
         u"Order No."_s,
         u"Order From"_s,
         u"/sale-orders"_s,
         false,
         true,
         {u"sale"_s}},
        {u"delivery_challan"_s,
         u"Received"_s,
         u"Challan No."_s,
         u"Delivery To"_s,
         u"/delivery-challans"_s,
         false,
         true,
         {u"sale"_s}},
        {u"proforma"_s,
         u"Received"_s,
         u"Ref No."_s,
         u"Bill To"_s,
         u"/proforma-invoices"_s,
         false,
         true,
         {u"sale"_s}},
        {u"credit_note"_s,
         u"Paid"_s,
         u"Return No."_s,
         u"Return From"_s,
         u"/credit-notes"_s,
         false,
         false,
         {}},
        {u"purchase_order"_s,
         u"Received"_s,
         u"Order No."_s,
         u"Order To"_s,
         u"/purchase-orders"_s,
         true,
         true,
         {u"purchase"_s}},
        {u"debit_note"_s, u"Received"_s, u"Return No."_s, u"Return To"_s, u"/debit-notes"_s, true, false, {}},
    };
    for (const KindRow &row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        const InvoiceKind &kind = InvoiceKind::of(row.type);
        // An unknown type makes of() answer the sale row, so the type is compared first. Without
        // this check, a misspelt type would show up only as a string of puzzling label mismatches,
        // or not at all where the columns agree with sale.
        EXPECT_EQ(kind.type, row.type);
        EXPECT_EQ(kind.paidLabel, row.paidLabel);
        EXPECT_EQ(kind.numberLabel, row.numberLabel);
        EXPECT_EQ(kind.addressLabel, row.addressLabel);
        EXPECT_EQ(kind.route, row.route);
        EXPECT_EQ(kind.isPurchase, row.isPurchase);
        EXPECT_EQ(kind.nonPosting, row.nonPosting);
        EXPECT_EQ(typesOf(kind.convertTargets()), row.convertTargets);
    }
}

TEST(InvoiceKindTable, UnknownTypesFallBackToSaleOrNone)
{
    // A null string, a different case, an unlisted word and a leading space: the lookup neither
    // trims nor folds case. of() still gives a usable row for such input, while maybeOf() is the
    // one that lets a caller tell that the type is unknown.
    for (const QString &type : {QString(), u"SALE"_s, u"payment_in"_s, u" sale"_s}) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_EQ(InvoiceKind::of(type).type, u"sale"_s);
        EXPECT_EQ(InvoiceKind::maybeOf(type), nullptr);
    }
    // ASSERT rather than EXPECT, because the next statement dereferences the pointer and a null
    // would crash the whole test program instead of failing one test.
    ASSERT_NE(InvoiceKind::maybeOf(u"debit_note"_s), nullptr);
    EXPECT_EQ(InvoiceKind::maybeOf(u"debit_note"_s)->listTitle, u"Purchase Return / Debit Note"_s);
    // One row per type: of() and maybeOf() hand out the same row.
    EXPECT_EQ(&InvoiceKind::of(u"estimate"_s), InvoiceKind::maybeOf(u"estimate"_s));
}

// --- Payment directions ---

TEST(PaymentKindTable, OfFallsBackToPaymentIn)
{
    // Only the exact text "out" leads to the outgoing direction; "OUT", "cash" and a null string
    // all end up as "in".
    const QList<std::pair<QString, QString>> cases = {{u"out"_s, u"out"_s},
                                                      {u"in"_s, u"in"_s},
                                                      {u"cash"_s, u"in"_s},
                                                      {QString(), u"in"_s},
                                                      {u"OUT"_s, u"in"_s}};
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(PaymentKind::of(given).type, expected) << given.toStdString();
    EXPECT_EQ(PaymentKind::paymentOut().label, u"Payment-Out"_s);
    EXPECT_EQ(PaymentKind::paymentOut().paidLabel, u"Paid"_s);
    EXPECT_EQ(PaymentKind::paymentIn().route, u"/payment-in"_s);
    EXPECT_EQ(PaymentKind::paymentIn().paidLabel, u"Received"_s);
}

// --- Payment modes and the bank-account rule ---

TEST(PaymentModes, LabelsInPickerOrderAndBankRule)
{
    // Each entry is folded into one "mode=label" text, so a single list comparison covers the
    // modes, their labels and their order.
    QStringList modes;
    for (const PaymentModeLabel &entry : paymentModeLabels())
        modes.append(entry.mode + u'=' + entry.label);
    EXPECT_EQ(
        modes,
        (QStringList {u"cash=Cash"_s, u"bank=Bank"_s, u"upi=UPI"_s, u"cheque=Cheque"_s, u"card=Card"_s}));
    // Unlike the kind lookups there is no default here: an unlisted mode gives no label.
    EXPECT_EQ(paymentModeLabel(u"wallet"_s), std::nullopt);

    // The rule is wider than the mode named bank: upi and card use an account too, cheque does
    // not. The match is exact, so "UPI" counts as an unknown mode and yields false.
    const QList<std::pair<QString, bool>> usesBank = {
        {u"cash"_s, false}, {u"bank"_s, true}, {u"upi"_s, true},  {u"cheque"_s, false},
        {u"card"_s, true},  {u"UPI"_s, false}, {QString(), false}};
    for (const auto &[mode, expected] : usesBank)
        EXPECT_EQ(modeUsesBank(mode), expected) << mode.toStdString();
}

// Fills in just the id and the name; the details stay at their defaults, which the hasDetails()
// checks below depend on.
BankAccount account(const QString &id)
{
    BankAccount a;
    a.id = id;
    a.name = u"Account "_s + id;
    return a;
}

// --- Bank accounts ---

TEST(BankAccountRecord, ReadsRequiresAndDetails)
{
    const QJsonObject full =
        test::jsonObject(R"({"id": "b-1", "name": "HDFC Current", "openingBalance": 25000.5,
        "openingDate": "2026-04-01", "accountNumber": "50200012345678", "ifsc": "HDFC0000123",
        "bankName": "HDFC Bank", "holderName": "Sharma Hardware", "upiId": null, "balance": 182340.75})");
    const BankAccount read = BankAccount::fromJson(full);
    EXPECT_EQ(read.ifsc, u"HDFC0000123"_s);
    EXPECT_EQ(read.upiId, std::nullopt);
    EXPECT_DOUBLE_EQ(read.balance, 182340.75);
    EXPECT_TRUE(read.hasDetails());
    // Only these three keys are listed as required. upiId is null in the sample and has already
    // been read as no value.
    test::expectRequired<BankAccount>(full, {u"id"_s, u"name"_s, u"openingDate"_s});
    // The service leaves the balances out of a salesman's list: read as 0, the list still loads.
    QJsonObject withoutBalances = full;
    withoutBalances.remove(u"balance"_s);
    withoutBalances.remove(u"openingBalance"_s);
    const BankAccount forSalesman = BankAccount::fromJson(withoutBalances);
    EXPECT_EQ(forSalesman.name, u"HDFC Current"_s);
    EXPECT_DOUBLE_EQ(forSalesman.balance, 0);
    EXPECT_DOUBLE_EQ(forSalesman.openingBalance, 0);
    // A missing balance is tolerated but one of the wrong kind is not: the helper swaps the
    // numbers for the text "x" and the ifsc text for 7, and each read must fail under its key.
    test::expectWrongTypeFails<BankAccount>(full, {u"openingBalance"_s, u"ifsc"_s, u"balance"_s});
    // Equality takes in the balance without rounding to whole units: 182340.75 and 182340.7
    // already make two different records.
    EXPECT_NE(read, BankAccount::fromJson(test::with(full, u"balance"_s, 182340.7)));

    BankAccount plain = account(u"b-2"_s);
    EXPECT_FALSE(plain.hasDetails());
    plain.accountNumber = QString();
    plain.bankName = QString();
    EXPECT_FALSE(plain.hasDetails()); // empty texts are no details
    plain.upiId = u"sharma@okhdfc"_s;
    EXPECT_TRUE(plain.hasDetails());
}

struct BankCase
{
    const char *name;
    QString mode;
    std::optional<QString> chosen;
    QList<BankAccount> accounts;
    std::optional<QString> account; // bankAccountForMode
    std::optional<QString> problem; // bankAccountProblem
};

// Both functions get the same raw choice, so their answers can be read side by side.
// bankAccountForMode settles on an account, whereas bankAccountProblem judges what was chosen and
// not what the other function would fill in.
TEST(PaymentModes, BankAccountForModeAndProblem)
{
    const QString select = u"Select the bank account."_s;
    const QList<BankAccount> one = {account(u"b1"_s)};
    const QList<BankAccount> two = {account(u"b1"_s), account(u"b2"_s)};
    // With upi, one account and no choice, the account resolves to b1 and the message is still
    // expected. A chosen id that is no longer listed, b9, resolves to b1 when that is the sole
    // account and to none when there are two, and gives no message either way. An empty list gives
    // no message, since there is nothing to select.
    const QList<BankCase> cases = {
        {"upi, one account, no choice", u"upi"_s, std::nullopt, one, u"b1"_s, select},
        {"upi, two accounts, no choice", u"upi"_s, std::nullopt, two, std::nullopt, select},
        {"bank, chosen account kept", u"bank"_s, u"b2"_s, two, u"b2"_s, std::nullopt},
        {"bank, chosen id gone, two accounts", u"bank"_s, u"b9"_s, two, std::nullopt, std::nullopt},
        {"bank, chosen id gone, one account", u"bank"_s, u"b9"_s, one, u"b1"_s, std::nullopt},
        {"card, no accounts", u"card"_s, std::nullopt, {}, std::nullopt, std::nullopt},
        {"card, empty choice counts as none", u"card"_s, QString(), two, std::nullopt, select},
        {"cheque never takes an account", u"cheque"_s, u"b1"_s, one, std::nullopt, std::nullopt},
        {"cheque with one account, no choice", u"cheque"_s, std::nullopt, one, std::nullopt, std::nullopt},
        {"cash", u"cash"_s, std::nullopt, two, std::nullopt, std::nullopt},
    };
    for (const BankCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bankAccountForMode(c.mode, c.chosen, c.accounts), c.account);
        EXPECT_EQ(bankAccountProblem(c.mode, c.chosen, c.accounts), c.problem);
    }
}

// --- GST rates and state codes ---

TEST(GstTables, RateChoicesAndLabels)
{
    EXPECT_EQ(gstRateChoices(), (QList<double> {0, 0.1, 0.25, 1.5, 3, 5, 6, 12, 18, 28, 40}));
    // Labels carry the shortest decimal form: 18.0 becomes "18" and 0.1 stays "0.1", with no
    // trailing zeros or binary rounding digits.
    const QList<std::pair<double, QString>> labels = {
        {5, u"GST@5%"_s},     {0.1, u"GST@0.1%"_s}, {0, u"GST@0%"_s},  {0.25, u"GST@0.25%"_s},
        {1.5, u"GST@1.5%"_s}, {18.0, u"GST@18%"_s}, {40, u"GST@40%"_s}};
    for (const auto &[rate, label] : labels)
        EXPECT_EQ(gstRateLabel(rate), label);
    // The no-rate choice is its own entry, not the rate 0.
    EXPECT_EQ(gstRateLabel(std::nullopt, GstNoRateLabel::Lines), u"NONE"_s);
    EXPECT_EQ(gstRateLabel(std::nullopt, GstNoRateLabel::Forms), u"None"_s);
    EXPECT_EQ(gstRateLabel(0.0, GstNoRateLabel::Lines), u"GST@0%"_s);
}

TEST(GstTables, StateCodes)
{
    const QList<GstState> &states = gstStateCodes();
    // Codes 01 to 38 without 25 and 28 make 36, and 97 brings the total to 37. The test stops here
    // on a mismatch because the checks that follow index into the list.
    ASSERT_EQ(states.size(), 37);
    EXPECT_EQ(states.first(), (GstState {u"01"_s, u"Jammu and Kashmir"_s}));
    EXPECT_EQ(states.at(states.size() - 2), (GstState {u"38"_s, u"Ladakh"_s}));
    EXPECT_EQ(states.last(), (GstState {u"97"_s, u"Other Territory"_s}));
    QStringList codes;
    for (const GstState &state : states) {
        EXPECT_EQ(state.code.size(), 2);
        EXPECT_FALSE(state.name.isEmpty());
        codes.append(state.code);
    }
    EXPECT_FALSE(codes.contains(u"25"_s));
    EXPECT_FALSE(codes.contains(u"28"_s));
    // Sorting as text gives numeric order only because every code has two characters, leading zero
    // included, as checked in the loop above.
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(codes, sorted); // code order
    // One code was appended per state, so a position in codes is also the position in states. With
    // 25 absent, 26 sits at index 24, right after 24 at index 23.
    EXPECT_EQ(states.at(codes.indexOf(u"26"_s)).name, u"Dadra and Nagar Haveli and Daman and Diu"_s);
    EXPECT_EQ(states.at(codes.indexOf(u"27"_s)).name, u"Maharashtra"_s);
}

} // namespace
} // namespace orvane
