/*
 * Exercises the payment routes through the dev server's API: saving, editing, deleting and
 * refusing payments, linking them to one document, and what a salesman may reach. Each test starts
 * from an owner's token, one party and two sale invoices, then reads balances back through further
 * requests to see what moved. The helpers build request bodies and pull single figures out of
 * answers, so the checks come down to arithmetic on 700 and 500. Steps inside a test build on what
 * earlier ones stored, so moving one changes the numbers expected after it.
 */
#include "devserver_fixture.h"

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// A party with two sale invoices of 700 and 500 (no lines: the totals stand as sent).
class PaymentRoutesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because every request needs the service. The order below
        // matters too: the party needs the token, and both invoices need the party's id.
        DevServerTest::SetUp();
        token = ownerToken();
        partyId = newParty(token, u"Asha Traders"_s);
        first = newDocument(token, u"sale"_s, partyId, 700, u"2026-01-05"_s);
        second = newDocument(token, u"sale"_s, partyId, 500, u"2026-01-09"_s);
    }

    // `as` is the token of the login that creates the party. The salesman test depends on this,
    // since a party made with his token is one he may see.
    QString newParty(const QString &as, const QString &name)
    {
        return call("POST", u"/parties"_s, as, QJsonObject {{u"name"_s, name}})
            .object()
            .value(u"id"_s)
            .toString();
    }

    QString newDocument(const QString &as, const QString &type, const QString &party, double total,
                        const QString &date, const QJsonObject &extra = {})
    {
        QJsonObject body {
            {u"type"_s, type}, {u"partyId"_s, party}, {u"lines"_s, linesComingTo(total)}, {u"invoiceDate"_s, date}};
        // Runs after the defaults are in place, so a key in `extra` replaces the default of the
        // same name as well as adding new ones.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const Answer created = call("POST", u"/invoices"_s, as, body);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so cannot be used in a function that returns a QString.
        EXPECT_EQ(created.status, 201) << created.errorMessage().toStdString();
        return created.object().value(u"id"_s).toString();
    }

    // A payment-in of `amount` for the party with the given allocations ({invoice id, amount}).
    QJsonObject payment(double amount, const QList<QPair<QString, double>> &allocations = {},
                        const QJsonArray &parts = {})
    {
        // With no allocations the body still carries an empty list, which makes the payment wholly
        // unlinked.
        QJsonArray list;
        for (const auto &[invoiceId, linked] : allocations)
            list.append(QJsonObject {{u"invoiceId"_s, invoiceId}, {u"amount"_s, linked}});
        QJsonObject body {
            {u"type"_s, u"in"_s},  {u"partyId"_s, partyId},       {u"paymentDate"_s, u"2026-01-10"_s},
            {u"amount"_s, amount}, {u"paymentMode"_s, u"cash"_s}, {u"allocations"_s, list}};
        // Parts are sent only when given. Without them the "cash" mode above describes the
        // payment; with them the stored label comes from the parts, as "Cash + UPI" shows in the
        // first test.
        if (!parts.isEmpty())
            body.insert(u"parts"_s, parts);
        return body;
    }

    // One part of a split payment; a part by bank, UPI or card goes into the firm's account.
    QJsonObject part(const QString &mode, double amount)
    {
        QJsonObject part {{u"mode"_s, mode}, {u"amount"_s, amount}};
        // Any mode other than cash or cheque gets the id of the first account listed, fetched anew
        // with the owner's token on each call.
        if (mode != u"cash"_s && mode != u"cheque"_s)
            part.insert(u"bankAccountId"_s,
                        call("GET", u"/bank-accounts"_s, token).array().at(0).toObject().value(u"id"_s));
        return part;
    }

    double figure(const QString &path, const QString &key)
    {
        return call("GET", path, token).object().value(key).toDouble();
    }
    // What is still left to pay on one document: its total less what payments are linked to it.
    double balanceOf(const QString &invoiceId) { return figure(u"/invoices/"_s + invoiceId, u"balance"_s); }
    // Falls by the whole amount of a payment-in, linked or not, and goes below zero when the party
    // has paid more than it owes.
    double partyBalance() { return figure(u"/parties/"_s + partyId, u"balance"_s); }

    QString token;
    QString partyId;
    // Only ids are kept, since the balances behind them change with each payment and have to be
    // read afresh.
    QString first;
    QString second;
};

