/*
 * Checks the life of a stored document through the HTTP service: how it gets its number, how a
 * repeated save is recognised, and what deleting or altering it does to the records around it.
 * Most tests post small bills built by bill(), then ask for the next number, the list or the audit
 * log to see what the service kept. Where a state cannot be reached by a request, a test writes it
 * to the database through the store. The tests that do so rely on the store object being closed
 * again before they go on.
 */
#include "devserver_fixture.h"

#include "store/store.h"

#include <QDate>
#include <QJsonDocument>

#include <functional>

namespace orvane::test {
namespace {

using DocumentsTest = DevServerTest;

// A null `number` leaves the key out, which asks the service to give the next one; a string puts
// that number in the body. The bill names no party and no tax, so its total is simply the price of
// its single line.
QJsonObject bill(const QString &number, double total = 100)
{
    // One line without tax comes to the total.
    QJsonObject body {{QStringLiteral("type"), QStringLiteral("sale")},
                      {QStringLiteral("lines"),
                       QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                                {QStringLiteral("quantity"), 1},
                                                {QStringLiteral("price"), total}}}}};
    if (!number.isNull())
        body.insert(QStringLiteral("number"), number);
    return body;
}

// --- Numbering
// ----------------------------------------------------------------------------------------------

TEST_F(DocumentsTest, NextNumberFollowsTheFirmsPrefixAndTheHighestNumberUsed)
{
    // Follows two series side by side, sales with a prefix and estimates without one, to show that
    // a number used in one does not move the other.
    const QString token = ownerToken();
    const auto next = [&](const QString &type) {
        return call("GET", QStringLiteral("/invoices/next-number?type=") + type, token)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-1"));
    // Estimates have no prefix at this point, so their series is a bare number.
    EXPECT_EQ(next(QStringLiteral("estimate")), QStringLiteral("1"));

    // A bill without a number gets the next one.
    const Answer first = call("POST", QStringLiteral("/invoices"), token, bill(QString()));
    ASSERT_EQ(first.status, 201);
    EXPECT_EQ(first.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-1"));
    // The bill just saved took INV-1, so the offer moves on; merely asking for the next number did
    // not use it up.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-2"));

    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-41"))).status, 201);
    // Does not begin with "INV-" and so has no part in the series, though it is a valid number for
    // a bill.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("SPECIAL"))).status, 201);
    // One above the highest number used, 41, and not the first gap: INV-2 is still free.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-42"));
    EXPECT_EQ(next(QStringLiteral("estimate")), QStringLiteral("1"));

    // The prefix comes from the firm's settings.
    ASSERT_EQ(
        call("PATCH", QStringLiteral("/firm"), token,
             QJsonObject {
                 {QStringLiteral("settings"),
                  QJsonObject {{QStringLiteral("prefixes"),
                                QJsonObject {{QStringLiteral("sale"), QStringLiteral("A/")},
                                             {QStringLiteral("payment_in"), QStringLiteral("RCT-")}}}}}})
            .status,
        200);
    // None of the sales saved so far begins with "A/", so the series under the new prefix starts
    // at 1.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("A/1"));
    // Receipts have a prefix of their own under the key payment_in, while the request asks for
    // type "in".
    EXPECT_EQ(call("GET", QStringLiteral("/payments/next-number?type=in"), token)
                  .object()
                  .value(QStringLiteral("number"))
                  .toString(),
              QStringLiteral("RCT-1"));
    // An unknown kind is refused and not given a series of its own.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/next-number?type=nonsense"), token).status, 400);
}

// A prefix ending in a digit: the next number follows the highest run of digits written right after the
// prefix, whatever its length, and not numbers that merely hold the same digits.
TEST_F(DocumentsTest, ThePrefixEndingInADigitIsFollowedByTheHighestNumberAfterIt)
{
    // With the prefix "S2" it is not obvious where the prefix ends and the number begins: "S250"
    // is number 50 of this series, not 250.
    const QString token = ownerToken();
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), token,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("prefixes"),
                                               QJsonObject {{QStringLiteral("sale"), QStringLiteral("S2")}}}}}})
                  .status,
              200);
    const auto next = [&] {
        return call("GET", QStringLiteral("/invoices/next-number?type=sale"), token)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    // The prefix "S2" followed by the first number, 1.
    EXPECT_EQ(next(), QStringLiteral("S21"));
    // After the prefix: 7, 9, 40, 50 and 31; "S0299" and "S3100" do not begin with it, "S2x5" goes on in a
    // letter.
    for (const char *number : {"S27", "S2009", "S2040", "S250", "S0299", "S3100", "S2x5",
                               "S200000000000000000031"})
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QString::fromLatin1(number))).status, 201)
            << number;
    // 50 + 1 written after "S2".
    EXPECT_EQ(next(), QStringLiteral("S251"));
    // A bill saved without a number must get what was offered, so both ways go through the same
    // count.
    const Answer numbered = call("POST", QStringLiteral("/invoices"), token, bill(QString()));
    ASSERT_EQ(numbered.status, 201);
    EXPECT_EQ(numbered.object().value(QStringLiteral("number")).toString(), QStringLiteral("S251"));
    EXPECT_EQ(next(), QStringLiteral("S252"));
}

