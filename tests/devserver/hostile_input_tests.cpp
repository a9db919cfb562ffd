/*
 * Sends a development server malformed, oversized and look-alike input over its HTTP calls and
 * checks both the refusal and that nothing was kept. Each test signs in for a token, issues
 * requests through the fixture's call helpers, then reads lists or summaries back, because a
 * correct status alone would not show what reached the database. Two tests also stop the service,
 * rewrite its SQLite file into an earlier shape and start it again, so the file is edited only
 * while the service is down. Those compare answers or index definitions taken before the change
 * with ones taken after it. The last test follows one invoice through an update and checks the
 * lists, numbers and totals that depend on it.
 */
#include "devserver_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace orvane::test {
namespace {

// Adds two questions about sale numbers to the shared fixture, both answered through the HTTP
// interface, so the tests see the numbering as a client does and not as rows in the database.
class HostileInputTest : public DevServerTest
{
protected:
    // The sale number the service offers next.
    QString nextSaleNumber(const QString &token)
    {
        // A reply without a number field gives an empty string, so a failed request shows up as a
        // mismatch in the caller's comparison and not as a separate error.
        return call("GET", QStringLiteral("/invoices/next-number?type=sale"), token)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    }
    // Whether a sale numbered `number` is refused as a number already taken.
    bool saleNumberTaken(const QString &token, const QString &number)
    {
        // Asking is not free of effects: this posts a real sale. A number already taken is refused
        // and leaves nothing behind, but a free one may be stored by the very question, which
        // would alter later counts and the next number offered. Call it for numbers expected to be
        // taken, or after the checks that a new sale would disturb. A refusal for another reason
        // also returns false, since the error code must match.
        return call("POST", QStringLiteral("/invoices"), token,
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                 {QStringLiteral("number"), number}})
                   .errorCode()
            == QLatin1String("number_taken");
    }
};

// Builds a body exactly `levels` deep, counting the outer object as the first. For 32 it writes 31
// opening and 31 closing brackets, which with the object makes 32. Pass at least 2: with 1 there
// are no brackets, x has no value and the text is no longer JSON.
QByteArray nested(int levels)
{
    // {"name":"Deep","x":[[[...]]]}: the body is one level, each array another.
    return QByteArrayLiteral("{\"name\":\"Deep\",\"x\":") + QByteArray(levels - 1, '[')
        + QByteArray(levels - 1, ']') + '}';
}

// --- Shape and size
// ---------------------------------------------------------------------------------------------

