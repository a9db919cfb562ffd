/*
 * Checks how far a salesman login reaches into a firm's parties, documents, payments, files and
 * bank figures, with the owner login as the yardstick. The tests take a token for both logins,
 * usually enter the same four documents, and then send requests with either token, so that a wrong
 * refusal shows as well as a leak. Records out of his reach are left out of lists and answer 404
 * when read by id, while a party or file he may not see, named in a request body, answers 400. The
 * expected totals build on what the test entered before, so a changed amount or an added document
 * moves the figures checked further down.
 */
#include "devserver_fixture.h"

namespace orvane::test {
namespace {

// Takes one field out of each row, in the order of the answer, so a comparison with a QStringList
// checks order and count along with the values. A row without the key adds an empty string instead
// of being skipped, which keeps the size equal to the number of rows.
QStringList namesIn(const QJsonArray &rows, const char *key = "name")
{
    QStringList names;
    for (const QJsonValue &row : rows)
        names.append(row.toObject().value(QLatin1String(key)).toString());
    return names;
}

// The demo firm with one sale and one payment-in by the owner (for Sharma, not assigned to the salesman) and
// one sale and one payment-in by the salesman (for Anita, assigned to him).
struct Entered
{
    // Ids, not numbers or names. One stays empty if its party was not found or its POST was
    // refused, which is why tests that build paths from them assert on the sales first.
    QString ownerSale, ownerPayment, salesmanSale, salesmanPayment, sharma, anita;
};

// Holds no state of its own. The helpers take the token as an argument, so the same step can be
// tried by the owner and by the salesman within one test.
class DataRightsTest : public DevServerTest
{
protected:
    Entered enterDocuments(const QString &owner, const QString &salesman);

    // A small picture stored by `token`; its id, empty when refused.
    QString upload(const QString &token, const QString &name)
    {
        // The name given here is what GET /files returns, so the tests tell files apart by it. A
        // refusal is not reported here; callers assert that the id is not empty.
        return idOf(call("POST", QStringLiteral("/files"), token,
                         QJsonObject {{QStringLiteral("name"), name},
                                      {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                      {QStringLiteral("dataBase64"), QStringLiteral("aGVsbG8=")}}));
    }
    // The answer's status to attaching `file` to the sale or purchase `invoice`.
    int attach(const QString &token, const QString &invoice, const QString &file)
    {
        // Gives back the bare status because refusals matter as much as successes: 201 when
        // attached, 400 when the caller may not read the file, 404 when he may not see the
        // document. The owner type is "invoice" for a purchase too.
        return call("POST", QStringLiteral("/attachments"), token,
                    QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                 {QStringLiteral("ownerId"), invoice},
                                 {QStringLiteral("fileId"), file}})
            .status;
    }
};

// Looks up the two parties first, since the sales and payments need their ids, then enters a sale
// and a payment under either token. The creator comes from the token alone; nothing in the bodies
// names him. Afterwards Sharma and Anita each owe 700 - 100 = 600.
Entered DataRightsTest::enterDocuments(const QString &owner, const QString &salesman)
{
    DataRightsTest &test = *this;
    Entered e;
    // Read with the owner's token, because the salesman's list leaves Sharma out and her id would
    // stay empty.
    for (const QJsonValue &party : test.call("GET", QStringLiteral("/parties"), owner).array()) {
        const QString name = party.toObject().value(QStringLiteral("name")).toString();
        // Matched by the start of the name and with case, so the demo data may carry a surname
        // after it, as in "Anita Desai".
        if (name.startsWith(QLatin1String("Sharma")))
            e.sharma = party.toObject().value(QStringLiteral("id")).toString();
        if (name.startsWith(QLatin1String("Anita")))
            e.anita = party.toObject().value(QStringLiteral("id")).toString();
    }
    // One line of 1 x 700, dated 2024-05-02 so that it falls inside the May 2024 range the
    // dashboard and list checks ask for. The line has no itemId, and the item history checked in a
    // later test accordingly shows neither of these sales.
    const auto sale = [&](const QString &token, const QString &party, const QString &number) {
        return idOf(test.call("POST", QStringLiteral("/invoices"), token,
                              QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                           {QStringLiteral("number"), number},
                                           {QStringLiteral("partyId"), party},
                                           {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-02")},
                                           {QStringLiteral("lines"),
                                            QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                                                     {QStringLiteral("quantity"), 1},
                                                                     {QStringLiteral("price"), 700}}}}}));
    };
    // Sends no date, so the payment does not count as one of May 2024; the statement test expects
    // it after the sales of that month. It names no bank account either.
    const auto payment = [&](const QString &token, const QString &party) {
        return idOf(test.call("POST", QStringLiteral("/payments"), token,
                              QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                           {QStringLiteral("partyId"), party},
                                           {QStringLiteral("amount"), 100}}));
    };
    // Both numbers end in "-1" on purpose of the search test: the text "-1" finds the two sales
    // for the owner and just SM-1 for the salesman.
    e.ownerSale = sale(owner, e.sharma, QStringLiteral("OWN-1"));
    e.ownerPayment = payment(owner, e.sharma);
    e.salesmanSale = sale(salesman, e.anita, QStringLiteral("SM-1"));
    e.salesmanPayment = payment(salesman, e.anita);
    return e;
}