// --- Saving and deleting a payment -----------------------------------------------------------------------

TEST_F(PaymentRoutesTest, APaymentMovesItsDocumentsAndThePartyAndADeleteGivesEverythingBack)
{
    // 700 + 500 with nothing paid. Later figures all start from this, so the test stops here if it
    // differs.
    ASSERT_DOUBLE_EQ(partyBalance(), 1200);
    // Both splits come to the full amount: 700 + 300 over the documents and 600 + 400 over the
    // payment types. The second document keeps 500 - 300 = 200 to pay.
    const Answer saved = call(
        "POST", u"/payments"_s, token,
        payment(1000, {{first, 700}, {second, 300}}, QJsonArray {part(u"cash"_s, 600), part(u"upi"_s, 400)}));
    ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    const QJsonObject stored = saved.object();
    EXPECT_DOUBLE_EQ(stored.value(u"baseAmount"_s).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(stored.value(u"linkedAmount"_s).toDouble(), 1000);
    // The default of -1 tells a missing field apart from a stored gain of 0.
    EXPECT_DOUBLE_EQ(stored.value(u"fxGain"_s).toDouble(-1), 0);
    EXPECT_EQ(stored.value(u"paymentLabel"_s).toString(), u"Cash + UPI"_s);
    // The request named only an invoice id and an amount; the date, total and number in the answer
    // are taken from the invoice itself.
    const QJsonObject allocation = stored.value(u"allocations"_s).toArray().at(0).toObject();
    EXPECT_EQ(allocation.value(u"invoiceDate"_s).toString(), u"2026-01-05"_s);
    EXPECT_DOUBLE_EQ(allocation.value(u"total"_s).toDouble(), 700);
    EXPECT_FALSE(allocation.value(u"number"_s).toString().isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(first), 0);
    EXPECT_DOUBLE_EQ(balanceOf(second), 200);
    EXPECT_DOUBLE_EQ(figure(u"/invoices/"_s + second, u"linkedAmount"_s), 300);
    EXPECT_DOUBLE_EQ(partyBalance(), 200);
    // The fully paid document is no longer among the unpaid ones.
    const QJsonArray unpaid =
        call("GET", u"/invoices?type=sale&unpaid=true&partyId="_s + partyId, token).array();
    ASSERT_EQ(unpaid.size(), 1);
    EXPECT_EQ(unpaid.at(0).toObject().value(u"id"_s).toString(), second);

    // An edit moves by the difference: the second document is let go of, the amount lowered.
    const QString id = stored.value(u"id"_s).toString();
    // The edit sends a whole new body. It has no parts, so the payment is plain cash again and the
    // label below drops "UPI".
    const Answer edited = call("PUT", u"/payments/"_s + id, token, payment(800, {{first, 700}}));
    ASSERT_EQ(edited.status, 200) << edited.errorMessage().toStdString();
    EXPECT_DOUBLE_EQ(edited.object().value(u"linkedAmount"_s).toDouble(), 700);
    EXPECT_EQ(edited.object().value(u"paymentLabel"_s).toString(), u"Cash"_s);
    EXPECT_DOUBLE_EQ(balanceOf(first), 0);
    EXPECT_DOUBLE_EQ(balanceOf(second), 500);
    // 1200 - 800 = 400, while the documents still show 0 + 500 to pay. The 100 not linked to a
    // document lowers the party's balance all the same.
    EXPECT_DOUBLE_EQ(partyBalance(), 400);

    ASSERT_EQ(call("DELETE", u"/payments/"_s + id, token).status, 200);
    EXPECT_DOUBLE_EQ(balanceOf(first), 700);
    EXPECT_DOUBLE_EQ(balanceOf(second), 500);
    EXPECT_DOUBLE_EQ(partyBalance(), 1200);
}

TEST_F(PaymentRoutesTest, AForeignPaymentCountsInRupeesAtItsRate)
{
    const QJsonObject account = call("GET", u"/bank-accounts"_s, token).array().at(0).toObject();
    const QString accountPath = u"/bank-accounts/"_s + account[u"id"_s].toString();
    // Read before the payment and compared by difference, so the test does not depend on what the
    // account opens with.
    const double opening = figure(accountPath, u"balance"_s);
    QJsonObject body = payment(100);
    body.insert(u"currencyCode"_s, u"USD"_s);
    body.insert(u"exchangeRate"_s, 83.125);
    body.insert(u"paymentMode"_s, u"bank"_s);
    body.insert(u"bankAccountId"_s, account[u"id"_s]);
    const Answer saved = call("POST", u"/payments"_s, token, body);
    ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    // 100 dollars at 83.125 is 8312.5 rupees, the figure that both the party's and the account's
    // balance move by.
    EXPECT_DOUBLE_EQ(saved.object().value(u"baseAmount"_s).toDouble(), 8312.5);
    EXPECT_DOUBLE_EQ(partyBalance(), 1200 - 8312.5);
    EXPECT_DOUBLE_EQ(figure(accountPath, u"balance"_s), opening + 8312.5);
    // A rupee document is not open to a dollar payment.
    body.insert(u"allocations"_s, QJsonArray {QJsonObject {{u"invoiceId"_s, first}, {u"amount"_s, 10}}});
    // The 10 linked here is well within the payment of 100 and the invoice's 700, so neither
    // amount is a ground for the refusal.
    EXPECT_EQ(call("POST", u"/payments"_s, token, body).status, 422);
}

TEST_F(PaymentRoutesTest, WhatCannotBeIsRefusedAndNothingMoves)
{
    const QString other = newParty(token, u"Other Party"_s);
    const QString otherDocument = newDocument(token, u"sale"_s, other, 900, u"2026-01-05"_s);
    // The service gives out the number, so it has to be read back before the expected message can
    // be built.
    const QString firstNumber = call("GET", u"/invoices/"_s + first, token).object()[u"number"_s].toString();
    struct Case
    {
        const char *name;
        QJsonObject body;
        QString message;
    };
    // Each case is built to break one rule. 600 + 399.99 falls short by 0.01, and 700.01 is 0.01
    // above the balance. Two links of 500 each fit their own document but together exceed 900, and
    // the other party's 900 document could easily take 100.
    const QList<Case> cases = {
        {"parts short of the amount",
         payment(1000, {}, QJsonArray {part(u"cash"_s, 600), part(u"upi"_s, 399.99)}),
         u"The payment types add up to 999.99, not the amount 1000.00."_s},
        {"an allocation above the balance", payment(1000, {{first, 700.01}}),
         u"Invoice "_s + firstNumber + u" only has 700.00 left to pay."_s},
        {"allocations above the amount", payment(900, {{first, 500}, {second, 500}}),
         u"The linked amount 1000.00 is more than the payment of 900.00."_s},
        {"another party's document", payment(100, {{otherDocument, 100}}),
         u"A linked document is not an open document of this party in this currency."_s},
    };
    for (const Case &c : cases) {
        const Answer refused = call("POST", u"/payments"_s, token, c.body);
        EXPECT_EQ(refused.status, 422) << c.name;
        // All the cases answer 422, so only the exact message shows that the intended rule did the
        // refusing.
        EXPECT_EQ(refused.errorMessage(), c.message) << c.name;
    }
    EXPECT_TRUE(call("GET", u"/payments?type=in&partyId="_s + partyId, token).array().isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(first), 700);
    EXPECT_DOUBLE_EQ(partyBalance(), 1200);

    // An edit may keep what it holds on a settled document: its own share counts as still open to it.
    const QString id =
        call("POST", u"/payments"_s, token, payment(700, {{first, 700}})).object()[u"id"_s].toString();
    // The document's balance is 0 by now, yet the same 700 passes because the payment's own share
    // is added back: 0 + 700 is open to it.
    EXPECT_EQ(call("PUT", u"/payments/"_s + id, token, payment(700, {{first, 700}})).status, 200);
    // 700.5 is within the payment of 701 but above the 700 open on the document, so the document's
    // limit is the one that refuses.
    EXPECT_EQ(call("PUT", u"/payments/"_s + id, token, payment(701, {{first, 700.5}})).status, 422);
    EXPECT_DOUBLE_EQ(balanceOf(first), 0);
}

// --- Links of one document -------------------------------------------------------------------------------

TEST_F(PaymentRoutesTest, TheLinksOfADocumentAreReplacedAsAWholeWithinWhatIsFree)
{
    const QString big = newDocument(token, u"sale"_s, partyId, 1000, u"2026-01-02"_s);
    const QString a = call("POST", u"/payments"_s, token, payment(600)).object()[u"id"_s].toString();
    const QString b =
        call("POST", u"/payments"_s, token, payment(900, {{first, 200}})).object()[u"id"_s].toString();
    // Works from the document's side: the request names one invoice and lists payments, where a
    // payment's own body lists invoices. The list sent is the complete new set, not an addition.
    const auto links = [&](const QList<QPair<QString, double>> &amounts) {
        QJsonArray list;
        for (const auto &[id, amount] : amounts)
            list.append(QJsonObject {{u"paymentId"_s, id}, {u"amount"_s, amount}});
        return call("PUT", u"/payments/invoice-links/"_s + big, token, QJsonObject {{u"links"_s, list}});
    };

    const QJsonObject offered = call("GET", u"/payments/linkable?invoiceId="_s + big, token).object();
    EXPECT_DOUBLE_EQ(offered.value(u"due"_s).toDouble(), 1000);
    const QJsonArray rows = offered.value(u"payments"_s).toArray();
    ASSERT_EQ(rows.size(), 2);
    // Rows are read by position, a first and then b. Payment a is wholly free with 600; b has 900
    // less the 200 set against the first invoice, so 700.
    EXPECT_DOUBLE_EQ(rows.at(0)[u"free"_s].toDouble(), 600);
    EXPECT_DOUBLE_EQ(rows.at(1)[u"free"_s].toDouble(), 700);

    const Answer linked = links({{a, 600}, {b, 400}});
    ASSERT_EQ(linked.status, 200) << linked.errorMessage().toStdString();
    // Still 1000 although the balance just below is 0: the amount due here counts what this
    // document's own links already cover, so that they can be shared out again.
    EXPECT_DOUBLE_EQ(linked.object().value(u"due"_s).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(linked.object().value(u"payments"_s).toArray().at(1)[u"linked"_s].toDouble(), 400);
    EXPECT_DOUBLE_EQ(balanceOf(big), 0);
    // 200 on the first invoice plus 400 on this document.
    EXPECT_DOUBLE_EQ(figure(u"/payments/"_s + b, u"linkedAmount"_s), 600);

    // Left out means unlinked; the party's balance does not move by linking.
    const double party = partyBalance();
    ASSERT_EQ(links({{a, 600}}).status, 200);
    EXPECT_DOUBLE_EQ(balanceOf(big), 400);
    // Only the 400 on this document is released; b keeps its 200 on the first invoice, which this
    // request does not touch.
    EXPECT_DOUBLE_EQ(figure(u"/payments/"_s + b, u"linkedAmount"_s), 200);
    EXPECT_DOUBLE_EQ(partyBalance(), party);

    // Breaks two limits at once: 700.01 is above b's free 700, and the sum of 1300.01 is above the
    // 1000 due. The message expected is the one about the payment, so that check has to be
    // reported ahead of the total.
    const Answer tooMuch = links({{a, 600}, {b, 700.01}});
    EXPECT_EQ(tooMuch.status, 422);
    EXPECT_EQ(tooMuch.errorMessage(),
              u"Receipt "_s + rows.at(1)[u"number"_s].toString() + u" only has 700.00 free."_s);
    // A third payment is needed to exceed the amount due without overdrawing any single payment:
    // 600 + 300 + 200 = 1100 against 1000, hence the 100.00 in the message.
    const QString c = call("POST", u"/payments"_s, token, payment(500)).object()[u"id"_s].toString();
    const Answer overDue = links({{a, 600}, {b, 300}, {c, 200}});
    EXPECT_EQ(overDue.status, 422);
    EXPECT_EQ(overDue.errorMessage(), u"That is 100.00 more than is left to pay."_s);
    EXPECT_EQ(links({{u"nope"_s, 5}}).status, 422);

    // A deleted document lets go of the payments set against it.
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + big, token).status, 200);
    // The last accepted set of links left a with 600 on the deleted document.
    EXPECT_DOUBLE_EQ(figure(u"/payments/"_s + a, u"linkedAmount"_s), 0);
}

