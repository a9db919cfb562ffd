/*
 * Sends requests by method, path and token through the fixture's call helper and checks the status
 * and JSON that come back, for parties, loans, invoices, files, search, the dashboard and stock. A
 * typical test creates records with POST, takes the id out of the answer, and then reads the same
 * data by another route, so that what was stored is checked and not merely what was echoed.
 * Expected counts and positions, such as three parties or the first item, lean on the data the
 * fixture starts with, so a change there moves the numbers here. ASSERT guards the steps that
 * later lines index into; EXPECT lets the rest run on.
 */
#include "devserver_fixture.h"

#include <QUrl>

namespace orvane::test {
namespace {

// Adds to the shared fixture a way to make an invoice on demand, which the attachment tests use as
// the owner of their links. The later suites need no such helper, so they are plain aliases of the
// base fixture.
class CollectionsTest : public DevServerTest
{
protected:
    // A new sale invoice of the first party; attachments need an owner that exists.
    QString newSale(const QString &token, const QString &number)
    {
        // The party is looked up on each call, so callers need to supply just a token and a
        // number. If the create is refused, the answer holds no id and the chain ends in an empty
        // string rather than a failure here; a caller that depends on the sale has to check for
        // that.
        const QString party = firstPartyId(token);
        return call("POST", QStringLiteral("/invoices"), token,
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                 {QStringLiteral("number"), number},
                                 {QStringLiteral("partyId"), party},
                                 {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-02")},
                                 {QStringLiteral("lines"), linesComingTo(100)}})
            .object()
            .value(QStringLiteral("id"))
            .toString();
    }
};

// --- Create, read, change and delete
// ------------------------------------------------------------------------

TEST_F(CollectionsTest, PartyLifeCycleWithDefaultsMergeAndDelete)
{
    // One party is taken through its whole life in this test, so the order matters: the reads
    // after the PATCH need the created record, and the 404 answers at the end need the DELETE to
    // have gone through.
    const QString token = ownerToken();
    // The body carries an id of its own on purpose, and leaves out the GST type and the additional
    // fields, so that the answer shows which values the server fills in or overrules.
    const Answer created = call("POST", QStringLiteral("/parties"), token,
                                QJsonObject {{QStringLiteral("name"), QStringLiteral("Gupta & Sons")},
                                             {QStringLiteral("phone"), QStringLiteral("9000000000")},
                                             {QStringLiteral("openingBalance"), 1500},
                                             {QStringLiteral("id"), QStringLiteral("chosen-by-client")}});
    ASSERT_EQ(created.status, 201);
    const QString id = idOf(created);
    // Ids are the server's to give. If the client's choice were honoured, a request could name a
    // record that already exists.
    EXPECT_NE(id, QStringLiteral("chosen-by-client"));
    const QJsonObject party = created.object();
    EXPECT_EQ(party.value(QStringLiteral("gstType")).toString(), QStringLiteral("unregistered"));
    EXPECT_TRUE(party.value(QStringLiteral("additionalFields")).isArray());
    // With no documents yet, the balance is the opening balance alone, 1500.
    EXPECT_EQ(party.value(QStringLiteral("balance")).toDouble(), 1500);

    // The PATCH sends the phone and nothing else. The name must survive it, which shows that the
    // fields are merged into the stored record and that the record is not replaced.
    const Answer changed = call("PATCH", QStringLiteral("/parties/") + id, token,
                                QJsonObject {{QStringLiteral("phone"), QStringLiteral("9111111111")}});
    ASSERT_EQ(changed.status, 200);
    EXPECT_EQ(changed.object().value(QStringLiteral("name")).toString(), QStringLiteral("Gupta & Sons"));
    // A fresh GET shows that the change was stored, since the PATCH answer by itself could be
    // built from the request.
    EXPECT_EQ(call("GET", QStringLiteral("/parties/") + id, token)
                  .object()
                  .value(QStringLiteral("phone"))
                  .toString(),
              QStringLiteral("9111111111"));

    // Parties change by PATCH; PUT is not their verb.
    EXPECT_EQ(call("PUT", QStringLiteral("/parties/") + id, token,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("X")}})
                  .status,
              404);
    // The first DELETE answers 200, and after it the id is unknown to GET and DELETE alike.
    // Deleting twice is therefore a 404, not a silent success, and a client that repeats a DELETE
    // has to expect that.
    EXPECT_EQ(call("DELETE", QStringLiteral("/parties/") + id, token).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/parties/") + id, token).status, 404);
    EXPECT_EQ(call("DELETE", QStringLiteral("/parties/") + id, token).status, 404);
}

// PUT is the counterpart of the merging PATCH above: a field missing from the body is dropped from
// the record, while the link to the parent loan is kept although the body does not mention it.
TEST_F(CollectionsTest, PutReplacesTheRecordKeepingItsIdAndParent)
{
    const QString token = ownerToken();
    const QString loan = idOf(call("POST", QStringLiteral("/loan-accounts"), token,
                                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Car loan")}}));
    // The description is there to be lost: the PUT below leaves it out. The transaction is created
    // under its loan's path but is later addressed by its own id under /loan-transactions.
    const Answer txn =
        call("POST", QStringLiteral("/loan-accounts/") + loan + QStringLiteral("/transactions"), token,
             QJsonObject {{QStringLiteral("kind"), QStringLiteral("increase")},
                          {QStringLiteral("principal"), 1000},
                          {QStringLiteral("description"), QStringLiteral("March")}});
    ASSERT_EQ(txn.status, 201);
    const Answer replaced = call("PUT", QStringLiteral("/loan-transactions/") + idOf(txn), token,
                                 QJsonObject {{QStringLiteral("kind"), QStringLiteral("increase")},
                                              {QStringLiteral("principal"), 1200}});
    ASSERT_EQ(replaced.status, 200);
    // The absence of the key is checked, not an empty value, because a merge would have left
    // "March" in place.
    EXPECT_FALSE(replaced.object().contains(QStringLiteral("description")));
    // The PUT body names no loan, so this value can come from nowhere but the record being
    // replaced. Without it the transaction would drop out of its loan's statement.
    EXPECT_EQ(replaced.object().value(QStringLiteral("loanAccountId")).toString(), loan);

    // Reading the statement back through the loan shows that the replacement happened in place:
    // had the PUT added a record, there would be three rows instead of two.
    const QJsonArray list =
        call("GET", QStringLiteral("/loan-accounts/") + loan + QStringLiteral("/transactions"), token)
            .array();
    // The statement: the opening balance, then the one transaction as it was replaced.
    ASSERT_EQ(list.size(), 2);
    // Row 0 is the opening balance, which is listed although this loan was created without one, so
    // the transaction sits at index 1 with the new principal of 1200 in place of 1000.
    EXPECT_EQ(list[1].toObject().value(QStringLiteral("principal")).toDouble(), 1200);
    // An unknown loan is a 404 and not an empty list, so a wrong id can be told from a loan with
    // little to show.
    EXPECT_EQ(call("GET", QStringLiteral("/loan-accounts/nope/transactions"), token).status, 404);
}

// A loan's rows in the cash list name the loan they belong to, so that each opens it.
TEST_F(CollectionsTest, LoanRowsInTheCashListNameTheirLoan)
{
    const QString token = ownerToken();
    // The opening balance of 5000 matters here: it is the money received from the loan and makes
    // the first of the two cash rows expected below.
    const QString loan =
        idOf(call("POST", QStringLiteral("/loan-accounts"), token,
                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Car loan")},
                               {QStringLiteral("openingBalance"), 5000},
                               {QStringLiteral("balanceDate"), QStringLiteral("2026-04-01")}}));
    // Principal 1000 and interest 50 are sent in one payment, and they must make one cash row
    // between them, not two.
    ASSERT_EQ(call("POST", QStringLiteral("/loan-accounts/") + loan + QStringLiteral("/transactions"), token,
                   QJsonObject {{QStringLiteral("kind"), QStringLiteral("payment")},
                                {QStringLiteral("principal"), 1000},
                                {QStringLiteral("interest"), 50},
                                {QStringLiteral("date"), QStringLiteral("2026-04-05")}})
                  .status,
              201);
    const QJsonArray rows = call("GET", QStringLiteral("/cash-in-hand"), token)
                                .object()
                                .value(QStringLiteral("transactions"))
                                .toArray();
    // Rows from other sources are skipped. Those marked as loan rows must name some loan, and the
    // ones naming this loan are counted, so the test would still hold if the cash list had rows of
    // further loans.
    int ours = 0;
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(QStringLiteral("source")).toString() != QStringLiteral("loan"))
            continue;
        const QString named = row.toObject().value(QStringLiteral("loanAccountId")).toString();
        EXPECT_FALSE(named.isEmpty());
        if (named == loan)
            ++ours;
    }
    // Two rows: the 5000 received when the loan opened and the one payment. A count of three would
    // mean that interest had been split off, and a count of one that the opening money or the
    // payment was missing.
    EXPECT_EQ(ours, 2) << "the loan received and its payment";
}