TEST_F(DocumentsTest, ANumberAlreadyUsedIsRefusedForTheSameKindOnly)
{
    // Goes through the ways to meet a used number: another new bill, another kind of document, and
    // an edit.
    const QString token = ownerToken();
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-7"))).status, 201);

    // Lower case and a trailing blank do not make it another number.
    const Answer clash = call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("inv-7 ")));
    EXPECT_EQ(clash.status, 409);
    EXPECT_TRUE(clash.errorMessage().contains(QStringLiteral("already used")))
        << qPrintable(clash.errorMessage());
    // The code lets a client tell this refusal from others that also answer 409.
    EXPECT_EQ(clash.errorCode(), QStringLiteral("number_taken"));

    // The same text is free for an estimate, because a number is unique within its kind.
    QJsonObject estimate = bill(QStringLiteral("INV-7"));
    estimate.insert(QStringLiteral("type"), QStringLiteral("estimate"));
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), token, estimate).status, 201);

    // Editing another bill onto the used number is refused too; keeping one's own number is not.
    const QString other = call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-8")))
                              .object()
                              .value(QStringLiteral("id"))
                              .toString();
    // `other` holds INV-8 and is moved onto INV-7, which the first bill still has.
    EXPECT_EQ(call("PUT", QStringLiteral("/invoices/") + other, token, bill(QStringLiteral("INV-7"))).status,
              409);
    // The bill meets its own number here. The check has to leave out the document being edited, or
    // no saved bill could be changed without renumbering it.
    const Answer kept =
        call("PUT", QStringLiteral("/invoices/") + other, token, bill(QStringLiteral("INV-8"), 250));
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(kept.object().value(QStringLiteral("total")).toDouble(), 250);
    // INV-7 and INV-8. The clash stored nothing, and the estimate is not in a list of sales.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

// After INV-999999999999999999 the next three sales were all given INV-1000000000000000000: a tail of 19
// digits was not counted, and a number given was not checked against those taken. A series goes on to its
// last number of 18 digits and then asks for one typed by hand: it never gives a number it would refuse
// typed.
TEST_F(DocumentsTest, TwoDocumentsNeverGetOneNumberHoweverLongTheSeriesRuns)
{
    // Starts the series four numbers before its end and walks it over the edge.
    const QString token = salesmanToken();
    // Returns the raw answer, for the save that is expected to fail; numbered() wraps it for those
    // that must succeed.
    const auto save = [&](const QString &number) {
        return call("POST", QStringLiteral("/invoices"), token, bill(number));
    };
    const auto numbered = [&](const QString &number) {
        const Answer saved = save(number);
        EXPECT_EQ(saved.status, 201) << number.toStdString() << ": " << saved.errorMessage().toStdString();
        return saved.object().value(QStringLiteral("number")).toString();
    };
    numbered(QStringLiteral("INV-999999999999999996"));
    // A null number asks for the next one: 996 + 1 at the end of the run.
    EXPECT_EQ(numbered(QString()), QStringLiteral("INV-999999999999999997"));
    // A number taken in another spelling is passed over.
    numbered(QStringLiteral("inv-999999999999999998"));
    EXPECT_EQ(numbered(QString()), QStringLiteral("INV-999999999999999999"));

    // The next number would be 1 followed by 18 zeros, which has 19 digits and is beyond the
    // bound.
    const Answer runOut = save(QString());
    EXPECT_EQ(runOut.status, 422);
    EXPECT_EQ(runOut.errorMessage(),
              QStringLiteral("The numbers of this series have run out. Type the number by hand."));
    // Asking for the number fails in the same way as saving without one, so an editor is not
    // offered a number that cannot be saved.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/next-number?type=sale"), token).status, 422);
    // A number outside the run of digits can still be typed, so billing goes on after the series
    // has ended.
    EXPECT_EQ(numbered(QStringLiteral("INV-B1")), QStringLiteral("INV-B1"));
    // The numbers ending in 996, 997, 998 and 999, and INV-B1. The save that ran out left nothing
    // behind.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 5);
}