TEST_F(HostileInputTest, BodiesNestedTooDeeplyOrRecordsTooLargeAreRefusedAndStoreNothing)
{
    const QString owner = ownerToken();
    // The count is taken before the cases run, so the closing check does not depend on how many
    // parties the fixture starts with.
    const int before = call("GET", QStringLiteral("/parties"), owner).array().size();
    // One raw body and the status it must get. The name is more than a label here: the loop looks
    // for text in it to decide which extra checks apply, so renaming a case can silently drop a
    // check.
    struct Case
    {
        const char *name;
        QString path;
        QByteArray body;
        int status;
    };
    // 32 and 33 levels sit on either side of the limit. The deep firm settings reach 42: the body,
    // the settings object and 40 arrays. The 200 KB settings are 204,800 letters, far below 1 MB,
    // yet must still get 413, so settings have a smaller limit than a whole record. The large
    // record carries 1,126,400 letters, over 1 MB whether that is counted in thousands or in
    // 1,024s.
    const Case cases[] = {
        {"32 levels", QStringLiteral("/parties"), nested(32), 201},
        {"33 levels", QStringLiteral("/parties"), nested(33), 400},
        {"1,023 levels", QStringLiteral("/parties"), nested(1023), 400},
        {"deep firm settings", QStringLiteral("/firm"),
         QByteArrayLiteral("{\"settings\":{\"x\":") + QByteArray(40, '[') + QByteArray(40, ']') + "}}", 400},
        {"firm settings of 200 KB", QStringLiteral("/firm"),
         QByteArrayLiteral("{\"settings\":{\"x\":\"") + QByteArray(200 * 1024, 'a') + "\"}}", 413},
        {"record over 1 MB", QStringLiteral("/parties"),
         QByteArrayLiteral("{\"name\":\"Big\",\"notes\":\"") + QByteArray(1100 * 1024, 'a') + "\"}", 413},
    };
    int stored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies go out as raw bytes, since the text itself is under test. The path picks the
        // verb: the firm is changed with PATCH, while parties are created with POST.
        const Answer answer =
            callRaw(c.path == QLatin1String("/firm") ? "PATCH" : "POST", c.path, owner, c.body);
        EXPECT_EQ(answer.status, c.status) << qPrintable(answer.errorMessage());
        if (QByteArray(c.name) == "record over 1 MB") {
            EXPECT_EQ(answer.errorCode(), QStringLiteral("too_large"));
        }
        // The 32-level case also has "levels" in its name, so the status test keeps it out. The
        // deep firm settings lack the word, and only their status is checked.
        if (c.status == 400 && QByteArray(c.name).contains("levels")) {
            EXPECT_EQ(answer.errorMessage(),
                      QStringLiteral("The request is nested too deeply (at most 32 levels)."));
        }
        // Counts the cases that ought to be stored, not those that were. With one 201 in the table
        // the list must grow by exactly 1, so a body that is refused but kept anyway makes the
        // final count differ.
        stored += c.status == 201 ? 1 : 0;
    }
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), before + stored);
    // Both firm cases put their content under settings.x, so the absence of that key shows that
    // neither PATCH left anything behind, not even in part.
    EXPECT_FALSE(call("GET", QStringLiteral("/firm"), owner)
                     .object()
                     .value(QStringLiteral("settings"))
                     .toObject()
                     .contains(QStringLiteral("x")));
}

// --- Fields checked against their collection
// --------------------------------------------------------------------