// Some saves answer with the whole collection instead of the saved record, so that a client can
// redraw its list without a second request. The test covers party groups, currencies and
// attachments, whose lists differ in what they are limited to.
TEST_F(CollectionsTest, SavesThatAnswerTheWholeListIncludeCounts)
{
    const QString token = ownerToken();
    const Answer groups = call("POST", QStringLiteral("/party-groups"), token,
                               QJsonObject {{QStringLiteral("name"), QStringLiteral("Retail")}});
    ASSERT_EQ(groups.status, 201);
    // The check on the array comes before index 0 is read. The new group is at index 0 because no
    // group exists before it, as the size of 1 after the rename confirms.
    ASSERT_TRUE(groups.body.isArray());
    const QString groupId = groups.array()[0].toObject().value(QStringLiteral("id")).toString();
    // The answer is not looked at here; if this party were not stored in the group, the count of 1
    // expected after the rename would fail.
    call("POST", QStringLiteral("/parties"), token,
         QJsonObject {{QStringLiteral("name"), QStringLiteral("Member shop")},
                      {QStringLiteral("groupId"), groupId}});
    const QJsonArray renamed = call("PATCH", QStringLiteral("/party-groups/") + groupId, token,
                                    QJsonObject {{QStringLiteral("name"), QStringLiteral("Retailers")}})
                                   .array();
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Retailers"));
    // The count is not part of what was sent in the PATCH. It has to be worked out from the
    // parties that point at the group, here the single member added a moment ago.
    EXPECT_EQ(renamed[0].toObject().value(QStringLiteral("partyCount")).toInt(), 1);

    // One PUT on the collection adds a currency or changes the one with the same code.
    for (double rate : {83.2, 84.0}) {
        // The first round adds USD at 83.2 and the second finds the same code and sets 84.0. The
        // list has one entry after both rounds, and the status is 200 both times, so the answer
        // does not tell an added currency from a changed one.
        const Answer currencies = call("PUT", QStringLiteral("/currencies"), token,
                                       QJsonObject {{QStringLiteral("code"), QStringLiteral("USD")},
                                                    {QStringLiteral("symbol"), QStringLiteral("$")},
                                                    {QStringLiteral("rate"), rate}});
        ASSERT_EQ(currencies.status, 200);
        ASSERT_EQ(currencies.array().size(), 1);
        EXPECT_EQ(currencies.array()[0].toObject().value(QStringLiteral("rate")).toDouble(), rate);
    }

    // Attaching answers the owner's attachments only.
    const QString file = idOf(call("POST", QStringLiteral("/files"), token,
                                   QJsonObject {{QStringLiteral("name"), QStringLiteral("a.png")},
                                                {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                                {QStringLiteral("dataBase64"), QString()}}));
    // Without a stored file the attachments below could not be made, and the final count would
    // fail for a reason that is hard to see.
    ASSERT_FALSE(file.isEmpty());
    const QString first = newSale(token, QStringLiteral("ATT-1"));
    const QString second = newSale(token, QStringLiteral("ATT-2"));
    ASSERT_FALSE(second.isEmpty());
    // One file is linked once to the first sale and twice to the second. This shows that a file
    // can serve several owners and that linking it again to the same owner adds another
    // attachment.
    for (const QString &owner : {first, second, second}) {
        call("POST", QStringLiteral("/attachments"), token,
             QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                          {QStringLiteral("ownerId"), owner},
                          {QStringLiteral("fileId"), file}});
    }
    // Three links exist in total; asking for the second sale must give its two. An answer of 3
    // would mean that the owner in the query was ignored.
    EXPECT_EQ(
        call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + second, token).array().size(),
        2);
}