// --- A salesman sees his own parties and documents
// --------------------------------------------------------------

TEST_F(DataRightsTest, ASalesmanSeesOnlyHisPartiesAndTheDocumentsHeEntered)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman);
    // Empty ids would turn the paths below into different ones, such as "/invoices/" with nothing
    // after it, and the 404 checks would no longer speak of the owner's records.
    ASSERT_FALSE(e.ownerSale.isEmpty());
    ASSERT_FALSE(e.salesmanSale.isEmpty());

    // A list request sent with both tokens: the salesman's rows are compared by value through
    // `key`, the owner's just by count. The owner's count shows that the rows exist and were held
    // back from the salesman.
    struct Case
    {
        const char *name;
        QString path;
        const char *key;
        QStringList salesmanSees;
        int ownerCount;
    };
    // The second path sends `from` and `to` without values, and both sales are still expected, so
    // an empty bound does not narrow the list. Filtering by Sharma gives the salesman an empty
    // list with status 200, not an error: a filter hides what a path by id answers with 404.
    const Case lists[] = {
        {"parties", QStringLiteral("/parties"), "name", {QStringLiteral("Anita Desai")}, 3},
        {"documents", QStringLiteral("/invoices?type=sale&from&to"), "number", {QStringLiteral("SM-1")}, 2},
        {"documents of a month",
         QStringLiteral("/invoices?from=2024-05-01&to=2024-05-31"),
         "number",
         {QStringLiteral("SM-1")},
         2},
        {"documents of another's party", QStringLiteral("/invoices?partyId=") + e.sharma, "number", {}, 1},
        {"payments", QStringLiteral("/payments?type=in"), "partyName", {QStringLiteral("Anita Desai")}, 2},
    };
    for (const Case &c : lists) {
        SCOPED_TRACE(c.name);
        const Answer mine = call("GET", c.path, salesman);
        // Stops the whole test, not just this row, as an answer with another status has no rows
        // worth comparing.
        ASSERT_EQ(mine.status, 200);
        EXPECT_EQ(namesIn(mine.array(), c.key), c.salesmanSees);
        EXPECT_EQ(call("GET", c.path, owner).array().size(), c.ownerCount);
    }

    // Another's records read, change and delete as if they did not exist, and nothing changes.
    struct Single
    {
        // The requests without a body leave `body` as a null JSON value.
        QByteArray method;
        QString path;
        QJsonValue body;
    };
    // The PATCH is the salesman trying to take Sharma over by assigning her to himself; "sub" in
    // the token payload is his user id. The PUT would bring the owner's sale down from 700 to 1.
    // The reads after the loop look for traces of both.
    const Single singles[] = {
        {"GET", QStringLiteral("/parties/") + e.sharma, {}},
        {"PATCH", QStringLiteral("/parties/") + e.sharma,
         QJsonObject {
             {QStringLiteral("assignedUserId"), tokenPayload(salesman).value(QStringLiteral("sub"))}}},
        {"DELETE", QStringLiteral("/parties/") + e.sharma, {}},
        {"GET", QStringLiteral("/invoices/") + e.ownerSale, {}},
        {"PUT", QStringLiteral("/invoices/") + e.ownerSale,
         QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("lines"), linesComingTo(1)}}},
        {"DELETE", QStringLiteral("/invoices/") + e.ownerSale, {}},
        {"GET", QStringLiteral("/payments/") + e.ownerPayment, {}},
        {"GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + e.ownerSale, {}},
    };
    for (const Single &c : singles) {
        SCOPED_TRACE(qPrintable(QString::fromLatin1(c.method) + QLatin1Char(' ') + c.path));
        EXPECT_EQ(call(c.method, c.path, salesman, c.body).status, 404);
    }
    // Covers the PUT and the DELETE together: a changed sale would come to 1, and a deleted one
    // would have no total and read as 0.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/") + e.ownerSale, owner)
                  .object()
                  .value(QStringLiteral("total"))
                  .toDouble(),
              700);
    // Sharma started without an assigned user, so the key turning up would mean the salesman's
    // PATCH went through in spite of its 404.
    EXPECT_FALSE(call("GET", QStringLiteral("/parties/") + e.sharma, owner)
                     .object()
                     .contains(QStringLiteral("assignedUserId")));
    // The same two kinds of path with his own sale answer 200, which shows that the 404s above
    // come from whose record it is and not from how the request is built.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/") + e.salesmanSale, salesman).status, 200);
    EXPECT_EQ(
        call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + e.salesmanSale, salesman)
            .status,
        200);

    // He cannot bill a party he does not see.
    const Answer billed = call("POST", QStringLiteral("/invoices"), salesman,
                               QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                            {QStringLiteral("partyId"), e.sharma}});
    // 400 and not 404, since the party is named in the body. The message is worded as for a party
    // that does not exist, so it does not tell him that Sharma is there.
    EXPECT_EQ(billed.status, 400);
    EXPECT_EQ(billed.errorMessage(), QStringLiteral("The party does not exist."));
}