TEST_F(HostileInputTest, FieldsOfTheWrongKindLengthRangeOrValueAreRefusedNamingTheField)
{
    const QString owner = ownerToken();
    const QString party = firstPartyId(owner);
    QString product;
    QString productName;
    // Picks a product for the stock and bulk price cases; with several in the list the last one
    // wins. Its name is kept as well because the bulk update's message starts with it.
    for (const QJsonValue &item : call("GET", QStringLiteral("/items"), owner).array()) {
        if (item[QStringLiteral("type")].toString() == QLatin1String("product")) {
            product = item[QStringLiteral("id")].toString();
            productName = item[QStringLiteral("name")].toString();
        }
    }
    // Without a product the adjust path would be built with an empty id and the cases would fail
    // for an unrelated reason, so the test stops here.
    ASSERT_FALSE(product.isEmpty());
    const qsizetype loans = call("GET", QStringLiteral("/loan-accounts"), owner).array().size();
    const double stockBefore =
        call("GET", QStringLiteral("/items/") + product, owner).object()[QStringLiteral("stockQty")].toDouble();
    const QJsonObject sale {{QStringLiteral("type"), QStringLiteral("sale")}};
    // Copies the minimal sale and sets one key on the copy, so each case differs from the base in
    // a single field and the cases cannot affect one another.
    const auto saleWith = [&sale](const QString &key, const QJsonValue &value) {
        QJsonObject body = sale;
        body.insert(key, value);
        return body;
    };
    // Gives a one-row list whose row is 1 × 10 = 10. Inserting an existing key replaces its value,
    // as with quantity -3, while a new key such as gstRate is added beside the rest.
    const auto line = [](const QString &key, const QJsonValue &value) {
        QJsonObject row {{QStringLiteral("name"), QStringLiteral("Rice")},
                         {QStringLiteral("quantity"), 1},
                         {QStringLiteral("price"), 10},
                         {QStringLiteral("amount"), 10}};
        row.insert(key, value);
        return QJsonArray {row};
    };
    // One request and the exact message it must get. The status is not a column because the loop
    // expects 400 for every row.
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        QJsonObject body;
        QString message;
    };
    // Messages give the path to the field, with list positions counted from 0, as in
    // lines[0].quantity. In the received case the line is 10 × 10 = 100 while the body claims a
    // total of 1000; 150 is below the claim but above the lines, so the refusal shows that the sum
    // of the lines decides. The last row nests 1e300 under a key named extra, so the range check
    // has to reach values inside fields the service does not know.
    const Case cases[] = {
        {"name as a number",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), 123}},
         QStringLiteral("name must be text.")},
        {"opening balance as text",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QStringLiteral("A")},
          {QStringLiteral("openingBalance"), QStringLiteral("abc")}},
         QStringLiteral("openingBalance must be a number.")},
        {"5,000-character GSTIN",
         "PATCH",
         QStringLiteral("/parties/") + party,
         {{QStringLiteral("gstin"), QString(5000, QLatin1Char('9'))}},
         QStringLiteral("gstin is too long (at most 15 characters).")},
        {"huge name",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QString(300, QLatin1Char('n'))}},
         QStringLiteral("name is too long (at most 200 characters).")},
        {"unknown GST type",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QStringLiteral("A")}, {QStringLiteral("gstType"), QStringLiteral("vip")}},
         QStringLiteral("gstType must be one of: unregistered, regular, composition.")},
        {"custom field value not text",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QStringLiteral("A")},
          {QStringLiteral("additionalFields"),
           QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Area")},
                                    {QStringLiteral("value"), 5}}}}},
         QStringLiteral("additionalFields[0].value must be text.")},
        {"negative total", "POST", QStringLiteral("/invoices"), saleWith(QStringLiteral("total"), -5000),
         QStringLiteral("total cannot be negative.")},
        {"received above the total its lines come to", "POST", QStringLiteral("/invoices"),
         QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                      {QStringLiteral("total"), 1000},
                      {QStringLiteral("lines"), line(QStringLiteral("quantity"), 10)},
                      {QStringLiteral("received"), 150}},
         QStringLiteral("Received amount cannot be more than the total.")},
        {"total of 1e308", "POST", QStringLiteral("/invoices"), saleWith(QStringLiteral("total"), 1e308),
         QStringLiteral("total is out of range.")},
        {"total of 1e13", "POST", QStringLiteral("/invoices"), saleWith(QStringLiteral("total"), 1e13),
         QStringLiteral("total is out of range.")},
        {"quantity -3", "POST", QStringLiteral("/invoices"),
         saleWith(QStringLiteral("lines"), line(QStringLiteral("quantity"), -3)),
         QStringLiteral("lines[0].quantity cannot be negative.")},
        {"GST rate 180", "POST", QStringLiteral("/invoices"),
         saleWith(QStringLiteral("lines"), line(QStringLiteral("gstRate"), 180)),
         QStringLiteral("lines[0].gstRate is out of range.")},
        {"lines not a list", "POST", QStringLiteral("/invoices"),
         saleWith(QStringLiteral("lines"), QStringLiteral("x")), QStringLiteral("lines must be a list.")},
        {"impossible date", "POST", QStringLiteral("/invoices"),
         saleWith(QStringLiteral("invoiceDate"), QStringLiteral("2024-13-01")),
         QStringLiteral("invoiceDate must be a date (yyyy-MM-dd).")},
        {"cash flag as text", "POST", QStringLiteral("/invoices"),
         saleWith(QStringLiteral("isCash"), QStringLiteral("yes")),
         QStringLiteral("isCash must be true or false.")},
        {"negative payment",
         "POST",
         QStringLiteral("/payments"),
         {{QStringLiteral("type"), QStringLiteral("in")},
          {QStringLiteral("partyId"), party},
          {QStringLiteral("amount"), -1}},
         QStringLiteral("amount cannot be negative.")},
        {"negative opening price",
         "POST",
         QStringLiteral("/items"),
         {{QStringLiteral("name"), QStringLiteral("Pen")}, {QStringLiteral("openingPrice"), -3}},
         QStringLiteral("openingPrice cannot be negative.")},
        {"fractional points",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QStringLiteral("A")}, {QStringLiteral("loyaltyOpening"), 1.5}},
         QStringLiteral("loyaltyOpening must be a whole number.")},
        {"loan opening as text",
         "POST",
         QStringLiteral("/loan-accounts"),
         {{QStringLiteral("name"), QStringLiteral("Car loan")}, {QStringLiteral("openingBalance"), QStringLiteral("abc")}},
         QStringLiteral("openingBalance must be a number.")},
        {"loan interest of 500 %",
         "POST",
         QStringLiteral("/loan-accounts"),
         {{QStringLiteral("name"), QStringLiteral("Car loan")}, {QStringLiteral("interestRate"), 500}},
         QStringLiteral("interestRate is out of range.")},
        {"challan tax as text",
         "POST",
         QStringLiteral("/tax-statements/challans"),
         {{QStringLiteral("kind"), QStringLiteral("tds")},
          {QStringLiteral("taxYear"), QStringLiteral("202627")},
          {QStringLiteral("quarter"), QStringLiteral("Q1")},
          {QStringLiteral("tax"), QStringLiteral("lots")}},
         QStringLiteral("tax must be a number.")},
        {"challan of a fifth quarter",
         "POST",
         QStringLiteral("/tax-statements/challans"),
         {{QStringLiteral("kind"), QStringLiteral("tds")},
          {QStringLiteral("taxYear"), QStringLiteral("202627")},
          {QStringLiteral("quarter"), QStringLiteral("Q5")}},
         QStringLiteral("quarter must be one of: Q1, Q2, Q3, Q4.")},
        {"stock added by 1e14",
         "POST",
         QStringLiteral("/items/") + product + QStringLiteral("/adjust"),
         {{QStringLiteral("type"), QStringLiteral("add")}, {QStringLiteral("quantity"), 1e14}},
         QStringLiteral("quantity is out of range.")},
        {"bulk sale price of 1e14",
         "PATCH",
         QStringLiteral("/items/bulk"),
         {{QStringLiteral("items"),
           QJsonArray {QJsonObject {{QStringLiteral("id"), product},
                                    {QStringLiteral("salePrice"), 1e14},
                                    {QStringLiteral("purchasePrice"), 10}}}}},
         productName + QStringLiteral(": salePrice is out of range.")},
        {"figure beyond any range in an unknown field",
         "POST",
         QStringLiteral("/parties"),
         {{QStringLiteral("name"), QStringLiteral("A")},
          {QStringLiteral("extra"), QJsonObject {{QStringLiteral("deep"), 1e300}}}},
         QStringLiteral("extra.deep is out of range.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call(c.method, c.path, owner, c.body);
        // Both checks are non-fatal, so one wrong message does not hide the results of the
        // remaining cases.
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.errorMessage(), c.message);
    }
    // Nothing was stored or changed.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), 3);
    // No sale is posted successfully in this test, so the list must still be empty; one accepted
    // invoice case would show up here.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/items?type=all"), owner).array().size(), 3);
    // Compared with the count read at the start, since the loan cases must add nothing to whatever
    // accounts already existed.
    EXPECT_EQ(call("GET", QStringLiteral("/loan-accounts"), owner).array().size(), loans);
    // The refused addition of 1e14 must leave the stock figure as it was read before the cases
    // ran.
    EXPECT_EQ(
        call("GET", QStringLiteral("/items/") + product, owner).object()[QStringLiteral("stockQty")].toDouble(),
        stockBefore);
    // The GSTIN case is a PATCH on an existing party, so counting parties would not reveal it. A
    // value cut to 15 characters and stored would still start with 999 and be caught here.
    EXPECT_FALSE(call("GET", QStringLiteral("/parties/") + party, owner)
                     .object()
                     .value(QStringLiteral("gstin"))
                     .toString()
                     .startsWith(QLatin1String("999")));
    // A figure JSON cannot hold as a finite number is refused too.
    EXPECT_EQ(callRaw("POST", QStringLiteral("/invoices"), owner,
                      QByteArrayLiteral("{\"type\":\"sale\",\"total\":1e999}"))
                  .status,
              400);
}