// A salesman's cash sale typed as INV-9223372036854775807 stopped the firm's till: every sale without a typed
// number was refused 422 ("run out"), also once the number was changed to INV-77 or the sale deleted (the
// deleted number stays counted). Such a number is refused when typed, and one kept from before no longer
// counts toward the next: the till keeps billing in each case. A typed number is refused from the bound on
// and one kept from before counts only below that same bound: one of 19 digits kept the next number at 19
// digits, which the editor then sent back and had refused on every new sale.
TEST_F(DocumentsTest, ANumberTheSeriesCouldNotGoOnFromNeverStopsTheTill)
{
    // Tries three oversized numbers, each followed by three sequences of events, and after each of
    // the nine asks that two more bills go through. The rounds share one database, so the numbers
    // kept in earlier rounds are still there in the later ones.
    const QString salesman = salesmanToken();
    const QString owner = ownerToken();
    // The store is addressed by firm, and the login's token carries the firm's id.
    const QString firmId = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
    const QString huge = QStringLiteral("INV-9223372036854775807");
    const auto nextNumber = [&] {
        return call("GET", QStringLiteral("/invoices/next-number?type=sale"), salesman)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    // A cash bill as the till sends it. A null number leaves the numbering to the service.
    const auto tillBill = [&](const QString &number) {
        QJsonObject body = bill(number);
        body.insert(QStringLiteral("isCash"), true);
        body.insert(QStringLiteral("paymentMode"), QStringLiteral("cash"));
        return call("POST", QStringLiteral("/invoices"), salesman, body);
    };

    // Typed now: refused, naming the number, and nothing stops.
    const Answer refused = tillBill(huge);
    // 422 marks a number that cannot be accepted, unlike the 409 for one already taken.
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.errorMessage().contains(huge)) << qPrintable(refused.errorMessage());
    EXPECT_TRUE(refused.errorMessage().contains(QStringLiteral("at most 18 digits")));

    // Kept from before: saved as it was, then renumbered by the owner, or deleted by the owner.
    int renumbered = 0;
    const struct
    {
        const char *name;
        // What happens to the bill after it has been given the oversized number. An ASSERT inside
        // ends just this function and not the test around it.
        std::function<void(const QString &id)> then;
    } sequences[] = {
        {"saved",
         [](const QString &) {
         }},
        {"renumbered to INV-77 (INV-77-2, ...)",
         [&](const QString &id) {
             // The whole record is fetched and sent back with another number, since a PUT carries
             // the full document.
             QJsonObject sale = call("GET", QStringLiteral("/invoices/") + id, owner).object();
             sale.insert(QStringLiteral("number"),
                         renumbered++ ? QStringLiteral("INV-77-%1").arg(renumbered)
                                      : QStringLiteral("INV-77"));
             // From here on `renumbered` means the answer to the PUT. The counter of the same name
             // was last used in the lines above.
             const Answer renumbered = call("PUT", QStringLiteral("/invoices/") + id, owner, sale);
             ASSERT_EQ(renumbered.status, 200) << qPrintable(renumbered.errorMessage());
         }},
        {"deleted",
         [&](const QString &id) {
             ASSERT_EQ(call("DELETE", QStringLiteral("/invoices/") + id, owner).status, 200);
         }},
    };
    // Besides the longest case these are the smallest number of 19 digits, just past the bound,
    // and one in between.
    const QString keptNumbers[] = {huge, QStringLiteral("INV-1000000000000000000"),
                                   QStringLiteral("INV-8999999999999999999")};
    for (const QString &kept : keptNumbers) {
        for (const auto &sequence : sequences) {
            SCOPED_TRACE(kept.toStdString() + ", " + sequence.name);
            // First saved under an ordinary number, because a request carrying the oversized one
            // would be refused.
            const Answer sale = tillBill(QString());
            ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());
            const QString id = idOf(sale);
            // The number as a salesman typed it before such numbers were refused.
            stopService();
            {
                // The service is stopped while the store has the database open, and the braces
                // close the store before the service starts again.
                devserver::Store store(databasePath());
                QJsonObject stored = *store.record(firmId, QStringLiteral("invoices"), id);
                stored.insert(QStringLiteral("number"), kept);
                // Written past the service's own check of the number, which is how a record from
                // before that check can be imitated.
                store.updateRecord(firmId, QStringLiteral("invoices"), stored);
            }
            startService();
            // The number stands in the database now; the bill is left so, renumbered or deleted,
            // and the till must keep working after each.
            sequence.then(id);

            // The editor offers the next number and sends it back as it stands; the till sends none.
            const QString next = nextNumber();
            // Fewer than 12 characters leaves at most 7 for the number after "INV-". Had an
            // oversized number been counted, the offer would have 19 digits and 23 characters.
            EXPECT_TRUE(next.startsWith(QStringLiteral("INV-")) && next.size() < 12) << qPrintable(next);
            // The number offered must also be accepted when it is sent back as typed.
            const Answer bill = tillBill(next);
            ASSERT_EQ(bill.status, 201) << qPrintable(bill.errorMessage());
            EXPECT_EQ(bill.object().value(QStringLiteral("number")).toString(), next);
            const Answer after = tillBill(QString());
            ASSERT_EQ(after.status, 201) << qPrintable(after.errorMessage());
            // The bill without a number has to move on from the one just typed.
            EXPECT_NE(after.object().value(QStringLiteral("number")),
                      bill.object().value(QStringLiteral("number")));
        }
    }
}

// The next number skips what a deleted or renumbered document used, so typing it is refused too; a
// purchase carries its supplier's number, which may come again.
TEST_F(DocumentsTest, ANumberADeletedOrRenumberedDocumentUsedIsRefusedWhenTyped)
{
    // Runs one scenario over seven kinds of document: a number is used and deleted, another is
    // used and changed, and then both are typed again.
    const QString token = ownerToken();
    const QString party = firstPartyId(token);
    const QString bank = firstBankAccountId(token);
    const auto document = [&](const char *type) {
        // Returns the function that builds the body. `type` is captured by value because the outer
        // lambda's parameter is gone by the time the inner one runs; the party's id lives as long
        // as the test and may be captured by reference.
        return [&, type](const QString &number) {
            QJsonObject body = bill(number);
            body.insert(QStringLiteral("type"), QLatin1String(type));
            body.insert(QStringLiteral("partyId"), party);
            return body;
        };
    };
    const auto payment = [&](const QString &number) {
        return QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                            {QStringLiteral("number"), number},
                            {QStringLiteral("partyId"), party},
                            {QStringLiteral("amount"), 50},
                            {QStringLiteral("paymentMode"), QStringLiteral("cash")}};
    };
    // A journal has to balance, so it debits cash with 10 and credits the bank with the same 10.
    const auto journal = [&](const QString &number) {
        const auto side = [&](const char *key, const QString &account) {
            QJsonObject line {{QStringLiteral("moneyAccount"), account}, {QLatin1String(key), 10}};
            // The bank side must also say which account; the cash side has none to name.
            if (account == QLatin1String("bank"))
                line.insert(QStringLiteral("bankAccountId"), bank);
            return line;
        };
        return QJsonObject {
            {QStringLiteral("number"), number},
            {QStringLiteral("lines"),
             QJsonArray {side("debit", QStringLiteral("cash")), side("credit", QStringLiteral("bank"))}}};
    };
    struct Kind
    {
        const char *name;
        QString path;
        std::function<QJsonObject(const QString &)> body;
        // False for a purchase, whose number was given by the supplier and is not checked against
        // earlier ones.
        bool ownSeries;
    };
    // The five kinds sent to /invoices use the same K numbers one after another without clashing,
    // since a number is looked up within its kind.
    const Kind kinds[] = {{"sale", QStringLiteral("/invoices"), document("sale"), true},
                          {"credit note", QStringLiteral("/invoices"), document("credit_note"), true},
                          {"debit note", QStringLiteral("/invoices"), document("debit_note"), true},
                          {"estimate", QStringLiteral("/invoices"), document("estimate"), true},
                          {"payment", QStringLiteral("/payments"), payment, true},
                          {"journal", QStringLiteral("/journals"), journal, true},
                          {"purchase", QStringLiteral("/invoices"), document("purchase"), false}};
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto save = [&](const QString &number) {
            return call("POST", kind.path, token, kind.body(number));
        };
        // K-5 is the number of a deleted document.
        const Answer deleted = save(QStringLiteral("K-5"));
        ASSERT_EQ(deleted.status, 201) << deleted.errorMessage().toStdString();
        ASSERT_EQ(call("DELETE", kind.path + QLatin1Char('/') + idOf(deleted), token).status, 200);
        // K-6 is given up by an edit: the document still exists, but as K-60.
        const Answer renumbered = save(QStringLiteral("K-6"));
        ASSERT_EQ(renumbered.status, 201) << renumbered.errorMessage().toStdString();
        ASSERT_EQ(call("PUT", kind.path + QLatin1Char('/') + idOf(renumbered), token,
                       kind.body(QStringLiteral("K-60")))
                      .status,
                  200);
        // Neither number is on a living document now. The second is typed in lower case, so
        // numbers given up are matched regardless of case as well.
        for (const QString &number : {QStringLiteral("K-5"), QStringLiteral("k-6")}) {
            const Answer again = save(number);
            // A series of the firm's own refuses both numbers, while a purchase is saved again
            // under either.
            if (kind.ownSeries) {
                EXPECT_EQ(again.status, 409) << number.toStdString();
                EXPECT_EQ(again.errorCode(), QStringLiteral("number_taken"));
            } else {
                EXPECT_EQ(again.status, 201) << number.toStdString();
            }
        }
    }
}