// --- Files and attachments
// -----------------------------------------------------------------------------------

TEST_F(CollectionsTest, FilesKeepTheirBytesAndAttachmentsDescribeTheirFile)
{
    const QString token = ownerToken();
    // The length is given because the data is binary and not text: 8 bytes up to the second line
    // feed and 14 for the words after them make 22. The first byte lies outside ASCII and there
    // are control characters, so a path that treated the content as text would spoil it.
    const QByteArray bytes("\x89PNG\r\n\x1a\n-picture-bytes", 22);
    const Answer uploaded =
        call("POST", QStringLiteral("/files"), token,
             QJsonObject {{QStringLiteral("name"), QStringLiteral("logo.png")},
                          {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                          {QStringLiteral("dataBase64"), QString::fromLatin1(bytes.toBase64())}});
    ASSERT_EQ(uploaded.status, 201);
    // The size counts the 22 decoded bytes, not the longer Base64 text that was sent.
    EXPECT_EQ(uploaded.object().value(QStringLiteral("size")).toInt(), bytes.size());
    const QJsonObject stored = call("GET", QStringLiteral("/files/") + idOf(uploaded), token).object();
    // The two sides are compared as decoded bytes, so the test does not depend on how the server
    // writes its Base64.
    EXPECT_EQ(QByteArray::fromBase64(stored.value(QStringLiteral("dataBase64")).toString().toLatin1()),
              bytes);

    const QString sale = newSale(token, QStringLiteral("ATT-3"));
    const Answer attached = call("POST", QStringLiteral("/attachments"), token,
                                 QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                              {QStringLiteral("ownerId"), sale},
                                              {QStringLiteral("fileId"), idOf(uploaded)}});
    ASSERT_EQ(attached.status, 201);
    // Attaching answers the owner's list. The sale is new, so its one link is at index 0.
    const QJsonObject link = attached.array()[0].toObject();
    // The request gave nothing but the file's id. Name, type and size are taken from the file, so
    // that a list of attachments can be shown without fetching the contents.
    EXPECT_EQ(link.value(QStringLiteral("name")).toString(), QStringLiteral("logo.png"));
    EXPECT_EQ(link.value(QStringLiteral("mimeType")).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(link.value(QStringLiteral("size")).toInt(), bytes.size());

    struct Case
    {
        const char *name;
        QString path;
        QJsonObject body;
        int status;
    };
    // Each row breaks one rule and keeps the rest of its body valid. The size case sends 5 * 1024
    // * 1024 + 1 = 5242881 bytes, one more than 5 MiB, and gets 413, while the others get 400. The
    // payment and expense rows pass the id of a real invoice, so the owner has to be looked up
    // among records of the type that was named; finding the id somewhere is not enough.
    const Case refused[] = {
        {"not Base64", QStringLiteral("/files"),
         QJsonObject {{QStringLiteral("name"), QStringLiteral("x")},
                      {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                      {QStringLiteral("dataBase64"), QStringLiteral("%%%")}},
         400},
        {"over 5 MiB", QStringLiteral("/files"),
         QJsonObject {
             {QStringLiteral("name"), QStringLiteral("x")},
             {QStringLiteral("mimeType"), QStringLiteral("image/png")},
             {QStringLiteral("dataBase64"), QString::fromLatin1(QByteArray(5242881, 'x').toBase64())}},
         413},
        {"another type", QStringLiteral("/files"),
         QJsonObject {{QStringLiteral("name"), QStringLiteral("notes.txt")},
                      {QStringLiteral("mimeType"), QStringLiteral("text/plain")},
                      {QStringLiteral("dataBase64"), QStringLiteral("aGk=")}},
         400},
        {"unknown file", QStringLiteral("/attachments"),
         QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                      {QStringLiteral("ownerId"), sale},
                      {QStringLiteral("fileId"), QStringLiteral("nope")}},
         400},
        {"no such document", QStringLiteral("/attachments"),
         QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                      {QStringLiteral("ownerId"), QStringLiteral("inv-none")},
                      {QStringLiteral("fileId"), idOf(uploaded)}},
         400},
        {"no such payment", QStringLiteral("/attachments"),
         QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("payment")},
                      {QStringLiteral("ownerId"), sale},
                      {QStringLiteral("fileId"), idOf(uploaded)}},
         400},
        {"no such expense", QStringLiteral("/attachments"),
         QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("expense")},
                      {QStringLiteral("ownerId"), sale},
                      {QStringLiteral("fileId"), idOf(uploaded)}},
         400},
    };
    for (const Case &c : refused) {
        // The trace puts the row's name into a failure message; otherwise the seven rows would
        // report the same source line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("POST", c.path, token, c.body).status, c.status);
    }
    // The sale still has the one link made before the refusals, so the attempt to attach an
    // unknown file to it left nothing behind.
    EXPECT_EQ(
        call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + sale, token).array().size(),
        1);
}