// --- Look-alike document numbers
// --------------------------------------------------------------------------------

TEST_F(HostileInputTest, ANumberThatReadsLikeAUsedOneIsTaken)
{
    const QString owner = ownerToken();
    // Posts an invoice with just a type and a number, a sale unless told otherwise, so the number
    // is the only thing that can clash.
    const auto post = [&](const QString &number, const char *type = "sale") {
        return call("POST", QStringLiteral("/invoices"), owner,
                    QJsonObject {{QStringLiteral("type"), QString::fromLatin1(type)},
                                 {QStringLiteral("number"), number}});
    };
    // The number every case below must collide with. If it were not stored, each look-alike could
    // be accepted, so the test ends here on failure.
    ASSERT_EQ(post(QStringLiteral("R-1")).status, 201);
    struct Case
    {
        const char *name;
        QString number;
    };
    // Each spelling differs from R-1 in its code points but reads the same: by case, by an
    // invisible character, by a full-width form or by surrounding blanks. U+FF11 is the full-width
    // 1 and U+FF32 the full-width R. A plain string comparison would let all seven through.
    const Case cases[] = {
        {"other case", QStringLiteral("r-1")},
        {"zero-width space after", QStringLiteral("R-1") + QChar(0x200B)},
        {"zero-width joiner inside", QStringLiteral("R") + QChar(0x200D) + QStringLiteral("-1")},
        {"full-width digit", QStringLiteral("R-") + QChar(0xFF11)},
        {"full-width letter", QChar(0xFF32) + QStringLiteral("-1")},
        {"blanks around", QStringLiteral("  R-1 ")},
        {"no-break space after", QStringLiteral("R-1") + QChar(0x00A0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = post(c.number);
        EXPECT_EQ(answer.status, 409);
        EXPECT_EQ(answer.errorCode(), QStringLiteral("number_taken"));
    }
    // Only the first R-1 may exist. This is checked before the posts below, which succeed and add
    // invoices.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 1);
    // Another kind may use it; a number kept is kept without its invisible characters.
    EXPECT_EQ(post(QStringLiteral("R-1"), "estimate").status, 201);
    // The number itself is new, so it is accepted, and the reply must carry R-2 without the
    // trailing U+200B.
    const Answer other = post(QStringLiteral("R-2") + QChar(0x200B));
    ASSERT_EQ(other.status, 201);
    EXPECT_EQ(other.object().value(QStringLiteral("number")).toString(), QStringLiteral("R-2"));
    // R-1 and R-2 are sales too, but they belong to another series and must not move the INV one,
    // which still starts at 1.
    EXPECT_EQ(nextSaleNumber(owner),
              QStringLiteral("INV-1"));
}

// --- A database written before the indexed columns
// --------------------------------------------------------------

TEST_F(HostileInputTest, ADatabaseOfTheOlderLayoutIsMigratedOnOpenAndAnswersAsBefore)
{
    const QString owner = ownerToken();
    const QString party = call("GET", QStringLiteral("/parties"), owner)
                              .array()[1]
                              .toObject()
                              .value(QStringLiteral("id"))
                              .toString();
    // The sales carry no number, so the service gives them INV-1 to INV-3 in posting order. The
    // dates are deliberately out of order and one falls in June, which lets the later checks tell
    // date order from insertion order and test the May window.
    for (const char *date : {"2024-05-03", "2024-06-01", "2024-05-20"}) {
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                       QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                    {QStringLiteral("partyId"), party},
                                    {QStringLiteral("invoiceDate"), QString::fromLatin1(date)}})
                      .status,
                  201);
    }
    // A bill part paid in cash, and one without a party.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("partyId"), firstPartyId(owner)},
                                {QStringLiteral("number"), QStringLiteral("CS-1")},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-07")},
                                {QStringLiteral("lines"), linesComingTo(250)},
                                {QStringLiteral("received"), 100}})
                  .status,
              201);
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("purchase")},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-08")},
                                {QStringLiteral("lines"), linesComingTo(80)}})
                  .status,
              201);
    // The whole May summary is kept as the reference for the migrated database. The bill of 250
    // with 100 received leaves 150 owed, and the check for a figure above 0 keeps the comparison
    // from passing on empty summaries.
    const QString dashboardPath = QStringLiteral("/dashboard?from=2024-05-01&to=2024-05-31");
    const QJsonObject dashboard = call("GET", dashboardPath, owner).object();
    ASSERT_GT(dashboard.value(QStringLiteral("receivable")).toDouble(), 0);
    // The file is rewritten through a second connection, so the service has to let go of it first.
    stopService();
    {
        // Back to the layout of the first databases: the bodies alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-layout"));
        // The connection and its query live in this block so that both are destroyed before
        // removeDatabase is called; Qt warns about a connection still in use otherwise.
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The order matters. CREATE TABLE AS copies rows but no keys or constraints, so the rows
        // are parked, the table is dropped along with its indexes, and a new one is declared with
        // its key and UNIQUE rule. SELECT * works because the parked columns are in the same order
        // as the new table's. Removing the records-layout entry from meta leaves no note that the
        // file already has the newer layout.
        for (const char *sql :
             {"CREATE TABLE old_records AS SELECT seq, firm_id, collection, id, body FROM records",
              "DROP TABLE records",
              "CREATE TABLE records (seq INTEGER PRIMARY KEY AUTOINCREMENT, firm_id TEXT NOT NULL, "
              "collection TEXT "
              "NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, UNIQUE (firm_id, collection, id))",
              "INSERT INTO records SELECT * FROM old_records", "DROP TABLE old_records",
              "DELETE FROM meta WHERE key = 'records-layout'"})
            ASSERT_TRUE(query.exec(QString::fromLatin1(sql))) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-layout"));
    // Opens the rewritten file, which is when the migration has to run; every check below reads
    // its result.
    startService();

    const QJsonArray may =
        call("GET", QStringLiteral("/invoices?type=sale&from=2024-05-01&to=2024-05-31&partyId=") + party,
             owner)
            .array();
    // The party has sales on 3 and 20 May and 1 June. The window drops the June one and the party
    // filter drops CS-1, leaving two, with the later date first although INV-3 was posted after
    // the June sale.
    ASSERT_EQ(may.size(), 2);
    EXPECT_EQ(may[0].toObject().value(QStringLiteral("invoiceDate")).toString(),
              QStringLiteral("2024-05-20"));
    // Lower case is used so that the match must go through the migrated, case-blind look-up. The
    // number is taken, so the attempt stores nothing and the next number is still INV-4.
    EXPECT_TRUE(saleNumberTaken(owner, QStringLiteral("inv-2")));
    EXPECT_EQ(nextSaleNumber(owner),
              QStringLiteral("INV-4"));
    // The salesman's list is shorter than the owner's, so this checks that the narrower view still
    // holds on migrated records.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), salesmanToken()).array().size(), 1);
    // The search and the summaries read what the migration filled in.
    EXPECT_EQ(call("GET", QStringLiteral("/search?q=inv-3"), owner)
                  .object()
                  .value(QStringLiteral("invoices"))
                  .toArray()
                  .size(),
              1);
    // Sales fall on 3, 7 and 20 May, giving three days. The purchase of 8 May is not a sale and
    // the June sale lies outside the range.
    EXPECT_EQ(call("GET", dashboardPath, owner)
                  .object()
                  .value(QStringLiteral("sales"))
                  .toObject()
                  .value(QStringLiteral("daily"))
                  .toArray()
                  .size(),
              3);
    // Compares the complete reply, so any figure the migration altered shows up, not just those
    // checked singly. It has to come before the next sale, which changes the summary.
    EXPECT_EQ(call("GET", dashboardPath, owner).object(), dashboard);
    // And they follow the writes made after it.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("partyId"), party},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-09")},
                                {QStringLiteral("lines"), linesComingTo(40)}})
                  .status,
              201);
    // Nothing is received on the new sale, so its full 40 is added to what was owed before the
    // migration.
    EXPECT_DOUBLE_EQ(call("GET", dashboardPath, owner).object().value(QStringLiteral("receivable")).toDouble(),
                     dashboard.value(QStringLiteral("receivable")).toDouble() + 40);
}