// A salesman deleted a paid cash bill and the next bill took its number: two different bills under one
// number. A series never gives a deleted number out again, and the deletion is in the audit log.
TEST_F(DocumentsTest, ADeletedDocumentsNumberIsNeverGivenOutAgainAndTheDeletionIsAudited)
{
    const QString salesman = salesmanToken();
    // The path decides the kind: receipts are asked for as "in", anything else as a sale.
    const auto next = [&](const QString &path) {
        return call(
                   "GET",
                   path + QStringLiteral("/next-number?type=")
                       + (path == QLatin1String("/payments") ? QStringLiteral("in") : QStringLiteral("sale")),
                   salesman)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), salesman, bill(QString())).status, 201);
    // 340 and not the usual 100, so that the audit entry can be recognised by its total.
    const Answer paid = call("POST", QStringLiteral("/invoices"), salesman, bill(QString(), 340));
    ASSERT_EQ(paid.status, 201);
    ASSERT_EQ(paid.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-2"));
    ASSERT_EQ(call("DELETE", QStringLiteral("/invoices/") + idOf(paid), salesman).status, 200);

    // INV-1 is the highest number still on a bill, yet INV-2 counts although it was deleted.
    EXPECT_EQ(next(QStringLiteral("/invoices")), QStringLiteral("INV-3"));
    const Answer after = call("POST", QStringLiteral("/invoices"), salesman, bill(QString()));
    EXPECT_EQ(after.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-3"));

    // Receipts too.
    const QString owner = ownerToken();
    const Answer receipt = call("POST", QStringLiteral("/payments"), owner,
                                QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                             {QStringLiteral("partyId"), firstPartyId(owner)},
                                             {QStringLiteral("amount"), 50},
                                             {QStringLiteral("paymentMode"), QStringLiteral("cash")}});
    ASSERT_EQ(receipt.status, 201) << receipt.errorMessage().toStdString();
    const QString receiptNumber = receipt.object().value(QStringLiteral("number")).toString();
    ASSERT_FALSE(receiptNumber.isEmpty());
    ASSERT_EQ(call("DELETE", QStringLiteral("/payments/") + idOf(receipt), owner).status, 200);
    // Compared with the receipt's own number, so the test does not depend on how receipts are
    // numbered.
    EXPECT_NE(next(QStringLiteral("/payments")), receiptNumber);

    // The audit log names who deleted what, when, in which firm, and for how much.
    const QString firmId = tokenPayload(salesman).value(QStringLiteral("firmId")).toString();
    // The audit log is read with the master token and narrowed to this firm.
    const QJsonArray audit =
        call("GET", QStringLiteral("/platform/audit?limit=500&firmId=") + firmId, masterToken()).array();
    QList<QJsonObject> deletions;
    for (const QJsonValue &entry : audit) {
        // The log holds other actions too, so just the deletions are picked out.
        if (entry[QStringLiteral("action")].toString() == QLatin1String("document.deleted"))
            deletions.append(entry.toObject());
    }
    // The salesman's bill and the owner's receipt. Checked before the entries are used, as first()
    // and last() need a list that is not empty.
    ASSERT_EQ(deletions.size(), 2);
    // The bill was deleted before the receipt, so with the newest entry first it comes last.
    const QJsonObject entry = deletions.last(); // newest first
    EXPECT_EQ(entry[QStringLiteral("actor")].toString(), kSalesman);
    EXPECT_EQ(entry[QStringLiteral("firmId")].toString(), firmId);
    EXPECT_FALSE(entry[QStringLiteral("firmName")].toString().isEmpty());
    EXPECT_FALSE(entry[QStringLiteral("at")].toString().isEmpty());
    const QJsonObject details = entry[QStringLiteral("details")].toObject();
    EXPECT_EQ(details[QStringLiteral("kind")].toString(), QStringLiteral("sale"));
    EXPECT_EQ(details[QStringLiteral("number")].toString(), QStringLiteral("INV-2"));
    EXPECT_EQ(details[QStringLiteral("total")].toDouble(), 340);
    // The receipt is the newer deletion and was the owner's, so the log tells the two logins
    // apart.
    EXPECT_EQ(deletions.first()[QStringLiteral("actor")].toString(), kOwner);
    const QJsonObject payment = deletions.first()[QStringLiteral("details")].toObject();
    // The kind joins the record type with its direction, so receipts can be told from payments
    // made.
    EXPECT_EQ(payment[QStringLiteral("kind")].toString(), QStringLiteral("payment_in"));
    EXPECT_EQ(payment[QStringLiteral("total")].toDouble(), 50);
}

