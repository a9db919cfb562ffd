/*
 * Drives the dev server's bookkeeping routes over its API and checks that stock, cash, bank and
 * party balances agree after documents are made, edited, refused or deleted. Before each test the
 * fixture signs in as the owner and looks up the ids the helpers build on; the helpers then turn a
 * few values into full request bodies, post them and read figures back. Most checks compare with a
 * figure read earlier in the same test, so the order of reads and writes matters. Some instead
 * count on demo data that starts with no invoices or payments.
 */
#include "devserver_fixture.h"

#include <QJsonDocument>
#include <QMap>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The demo company's rice, oil and bank account, and helpers that write documents of it.
class BooksRulesTest : public DevServerTest
{
protected:
    // The base class goes first, since the token and the lookups below need what it sets up. The
    // ids are found through the API, so nothing here depends on fixed ids in the demo data.
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = ownerToken();
        // If several product names start with Basmati, the last one listed wins; if none does,
        // rice stays empty and the item paths built from it lead nowhere.
        for (const QJsonValue &v : call("GET", u"/items?type=product"_s, token).array()) {
            if (v.toObject().value(u"name"_s).toString().startsWith(u"Basmati"_s))
                rice = v.toObject().value(u"id"_s).toString();
        }
        // Takes whichever account is listed first. An empty list gives an undefined value and so
        // an empty id, not a crash.
        bank = call("GET", u"/bank-accounts"_s, token).array().at(0).toObject().value(u"id"_s).toString();
        party = firstPartyId(token);
    }

    // One document line with no discount and no GST, so that its amount is simply quantity times
    // price: 2 at 650 makes 1,300. Tests that need a batch, serial numbers or another value pass
    // them in extra.
    static QJsonObject line(const QString &itemId, double quantity, double price,
                            const QJsonObject &extra = {})
    {
        QJsonObject l {{u"itemId"_s, itemId}, {u"name"_s, u"Line"_s}, {u"quantity"_s, quantity},
                       {u"price"_s, price},   {u"discountPct"_s, 0},  {u"gstRate"_s, 0}};
        // Inserting a key that is already there replaces its value, so extra can override a
        // default as well as add to the line.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            l.insert(it.key(), it.value());
        return l;
    }

    // The body of a document for the fixture's party, with nothing received, so it is on credit
    // unless extra says otherwise. Keys in extra win over the defaults, as in line().
    QJsonObject document(const QString &type, const QJsonArray &lines, const QJsonObject &extra = {})
    {
        QJsonObject body {
            {u"type"_s, type},  {u"partyId"_s, party},         {u"invoiceDate"_s, u"2030-01-05"_s},
            {u"received"_s, 0}, {u"paymentMode"_s, u"cash"_s}, {u"lines"_s, lines}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    }

    // Posts a body that must be accepted and returns the new record's id. The check is an EXPECT
    // because ASSERT macros only work in functions returning void; after a failure the test goes
    // on with whatever id the answer gave.
    QString created(const QString &path, const QJsonObject &body)
    {
        const Answer a = call("POST", path, token, body);
        EXPECT_EQ(a.status, 201) << path.toStdString() << ": " << a.errorMessage().toStdString();
        return idOf(a);
    }

    QJsonObject get(const QString &path) { return call("GET", path, token).object(); }
    double stockOf(const QString &item) { return get(u"/items/"_s + item).value(u"stockQty"_s).toDouble(); }
    double cash() { return get(u"/cash-in-hand"_s).value(u"balance"_s).toDouble(); }

    // What a store holds of an item, by its per-store list.
    double heldIn(const QString &item, const QString &godown)
    {
        for (const QJsonValue &v : call("GET", u"/items/"_s + item + u"/godowns"_s, token).array()) {
            const QJsonObject row = v.toObject();
            if (row.value(u"godownId"_s).toString() == godown)
                return row.value(u"quantity"_s).toDouble();
        }
        // A store without a row for the item counts as holding nothing, so a missing row and a
        // quantity of 0 look the same to the caller.
        return 0;
    }

    // The answer to the POST is the whole list of stores, not the new one. The id is taken from
    // the last entry, which relies on a new store being listed at the end.
    QString addGodown(const QString &name)
    {
        const QJsonArray stores = call("POST", u"/godowns"_s, token, QJsonObject {{u"name"_s, name}}).array();
        return stores.last().toObject().value(u"id"_s).toString();
    }

    // Sent with every request made through the helpers, so it has to be set before any of them is
    // used.
    QString token;
    QString rice;
    QString bank;
    QString party;
};