// --- Lists and their filters
// --------------------------------------------------------------------------------

TEST_F(CollectionsTest, ListFiltersFollowTheQuery)
{
    const QString token = ownerToken();
    const QString party = firstPartyId(token);
    struct Doc
    {
        const char *type;
        const char *date;
        double total;
        double received;
        bool withParty;
    };
    // The rows are chosen so that each filter has something to leave out: a sale paid in full, one
    // with 200 - 50 = 150 open, one with 300 open but no party, and an estimate dated inside May.
    // They are posted oldest first among the sales, so the newest-first order expected below is
    // not just the order of entry.
    const Doc docs[] = {{"sale", "2024-04-01", 100, 100, true},
                        {"sale", "2024-05-10", 200, 50, true},
                        {"sale", "2024-06-20", 300, 0, false},
                        {"estimate", "2024-05-11", 400, 0, true}};
    for (const Doc &d : docs) {
        QJsonObject body {{QStringLiteral("type"), QString::fromLatin1(d.type)},
                          {QStringLiteral("invoiceDate"), QString::fromLatin1(d.date)},
                          {QStringLiteral("lines"), linesComingTo(d.total)},
                          {QStringLiteral("received"), d.received}};
        // A sale without a party leaves the key out of the body instead of sending an empty id.
        if (d.withParty)
            body.insert(QStringLiteral("partyId"), party);
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, body).status, 201);
    }
    struct Case
    {
        QString query;
        QStringList dates; // in the order answered: newest first
    };
    // A key without a value, as in "from&to", sets no limit on that side. The unpaid query drops
    // 2024-04-01 because nothing is open on it and 2024-06-20 because it has no party, which
    // leaves 2024-05-10. The May range leaves out the estimate of 2024-05-11, as the type is
    // applied together with the dates. A type with no documents gives an empty list and status
    // 200.
    const Case cases[] = {
        {QStringLiteral("type=sale&from&to"),
         {QStringLiteral("2024-06-20"), QStringLiteral("2024-05-10"), QStringLiteral("2024-04-01")}},
        {QStringLiteral("type=sale&from=2024-05-01&to=2024-05-31"), {QStringLiteral("2024-05-10")}},
        {QStringLiteral("type=sale&from=2024-05-01&to"),
         {QStringLiteral("2024-06-20"), QStringLiteral("2024-05-10")}},
        {QStringLiteral("type=sale&partyId=") + party + QStringLiteral("&unpaid=true"),
         {QStringLiteral("2024-05-10")}},
        {QStringLiteral("type=estimate"), {QStringLiteral("2024-05-11")}},
        {QStringLiteral("type=credit_note"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.query));
        const Answer answer = call("GET", QStringLiteral("/invoices?") + c.query, token);
        ASSERT_EQ(answer.status, 200);
        QStringList dates;
        for (const QJsonValue &row : answer.array())
            dates.append(row.toObject().value(QStringLiteral("invoiceDate")).toString());
        // Comparing whole lists checks the order and the absence of extra rows at once.
        EXPECT_EQ(dates, c.dates);
    }
    // The range starts and ends on the sale's own day, so it also shows that both limits are
    // inclusive. If either were exclusive, there would be no row to read.
    const QJsonObject withParty =
        call("GET", QStringLiteral("/invoices?type=sale&from=2024-04-01&to=2024-04-01"), token)
            .array()[0]
            .toObject();
    EXPECT_EQ(withParty.value(QStringLiteral("partyName")).toString(),
              QStringLiteral("Sharma General Store"));
    // 100 billed less 100 received leaves 0. The balance and the party's name are both added by
    // the server, since neither was in the posted body.
    EXPECT_EQ(withParty.value(QStringLiteral("balance")).toDouble(), 0);
}