// Deleting a journal, an expense, a fund adjustment, a cheque's deposit or a loan's entry moves money as
// deleting a bill does, and is in the audit log as that is.
TEST_F(DocumentsTest, EveryDeletedMoneyEntryIsInTheAuditLog)
{
    // Makes one of each kind of money entry with its own amount and date, removes them in a known
    // order, and expects the audit log to tell the same story line by line.
    const QString owner = ownerToken();
    const QString bank = firstBankAccountId(owner);
    // Accepts 200 as well as 201 because the paths do not all have to answer a creation in the
    // same way.
    const auto made = [&](const QString &path, const QJsonObject &body) {
        const Answer saved = call("POST", path, owner, body);
        EXPECT_TRUE(saved.status == 200 || saved.status == 201)
            << path.toStdString() << ": " << saved.errorMessage().toStdString();
        return saved.object();
    };
    // Debit and credit are 70 each. The audit total further down is 70, one side of the journal
    // and not the sum of both.
    const QJsonObject journal =
        made(QStringLiteral("/journals"),
             QJsonObject {{QStringLiteral("number"), QStringLiteral("J-9")},
                          {QStringLiteral("date"), QStringLiteral("2030-01-02")},
                          {QStringLiteral("lines"),
                           QJsonArray {QJsonObject {{QStringLiteral("moneyAccount"), QStringLiteral("cash")},
                                                    {QStringLiteral("debit"), 70}},
                                       QJsonObject {{QStringLiteral("moneyAccount"), QStringLiteral("bank")},
                                                    {QStringLiteral("bankAccountId"), bank},
                                                    {QStringLiteral("credit"), 70}}}}});
    const QString category = idOf(call("POST", QStringLiteral("/expense-categories"), owner,
                                       QJsonObject {{QStringLiteral("name"), QStringLiteral("Rent")}}));
    const QJsonObject expense =
        made(QStringLiteral("/expenses"),
             QJsonObject {{QStringLiteral("categoryId"), category},
                          {QStringLiteral("number"), QStringLiteral("E-4")},
                          {QStringLiteral("expenseDate"), QStringLiteral("2030-01-02")},
                          {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                          {QStringLiteral("lines"),
                           QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Rent")},
                                                    {QStringLiteral("quantity"), 1},
                                                    {QStringLiteral("price"), 800}}}}});
    const QJsonObject adjustment = made(QStringLiteral("/fund-adjustments"),
                                        QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                                                     {QStringLiteral("amount"), 30},
                                                     {QStringLiteral("date"), QStringLiteral("2030-01-02")}});
    // Receiving the cheque and depositing it are two steps. The later removal undoes the deposit,
    // and the receipt itself stays.
    const QJsonObject cheque = made(QStringLiteral("/payments"),
                                    QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                                 {QStringLiteral("partyId"), firstPartyId(owner)},
                                                 {QStringLiteral("amount"), 2500},
                                                 {QStringLiteral("paymentMode"), QStringLiteral("cheque")}});
    const QString chequePath =
        QStringLiteral("/cheques/payment_in/") + cheque.value(QStringLiteral("id")).toString();
    ASSERT_EQ(call("POST", chequePath + QStringLiteral("/deposit"), owner,
                   QJsonObject {{QStringLiteral("bankAccountId"), bank}})
                  .status,
              200);
    const QString loan = made(QStringLiteral("/loan-accounts"),
                              QJsonObject {{QStringLiteral("name"), QStringLiteral("Shop loan")},
                                           {QStringLiteral("openingBalance"), 50000},
                                           {QStringLiteral("balanceDate"), QStringLiteral("2030-01-01")}})
                             .value(QStringLiteral("id"))
                             .toString();
    // Each payment carries 5 of interest on top of its principal; the audit total is the sum, so
    // 100 becomes 105.
    const auto loanEntry = [&](double principal) {
        return made(QStringLiteral("/loan-accounts/") + loan + QStringLiteral("/transactions"),
                    QJsonObject {{QStringLiteral("kind"), QStringLiteral("payment")},
                                 {QStringLiteral("principal"), principal},
                                 {QStringLiteral("interest"), 5},
                                 {QStringLiteral("date"), QStringLiteral("2030-01-04")}});
    };
    const QJsonObject repaid = loanEntry(100);
    loanEntry(200); // goes with its loan

    // Takes the method as well as the path because undoing a cheque's deposit is a POST to
    // /reopen, though the log counts it as a deletion.
    const auto removed = [&](const QByteArray &method, const QString &path) {
        const Answer answer = call(method, path, owner);
        EXPECT_EQ(answer.status, 200) << path.toStdString() << ": " << answer.errorMessage().toStdString();
    };
    removed("DELETE", QStringLiteral("/journals/") + journal.value(QStringLiteral("id")).toString());
    removed("DELETE", QStringLiteral("/expenses/") + expense.value(QStringLiteral("id")).toString());
    removed("DELETE",
            QStringLiteral("/fund-adjustments/") + adjustment.value(QStringLiteral("id")).toString());
    removed("POST", chequePath + QStringLiteral("/reopen"));
    removed("DELETE", QStringLiteral("/loan-transactions/") + repaid.value(QStringLiteral("id")).toString());
    // The first payment was removed by itself, so the loan still has the one of 200. Deleting the
    // loan must log that payment too, without a request naming it.
    removed("DELETE", QStringLiteral("/loan-accounts/") + loan);

    const QString firmId = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
    QList<QJsonObject> deletions; // oldest first
    for (const QJsonValue &entry :
         call("GET", QStringLiteral("/platform/audit?limit=500&firmId=") + firmId, masterToken()).array()) {
        // The log comes newest first; prepending turns it round so that it matches the order of
        // the removals above.
        if (entry[QStringLiteral("action")].toString() == QLatin1String("document.deleted"))
            deletions.prepend(entry.toObject());
    }
    struct Expected
    {
        const char *kind;
        QString number;
        double total;
        QString date;
    };
    // Six removals give six entries. The last belongs to the payment that went with its loan, and
    // the loan account adds no entry of this action itself.
    const Expected expected[] = {{"journal", QStringLiteral("J-9"), 70, QStringLiteral("2030-01-02")},
                                 {"expense", QStringLiteral("E-4"), 800, QStringLiteral("2030-01-02")},
                                 {"adjustment_cash_add", QString(), 30, QStringLiteral("2030-01-02")},
                                 {"cheque_deposit", cheque.value(QStringLiteral("number")).toString(), 2500,
                                  QDate::currentDate().toString(Qt::ISODate)},
                                 {"loan_payment", QString(), 105, QStringLiteral("2030-01-04")},
                                 {"loan_payment", QString(), 205, QStringLiteral("2030-01-04")}};
    // Must be fatal: the loop below takes its index from `deletions` and would read past
    // `expected` if the log held more.
    ASSERT_EQ(deletions.size(), std::size(expected));
    for (qsizetype i = 0; i < deletions.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(deletions[i][QStringLiteral("actor")].toString(), kOwner);
        const QJsonObject details = deletions[i][QStringLiteral("details")].toObject();
        EXPECT_EQ(details[QStringLiteral("kind")].toString(), QLatin1String(e.kind));
        EXPECT_EQ(details[QStringLiteral("number")].toString(), e.number);
        EXPECT_EQ(details[QStringLiteral("total")].toDouble(), e.total);
        EXPECT_EQ(details[QStringLiteral("date")].toString(), e.date);
    }
}