// --- Stock in the document's store ------------------------------------------------------------------------

TEST_F(BooksRulesTest, ADocumentsStockMovesInItsOwnStoreAndAnEditOrDeleteMovesItBack)
{
    const QString back = addGodown(u"Back Room"_s);
    // Read before the transfer on purpose: moving 5 between stores must leave the item's total as
    // it was, and the later checks against this figure would show it if it did not.
    const double stock = stockOf(rice);
    // A null store in a transfer stands for the main store, whereas a document names it "main", as
    // the edit further down does.
    ASSERT_EQ(call("POST", u"/godowns/transfer"_s, token,
                   QJsonObject {{u"itemId"_s, rice},
                                {u"fromGodownId"_s, QJsonValue::Null},
                                {u"toGodownId"_s, back},
                                {u"quantity"_s, 5},
                                {u"date"_s, u"2030-01-02"_s}})
                  .status,
              201);

    // Sells 2 of the 5 now in the back room, which leaves 3 there.
    const QJsonObject body = document(u"sale"_s, {line(rice, 2, 650)}, {{u"godownId"_s, back}});
    const QString sale = created(u"/invoices"_s, body);
    EXPECT_EQ(heldIn(rice, back), 3);
    EXPECT_EQ(stockOf(rice), stock - 2); // all of it from the back room: the main store keeps stock - 5

    QJsonObject edited = body;
    // The edit must undo the old line before it applies the new one: 3 + 2 - 1 = 4. Taking the new
    // unit off without giving the old two back would leave 2.
    edited.insert(u"lines"_s, QJsonArray {line(rice, 1, 650)});
    ASSERT_EQ(call("PUT", u"/invoices/"_s + sale, token, edited).status, 200);
    EXPECT_EQ(heldIn(rice, back), 4);
    // Moved to the main store on edit: the back room gets its unit back, the main store gives one.
    edited.insert(u"godownId"_s, u"main"_s);
    // Only the store differs from the edit before, so the total stays at one unit sold while the
    // back room returns to its full 5.
    ASSERT_EQ(call("PUT", u"/invoices/"_s + sale, token, edited).status, 200);
    EXPECT_EQ(heldIn(rice, back), 5);
    EXPECT_EQ(stockOf(rice), stock - 1);

    // A purchase adds to the store it names: 5 + 4 = 9 in the back room.
    const QString purchase =
        created(u"/invoices"_s, document(u"purchase"_s, {line(rice, 4, 540)}, {{u"godownId"_s, back}}));
    EXPECT_EQ(heldIn(rice, back), 9);
    // Deleting the purchase takes its 4 out of the back room, 9 - 4 = 5. The sale now belongs to
    // the main store, so deleting that one must leave the 5 alone and bring the total back to
    // where it started.
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + purchase, token).status, 200);
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + sale, token).status, 200);
    EXPECT_EQ(heldIn(rice, back), 5);
    EXPECT_EQ(stockOf(rice), stock);
}