// The search and the dashboard gather from several kinds of record in one answer, so parties,
// invoices, payments and totals are checked apart.
TEST_F(DataRightsTest, SearchAndDashboardKeepToTheSalesmansDataAndShowHimNoBank)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    enterDocuments(owner, salesman);

    const auto search = [&](const QString &token, const QString &text) {
        return call("GET", QStringLiteral("/search?q=") + text, token).object();
    };
    // The search text is in lower case while the names start with a capital. The search for
    // "anita" below does find her payment, so an empty result here is down to the rule and not to
    // the case of the letters.
    EXPECT_TRUE(
        search(salesman, QStringLiteral("sharma")).value(QStringLiteral("parties")).toArray().isEmpty());
    EXPECT_EQ(
        namesIn(search(salesman, QStringLiteral("-1")).value(QStringLiteral("invoices")).toArray(), "number"),
        QStringList {QStringLiteral("SM-1")});
    EXPECT_EQ(search(salesman, QStringLiteral("anita")).value(QStringLiteral("payments")).toArray().size(),
              1);
    EXPECT_EQ(search(owner, QStringLiteral("-1")).value(QStringLiteral("invoices")).toArray().size(), 2);

    const QString month = QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31");
    const QJsonObject his = call("GET", month, salesman).object();
    EXPECT_FALSE(his.contains(QStringLiteral("bankBalance")));
    EXPECT_FALSE(his.contains(QStringLiteral("cashInHand")));
    EXPECT_EQ(his.value(QStringLiteral("sales")).toObject().value(QStringLiteral("total")).toDouble(), 700);
    // Anita alone, who owes 700 - 100 = 600. Sharma owes as much but is not his party.
    EXPECT_EQ(his.value(QStringLiteral("receivableParties")).toInt(), 1);
    const QJsonObject all = call("GET", month, owner).object();
    // The payments entered above name no bank account and leave this figure as it is; the last
    // test finds the same 25000 without having entered anything. The sales are 700 + 700 = 1400.
    EXPECT_EQ(all.value(QStringLiteral("bankBalance")).toDouble(), 25000);
    EXPECT_EQ(all.value(QStringLiteral("sales")).toObject().value(QStringLiteral("total")).toDouble(), 1400);
}