// A database whose indexes hold every record, as older builds made them, gets the narrower ones on open and
// answers every look-up they serve as before.
TEST_F(HostileInputTest, IndexesOfAnOlderDefinitionAreMadeAgainOnOpenAndServeTheSameLookUps)
{
    const QString owner = ownerToken();
    const QString party = firstPartyId(owner);
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("partyId"), party},
                                {QStringLiteral("number"), QStringLiteral("INV-41")},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-03")}})
                  .status,
              201);
    stopService();
    // Returns each index's name with the CREATE statement SQLite keeps for it. The caller names
    // the connection and removes it afterwards, because the handle in here must be gone first. If
    // the file cannot be opened the result is empty, which the check on records_by_party then
    // catches.
    const auto indexSql = [this](const char *connection) {
        QHash<QString, QString> sql;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(connection));
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                      "'records_by_%'"));
            while (query.next())
                sql.insert(query.value(0).toString(), query.value(1).toString());
        }
        db.close();
        return sql;
    };
    const QHash<QString, QString> current = indexSql("indexes-now");
    QSqlDatabase::removeDatabase(QStringLiteral("indexes-now"));
    // The rest of the test relies on an index limited by a WHERE clause. Without one, cutting the
    // clause off below would change nothing and the test would prove nothing.
    ASSERT_TRUE(current.value(QStringLiteral("records_by_party")).contains(QStringLiteral(" WHERE ")));
    {
        // Back to indexes over every record.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("indexes-old"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Each index is dropped first because its name must be free again. section keeps the text
        // before the first " WHERE ", so "CREATE INDEX a ON t (x) WHERE y" becomes "CREATE INDEX a
        // ON t (x)"; a statement without the clause comes back whole. Nothing in meta is touched,
        // so the definitions are the only sign of the older state.
        for (auto it = current.cbegin(); it != current.cend(); ++it) {
            ASSERT_TRUE(query.exec(QStringLiteral("DROP INDEX ") + it.key()));
            ASSERT_TRUE(query.exec(it.value().section(QStringLiteral(" WHERE "), 0, 0))) << qPrintable(it.value());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("indexes-old"));
    startService();

    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale&partyId=") + party, owner).array().size(), 1);
    EXPECT_TRUE(saleNumberTaken(owner, QStringLiteral("inv-41")));
    // INV-41 was given by hand, yet the series carries on from it: 41 + 1 = 42.
    EXPECT_EQ(nextSaleNumber(owner),
              QStringLiteral("INV-42"));
    stopService();
    // Names and statements must all equal the first reading. An index left in its wide form would
    // lack its WHERE clause and differ, even though the look-ups above could still answer
    // correctly.
    EXPECT_EQ(indexSql("indexes-again"), current);
    QSqlDatabase::removeDatabase(QStringLiteral("indexes-again"));
}