TEST_F(BooksRulesTest, BatchesAndSerialNumbersMoveWithDocumentsAndTransfers)
{
    const QString back = addGodown(u"Back Room"_s);
    const QString phone =
        created(u"/items"_s, QJsonObject {{u"type"_s, u"product"_s}, {u"name"_s, u"Phone"_s}});
    // Compared as a whole map, so a stray batch, or an emptied one still listed with quantity 0,
    // fails the check just as a wrong quantity does.
    const auto batches = [&](const QString &item) {
        QMap<QString, double> held; // "batch@store" → quantity
        for (const QJsonValue &v : call("GET", u"/items/"_s + item + u"/batches"_s, token).array())
            held.insert(v[u"batchNo"_s].toString() + u'@' + v[u"godownId"_s].toString(),
                        v[u"quantity"_s].toDouble());
        return held;
    };
    // The serial numbers of the phone still in stock, in the order the server lists them;
    // comparing the lists checks that order too.
    const auto serials = [&] {
        QStringList in;
        for (const QJsonValue &v : call("GET", u"/items/"_s + phone + u"/serials"_s, token).array())
            in << v.toString();
        return in;
    };

    // No store is named, so both lines go into the main store. The serial numbers travel as one
    // comma-separated text, three of them for a quantity of 3.
    const QString bought =
        created(u"/invoices"_s,
                document(u"purchase"_s,
                         {line(rice, 10, 540, {{u"batchNo"_s, u"B1"_s}, {u"expiryDate"_s, u"2031-06-30"_s}}),
                          line(phone, 3, 9000, {{u"serialNos"_s, u"S1, S2, S3"_s}})}));
    EXPECT_EQ(batches(rice), (QMap<QString, double> {{u"B1@main"_s, 10}}));
    EXPECT_EQ(serials(), (QStringList {u"S1"_s, u"S2"_s, u"S3"_s}));

    // Naming the batch makes the transfer move that batch's quantity: 10 - 4 = 6 stay in the main
    // store and 4 arrive in the back room.
    ASSERT_EQ(call("POST", u"/godowns/transfer"_s, token,
                   QJsonObject {{u"itemId"_s, rice},
                                {u"fromGodownId"_s, QJsonValue::Null},
                                {u"toGodownId"_s, back},
                                {u"quantity"_s, 4},
                                {u"date"_s, u"2030-01-06"_s},
                                {u"batchNo"_s, u"B1"_s}})
                  .status,
              201);
    EXPECT_EQ(batches(rice), (QMap<QString, double> {{u"B1@main"_s, 6}, {u"B1@"_s + back, 4}}));
    // The moved batch keeps its expiry.
    for (const QJsonValue &v :
         call("GET", u"/items/"_s + rice + u"/batches?godownId="_s + back, token).array())
        EXPECT_EQ(v[u"expiryDate"_s].toString(), u"2031-06-30"_s);
    // The back room holds 4 of the batch, so 5 is refused although the two stores hold 10 between
    // them. The limit is per batch and per store.
    const Answer tooMuch = call("POST", u"/godowns/transfer"_s, token,
                                QJsonObject {{u"itemId"_s, rice},
                                             {u"fromGodownId"_s, back},
                                             {u"toGodownId"_s, QJsonValue::Null},
                                             {u"quantity"_s, 5},
                                             {u"date"_s, u"2030-01-06"_s},
                                             {u"batchNo"_s, u"B1"_s}});
    EXPECT_EQ(tooMuch.status, 400);

    // Uses up the batch in the back room. The phones were bought into the main store, yet this
    // sale from the back room can name their serial numbers.
    const QString sold = created(u"/invoices"_s,
                                 document(u"sale"_s,
                                          {line(rice, 4, 650, {{u"batchNo"_s, u"B1"_s}}),
                                           line(phone, 2, 12000, {{u"serialNos"_s, u"S1, S3"_s}})},
                                          {{u"godownId"_s, back}}));
    // The back room's entry is gone altogether, not left at 0. The untouched 6 in the main store
    // also show that the refused transfer moved nothing.
    EXPECT_EQ(batches(rice), (QMap<QString, double> {{u"B1@main"_s, 6}}));
    EXPECT_EQ(serials(), (QStringList {u"S2"_s}));

    ASSERT_EQ(call("DELETE", u"/invoices/"_s + sold, token).status, 200);
    EXPECT_EQ(batches(rice), (QMap<QString, double> {{u"B1@main"_s, 6}, {u"B1@"_s + back, 4}}));
    // Only the count is checked, so the order in which returned serial numbers are listed is left
    // open.
    EXPECT_EQ(serials().size(), 3);
    // Deleting the purchase takes 10 of the batch out of the main store, so the 4 in the back room
    // go back first: 6 + 4 = 10, and the batch list can end empty.
    ASSERT_EQ(call("POST", u"/godowns/transfer"_s, token,
                   QJsonObject {{u"itemId"_s, rice},
                                {u"fromGodownId"_s, back},
                                {u"toGodownId"_s, QJsonValue::Null},
                                {u"quantity"_s, 4},
                                {u"date"_s, u"2030-01-06"_s},
                                {u"batchNo"_s, u"B1"_s}})
                  .status,
              201);
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + bought, token).status, 200);
    EXPECT_TRUE(batches(rice).isEmpty());
    EXPECT_TRUE(serials().isEmpty());
}