// The starting data has three items, two of them products. The stock suite relies on the same data
// and takes the first as a product and the third as the service.
TEST_F(CollectionsTest, ItemListsByTypeAndTheProductFilter)
{
    const QString token = ownerToken();
    EXPECT_EQ(call("GET", QStringLiteral("/items?type=all"), token).array().size(), 3);
    const QJsonArray products = call("GET", QStringLiteral("/items?type=product"), token).array();
    EXPECT_EQ(products.size(), 2);
    for (const QJsonValue &item : products) {
        // Just the presence of the keys is checked, so that a product row has its prices, opening
        // stock and stock figures even where a value is zero or unset. The failing key is printed
        // because the loop shares one line.
        for (const char *key :
             {"salePrice", "salePriceIncludesTax", "saleDiscount", "saleDiscountType", "purchasePrice",
              "purchasePriceIncludesTax", "openingQty", "openingDate", "stockQty", "stockValue", "lowStock"})
            EXPECT_TRUE(item.toObject().contains(QString::fromLatin1(key))) << key;
    }
    // An unknown type is refused and not stored under some default, because lists are split by
    // type and such an item would fit in none of them.
    EXPECT_EQ(call("POST", QStringLiteral("/items"), token,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Odd")},
                                {QStringLiteral("type"), QStringLiteral("gadget")}})
                  .status,
              400);
}

// --- Firms keep their records apart
// -------------------------------------------------------------------------

TEST_F(CollectionsTest, ARecordOfOneFirmCannotBeReadChangedOrDeletedFromAnother)
{
    const QString owner = ownerToken();
    const QString id = idOf(call("POST", QStringLiteral("/parties"), owner,
                                 QJsonObject {{QStringLiteral("name"), QStringLiteral("Private")}}));
    // The second business gets its own token, and that token alone decides which firm's records
    // the requests below can reach.
    const QString other = registerBusiness(QStringLiteral("other@shop.in"));
    // The answer is 404, the same as for an id that does not exist, so it does not give away that
    // another firm has such a record. A 403 would.
    EXPECT_EQ(call("GET", QStringLiteral("/parties/") + id, other).status, 404);
    EXPECT_EQ(call("PATCH", QStringLiteral("/parties/") + id, other,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Mine")}})
                  .status,
              404);
    EXPECT_EQ(call("DELETE", QStringLiteral("/parties/") + id, other).status, 404);
    // Reading as the owner after the foreign PATCH and DELETE shows that neither took effect: the
    // record is still there and still has its first name.
    EXPECT_EQ(call("GET", QStringLiteral("/parties/") + id, owner)
                  .object()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("Private"));
}

// --- Bad input
// ----------------------------------------------------------------------------------------------

TEST_F(CollectionsTest, BadBodiesAreRefusedWithAMessageAndStoreNothing)
{
    const QString token = ownerToken();
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    // The bodies fail at successive stages: text that does not parse, valid JSON that is not an
    // object, an object without the required name, and a name that is nothing but spaces. The last
    // one requires blanks to be trimmed before the check for emptiness.
    const Case cases[] = {
        {"not JSON", QByteArrayLiteral("{\"name\": ")},
        {"a list", QByteArrayLiteral("[{\"name\": \"A\"}]")},
        {"no name", QByteArrayLiteral("{\"phone\": \"1\"}")},
        {"blank name", QByteArrayLiteral("{\"name\": \"   \"}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The raw variant sends the bytes as they are. A body built from a JSON object could not
        // be cut short as the first case is.
        const Answer answer = callRaw("POST", QStringLiteral("/parties"), token, c.body);
        EXPECT_EQ(answer.status, 400);
        EXPECT_FALSE(answer.errorMessage().isEmpty());
    }
    // Three is the number of parties there were at the start, so none of the four refused bodies
    // was stored.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), token).array().size(), 3);
    EXPECT_EQ(call("GET", QStringLiteral("/no-such-things"), token).status, 404);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

using SearchTest = DevServerTest;

// --- Quick search
// -------------------------------------------------------------------------------------------

TEST_F(SearchTest, FindsByNameNumberAndCodeWithinWhatTheCallerMaySee)
{
    const QString owner = ownerToken();
    const QString sharma = firstPartyId(owner);
    // One sale and one purchase for the same party: the owner should find both, and the salesman
    // further down just the sale.
    for (const char *type : {"sale", "purchase"}) {
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                       QJsonObject {{QStringLiteral("type"), QString::fromLatin1(type)},
                                    {QStringLiteral("partyId"), sharma},
                                    {QStringLiteral("invoiceDate"), QStringLiteral("2024-07-01")},
                                    {QStringLiteral("lines"), linesComingTo(500)}})
                      .status,
                  201);
    }
    // The lambda also checks the shape of the answer: the five groups must be arrays even when
    // nothing matches, so a client need not test for missing keys. EXPECT is used because ASSERT
    // returns without a value and cannot stand in a function that returns one.
    const auto search = [&](const QString &token, const QString &text) {
        const Answer answer = call("GET", QStringLiteral("/search?q=") + text, token);
        EXPECT_EQ(answer.status, 200);
        for (const char *group : {"parties", "items", "invoices", "payments", "expenses"})
            EXPECT_TRUE(answer.object().value(QLatin1String(group)).isArray()) << group;
        return answer.object();
    };

    // The party is stored as "Sharma General Store", so capitals in the search also check that
    // letter case is ignored. The two invoices are found through the name of their party.
    const QJsonObject bySharma = search(owner, QStringLiteral("SHARMA"));
    ASSERT_EQ(bySharma.value(QStringLiteral("parties")).toArray().size(), 1);
    ASSERT_EQ(bySharma.value(QStringLiteral("invoices")).toArray().size(), 2);
    const QJsonObject hit = bySharma.value(QStringLiteral("invoices")).toArray()[0].toObject();
    EXPECT_EQ(hit.value(QStringLiteral("date")).toString(), QStringLiteral("2024-07-01"));
    EXPECT_EQ(hit.value(QStringLiteral("partyName")).toString(), QStringLiteral("Sharma General Store"));

    // A product is found by its code as well as by its name. It carries its stock quantity, while
    // the service found next leaves the key out entirely, as a service has no stock.
    const QJsonArray byCode =
        search(owner, QStringLiteral("8901000000028")).value(QStringLiteral("items")).toArray();
    ASSERT_EQ(byCode.size(), 1);
    EXPECT_EQ(byCode[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Sunflower Oil 1 L"));
    EXPECT_TRUE(byCode[0].toObject().contains(QStringLiteral("stockQty")));
    const QJsonArray service =
        search(owner, QStringLiteral("delivery")).value(QStringLiteral("items")).toArray();
    ASSERT_EQ(service.size(), 1);
    EXPECT_FALSE(service[0].toObject().contains(QStringLiteral("stockQty")));

    // With salesmen free to see everyone's documents, the salesman still finds no purchase.
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("salesmanOwnDataOnly"), false}}}})
                  .status,
              200);
    // The setting is changed first for a reason: with salesmen limited to their own documents, the
    // owner's sale would be hidden too, and the missing purchase would prove nothing about
    // document types.
    const QJsonArray salesmanSees =
        search(salesmanToken(), QStringLiteral("sharma")).value(QStringLiteral("invoices")).toArray();
    ASSERT_EQ(salesmanSees.size(), 1);
    EXPECT_EQ(salesmanSees[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("sale"));
    // One letter finds no party although "Sharma" starts with it; a search needs at least two
    // letters, as the "Zq" case in the next test shows from the other side.
    EXPECT_TRUE(search(owner, QStringLiteral("s")).value(QStringLiteral("parties")).toArray().isEmpty());
}