// One rule for what he sees: his parties, the documents he entered and those of his parties, never the
// purchase side. The owner's sale to the salesman's party is in every figure he is shown, and they agree.
TEST_F(DataRightsTest, TheOwnersSaleToTheSalesmansPartyIsInEveryFigureHeSeesAndNoPurchaseIs)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman); // his sale of 700 and payment of 100 for Anita
    QString rice;
    for (const QJsonValue &item : call("GET", QStringLiteral("/items?type=product"), owner).array()) {
        if (item.toObject().value(QStringLiteral("name")).toString().startsWith(QLatin1String("Basmati")))
            rice = item.toObject().value(QStringLiteral("id")).toString();
    }
    // Without the item's id the lines below would not be tied to an item, and the history checks
    // at the end would have nothing to find.
    ASSERT_FALSE(rice.isEmpty());
    const auto document = [&](const QString &type, const QString &party, const QString &number,
                              double price) {
        // A failed status is an EXPECT here because gtest's ASSERT macros return without a value
        // and cannot be used in a lambda that returns a string. The caller makes up for it by
        // asserting on HasFailure() after the three documents.
        const Answer a =
            call("POST", QStringLiteral("/invoices"), owner,
                 QJsonObject {
                     {QStringLiteral("type"), type},
                     {QStringLiteral("number"), number},
                     {QStringLiteral("partyId"), party},
                     {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-03")},
                     {QStringLiteral("lines"),
                      QJsonArray {QJsonObject {{QStringLiteral("itemId"), rice},
                                               {QStringLiteral("name"), QStringLiteral("Basmati Rice 5 kg")},
                                               {QStringLiteral("quantity"), 1},
                                               {QStringLiteral("price"), price}}}}});
        EXPECT_EQ(a.status, 201) << a.errorMessage().toStdString();
        return idOf(a);
    };
    // By the owner: a sale to Anita (his party), a purchase from her, a sale to Sharma (not his).
    document(QStringLiteral("sale"), e.anita, QStringLiteral("OWN-2"), 994);
    // The purchase from Anita is what tells the two views apart: it lowers her balance by 300 in
    // the owner's books and must leave no mark on what the salesman is shown, though she is his
    // party.
    document(QStringLiteral("purchase"), e.anita, QStringLiteral("PW/778"), 300);
    document(QStringLiteral("sale"), e.sharma, QStringLiteral("OWN-3"), 50);
    // Every figure from here on is a sum over these documents, so with one missing the rest would
    // fail for the wrong reason.
    ASSERT_FALSE(HasFailure());

    // The owner's books: Anita owes 700 - 100 + 994 - 300.
    double ownersAnita = 0;
    for (const QJsonValue &party : call("GET", QStringLiteral("/parties"), owner).array()) {
        if (party.toObject().value(QStringLiteral("id")).toString() == e.anita)
            ownersAnita = party.toObject().value(QStringLiteral("balance")).toDouble();
    }
    EXPECT_DOUBLE_EQ(ownersAnita, 1294);

    // His: the same entries but the purchase, in his list, her page, her transactions and his dashboard.
    const double seen = 700 - 100 + 994;
    // The figure to find is 700 - 100 + 994 = 1594, that is the owner's 1294 with the 300 of the
    // purchase put back. The list and the single read are checked apart, so that the two cannot
    // drift from each other unnoticed.
    const QJsonArray parties = call("GET", QStringLiteral("/parties"), salesman).array();
    // An ASSERT because the next line reads parties[0].
    ASSERT_EQ(parties.size(), 1);
    EXPECT_DOUBLE_EQ(parties[0].toObject().value(QStringLiteral("balance")).toDouble(), seen);
    EXPECT_DOUBLE_EQ(call("GET", QStringLiteral("/parties/") + e.anita, salesman)
                         .object()
                         .value(QStringLiteral("balance"))
                         .toDouble(),
                     seen);
    const QJsonArray entries =
        call("GET", QStringLiteral("/parties/") + e.anita + QStringLiteral("/transactions"), salesman)
            .array();
    // By day: his sale, the owner's, his payment of today.
    EXPECT_EQ(namesIn(entries, "type"),
              (QStringList {QStringLiteral("Opening Balance"), QStringLiteral("Sale"), QStringLiteral("Sale"),
                            QStringLiteral("Payment-In")}));
    ASSERT_FALSE(entries.isEmpty());
    // The last row must close on the same figure as the party's page: 0 opening + 700 + 994 - 100
    // = 1594. A purchase left out of the rows but still counted in the balance would show up here
    // as 1294.
    EXPECT_DOUBLE_EQ(entries.last().toObject().value(QStringLiteral("balance")).toDouble(), seen);
    const QJsonObject dashboard =
        call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), salesman).object();
    // The receivable takes in the payment although that is not of May 2024, so the range in the
    // path does not cut it. The sales total does go by the range and leaves payments out: 700 +
    // 994 = 1694.
    EXPECT_DOUBLE_EQ(dashboard.value(QStringLiteral("receivable")).toDouble(), seen);
    EXPECT_EQ(dashboard.value(QStringLiteral("receivableParties")).toInt(), 1);
    EXPECT_DOUBLE_EQ(
        dashboard.value(QStringLiteral("sales")).toObject().value(QStringLiteral("total")).toDouble(),
        700 + 994);
    // Newest first by document date: OWN-2 is of 3 May, SM-1 of 2 May. OWN-3 is missing because
    // Sharma is not his party, PW/778 because it is a purchase.
    EXPECT_EQ(namesIn(call("GET", QStringLiteral("/invoices?from&to"), salesman).array(), "number"),
              (QStringList {QStringLiteral("OWN-2"), QStringLiteral("SM-1")}));

    // The item's history: the opening and the sale he sees; not the purchase, not another customer's sale.
    const auto history = [&](const QString &token) {
        // Joins type and reference into one string per row. The opening row has no reference, so
        // it comes out as "opening " with a trailing space, and the expected lists must keep that
        // space.
        QStringList lines;
        for (const QJsonValue &row :
             call("GET", QStringLiteral("/items/") + rice + QStringLiteral("/movements"), token).array())
            lines.append(row.toObject().value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                         + row.toObject().value(QStringLiteral("reference")).toString());
        return lines;
    };
    // Newest first: the opening stock is of today.
    EXPECT_EQ(history(salesman), (QStringList {QStringLiteral("opening "), QStringLiteral("sale OWN-2")}));
    // The three documents share the date 2024-05-03, so here the order is the reverse of their
    // entry: OWN-2, PW/778, OWN-3 read backwards.
    EXPECT_EQ(history(owner),
              (QStringList {QStringLiteral("opening "), QStringLiteral("sale OWN-3"),
                            QStringLiteral("purchase PW/778"), QStringLiteral("sale OWN-2")}));

    // Not kept to his own data, he sees every party and its sales, still without the purchase side: Sharma
    // owes 700 - 100 + 50.
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("salesmanOwnDataOnly"), false}}}})
                  .status,
              200);
    // The setting widens which parties he sees, not which side of the books: Anita stays at 1594
    // and does not drop to the owner's 1294.
    for (const QJsonValue &party : call("GET", QStringLiteral("/parties"), salesman).array()) {
        if (party.toObject().value(QStringLiteral("id")).toString() == e.anita) {
            EXPECT_DOUBLE_EQ(party.toObject().value(QStringLiteral("balance")).toDouble(), seen);
        }
    }
    const QJsonObject everyone =
        call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), salesman).object();
    // 1594 for Anita and 650 for Sharma make 2244. Two parties owe, although he now sees three;
    // the third has nothing open.
    EXPECT_DOUBLE_EQ(everyone.value(QStringLiteral("receivable")).toDouble(), seen + 650);
    EXPECT_EQ(everyone.value(QStringLiteral("receivableParties")).toInt(), 2);
    // Nothing may be left in the payable figure either, as it would give the purchase side away.
    EXPECT_DOUBLE_EQ(everyone.value(QStringLiteral("payable")).toDouble(), 0);
}