// --- What a document cannot be ----------------------------------------------------------------------------

TEST_F(BooksRulesTest, DocumentsAndPaymentsThatWouldBreakTheBooksAreRefusedAndNothingMoves)
{
    const double stock = stockOf(rice);
    const double cashBefore = cash();
    // One part of a split payment. The account key is left out when no account is given, which is
    // what the case of a card part without an account depends on.
    const auto part = [](const QString &mode, double amount, const QString &account = {}) {
        QJsonObject p {{u"mode"_s, mode}, {u"amount"_s, amount}};
        if (!account.isEmpty())
            p.insert(u"bankAccountId"_s, account);
        return p;
    };
    // A request that must be refused, with the exact message the user should see; name only labels
    // the case in the test output.
    struct Case
    {
        const char *name;
        QString path;
        QJsonObject body;
        QString message;
    };
    const QJsonArray oneBag {line(rice, 1, 650)}; // a total of 650
    // Each body breaks a single rule and is otherwise valid, so the message shows which check
    // refused it. The card case, for example, adds up correctly, 150 + 500 = 650, and lacks only
    // the account. In the first case the good row comes first, which proves that rows are counted
    // from 1 in the message.
    const Case cases[] = {
        {"a line of quantity 0", u"/invoices"_s,
         document(u"sale"_s, {line(rice, 1, 650), line(rice, 0, 650)}),
         u"Row 2: enter a quantity greater than 0."_s},
        {"received above the total", u"/invoices"_s, document(u"sale"_s, oneBag, {{u"received"_s, 700}}),
         u"Received amount cannot be more than the total."_s},
        {"paid above the total", u"/invoices"_s, document(u"purchase"_s, oneBag, {{u"received"_s, 651}}),
         u"Paid amount cannot be more than the total."_s},
        {"parts short of received", u"/invoices"_s,
         document(u"sale"_s, oneBag,
                  {{u"received"_s, 400},
                   {u"payments"_s, QJsonArray {part(u"cash"_s, 100), part(u"bank"_s, 200, bank)}}}),
         u"The payments add up to 300.00, not the amount received of 400.00."_s},
        {"an empty part", u"/invoices"_s,
         document(
             u"sale"_s, oneBag,
             {{u"received"_s, 100}, {u"payments"_s, QJsonArray {part(u"cash"_s, 100), part(u"cash"_s, 0)}}}),
         u"Enter the amount of each payment, or remove the empty one."_s},
        {"UPI without an account", u"/invoices"_s,
         document(u"sale"_s, oneBag, {{u"received"_s, 650}, {u"paymentMode"_s, u"upi"_s}}),
         u"Select the bank account."_s},
        {"a bank part without an account", u"/invoices"_s,
         document(u"sale"_s, oneBag,
                  {{u"received"_s, 650},
                   {u"payments"_s, QJsonArray {part(u"cash"_s, 150), part(u"card"_s, 500)}}}),
         u"Select the bank account."_s},
        {"an account of no one", u"/invoices"_s,
         document(u"sale"_s, oneBag,
                  {{u"received"_s, 650}, {u"paymentMode"_s, u"bank"_s}, {u"bankAccountId"_s, u"nope"_s}}),
         u"The bank account does not exist."_s},
        {"a store of no one", u"/invoices"_s, document(u"sale"_s, oneBag, {{u"godownId"_s, u"nope"_s}}),
         u"That store does not exist."_s},
        {"a payment by UPI without an account", u"/payments"_s,
         QJsonObject {
             {u"type"_s, u"in"_s}, {u"partyId"_s, party}, {u"amount"_s, 100}, {u"paymentMode"_s, u"upi"_s}},
         u"Select the bank account."_s},
    };
    for (const Case &c : cases) {
        // Adds the case's name to any failure below, since all cases share the same three checks.
        SCOPED_TRACE(c.name);
        const Answer refused = call("POST", c.path, token, c.body);
        // Integer division accepts any 4xx status: 400 / 100 and 422 / 100 are both 4. The error
        // code and message carry the precise check.
        EXPECT_EQ(refused.status / 100, 4);
        EXPECT_EQ(refused.errorCode(), u"invalid"_s);
        EXPECT_EQ(refused.errorMessage(), c.message);
    }
    // The lists must be empty, not merely unchanged, so this relies on the demo company starting
    // without invoices and payments.
    EXPECT_TRUE(call("GET", u"/invoices"_s, token).array().isEmpty());
    EXPECT_TRUE(call("GET", u"/payments"_s, token).array().isEmpty());
    EXPECT_EQ(stockOf(rice), stock);
    EXPECT_EQ(cash(), cashBefore);

    // What the editor sends for the same bill is taken, and the money lands where it was sent.
    const QString split =
        created(u"/invoices"_s,
                document(u"sale"_s, oneBag,
                         {{u"received"_s, 650},
                          {u"payments"_s, QJsonArray {part(u"cash"_s, 150), part(u"upi"_s, 500, bank)}}}));
    EXPECT_EQ(cash(), cashBefore + 150);
    // The 500 paid by UPI on top of the 25,000 the demo account starts with. Unlike cash, this is
    // a fixed figure, so it has to follow any change to the demo balance.
    EXPECT_EQ(get(u"/bank-accounts/"_s + bank).value(u"balance"_s).toDouble(), 25500);
    EXPECT_FALSE(split.isEmpty());
}