// The search finds what a record holds now: a renamed party under its new name only, a deleted one not at all,
// in any letter case (beyond ASCII too) and by two letters as by more.
TEST_F(SearchTest, FindsWhatARecordHoldsNowInAnyCase)
{
    const QString owner = ownerToken();
    // The text is percent-encoded because it holds spaces and accented letters, which cannot stand
    // as they are in a query. The names are returned as a list, so one comparison checks which
    // parties were found and how many.
    const auto partiesFound = [&](const QString &text) {
        QStringList names;
        for (const QJsonValue &hit : call("GET", QStringLiteral("/search?q=") + QString::fromLatin1(
                                                     QUrl::toPercentEncoding(text)),
                                          owner)
                                         .object()
                                         .value(QStringLiteral("parties"))
                                         .toArray())
            names.append(hit.toObject().value(QStringLiteral("name")).toString());
        return names;
    };
    const Answer added = call("POST", QStringLiteral("/parties"), owner,
                              QJsonObject {{QStringLiteral("name"), QStringLiteral("Zqx Édition Kiosk")},
                                           {QStringLiteral("phone"), QStringLiteral("9800011122")}});
    ASSERT_EQ(added.status, 201);
    const QString id = added.object().value(QStringLiteral("id")).toString();
    // The pieces match anywhere in a field: "édition k" runs across a space, and "00111" lies in
    // the middle of the phone number 9800011122. "ÉDITION" needs case folding that goes beyond
    // ASCII.
    for (const QString &text : {QStringLiteral("zqx"), QStringLiteral("ÉDITION"), QStringLiteral("édition k"),
                                QStringLiteral("Zq"), QStringLiteral("00111")})
        EXPECT_EQ(partiesFound(text), QStringList {QStringLiteral("Zqx Édition Kiosk")}) << text.toStdString();
    // Both words occur in the name but not side by side. The text is matched as one unbroken
    // piece, not word by word.
    EXPECT_TRUE(partiesFound(QStringLiteral("zqx kiosk")).isEmpty());

    ASSERT_EQ(call("PATCH", QStringLiteral("/parties/") + id, owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Wvy Stall")}})
                  .status,
              200);
    // Finding nothing under the old name shows that no stale entry outlives the change. Code that
    // keeps a search index has to remove the old text as well as add the new.
    EXPECT_TRUE(partiesFound(QStringLiteral("zqx")).isEmpty());
    EXPECT_EQ(partiesFound(QStringLiteral("WVY")), QStringList {QStringLiteral("Wvy Stall")});
    // The PATCH touched the name alone, so the phone must still lead to the party, now shown under
    // its new name.
    EXPECT_EQ(partiesFound(QStringLiteral("98000")), QStringList {QStringLiteral("Wvy Stall")});

    ASSERT_EQ(call("DELETE", QStringLiteral("/parties/") + id, owner).status, 200);
    EXPECT_TRUE(partiesFound(QStringLiteral("wvy")).isEmpty());
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

using DashboardTest = DevServerTest;

// --- Dashboard
// ----------------------------------------------------------------------------------------------

// A payment's part set against no document (an advance, a sum on account) lowers what its party owes, as the
// party's balance does; the part set against a sale is already out of that sale's balance.
TEST_F(DashboardTest, WhatAPaymentLeftOnAccountLowersTheReceivable)
{
    const QString owner = ownerToken();
    const QString sharma = firstPartyId(owner);
    // The sale of 1000 records nothing received, so the payment below is the one thing that lowers
    // what is owed.
    const QString sale = call("POST", QStringLiteral("/invoices"), owner,
                              QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                           {QStringLiteral("partyId"), sharma},
                                           {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-01")},
                                           {QStringLiteral("lines"), linesComingTo(1000)}})
                             .object()
                             .value(QStringLiteral("id"))
                             .toString();
    // Of the 500 paid, 200 is set against the sale, which leaves 300 on account. The sale's
    // balance falls to 1000 - 200 = 800, and the 300 has to come off separately: 800 - 300 = 500.
    ASSERT_EQ(call("POST", QStringLiteral("/payments"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                {QStringLiteral("partyId"), sharma},
                                {QStringLiteral("paymentDate"), QStringLiteral("2024-05-02")},
                                {QStringLiteral("amount"), 500},
                                {QStringLiteral("allocations"),
                                 QJsonArray {QJsonObject {{QStringLiteral("invoiceId"), sale},
                                                          {QStringLiteral("amount"), 200}}}}})
                  .status,
              201);
    const QJsonObject figures =
        call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), owner).object();
    const double balance = call("GET", QStringLiteral("/parties/") + sharma, owner)
                               .object()
                               .value(QStringLiteral("balance"))
                               .toDouble();
    // The literal 500 pins the amount, and the next check ties the dashboard to the party's own
    // page. Ignoring the sum on account would give 800, and taking off the full payment after the
    // allocation would give 300.
    EXPECT_EQ(balance, 500);
    EXPECT_EQ(figures.value(QStringLiteral("receivable")).toDouble(), balance);
}