// --- Idempotency-Key
// ----------------------------------------------------------------------------------------

TEST_F(DocumentsTest, TheSameIdempotencyKeyAnswersTheFirstDocumentAndMakesNoSecond)
{
    // The key is the last argument of call(). It lets a client send a save again when it cannot
    // know whether the first one arrived.
    const QString token = ownerToken();
    const Answer first =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-1")), "0123456789abcdef");
    ASSERT_EQ(first.status, 201);
    // The same bill again, its answer lost to the client.
    const Answer again =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-1")), "0123456789abcdef");
    // INV-1 is taken by now, so without the key this would be refused with 409. The key has to be
    // looked up before the number is checked.
    EXPECT_EQ(again.status, 201);
    // The whole stored record comes back, id included, so the client can go on as if the first
    // answer had reached it.
    EXPECT_EQ(again.object(), first.object());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 1);

    // Another key is another bill.
    EXPECT_EQ(
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-2")), "fedcba9876543210")
            .status,
        201);
    // INV-1 and INV-2: the repeated save added nothing, the one with its own key did.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

// A corrected save sent under the key of a stored first attempt is refused, never answered with the first
// attempt's record as if the correction were saved.
TEST_F(DocumentsTest, AKeyUsedAgainWithAnotherBodyIsRefusedAndChangesNothing)
{
    // The key stands for one exact request. The test changes the total, the number and the path in
    // turn while keeping the key, then sends the first request again.
    const QString token = ownerToken();
    const Answer first = call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-1"), 100),
                              "9999aaaa9999aaaa");
    ASSERT_EQ(first.status, 201);
    // One correction keeps the number and changes the total, the other does the reverse; a
    // comparison of just one of them would miss a case.
    const QJsonObject corrections[] = {bill(QStringLiteral("INV-1"), 120),
                                       bill(QStringLiteral("INV-2"), 100)};
    for (const QJsonObject &corrected : corrections) {
        const Answer refused =
            call("POST", QStringLiteral("/invoices"), token, corrected, "9999aaaa9999aaaa");
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.errorCode(), QStringLiteral("idempotency_key_reused"));
        // A client that took an id from this answer would believe its correction was saved.
        EXPECT_FALSE(refused.object().contains(QStringLiteral("id")));
    }
    // The same key on another path is another request too.
    EXPECT_EQ(call("POST", QStringLiteral("/parties"), token,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Key Reuser")}}, "9999aaaa9999aaaa")
                  .status,
              422);
    const QJsonArray sales = call("GET", QStringLiteral("/invoices?type=sale"), token).array();
    ASSERT_EQ(sales.size(), 1);
    // Still the first total, 100 and not 120, so a refused correction did not change the record
    // either.
    EXPECT_EQ(sales[0].toObject().value(QStringLiteral("total")).toDouble(), 100);
    // The first body is still answered with the first record.
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-1"), 100),
                   "9999aaaa9999aaaa")
                  .object(),
              first.object());
}