TEST_F(BooksRulesTest, LinkedPaymentsHoldADocumentsTotalUntilItsPartyChanges)
{
    const QJsonObject body = document(u"sale"_s, {line(rice, 2, 650)}); // 1300
    const QString sale = created(u"/invoices"_s, body);
    // The whole 1,000 is linked to the sale, leaving 300 of its 1,300 open.
    const QString paid =
        created(u"/payments"_s,
                QJsonObject {{u"type"_s, u"in"_s},
                             {u"partyId"_s, party},
                             {u"paymentDate"_s, u"2030-01-06"_s},
                             {u"amount"_s, 1000},
                             {u"paymentMode"_s, u"cash"_s},
                             {u"allocations"_s,
                              QJsonArray {QJsonObject {{u"invoiceId"_s, sale}, {u"amount"_s, 1000}}}}});

    // One bag instead of two brings the total down to 650, below the 1,000 already linked, so the
    // server must refuse the edit.
    QJsonObject lower = body;
    lower.insert(u"lines"_s, QJsonArray {line(rice, 1, 650)});
    const Answer refused = call("PUT", u"/invoices/"_s + sale, token, lower);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorMessage(),
              u"Payments of ₹ 1,000.00 are already linked to this sale; reduce the amount received here."_s);
    // The refused edit must not have been saved in part.
    EXPECT_EQ(get(u"/invoices/"_s + sale).value(u"total"_s).toDouble(), 1300);
    QJsonObject received = body;
    // Linked and received money count together: 1,000 + 301 = 1,301, just one above the total.
    received.insert(u"received"_s, 301);
    EXPECT_EQ(call("PUT", u"/invoices/"_s + sale, token, received).status, 400);

    // The document goes to another party: the first party's payment is free again, and everyone's books
    // agree.
    const QString other =
        call("GET", u"/parties"_s, token).array().at(1).toObject().value(u"id"_s).toString();
    // Starts from the same lowered body that was refused above. With the new party it is accepted,
    // because the old party's link no longer holds the total up.
    QJsonObject moved = lower;
    moved.insert(u"partyId"_s, other);
    ASSERT_EQ(call("PUT", u"/invoices/"_s + sale, token, moved).status, 200);
    // This local hides the document() helper for the rest of the test, so a call to the helper
    // below this point would not compile.
    const QJsonObject document = get(u"/invoices/"_s + sale);
    EXPECT_EQ(document.value(u"linkedAmount"_s).toDouble(), 0);
    EXPECT_EQ(document.value(u"balance"_s).toDouble(), 650);
    EXPECT_EQ(get(u"/payments/"_s + paid).value(u"linkedAmount"_s).toDouble(), 0);
    // The first party has paid 1,000 and has no sale left to set it against, so its balance turns
    // negative. The other party now owes the full 650.
    EXPECT_EQ(get(u"/parties/"_s + party).value(u"balance"_s).toDouble(), -1000);
    EXPECT_EQ(get(u"/parties/"_s + other).value(u"balance"_s).toDouble(), 650);
    // Rows of the list carry the same figures as the document.
    const QJsonObject row = call("GET", u"/invoices?type=sale"_s, token).array().at(0).toObject();
    EXPECT_EQ(row.value(u"linkedAmount"_s), QJsonValue(0));
    EXPECT_EQ(row.value(u"paymentLabel"_s).toString(), u"Credit"_s);
    // The freed payment can go to the first party's next sale.
    const QString next = created(u"/invoices"_s, body);
    // Links from the document's side, naming the payment, where the payment above was linked from
    // its own side by naming the invoice. 1,300 - 1,000 leaves 300 to pay.
    const Answer relinked = call(
        "PUT", u"/payments/invoice-links/"_s + next, token,
        QJsonObject {{u"links"_s, QJsonArray {QJsonObject {{u"paymentId"_s, paid}, {u"amount"_s, 1000}}}}});
    EXPECT_EQ(relinked.status, 200) << relinked.errorMessage().toStdString();
    EXPECT_EQ(get(u"/invoices/"_s + next).value(u"balance"_s).toDouble(), 300);
}