// An update moves a document in every list and look-up by the fields it changes, and leaves it where it was
// by those it keeps.
TEST_F(HostileInputTest, AnUpdateMovesADocumentInTheLookUpsOfWhatItChanges)
{
    const QString owner = ownerToken();
    const QJsonArray parties = call("GET", QStringLiteral("/parties"), owner).array();
    // The move needs two different parties, and indexing the second without this guard would go
    // past the end of the list.
    ASSERT_GE(parties.size(), 2);
    const QString first = parties[0].toObject().value(QStringLiteral("id")).toString();
    const QString second = parties[1].toObject().value(QStringLiteral("id")).toString();
    // Starts with 100 owed by the first party, dated in May. The object is kept and edited later,
    // so the update sends the full document with its lines unchanged.
    QJsonObject invoice {{QStringLiteral("type"), QStringLiteral("sale")},
                         {QStringLiteral("partyId"), first},
                         {QStringLiteral("number"), QStringLiteral("MV-7")},
                         {QStringLiteral("invoiceDate"), QStringLiteral("2024-05-03")},
                         {QStringLiteral("lines"), linesComingTo(100)},
                         {QStringLiteral("received"), 0}};
    const QString id = idOf(call("POST", QStringLiteral("/invoices"), owner, invoice));
    ASSERT_FALSE(id.isEmpty());
    // Tells whether the invoice appears among the sales matching the given filter, by id, so other
    // sales in the list do not matter.
    const auto listed = [&](const QString &query) {
        QStringList ids;
        for (const QJsonValue &row : call("GET", QStringLiteral("/invoices?type=sale&") + query, owner).array())
            ids.append(row.toObject().value(QStringLiteral("id")).toString());
        return ids.contains(id);
    };
    // Like the class's own helper, this posts a sale and would store one if the number were free.
    // Its January date lies outside the May and June ranges used here, so such a sale would not
    // turn up in the lists filtered by date.
    const auto numberTaken = [&](const QString &number) {
        return call("POST", QStringLiteral("/invoices"), owner,
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                 {QStringLiteral("number"), number},
                                 {QStringLiteral("invoiceDate"), QStringLiteral("2024-01-01")}})
                   .errorCode()
            == QLatin1String("number_taken");
    };
    // The range covers both the old date, 3 May, and the new one, 4 June, so the change of date
    // alone does not take the invoice out of it.
    const QJsonObject before = call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-06-30"), owner).object();

    invoice.insert(QStringLiteral("partyId"), second);
    invoice.insert(QStringLiteral("number"), QStringLiteral("MV-9"));
    invoice.insert(QStringLiteral("invoiceDate"), QStringLiteral("2024-06-04"));
    invoice.insert(QStringLiteral("received"), 40);
    ASSERT_EQ(call("PUT", QStringLiteral("/invoices/") + id, owner, invoice).status, 200);

    // Each pair checks both sides of a move: gone from the old party and month, present in the
    // new. Checking only the new side would miss an entry left behind in the old one.
    EXPECT_FALSE(listed(QStringLiteral("partyId=") + first));
    EXPECT_TRUE(listed(QStringLiteral("partyId=") + second));
    EXPECT_FALSE(listed(QStringLiteral("from=2024-05-01&to=2024-05-31")));
    EXPECT_TRUE(listed(QStringLiteral("from=2024-06-01&to=2024-06-30")));
    EXPECT_TRUE(numberTaken(QStringLiteral("mv-9")));
    // The old number is no longer the document's, but its series keeps it spent as a deleted one.
    EXPECT_TRUE(numberTaken(QStringLiteral("MV-7")));
    // What is owed moved with the party and the amount received.
    const QJsonObject after = call("GET", QStringLiteral("/dashboard?from=2024-05-01&to=2024-06-30"), owner).object();
    // The invoice owed 100 − 0 = 100 before and 100 − 40 = 60 after. The change of party shifts
    // the debt without altering the sum, so the total falls by exactly 40.
    EXPECT_DOUBLE_EQ(after.value(QStringLiteral("receivable")).toDouble(),
                     before.value(QStringLiteral("receivable")).toDouble() - 40);
}

} // namespace
} // namespace orvane::test