TEST_F(DocumentsTest, ARefusedPostIsNotRememberedSoTheRenumberedReplayGoesThrough)
{
    const QString token = ownerToken();
    // Occupies the number that the replayed bill will bring with it.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-5"))).status, 201);

    // The offline queue's replay: refused as already used, then sent with a fresh number under the same key.
    const Answer refused =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-5")), "aaaabbbbccccdddd");
    // A refusal stores nothing, and the key must stay free as well.
    ASSERT_EQ(refused.status, 409);
    const QString fresh = call("GET", QStringLiteral("/invoices/next-number?type=sale"), token)
                              .object()
                              .value(QStringLiteral("number"))
                              .toString();
    EXPECT_EQ(fresh, QStringLiteral("INV-6"));
    // The same key with another body, which would be a 422 had the first attempt been stored. It
    // passes because a key is bound by a successful save and not by a refusal.
    const Answer accepted = call("POST", QStringLiteral("/invoices"), token, bill(fresh), "aaaabbbbccccdddd");
    ASSERT_EQ(accepted.status, 201);
    EXPECT_EQ(accepted.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-6"));
    // Now the key is bound, and sending the request again gives the record back and makes no third
    // bill.
    const Answer replayed = call("POST", QStringLiteral("/invoices"), token, bill(fresh), "aaaabbbbccccdddd");
    EXPECT_EQ(replayed.object().value(QStringLiteral("id")), accepted.object().value(QStringLiteral("id")));
    // INV-5 from the start and INV-6 from the replay.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

TEST_F(DocumentsTest, IdempotencyKeysBelongToOneFirm)
{
    // Two firms send the same number under the same key. Both have to be saved, so the key is
    // looked up within the firm, as the number is.
    const QString owner = ownerToken();
    const QString other = registerBusiness(QStringLiteral("other@shop.in"));
    const Answer mine =
        call("POST", QStringLiteral("/invoices"), owner, bill(QStringLiteral("1")), "1111222233334444");
    const Answer theirs =
        call("POST", QStringLiteral("/invoices"), other, bill(QStringLiteral("1")), "1111222233334444");
    ASSERT_EQ(mine.status, 201);
    ASSERT_EQ(theirs.status, 201);
    // The second firm received a record of its own and not the first firm's.
    EXPECT_NE(mine.object().value(QStringLiteral("id")), theirs.object().value(QStringLiteral("id")));
    // Listed with the second firm's token, which must show its own bill and nothing else.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), other).array().size(), 1);
}

// The till's queue is the firm's: a bill whose answer was lost, sent again by another login of the firm, is
// never stored a second time, and that login learns nothing of the stored record.
TEST_F(DocumentsTest, IdempotencyKeysBelongToTheFirmWhoeverSendsThem)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const QJsonObject sale = bill(QStringLiteral("S-7"), 250);
    const Answer ownerBill = call("POST", QStringLiteral("/invoices"), owner, sale, "5555666677778888");
    ASSERT_EQ(ownerBill.status, 201);

    // Key and body match the stored request and only the login differs. Giving back the record, as
    // for the owner, would show the salesman a bill he did not send.
    const Answer salesmanReplay =
        call("POST", QStringLiteral("/invoices"), salesman, sale, "5555666677778888");
    EXPECT_EQ(salesmanReplay.status, 409);
    EXPECT_EQ(salesmanReplay.errorCode(), QStringLiteral("already_saved"));
    const QJsonObject refusal = salesmanReplay.object();
    // The answer has the error and no other field.
    EXPECT_EQ(refusal.keys(), QStringList {QStringLiteral("error")});
    // Searches the whole text of the answer, so an id inside the message would be found as well.
    EXPECT_FALSE(QJsonDocument(refusal).toJson().contains(idOf(ownerBill).toUtf8()));

    // Another body under the firm's key is refused whoever sends it.
    EXPECT_EQ(
        call("POST", QStringLiteral("/invoices"), salesman, bill(QStringLiteral("S-8")), "5555666677778888")
            .status,
        422);
    // The login that stored it gets its answer again.
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), owner, sale, "5555666677778888").object(),
              ownerBill.object());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 1);
}

// --- Deleting what others name
// -----------------------------------------------------------------

// Estimate 1 → Sale Order 1 → Sale 1, and one of them deleted. Deleting the order left the sale made from
// nothing and offered the estimate for converting again ("Open ₹994", Convert), so the chain could be billed
// twice: the chain closes over a deleted link, and a document is open again only when nothing made from it
// stands.
TEST_F(DocumentsTest, DeletingADocumentInAChainNeverReopensOneWhoseConversionStands)
{
    // Builds the same chain of three for each case, deletes one link and checks the two that are
    // left, from both ends of their links.
    const QString owner = ownerToken();
    const QString party = firstPartyId(owner);
    struct Case
    {
        const char *name;
        // Also the index into `ids`, which is filled in the order in which the documents are made.
        int deleted; // 0 estimate, 1 order, 2 sale
        // Left empty for the deleted document, since the checks below pass it over.
        QString estimateStatus, orderStatus; // of those left
        // Index of the document that the sale must name as its source after the deletion.
        int saleMadeFrom; // -1: nothing
    };
    // Without the order, the estimate and the sale name each other. Without the sale, the order
    // opens again while the estimate stays converted into it. Without the estimate, the order and
    // the sale keep their link.
    const Case cases[] = {
        {"the order between them", 1, QStringLiteral("converted"), {}, 0},
        {"the sale at the end", 2, QStringLiteral("converted"), QStringLiteral("open"), -1},
        {"the estimate at the start", 0, {}, QStringLiteral("converted"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        // Each document after the first names the one before it, so the order comes from the
        // estimate and the sale from the order.
        for (const char *type : {"estimate", "sale_order", "sale"}) {
            QJsonObject body {{QStringLiteral("type"), QLatin1String(type)},
                              {QStringLiteral("partyId"), party},
                              {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                              {QStringLiteral("lines"), linesComingTo(994)}};
            if (!ids.isEmpty())
                body.insert(QStringLiteral("fromDocumentId"), ids.last());
            const Answer made = call("POST", QStringLiteral("/invoices"), owner, body);
            ASSERT_EQ(made.status, 201) << qPrintable(made.errorMessage());
            ids << idOf(made);
        }
        ASSERT_EQ(call("DELETE", QStringLiteral("/invoices/") + ids[c.deleted], owner).status, 200);
        const auto document = [&](int at) {
            return call("GET", QStringLiteral("/invoices/") + ids[at], owner).object();
        };
        if (c.deleted != 0) {
            EXPECT_EQ(document(0).value(QStringLiteral("status")).toString(), c.estimateStatus);
            // With the order gone the estimate must point at the sale, the link having closed over
            // the gap. In the other case the order is still there and stays its target.
            EXPECT_EQ(document(0).value(QStringLiteral("convertedInvoiceId")).toString(),
                      c.deleted == 1 ? ids[2] : ids[1]);
        }
        if (c.deleted != 1) {
            EXPECT_EQ(document(1).value(QStringLiteral("status")).toString(), c.orderStatus);
        }
        if (c.deleted != 2) {
            // The same gap seen from the sale: it names the estimate once the order is gone, and
            // the order when the estimate is gone.
            EXPECT_EQ(document(2).value(QStringLiteral("fromDocumentId")).toString(),
                      c.saleMadeFrom < 0 ? QString() : ids[c.saleMadeFrom]);
        }
        for (const QJsonValue &check : call("GET", QStringLiteral("/utilities/verify"), owner)
                                           .object()[QStringLiteral("checks")]
                                           .toArray()) {
            // The service's own check of the books is asked too: a link to a deleted document left
            // anywhere would show up as an issue under "references".
            if (check[QStringLiteral("id")].toString() == QLatin1String("references")) {
                EXPECT_TRUE(check[QStringLiteral("issues")].toArray().isEmpty())
                    << QJsonDocument(check.toObject()).toJson().toStdString();
            }
        }
        // The order's own, open again, converts once more; a converted one is not converted twice.
        for (const QString &id : std::as_const(ids))
            call("DELETE", QStringLiteral("/invoices/") + id, owner);
    }
}

// A file the company's logo or signature or an item's picture names was deleted (200), leaving the link
// naming nothing: it is refused as a file an attachment names is, and stays.
TEST_F(DocumentsTest, AFileThatIsALogoASignatureOrAPictureIsNotDeleted)
{
    // Uploads a file for each of three uses, puts it to that use and tries to delete it. Refusing
    // must leave the file readable, not just answer with an error.
    const QString owner = ownerToken();
    struct Case
    {
        const char *name;
        // Makes the uploaded file the logo, the signature or a picture; the deletion is tried
        // right after it.
        std::function<void(const QString &fileId)> use;
        QString refusal;
    };
    const Case cases[] = {
        {"the company's logo",
         [&](const QString &fileId) {
             ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                            QJsonObject {{QStringLiteral("logoFileId"), fileId}})
                           .status,
                       200);
         },
         QStringLiteral("logo.png is named by the company's logo. Delete it first.")},
        {"the company's signature",
         [&](const QString &fileId) {
             // The logo is cleared in the same request by sending null, so the signature is the
             // one link the company still has to a file.
             ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                            QJsonObject {{QStringLiteral("logoFileId"), QJsonValue()},
                                         {QStringLiteral("signatureFileId"), fileId}})
                           .status,
                       200);
         },
         QStringLiteral("logo.png is named by the company's signature. Delete it first.")},
        {"an item's picture",
         [&](const QString &fileId) {
             // Clears the signature as well before the item is made, which leaves the picture as
             // the use to be named.
             ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                            QJsonObject {{QStringLiteral("signatureFileId"), QJsonValue()}})
                           .status,
                       200);
             ASSERT_EQ(call("POST", QStringLiteral("/items"), owner,
                            QJsonObject {{QStringLiteral("type"), QStringLiteral("service")},
                                         {QStringLiteral("name"), QStringLiteral("Pictured")},
                                         {QStringLiteral("imageFileId"), fileId}})
                           .status,
                       201);
         },
         QStringLiteral("logo.png is named by an item's picture. Delete it first.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three files share the name logo.png, so the messages expected differ just in the use
        // they name.
        const Answer file = call("POST", QStringLiteral("/files"), owner,
                                 QJsonObject {{QStringLiteral("name"), QStringLiteral("logo.png")},
                                              {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                              {QStringLiteral("dataBase64"), QStringLiteral("aGVsbG8=")}});
        ASSERT_EQ(file.status, 201);
        c.use(idOf(file));
        const Answer refused = call("DELETE", QStringLiteral("/files/") + idOf(file), owner);
        EXPECT_EQ(refused.status, 409);
        // The message gives the file's name and where it is used, which is what a user needs to
        // remove the link first.
        EXPECT_EQ(refused.errorMessage(), c.refusal);
        // A refusal that came after the file was removed would show here.
        EXPECT_EQ(call("GET", QStringLiteral("/files/") + idOf(file), owner).status, 200);
    }
}