TEST_F(BooksRulesTest, ListRowsNameHowEachDocumentWasPaid)
{
    // The numbers are set by hand so that the labels can be looked up by them below. This first
    // sale receives nothing and must read as credit.
    created(u"/invoices"_s, document(u"sale"_s, {line(rice, 1, 650)}, {{u"number"_s, u"C1"_s}}));
    created(u"/invoices"_s,
            document(
                u"sale"_s, {line(rice, 1, 650)},
                {{u"number"_s, u"S1"_s},
                 {u"received"_s, 650},
                 {u"payments"_s,
                  QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 150}},
                              QJsonObject {
                                  {u"mode"_s, u"upi"_s}, {u"bankAccountId"_s, bank}, {u"amount"_s, 500}}}}}));
    // Only 100 of 540 is paid, yet the label is still how that money was paid, not credit.
    created(u"/invoices"_s,
            document(u"purchase"_s, {line(rice, 1, 540)},
                     {{u"number"_s, u"P1"_s},
                      {u"received"_s, 100},
                      {u"paymentMode"_s, u"bank"_s},
                      {u"bankAccountId"_s, bank}}));
    QHash<QString, QString> labels;
    for (const QJsonValue &v : call("GET", u"/invoices"_s, token).array()) {
        labels.insert(v[u"number"_s].toString(), v[u"paymentLabel"_s].toString());
        // Every row must carry the figure as a number, even though none of these documents has a
        // linked payment.
        EXPECT_TRUE(v[u"linkedAmount"_s].isDouble());
    }
    EXPECT_EQ(
        labels,
        (QHash<QString, QString> {{u"C1"_s, u"Credit"_s}, {u"S1"_s, u"Cash + UPI"_s}, {u"P1"_s, u"Bank"_s}}));
}

// --- Deletes that leave the books whole -------------------------------------------------------------------