// --- A salesman ------------------------------------------------------------------------------------------

TEST_F(PaymentRoutesTest, ASalesmanReadsOnePartysUnpaidDebitNotesAndLinksPaymentsInOnly)
{
    const QString salesman = salesmanToken();
    // The party is created by the salesman, but the note and the bill below are the owner's
    // documents. Access to the party and access to its documents can thus be told apart.
    const QString own = newParty(salesman, u"Salesman's Party"_s);
    const QString note = newDocument(token, u"debit_note"_s, own, 250, u"2026-01-03"_s);
    // A note of 0 has nothing left to pay, so it must stay out of the unpaid list, which is
    // expected to hold one entry.
    newDocument(token, u"debit_note"_s, own, 0, u"2026-01-04"_s);
    const QString bill = newDocument(token, u"purchase"_s, own, 400, u"2026-01-03"_s);

    // The one debit note query open to a salesman: unpaid ones, of a named party that he may see.
    const auto unpaidNotes = [&](const QString &party) {
        return call("GET", u"/invoices?type=debit_note&unpaid=true&partyId="_s + party, salesman);
    };
    const Answer notes = unpaidNotes(own);
    ASSERT_EQ(notes.status, 200);
    ASSERT_EQ(notes.array().size(), 1);
    EXPECT_EQ(notes.array().at(0)[u"id"_s].toString(), note);
    EXPECT_EQ(unpaidNotes(partyId).status, 404); // a party he may not see

    // Linking his own sale document with payments-in.
    const QString sale = newDocument(salesman, u"sale"_s, own, 300, u"2026-01-03"_s);
    EXPECT_EQ(call("GET", u"/payments/linkable?invoiceId="_s + sale, salesman).status, 200);
    // An empty list is a valid request, meaning that no payment is linked to the document.
    EXPECT_EQ(
        call("PUT", u"/payments/invoice-links/"_s + sale, salesman, QJsonObject {{u"links"_s, QJsonArray()}})
            .status,
        200);

    // Free to see everyone's documents, he still reads no other debit note and links no payment-out.
    ASSERT_EQ(call("PATCH", u"/firm"_s, token,
                   QJsonObject {{u"settings"_s, QJsonObject {{u"salesmanOwnDataOnly"_s, false}}}})
                  .status,
              200);
    // From here the own-data setting is off, so the refusals below come from the kind of document
    // and not from whose it is.
    EXPECT_EQ(unpaidNotes(own).array().size(), 1);
    struct Refused
    {
        // A QByteArray, so that the comparison with "PUT" below compares text; two plain char
        // pointers would compare addresses.
        QByteArray method;
        QString path;
    };
    // The first two differ from the permitted query by one missing condition each: the first
    // leaves out `unpaid`, the second the party.
    const QList<Refused> refused = {
        {"GET", u"/invoices?type=debit_note&partyId="_s + own},
        {"GET", u"/invoices?type=debit_note&unpaid=true"_s},
        {"GET", u"/invoices/"_s + note},
        {"GET", u"/invoices/next-number?type=debit_note"_s},
        {"DELETE", u"/invoices/"_s + note},
        {"GET", u"/payments/linkable?invoiceId="_s + bill},
        {"PUT", u"/payments/invoice-links/"_s + bill},
    };
    for (const Refused &r : refused) {
        // The PUT gets a well-formed body, so its 403 cannot be put down to bad input.
        const QJsonValue body = r.method == "PUT" ? QJsonValue(QJsonObject {{u"links"_s, QJsonArray()}})
                                                  : QJsonValue(QJsonValue::Undefined);
        EXPECT_EQ(call(r.method, r.path, salesman, body).status, 403) << r.path.toStdString();
    }
    // The owner gets an answer on the same path, which shows that the bill can be linked and that
    // the refusal above was about the login.
    EXPECT_EQ(call("GET", u"/payments/linkable?invoiceId="_s + bill, token).status, 200);
}

} // namespace
} // namespace orvane::test