// A sale whose central tax said 50 on untaxed lines posted 50 of tax that its GSTR-3B never showed, and the
// check of the books called it clean: each tax head is checked against its lines' heads.
TEST_F(DocumentsTest, TheCheckOfTheBooksNamesATaxHeadItsLinesDoNotCarry)
{
    // Saves a correct sale, alters one tax head in the database and expects the check of the books
    // to name the sale, the head and both amounts.
    const QString owner = ownerToken();
    const Answer sale = call("POST", QStringLiteral("/invoices"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                          {QStringLiteral("isCash"), true},
                                          {QStringLiteral("number"), QStringLiteral("TAX-1")},
                                          {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                                          {QStringLiteral("lines"), linesComingTo(100)}});
    ASSERT_EQ(sale.status, 201);
    // Runs the whole check but keeps the issues listed under "totals", each as "label: detail".
    // The label is the document's number, so one string shows which bill is meant and what is
    // wrong with it.
    const auto totalsIssues = [&] {
        QStringList found;
        for (const QJsonValue &check : call("GET", QStringLiteral("/utilities/verify"), owner)
                                           .object()[QStringLiteral("checks")]
                                           .toArray()) {
            if (check[QStringLiteral("id")].toString() != QLatin1String("totals"))
                continue;
            for (const QJsonValue &issue : check[QStringLiteral("issues")].toArray())
                found << issue[QStringLiteral("label")].toString() + QStringLiteral(": ")
                        + issue[QStringLiteral("detail")].toString();
        }
        return found;
    };
    // The sale must pass before it is altered, or the issue found later might have been there from
    // the start.
    EXPECT_EQ(totalsIssues(), QStringList());
    {
        // The figure is changed in the store because a tax amount sent in a request is worked out
        // again from the lines. The braces close the store before the books are checked.
        devserver::Store direct(databasePath());
        const QString firmId = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
        std::optional<QJsonObject> stored = direct.record(firmId, QStringLiteral("invoices"), idOf(sale));
        ASSERT_TRUE(stored.has_value());
        // The lines are left without tax, so the document now claims 50 that they do not carry.
        stored->insert(QStringLiteral("cgst"), 50);
        direct.updateRecord(firmId, QStringLiteral("invoices"), *stored);
    }
    // The list must hold exactly this issue, so the altered CGST may not set off complaints about
    // the other figures of the sale.
    EXPECT_EQ(totalsIssues(),
              QStringList {QStringLiteral("TAX-1: CGST is 50.00 but its lines come to 0.00.")});
}

} // namespace
} // namespace orvane::test