TEST_F(BooksRulesTest, AConvertedDocumentsDeleteReopensItsSource)
{
    const QString estimate = created(u"/invoices"_s, document(u"estimate"_s, {line(rice, 1, 650)}));
    QJsonObject sale = document(u"sale"_s, {line(rice, 1, 650)});
    // This key ties the sale to the estimate, and it alone makes the server mark the estimate as
    // converted.
    sale.insert(u"fromDocumentId"_s, estimate);
    const QString made = created(u"/invoices"_s, sale);
    ASSERT_EQ(get(u"/invoices/"_s + estimate).value(u"status"_s).toString(), u"converted"_s);
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + made, token).status, 200);
    const QJsonObject reopened = get(u"/invoices/"_s + estimate);
    EXPECT_EQ(reopened.value(u"status"_s).toString(), u"open"_s);
    // The keys must be gone, not left behind as null or empty, so contains() is used instead of
    // reading their values.
    EXPECT_FALSE(reopened.contains(u"convertedInvoiceId"_s));
    EXPECT_FALSE(reopened.contains(u"convertedType"_s));
}

TEST_F(BooksRulesTest, ABankAccountMoneyMovedThroughStaysAndALoanGoesWithItsTransactions)
{
    const QString spare = created(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Spare"_s}});
    const QString used = created(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Used"_s}});
    created(u"/fund-adjustments"_s,
            QJsonObject {{u"kind"_s, u"cash_to_bank"_s},
                         {u"amount"_s, 100},
                         {u"bankAccountId"_s, used},
                         {u"date"_s, u"2030-01-03"_s}});
    const QString lender = created(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Lender"_s}});
    // Read after the 100 has gone from cash to the bank, so that the comparisons below see only
    // what the loan does.
    const double cashBefore = cash();
    // The loan's 50,000 is paid into the lender account, and that alone counts as money moved
    // through it.
    const QString loan = created(u"/loan-accounts"_s,
                                 QJsonObject {{u"name"_s, u"Shop loan"_s},
                                              {u"openingBalance"_s, 50000},
                                              {u"balanceDate"_s, u"2030-01-01"_s},
                                              {u"bankAccountId"_s, lender}});
    // No bank account is named, so the instalment comes out of cash, principal and interest
    // together: 10,000 + 500 = 10,500.
    created(u"/loan-accounts/"_s + loan + u"/transactions"_s,
            QJsonObject {{u"kind"_s, u"payment"_s},
                         {u"principal"_s, 10000},
                         {u"interest"_s, 500},
                         {u"date"_s, u"2030-01-04"_s}});
    EXPECT_EQ(cash(), cashBefore - 10500);

    // One account was used by a fund adjustment and the other by a loan, so both kinds of record
    // must block the delete.
    for (const QString &account : {used, lender}) {
        const Answer refused = call("DELETE", u"/bank-accounts/"_s + account, token);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.errorMessage(),
                  u"Money has moved through this bank account, so it cannot be deleted. Delete or change the "
                  "records that use it first."_s);
    }
    EXPECT_EQ(call("DELETE", u"/bank-accounts/"_s + spare, token).status, 200);

    // The loan takes its repayment with it: cash gets the 10,500 back, and the lender account
    // loses the 50,000 it received.
    ASSERT_EQ(call("DELETE", u"/loan-accounts/"_s + loan, token).status, 200);
    EXPECT_EQ(cash(), cashBefore);
    for (const QJsonValue &v : get(u"/cash-in-hand"_s).value(u"transactions"_s).toArray())
        EXPECT_NE(v[u"name"_s].toString(), u"Shop loan"_s);
    EXPECT_EQ(get(u"/bank-accounts/"_s + lender).value(u"balance"_s).toDouble(), 0);
    // The same delete that was refused above now succeeds, since the loan was the only record
    // using this account.
    EXPECT_EQ(call("DELETE", u"/bank-accounts/"_s + lender, token).status, 200);
}

// A transfer between two accounts shows on each the account on the other side, unless the user described it.
TEST_F(BooksRulesTest, ABankToBankTransferNamesTheOtherAccountOnEachSide)
{
    const QString current = created(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Current"_s}});
    const QString savings = created(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Savings"_s}});
    // Returns the id of one adjustment that appears on both accounts, which lets the two sides be
    // compared by the same key.
    const auto transfer = [&](const QString &description) {
        return created(u"/fund-adjustments"_s, QJsonObject {{u"kind"_s, u"bank_to_bank"_s},
                                                            {u"amount"_s, 400},
                                                            {u"bankAccountId"_s, current},
                                                            {u"toBankAccountId"_s, savings},
                                                            {u"description"_s, description},
                                                            {u"date"_s, u"2030-01-03"_s}});
    };
    const QString plain = transfer(QString());
    const QString described = transfer(u"Rent float"_s);
    const auto namesOn = [&](const QString &account) {
        QHash<QString, QString> names;
        const QJsonArray rows = call("GET", u"/bank-accounts/"_s + account + u"/transactions"_s, token).array();
        for (const QJsonValue &v : rows) {
            // Other kinds of row in the account's statement are left out, so the maps hold just
            // the two transfers.
            if (v[u"source"_s].toString() == u"adjustment"_s)
                names.insert(v[u"id"_s].toString(), v[u"name"_s].toString());
        }
        return names;
    };
    // Without a description each side shows the opposite account, Savings here and Current below;
    // a description appears unchanged on both.
    EXPECT_EQ(namesOn(current), (QHash<QString, QString> {{plain, u"Savings"_s}, {described, u"Rent float"_s}}));
    EXPECT_EQ(namesOn(savings), (QHash<QString, QString> {{plain, u"Current"_s}, {described, u"Rent float"_s}}));
}

TEST_F(BooksRulesTest, VerifyMyDataFindsNothingWrongWithADiscountGivenAsAnAmount)
{
    // 999.99 less 123.45 given as an amount: as a per cent (12.35) it would come to 123.50.
    created(u"/invoices"_s, document(u"sale"_s, {line(rice, 3, 333.33)}, {{u"discountAmount"_s, 123.45}}));
    // The same discount reached by a rate with three decimals: 12.345% of 999.99 is 123.4488,
    // which rounds to 123.45.
    created(u"/invoices"_s, document(u"sale"_s, {line(rice, 3, 333.33)}, {{u"discountPct"_s, 12.345}}));
    // On failure the check's id and its issues are printed, as the loop alone would not tell which
    // check complained.
    for (const QJsonValue &check : get(u"/utilities/verify"_s).value(u"checks"_s).toArray())
        EXPECT_TRUE(check[u"issues"_s].toArray().isEmpty())
            << check[u"id"_s].toString().toStdString() << ": "
            << QJsonDocument(check[u"issues"_s].toArray()).toJson().toStdString();
}


// An item's history names the document that moved it, its party and the line's price.
TEST_F(BooksRulesTest, AnItemsHistoryNamesTheDocumentItsPartyAndThePrice)
{
    const QString made = created(u"/invoices"_s, document(u"sale"_s, {line(rice, 2, 650)}));
    // The sale is read back because its number and party name were not in the request; the server
    // filled them in.
    const QJsonObject sale = get(u"/invoices/"_s + made);
    QJsonObject row;
    for (const QJsonValue &v : call("GET", u"/items/"_s + rice + u"/movements"_s, token).array()) {
        if (v.toObject().value(u"invoiceId"_s).toString() == made)
            row = v.toObject();
    }
    // Stops the test when no movement belongs to the sale, since every check below would then only
    // report missing values.
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value(u"reference"_s).toString(), sale.value(u"number"_s).toString());
    EXPECT_EQ(row.value(u"partyName"_s).toString(), sale.value(u"partyName"_s).toString());
    // Two empty names would pass the comparison above, so the name must also be there.
    EXPECT_FALSE(row.value(u"partyName"_s).toString().isEmpty());
    EXPECT_EQ(row.value(u"pricePerUnit"_s).toDouble(), 650);
    // Movements are signed: a sale of 2 stands as -2.
    EXPECT_EQ(row.value(u"quantity"_s).toDouble(), -2);
}

} // namespace
} // namespace orvane::test