// Works through one set of documents to show which figures are limited to the period asked for and
// which are not: sales are counted within May, while receivables take in a sale of June as well.
TEST_F(DashboardTest, FiguresComeFromTheStoredDocumentsOfThePeriod)
{
    const QString owner = ownerToken();
    // The first two parties of the list are used by position, so their order in the starting data
    // matters to the sums below.
    const QJsonArray parties = call("GET", QStringLiteral("/parties"), owner).array();
    const QString sharma = parties[0].toObject().value(QStringLiteral("id")).toString();
    const QString patel = parties[1].toObject().value(QStringLiteral("id")).toString();
    struct Doc
    {
        const char *type;
        const char *date;
        double total;
        double received;
        QString party;
    };
    // The estimate of 5000 is there to be ignored; it is large enough to upset any figure it slips
    // into. The sale of 500 has no party but is paid in full, so it adds to the sales and owes
    // nothing.
    const Doc docs[] = {
        {"sale", "2024-05-01", 1000, 400, sharma},   {"sale", "2024-05-01", 500, 500, QString()},
        {"sale", "2024-05-03", 200, 0, sharma},      {"sale", "2024-06-01", 900, 0, patel},
        {"purchase", "2024-05-02", 300, 100, patel}, {"estimate", "2024-05-02", 5000, 0, sharma}};
    for (const Doc &d : docs) {
        QJsonObject body {{QStringLiteral("type"), QString::fromLatin1(d.type)},
                          {QStringLiteral("invoiceDate"), QString::fromLatin1(d.date)},
                          {QStringLiteral("lines"), linesComingTo(d.total)},
                          {QStringLiteral("received"), d.received}};
        if (!d.party.isEmpty())
            body.insert(QStringLiteral("partyId"), d.party);
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner, body).status, 201);
    }
    const Answer answer = call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), owner);
    ASSERT_EQ(answer.status, 200);
    const QJsonObject figures = answer.object();
    const QJsonObject sales = figures.value(QStringLiteral("sales")).toObject();
    // The sales of May come to 1000 + 500 + 200 = 1700. The 900 of June is outside the period, and
    // the purchase and the estimate are not sales.
    EXPECT_EQ(sales.value(QStringLiteral("total")).toDouble(), 1700);
    // Two sales of 2024-05-01 fall together into 1500, and days without sales, such as 2024-05-02,
    // get no entry. The extra parentheses keep the commas inside the braces from being read as
    // further macro arguments.
    EXPECT_EQ(sales.value(QStringLiteral("daily")).toArray(),
              (QJsonArray {QJsonObject {{QStringLiteral("date"), QStringLiteral("2024-05-01")},
                                        {QStringLiteral("amount"), 1500}},
                           QJsonObject {{QStringLiteral("date"), QStringLiteral("2024-05-03")},
                                        {QStringLiteral("amount"), 200}}}));
    // Sharma owes 600 + 200; Patel owes 900 on the sale and is owed 200 on the purchase.
    EXPECT_EQ(figures.value(QStringLiteral("receivable")).toDouble(), 800 + 700);
    // Patel is netted across sale and purchase, 900 - 200 = 700, and so counts as a party that
    // owes. For the same reason the payable below is 0 and not 200.
    EXPECT_EQ(figures.value(QStringLiteral("receivableParties")).toInt(), 2);
    EXPECT_EQ(figures.value(QStringLiteral("payable")).toDouble(), 0);
    EXPECT_EQ(figures.value(QStringLiteral("bankBalance")).toDouble(), 25000);
    // Cash in hand is the cash the records make, as the cash page shows it: the money received on the
    // documents above counts in it.
    const double cash = call("GET", QStringLiteral("/cash-in-hand"), owner)
                            .object()
                            .value(QStringLiteral("balance"))
                            .toDouble();
    EXPECT_EQ(figures.value(QStringLiteral("cashInHand")).toDouble(), cash);
    // A sale paid on the spot, with no party, is added to see the cash move by exactly its 250.
    // Comparing with the earlier figure keeps the test free of the cash the starting data holds.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-04")},
                                {QStringLiteral("lines"), linesComingTo(250)},
                                {QStringLiteral("received"), 250}})
                  .status,
              201);
    EXPECT_EQ(call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31"), owner)
                  .object()
                  .value(QStringLiteral("cashInHand"))
                  .toDouble(),
              cash + 250);

    // A range that ends before it starts is refused instead of giving zeros. Blank limits are
    // refused too, unlike in the invoice list, where they mean no limit.
    EXPECT_EQ(call("GET", QStringLiteral("/dashboard?from=2024-06-01&to=2024-05-01"), owner).status, 400);
    EXPECT_EQ(call("GET", QStringLiteral("/dashboard?from&to"), owner).status, 400);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