// "At once" means with the token he already has: it is fetched before the setting changes and not
// renewed, so the rule has to be looked up when a request comes in and cannot be fixed at login.
TEST_F(DataRightsTest, TurningTheSettingOffShowsTheSalesmanEveryonesDataAtOnce)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman);
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("salesmanOwnDataOnly"), false}}}})
                  .status,
              200);
    // The same requests give him 1 party and 1 sale while the setting is on, as the first test
    // shows. These are now the owner's counts.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), salesman).array().size(), 3);
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), salesman).array().size(), 2);
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/") + e.ownerSale, salesman).status, 200);
    // The bank stays hidden from his role.
    EXPECT_FALSE(call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), salesman)
                     .object()
                     .contains(QStringLiteral("bankBalance")));
}

// Follows one party through its assignment: created by the salesman, who names the owner as its
// user, then changed by him, then by the owner. A salesman's assignedUserId is passed over without
// an error, so the checks look at the value in the answer and not just at the status.
TEST_F(DataRightsTest, APartyASalesmanAddsIsHisAndOnlyAnAdministratorReassignsIt)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const QString salesmanId = tokenPayload(salesman).value(QStringLiteral("sub")).toString();
    const QString ownerId = tokenPayload(owner).value(QStringLiteral("sub")).toString();
    const Answer added = call("POST", QStringLiteral("/parties"), salesman,
                              QJsonObject {{QStringLiteral("name"), QStringLiteral("Walk-in")},
                                           {QStringLiteral("assignedUserId"), ownerId}});
    ASSERT_EQ(added.status, 201);
    // The body asked for the owner's id. The party goes to the salesman all the same, or he would
    // lose sight of it on creating it.
    EXPECT_EQ(added.object().value(QStringLiteral("assignedUserId")).toString(), salesmanId);
    EXPECT_EQ(added.object().value(QStringLiteral("assignedUserName")).toString(),
              QStringLiteral("Demo Salesman"));
    const QString path = QStringLiteral("/parties/") + idOf(added);
    // His own change cannot hand it away.
    EXPECT_EQ(call("PATCH", path, salesman, QJsonObject {{QStringLiteral("assignedUserId"), ownerId}})
                  .object()
                  .value(QStringLiteral("assignedUserId"))
                  .toString(),
              salesmanId);
    // The owner can, and then the salesman no longer sees it.
    EXPECT_EQ(call("PATCH", path, owner, QJsonObject {{QStringLiteral("assignedUserId"), ownerId}})
                  .object()
                  .value(QStringLiteral("assignedUserName"))
                  .toString(),
              QStringLiteral("Demo Owner"));
    // The party still exists and the path is the one he used a moment ago; just the assignment has
    // changed.
    EXPECT_EQ(call("GET", path, salesman).status, 404);
    // The owner may reassign, but just to a login of the company. An unknown id is refused, so
    // that a party does not end up with a user who is not there.
    const Answer stranger = call("PATCH", path, owner,
                                 QJsonObject {{QStringLiteral("assignedUserId"), QStringLiteral("nobody")}});
    EXPECT_EQ(stranger.status, 400);
    EXPECT_EQ(stranger.errorMessage(), QStringLiteral("assignedUserId is not a login of this company."));
}

// --- Fields the service keeps
// -----------------------------------------------------------------------------------

TEST_F(DataRightsTest, FieldsTheServiceKeepsAreIgnoredOnWrite)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    // No documents are entered in this test, so Anita has nothing open and her true balance is 0,
    // as the first case expects.
    const QString anita = firstPartyId(salesman);
    // A write whose body carries the forged fields, and the value `kept` that `key` must have in
    // the answer. A null `kept` would stand for a key that is absent, which QJsonObject reports as
    // undefined.
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        QJsonObject body;
        const char *key;
        QJsonValue kept;
    };
    // Sent along with each case, even where a field does not belong to that kind of record. The
    // amounts are far from the true ones, so a forged balance or stock that got through could not
    // pass for the right figure.
    const QJsonObject forged {{QStringLiteral("balance"), -99999},
                              {QStringLiteral("createdAt"), QStringLiteral("1999-01-01T00:00:00Z")},
                              {QStringLiteral("createdBy"), QStringLiteral("someone-else")},
                              {QStringLiteral("stockQty"), 1e6},
                              {QStringLiteral("lowStock"), true},
                              {QStringLiteral("linkedAmount"), 5000},
                              {QStringLiteral("loyaltyPoints"), 900}};
    // Takes the body by value and returns the filled copy, so `forged` stays the same from case to
    // case. On a clash the forged value would win.
    const auto with = [&forged](QJsonObject body) {
        for (auto it = forged.begin(); it != forged.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    // The figures follow from the opening values in the same body: a party opened with 300 has a
    // balance of 300, an item opened with 12 has a stock of 12, and a sale of 500 with 200
    // received leaves 500 - 200 = 300 open.
    const Case cases[] = {
        {"salesman sets his party's balance", "PATCH", QStringLiteral("/parties/") + anita, with({}),
         "balance", 0},
        {"new party", "POST", QStringLiteral("/parties"),
         with({{QStringLiteral("name"), QStringLiteral("New")}, {QStringLiteral("openingBalance"), 300}}),
         "balance", 300},
        {"new party's points", "POST", QStringLiteral("/parties"),
         with({{QStringLiteral("name"), QStringLiteral("New 2")}, {QStringLiteral("loyaltyOpening"), 4}}),
         "loyaltyPoints", 4},
        {"new item's stock", "POST", QStringLiteral("/items"),
         with({{QStringLiteral("name"), QStringLiteral("Pen")}, {QStringLiteral("openingQty"), 12}}),
         "stockQty", 12},
        {"new item's low-stock verdict", "POST", QStringLiteral("/items"),
         with({{QStringLiteral("name"), QStringLiteral("Ink")}, {QStringLiteral("minStock"), 1}}), "lowStock",
         true},
        {"document's open amount", "POST", QStringLiteral("/invoices"),
         with({{QStringLiteral("type"), QStringLiteral("sale")},
               {QStringLiteral("lines"), linesComingTo(500)},
               {QStringLiteral("received"), 200}}),
         "balance", 300},
        {"document's linked amount", "POST", QStringLiteral("/invoices"),
         with({{QStringLiteral("type"), QStringLiteral("sale")}}), "linkedAmount", 0},
        {"bank balance", "POST", QStringLiteral("/bank-accounts"),
         with({{QStringLiteral("name"), QStringLiteral("Savings")}, {QStringLiteral("openingBalance"), 10}}),
         "balance", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The login is picked by the case's name: one that starts with "salesman" is sent with his
        // token, the others with the owner's. Renaming a case can therefore change who sends it.
        const Answer answer =
            call(c.method, c.path, QByteArray(c.name).startsWith("salesman") ? salesman : owner, c.body);
        // The cases mix POST and PATCH, so any status below 300 will do here.
        ASSERT_LT(answer.status, 300) << qPrintable(answer.errorMessage());
        EXPECT_EQ(answer.object().value(QLatin1String(c.key)),
                  c.kept.isNull() ? QJsonValue(QJsonValue::Undefined) : c.kept);
        EXPECT_NE(answer.object().value(QStringLiteral("createdAt")).toString(),
                  QStringLiteral("1999-01-01T00:00:00Z"));
        EXPECT_NE(answer.object().value(QStringLiteral("createdBy")).toString(),
                  QStringLiteral("someone-else"));
        // What was answered is what is kept.
        const QString id = idOf(answer);
        // A POST path is already the collection. For the PATCH the last part is cut off:
        // "/parties/<id>" becomes "/parties", and the id from the answer is put back on the next
        // line.
        const QString base = c.method == "POST" ? c.path : c.path.section(QLatin1Char('/'), 0, -2);
        EXPECT_EQ(call("GET", base + QLatin1Char('/') + id, owner).object().value(QLatin1String(c.key)),
                  answer.object().value(QLatin1String(c.key)));
    }

    // A kept figure follows its opening figure when that changes, and a replacing PUT keeps the creator.
    const QString party = idOf(call("POST", QStringLiteral("/parties"), owner,
                                    QJsonObject {{QStringLiteral("name"), QStringLiteral("Moved")},
                                                 {QStringLiteral("openingBalance"), 100}}));
    // Two things in one request: the balance moves with the opening figure from 100 to 250, and
    // the 7 sent as the balance is passed over.
    EXPECT_EQ(call("PATCH", QStringLiteral("/parties/") + party, owner,
                   QJsonObject {{QStringLiteral("openingBalance"), 250}, {QStringLiteral("balance"), 7}})
                  .object()
                  .value(QStringLiteral("balance"))
                  .toDouble(),
              250);
    // A sale without a party, so the salesman can see it for one reason alone: he created it. The
    // read at the end of the test rests on that.
    const QString sale = idOf(call("POST", QStringLiteral("/invoices"), salesman,
                                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}}));
    // A PUT replaces the whole document, which makes it the likeliest place to lose or overwrite
    // the creator. The body names the owner as such.
    const Answer replaced =
        call("PUT", QStringLiteral("/invoices/") + sale, salesman,
             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                          {QStringLiteral("createdBy"), tokenPayload(owner).value(QStringLiteral("sub"))}});
    ASSERT_EQ(replaced.status, 200);
    EXPECT_EQ(replaced.object().value(QStringLiteral("createdBy")),
              tokenPayload(salesman).value(QStringLiteral("sub")));
    // Had the creator passed to the owner, nothing would tie this sale to the salesman any more
    // and this would be a 404.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/") + sale, salesman).status, 200);
}


// --- Reminders and messages keep to the salesman's parties and messages
// ---------------------------------------------------------