using StockTest = DevServerTest;

// --- Stock adjustments
// --------------------------------------------------------------------------------------

TEST_F(StockTest, AdjustmentsMoveTheStockAndShowInTheHistoryNewestFirst)
{
    // The first item is a product with stock and the third a service. Both are taken by position
    // from the same list, the service near the end of the test.
    const QString owner = ownerToken();
    const QJsonArray items = call("GET", QStringLiteral("/items?type=all"), owner).array();
    const QJsonObject rice = items[0].toObject();
    const QString path = QStringLiteral("/items/") + rice.value(QStringLiteral("id")).toString();
    // The starting quantity is read and not written out, so the checks on stock hold whatever
    // amount the item begins with.
    const double before = rice.value(QStringLiteral("stockQty")).toDouble();

    const auto adjust = [&](const QString &token, const QJsonObject &body) {
        return call("POST", path + QStringLiteral("/adjust"), token, body).status;
    };
    // Dates in 2030 put both adjustments after the opening entry in the history. The spaces around
    // the note are there to be trimmed, and the history must show "found".
    const QJsonObject add {{QStringLiteral("type"), QStringLiteral("add")},
                           {QStringLiteral("quantity"), 10},
                           {QStringLiteral("pricePerUnit"), 540},
                           {QStringLiteral("date"), QStringLiteral("2030-01-02")},
                           {QStringLiteral("notes"), QStringLiteral(" found ")}};
    // The quantity is sent as a positive number; the type gives the direction. The price is an
    // explicit null, which is accepted as no price.
    const QJsonObject reduce {{QStringLiteral("type"), QStringLiteral("reduce")},
                              {QStringLiteral("quantity"), 2.5},
                              {QStringLiteral("pricePerUnit"), QJsonValue()},
                              {QStringLiteral("date"), QStringLiteral("2030-01-03")},
                              {QStringLiteral("notes"), QString()}};
    ASSERT_EQ(adjust(owner, add), 201);
    ASSERT_EQ(adjust(owner, reduce), 201);
    // 10 added and 2.5 taken away leave 7.5 more than before.
    EXPECT_EQ(call("GET", path, owner).object().value(QStringLiteral("stockQty")).toDouble(), before + 7.5);

    const QJsonArray history = call("GET", path + QStringLiteral("/movements"), owner).array();
    // Two adjustments and the opening entry make three rows, with the newest at index 0.
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("reduce"));
    // In the history the quantity carries its sign, so a reduction of 2.5 reads -2.5 although it
    // was sent without one. The null price does not come back as a key at all.
    EXPECT_EQ(history[0].toObject().value(QStringLiteral("quantity")).toDouble(), -2.5);
    EXPECT_FALSE(history[0].toObject().contains(QStringLiteral("pricePerUnit")));
    EXPECT_EQ(history[1].toObject().value(QStringLiteral("notes")).toString(), QStringLiteral("found"));
    EXPECT_EQ(history[2].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("opening"));

    struct Case
    {
        const char *name;
        QString key;
        QJsonValue value;
    };
    // Each case is laid over the valid body by replacing one key, so the refusal can be due to
    // that key alone. "5" as text is not converted to a number, and 2030-02-30 has the right form
    // but is a day that does not exist.
    const Case bad[] = {{"zero quantity", QStringLiteral("quantity"), 0},
                        {"quantity as text", QStringLiteral("quantity"), QStringLiteral("5")},
                        {"other type", QStringLiteral("type"), QStringLiteral("set")},
                        {"negative price", QStringLiteral("pricePerUnit"), -1},
                        {"bad date", QStringLiteral("date"), QStringLiteral("2030-02-30")}};
    for (const Case &c : bad) {
        SCOPED_TRACE(c.name);
        QJsonObject body = add;
        body.insert(c.key, c.value);
        EXPECT_EQ(adjust(owner, body), 400);
    }
    // The body is the one that succeeded for the owner, so the 403 is about who is asking and not
    // about what was sent.
    EXPECT_EQ(adjust(salesmanToken(), add), 403);
    const QString service =
        QStringLiteral("/items/") + items[2].toObject().value(QStringLiteral("id")).toString();
    // The same valid body is refused for a service, which has no stock to move.
    EXPECT_EQ(call("POST", service + QStringLiteral("/adjust"), owner, add).status, 400);
    // The last read repeats the earlier check, so the refused requests above are shown to have
    // moved no stock.
    EXPECT_EQ(call("GET", path, owner).object().value(QStringLiteral("stockQty")).toDouble(), before + 7.5);
}

} // namespace
} // namespace orvane::test