TEST_F(DataRightsTest, RemindersAndMessagesKeepToTheSalesmansPartiesAndMessages)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman);
    ASSERT_FALSE(e.ownerSale.isEmpty());
    ASSERT_FALSE(e.salesmanSale.isEmpty());

    // Both sales are long overdue.
    const QStringList ownerSees = namesIn(call("GET", QStringLiteral("/reminders/payments"), owner).array());
    // Both sales are dated 2024-05-02 and 600 is open on either, so the owner gets a row for
    // Sharma and one for Anita. A size of 1 in the checks below also rules out a second row for
    // the same party.
    const QStringList salesmanSees =
        namesIn(call("GET", QStringLiteral("/reminders/payments"), salesman).array());
    EXPECT_TRUE(ownerSees.filter(QStringLiteral("Sharma")).size() == 1) << qPrintable(ownerSees.join(u','));
    EXPECT_TRUE(ownerSees.filter(QStringLiteral("Anita")).size() == 1);
    EXPECT_TRUE(salesmanSees.filter(QStringLiteral("Sharma")).isEmpty()) << qPrintable(salesmanSees.join(u','));
    EXPECT_EQ(salesmanSees.filter(QStringLiteral("Anita")).size(), 1);
    // No number of rows is asked for; whatever comes back must not point to the owner's sale.
    for (const QJsonValue &row : call("GET", QStringLiteral("/reminders/services"), salesman).array())
        EXPECT_NE(row[QStringLiteral("invoiceId")].toString(), e.ownerSale);

    // Set up by the owner before the first reminder, as the messages below go out by the whatsapp
    // channel.
    ASSERT_EQ(call("PUT", QStringLiteral("/integrations/whatsapp"), owner,
                   QJsonObject {{QStringLiteral("values"),
                                 QJsonObject {{QStringLiteral("phoneNumberId"), QStringLiteral("1234")},
                                              {QStringLiteral("accessToken"), QStringLiteral("EAAG-token-98765")}}}})
                  .status,
              200);
    const auto remind = [&](const QString &token, const QString &party) {
        return call("POST", QStringLiteral("/messages/reminders"), token,
                    QJsonObject {{QStringLiteral("partyId"), party},
                                 {QStringLiteral("amount"), 700},
                                 {QStringLiteral("channel"), QStringLiteral("whatsapp")},
                                 {QStringLiteral("phone"), QStringLiteral("9845012345")}});
    };
    EXPECT_EQ(remind(owner, e.sharma).status, 200);
    EXPECT_EQ(remind(salesman, e.anita).status, 200);
    // The party is named in the body, hence 400; the invoice in the next check is part of the
    // path, hence 404. Billing and reading in the first test answer in the same way.
    EXPECT_EQ(remind(salesman, e.sharma).status, 400) << "not his party";
    EXPECT_EQ(call("POST", QStringLiteral("/messages/invoices/") + e.ownerSale, salesman,
                   QJsonObject {{QStringLiteral("channel"), QStringLiteral("whatsapp")},
                                {QStringLiteral("phone"), QStringLiteral("9845012345")}})
                  .status,
              404)
        << "not his invoice";

    const QStringList ownerLog = namesIn(call("GET", QStringLiteral("/messages"), owner).array(), "partyName");
    const QStringList salesmanLog =
        namesIn(call("GET", QStringLiteral("/messages"), salesman).array(), "partyName");
    // Of the four attempts two were accepted, one from either login. The refused ones must leave
    // no entry in the log.
    EXPECT_EQ(ownerLog.size(), 2);
    // An ASSERT because the next line reads salesmanLog[0].
    ASSERT_EQ(salesmanLog.size(), 1);
    EXPECT_TRUE(salesmanLog[0].startsWith(QLatin1String("Anita")));
}


// Three files cover the ways a file can be reached: one on the owner's sale, one as the firm's
// logo, one of the salesman's own.
TEST_F(DataRightsTest, FilesKeepToWhatTheSalesmanMaySeeAndHeMakesNoCompany)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman);
    const QString ownersScan = upload(owner, QStringLiteral("owners-bill.png"));
    const QString logo = upload(owner, QStringLiteral("logo.png"));
    const QString hisScan = upload(salesman, QStringLiteral("his-bill.png"));
    ASSERT_FALSE(ownersScan.isEmpty());
    ASSERT_FALSE(hisScan.isEmpty());
    // The scan is hidden from him through the document it hangs on, so it has to be attached
    // before the checks.
    ASSERT_EQ(attach(owner, e.ownerSale, ownersScan), 201);
    ASSERT_EQ(attach(salesman, e.salesmanSale, hisScan), 201);
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner, QJsonObject {{QStringLiteral("logoFileId"), logo}})
                  .status,
              200);

    // The logo is not in his list though he can read it by id below. The owner's list has all
    // three files.
    EXPECT_EQ(namesIn(call("GET", QStringLiteral("/files"), salesman).array()),
              QStringList {QStringLiteral("his-bill.png")});
    EXPECT_EQ(namesIn(call("GET", QStringLiteral("/files"), owner).array()).size(), 3);
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + ownersScan, salesman).status, 404);
    // The owner's read further down shows that the file is still there after this.
    EXPECT_EQ(call("DELETE", QStringLiteral("/files/") + ownersScan, salesman).status, 404);
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + logo, salesman).status, 200) << "the logo prints on his bills";
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + hisScan, salesman).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + ownersScan, owner).status, 200);

    // 403, not 404: creating a company is denied to his role outright, and there is no record
    // whose existence would have to be hidden.
    EXPECT_EQ(call("POST", QStringLiteral("/firms"), salesman,
                   QJsonObject {{QStringLiteral("firmName"), QStringLiteral("His Own Shop")},
                                {QStringLiteral("stateCode"), QStringLiteral("27")}})
                  .status,
              403);
}

// A salesman attaches files only to documents he may see, and only files he may read: attaching is no way to
// read another's file. Whatever the own-data setting, a purchase bill is not his, nor what hangs on it.
TEST_F(DataRightsTest, ASalesmanAttachesToAndReadsOnlyTheFilesOfDocumentsHeMaySee)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const Entered e = enterDocuments(owner, salesman);
    // Entered by the owner for Sharma, so while the setting is on it is out of the salesman's
    // reach twice over, by party and by type. With the setting off just the type is left to keep
    // it from him.
    const QString purchase = idOf(call("POST", QStringLiteral("/invoices"), owner,
                                       QJsonObject {{QStringLiteral("type"), QStringLiteral("purchase")},
                                                    {QStringLiteral("partyId"), e.sharma},
                                                    {QStringLiteral("lines"), linesComingTo(900)}}));
    ASSERT_FALSE(purchase.isEmpty());
    const QString ownersScan = upload(owner, QStringLiteral("owners-sale.png"));
    const QString purchaseScan = upload(owner, QStringLiteral("purchase-bill.png"));
    const QString hisScan = upload(salesman, QStringLiteral("his-note.png"));
    ASSERT_EQ(attach(owner, e.ownerSale, ownersScan), 201);
    // The two scans differ in when he may read them: the one on the owner's sale once the setting
    // is off, the one on the purchase in neither state. That is why the loop picks the file he
    // tries to attach by the setting.
    ASSERT_EQ(attach(owner, purchase, purchaseScan), 201);

    // The order matters: `false` comes last, so the setting is still off after the loop, and the
    // checks that follow it rely on that.
    for (const bool ownDataOnly : {true, false}) {
        SCOPED_TRACE(ownDataOnly);
        ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                       QJsonObject {{QStringLiteral("settings"),
                                     QJsonObject {{QStringLiteral("salesmanOwnDataOnly"), ownDataOnly}}}})
                      .status,
                  200);
        // Another's file attached to his own sale: refused, and the file stays out of his reach.
        EXPECT_EQ(attach(salesman, e.salesmanSale, ownDataOnly ? ownersScan : purchaseScan), 400);
        // His own file onto a document he may not see.
        EXPECT_EQ(attach(salesman, purchase, hisScan), 404);
        EXPECT_EQ(call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + purchase, salesman)
                      .status,
                  404);
        // Also shows that the refused attempt to hang this file on his own sale did not open it to
        // him.
        EXPECT_EQ(call("GET", QStringLiteral("/files/") + purchaseScan, salesman).status, 404);
        const QStringList listed = namesIn(call("GET", QStringLiteral("/files"), salesman).array());
        EXPECT_FALSE(listed.contains(QStringLiteral("purchase-bill.png"))) << qPrintable(listed.join(u','));
        // Asks for attachments without naming a document, so the purchase cannot slip in where no
        // owner id is there to be checked.
        for (const QJsonValue &attachment : call("GET", QStringLiteral("/attachments"), salesman).array())
            EXPECT_NE(attachment[QStringLiteral("ownerId")].toString(), purchase);
    }
    // Own data off, the owner's sale is his to see, and so is its file.
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + ownersScan, salesman).status, 200);
    // The same file was refused on the purchase; here both the document and the file are his to
    // see, so it goes through.
    EXPECT_EQ(attach(salesman, e.ownerSale, hisScan), 201);
    // Just the owner's own scan: the salesman's two attempts, one in each round of the loop, left
    // nothing behind.
    EXPECT_EQ(call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + purchase, owner)
                  .array()
                  .size(),
              1);
}

// His dashboard and statements hide the bank; so does the list he picks an account from.
TEST_F(DataRightsTest, ASalesmansBankAccountsCarryNoBalances)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const QJsonArray his = call("GET", QStringLiteral("/bank-accounts"), salesman).array();
    // With an empty list the loop would check nothing, and his[0] below needs a first row.
    ASSERT_FALSE(his.isEmpty());
    for (const QJsonValue &account : his) {
        // Absent, not zero, as on the dashboard. The name must stay, since that is what he picks
        // an account by.
        EXPECT_FALSE(account.toObject().contains(QStringLiteral("balance")));
        EXPECT_FALSE(account.toObject().contains(QStringLiteral("openingBalance")));
        EXPECT_FALSE(account[QStringLiteral("name")].toString().isEmpty());
    }
    const QString id = his[0][QStringLiteral("id")].toString();
    // The account read by id is a separate request from the list and has to hide the balance as
    // well.
    EXPECT_FALSE(call("GET", QStringLiteral("/bank-accounts/") + id, salesman)
                     .object()
                     .contains(QStringLiteral("balance")));
    // The same account does have a balance for the owner, so its absence above comes from the
    // salesman's role.
    EXPECT_EQ(call("GET", QStringLiteral("/bank-accounts/") + id, owner)
                  .object()[QStringLiteral("balance")]
                  .toDouble(),
              25000);
}

} // namespace
} // namespace orvane::test
