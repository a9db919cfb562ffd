/*
 * Sends requests to the running service through the fixture's call() and checks the status codes,
 * rows and figures that the report, tax statement and day-reading routes answer with. The first
 * tests work on the fixture's demo business with dates fixed in the data. The GST tests register a
 * business of their own, so that the figures they expect come from the documents they save
 * themselves. There, document() posts an entry, report() reads a report over today, and rowWhere()
 * and figures() cut a row down to numbers that can be compared at once. The parties have to be
 * saved before the documents that name them, which SetUp sees to.
 */
#include "devserver_fixture.h"

#include <QDate>

#include <utility>
#include <vector>

namespace orvane::test {
namespace {

using ReportRoutesTest = DevServerTest;

// ---- the report catalogue and runs ----

TEST_F(ReportRoutesTest, CatalogueUsesEveryParameterWordAndRunsComputeFromTheRecords)
{
    const QString token = ownerToken();
    const Answer catalogue = call("GET", QStringLiteral("/reports"), token);
    ASSERT_EQ(catalogue.status, 200);
    // A set, since many reports may ask for the same parameter. Comparing it whole fails both when
    // a word is no longer used by any report and when a report brings in a new one.
    QSet<QString> words;
    for (const QJsonValue &def : catalogue.array()) {
        for (const QJsonValue &word : def.toObject().value(QStringLiteral("params")).toArray())
            words.insert(word.toString());
    }
    // The extra parentheses round the expected set keep the commas inside its braces from being
    // taken as separators between the macro's arguments.
    EXPECT_EQ(words,
              (QSet<QString> {QStringLiteral("period"), QStringLiteral("party"), QStringLiteral("party?"),
                              QStringLiteral("bank"), QStringLiteral("item")}));

    const QString party = firstPartyId(token);
    // Two sales to one party on one day inside May: by party they must fold into a single row of
    // 500 + 250 = 750, while by type they stay two rows.
    for (double total : {500.0, 250.0}) {
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token,
                       QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                    {QStringLiteral("partyId"), party},
                                    {QStringLiteral("partyName"), QStringLiteral("Sharma General Store")},
                                    {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                                    {QStringLiteral("lines"), linesComingTo(total)}})
                      .status,
                  201);
    }
    // Holds no leading "?" or "&", so the path it is joined to has to end with its own "?".
    const QString may = QStringLiteral("from=2026-05-01&to=2026-05-31");
    const Answer byParty = call("GET", QStringLiteral("/reports/sales-by-party?") + may, token);
    ASSERT_EQ(byParty.status, 200);
    const QJsonArray rows = byParty.object().value(QStringLiteral("rows")).toArray();
    // One row for the party and one for the total. This is an ASSERT because both rows are read by
    // index next.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("total")).toDouble(), 750);
    EXPECT_TRUE(rows[1].toObject().value(QStringLiteral("_bold")).toBool());

    // A subtotal row closes the documents of each kind; the daily report has a date column.
    const QJsonArray grouped = call("GET", QStringLiteral("/reports/documents-by-type?") + may, token)
                                   .object()
                                   .value(QStringLiteral("rows"))
                                   .toArray();
    // The two sales and then their subtotal, which is why the bold row is looked for at index 2.
    ASSERT_EQ(grouped.size(), 3);
    EXPECT_TRUE(grouped[2].toObject().value(QStringLiteral("_bold")).toBool());
    const QJsonObject daily = call("GET", QStringLiteral("/reports/daily-sales?") + may, token).object();
    EXPECT_EQ(daily.value(QStringLiteral("columns"))
                  .toArray()[0]
                  .toObject()
                  .value(QStringLiteral("type"))
                  .toString(),
              QStringLiteral("date"));

    // The period is valid here, so the missing partyId is what earns the 400.
    EXPECT_EQ(call("GET", QStringLiteral("/reports/party-statement?") + may, token).status, 400); // no party
    EXPECT_EQ(call("GET", QStringLiteral("/reports/sales-by-party"), token).status, 400); // no period
    EXPECT_EQ(call("GET", QStringLiteral("/reports/nope"), token).status, 404);
    // The salesman is turned away from the catalogue itself, not just from single reports.
    EXPECT_EQ(call("GET", QStringLiteral("/reports"), salesmanToken()).status, 403);
}

// ---- the statement and the annual return ----

TEST_F(ReportRoutesTest, BankStatementCoversTheChosenPeriodOnly)
{
    const QString token = ownerToken();
    // The opening date matters as much as the amount: a period that starts on it shows the 1,000
    // as a movement, a later period as its opening balance.
    const Answer bank = call("POST", QStringLiteral("/bank-accounts"), token,
                             QJsonObject {{QStringLiteral("name"), QStringLiteral("Period Bank")},
                                          {QStringLiteral("openingBalance"), 1000},
                                          {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")}});
    ASSERT_EQ(bank.status, 201);
    const QString bankId = idOf(bank);
    const QString party = firstPartyId(token);
    // Both payments come in through the bank, one in May and one in June, so the balance steps
    // 1,000, 1,300, 1,500 and each month below has figures of its own.
    for (const auto &[date, amount] : {std::pair {"2026-05-10", 300}, std::pair {"2026-06-10", 200}}) {
        ASSERT_EQ(call("POST", QStringLiteral("/payments"), token,
                       QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                    {QStringLiteral("partyId"), party},
                                    {QStringLiteral("paymentDate"), QString::fromLatin1(date)},
                                    {QStringLiteral("amount"), amount},
                                    {QStringLiteral("paymentMode"), QStringLiteral("bank")},
                                    {QStringLiteral("bankAccountId"), bankId}})
                      .status,
                  201);
    }
    // The opening and closing are expected in the first and last rows; movements counts the rows
    // between them.
    struct Case
    {
        const char *from, *to;
        double opening, closing;
        int movements;
    };
    // May brings in 1,000 and adds 300; June brings in 1,300 and adds 200. April to June starts on
    // the opening date, so it opens at 0 and has three movements: the opening 1,000, the 300 and
    // the 200. July has no movement and closes at the 1,500 it opened with.
    for (const Case &c :
         {Case {"2026-05-01", "2026-05-31", 1000, 1300, 1}, Case {"2026-06-01", "2026-06-30", 1300, 1500, 1},
          Case {"2026-04-01", "2026-06-30", 0, 1500, 3}, Case {"2026-07-01", "2026-07-31", 1500, 1500, 0}}) {
        const QJsonObject report =
            call("GET",
                 QStringLiteral("/reports/bank-statement?from=%1&to=%2&bankAccountId=%3")
                     .arg(QLatin1String(c.from), QLatin1String(c.to), bankId),
                 token)
                .object();
        const QJsonArray rows = report.value(QStringLiteral("rows")).toArray();
        // The opening and closing rows are there even when nothing moved, so July with 0 movements
        // still has 2 rows.
        ASSERT_EQ(rows.size(), c.movements + 2) << c.from;
        EXPECT_EQ(rows.first().toObject().value(QStringLiteral("amount")).toDouble(), c.opening) << c.from;
        EXPECT_EQ(rows.last().toObject().value(QStringLiteral("amount")).toDouble(), c.closing) << c.from;
        // The first summary figure is worked out for the same period, so it has to agree with the
        // last row.
        EXPECT_EQ(report.value(QStringLiteral("summary"))
                      .toArray()
                      .first()
                      .toObject()
                      .value(QStringLiteral("value"))
                      .toDouble(),
                  c.closing);
    }
}

// "2026/04/01" was read as some other day while the title named the period asked for.
TEST_F(ReportRoutesTest, APeriodTakesOnlyRealDaysWrittenAsTheyAreStored)
{
    const QString token = ownerToken();
    const QString good = QStringLiteral("2026-04-01");
    // In turn: wrong separators, a time after the day, other text after the day, an encoded zero
    // byte after it, a day February does not have, and a month and day without their leading
    // zeros. Several of these begin with a valid date, so reading just the first ten characters
    // would let them through.
    const QString bad[] = {QStringLiteral("2026/04/01"),
                           QStringLiteral("2026-04-01T00:00:00"),
                           QStringLiteral("2026-04-01' OR 1=1 --"),
                           QStringLiteral("2026-04-01%00"),
                           QStringLiteral("2026-02-30"),
                           QStringLiteral("2026-4-1")};
    for (const char *id : {"profit-loss", "balance-sheet", "trial-balance", "day-book", "sales-by-party"}) {
        const QString path =
            QStringLiteral("/reports/") + QLatin1String(id) + QStringLiteral("?from=%1&to=%2");
        // The valid period is asked for first: once it answers 200, a 400 below can be put down to
        // the day and not to the report's id or the token.
        EXPECT_EQ(call("GET", path.arg(good, QStringLiteral("2027-03-31")), token).status, 200) << id;
        for (const QString &day : bad) {
            SCOPED_TRACE(std::string(id) + " " + day.toStdString());
            // Tries the bad day at either end with a real day at the other. The two-argument arg()
            // fills both places in one pass, so the percent sign in "2026-04-01%00" is not looked
            // at again as a place marker.
            for (const QString &query : {path.arg(day, QStringLiteral("2027-03-31")), path.arg(good, day)}) {
                const Answer refused = call("GET", query, token);
                EXPECT_EQ(refused.status, 400);
                EXPECT_EQ(refused.errorMessage(),
                          QStringLiteral("from and to must be dates, from not after to."));
            }
        }
    }
}

// The dashboard took "2026-04-01T00:00:00" and "2026-04-01' OR 1=1 --" for the first of April, and the lists
// and the team's trail compared whatever they were sent with the days the records hold.
TEST_F(ReportRoutesTest, EveryRouteThatReadsADayTakesOnlyRealDays)
{
    const QString token = ownerToken();
    // The trail and summary routes want a user's id. The token's own "sub" gives one that surely
    // exists, the owner's.
    const QString self = tokenPayload(token).value(QStringLiteral("sub")).toString();
    // The same shapes as in the test above, and one more: the last writes the year 2026 in
    // Arabic-Indic digits (U+0662 is two, U+0660 zero, U+0666 six). These count as digits in
    // Unicode but are not the ASCII digits of the stored days, so a check that merely asks for
    // digits would accept them.
    const QString bad[] = {QStringLiteral("2026/04/01"),
                           QStringLiteral("2026-04-01T00:00:00"),
                           QStringLiteral("2026-04-01' OR 1=1 --"),
                           QStringLiteral("2026-04-01%00"),
                           QStringLiteral("2026-02-30"),
                           QStringLiteral("2026-4-1"),
                           QStringLiteral("\u0662\u0660\u0662\u0666-04-01")};
    const QString period = QStringLiteral("from and to must be dates, from not after to.");
    struct Route
    {
        QString path; // %1 takes the day under test, the other end of a period stays a real day
        QString refusal;
    };
    // The id is joined on rather than put in by a marker, which leaves %1 for the day alone, as in
    // the other routes.
    const QString trail = QStringLiteral("/locations/trail?userId=") + self + QStringLiteral("&date=%1");
    const QString summary = QStringLiteral("/locations/summary?userId=") + self + QStringLiteral("&date=%1");
    // Routes that take a single day refuse it in other words than routes that take a period, so
    // each route is listed with the message it should give.
    const QString dayRefusal = QStringLiteral("The date must be written as yyyy-MM-dd.");
    const Route routes[] = {
        {QStringLiteral("/dashboard?from=%1&to=2027-03-31"), period},
        {QStringLiteral("/dashboard?from=2026-04-01&to=%1"), period},
        {QStringLiteral("/invoices?type=sale&from=%1&to=2027-03-31"), period},
        {QStringLiteral("/invoices?type=sale&from=2026-04-01&to=%1"), period},
        {QStringLiteral("/payments?from=%1"), period},
        {QStringLiteral("/expenses?to=%1"), period},
        {QStringLiteral("/journals?from=%1"), period},
        {trail, dayRefusal},
        {summary, dayRefusal},
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.path.toStdString());
        // Shows that the route answers a real day, so that the refusals below are about the day
        // and not about a wrong path or a missing parameter.
        EXPECT_EQ(call("GET", route.path.arg(QStringLiteral("2026-04-01")), token).status, 200);
        for (const QString &day : bad) {
            SCOPED_TRACE(day.toStdString());
            const Answer refused = call("GET", route.path.arg(day), token);
            EXPECT_EQ(refused.status, 400);
            EXPECT_EQ(refused.errorMessage(), route.refusal);
        }
    }
    // A list's period may be left out, or one end of it, but not be turned round.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale&from=&to="), token).status, 200);
    // Both days are real here; it is their order that is refused, with the same message as for a
    // day that cannot be read.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale&from=2026-05-01&to=2026-04-01"), token)
                  .errorMessage(),
              period);
    // The dashboard needs both ends of its period, unlike the lists above, which answered 200 with
    // one end.
    EXPECT_EQ(call("GET", QStringLiteral("/dashboard?from=2026-04-01"), token).status, 400);
}

TEST_F(ReportRoutesTest, StatementListsWhatIsMissingAndGivesAnAsciiFileOnceComplete)
{
    const QString token = ownerToken();
    const QString query = QStringLiteral("/tax-statements/statement?form=140&taxYear=202627&quarter=Q1");
    const QJsonObject missing = call("GET", query, token).object();
    // Three things are missing, and the PATCH below gives three: the firm's tan and the name and
    // pan of the person responsible. While a problem is left the answer has no "file" key at all,
    // rather than an empty one.
    EXPECT_EQ(missing.value(QStringLiteral("problems")).toArray().size(), 3);
    EXPECT_FALSE(missing.contains(QStringLiteral("file")));

    // The tan is a field of the firm, while the two details of the responsible person belong
    // inside its settings. The same query is asked again afterwards, so the change in its answer
    // comes from this PATCH.
    ASSERT_EQ(
        call("PATCH", QStringLiteral("/firm"), token,
             QJsonObject {{QStringLiteral("tan"), QStringLiteral("PNEA12345B")},
                          {QStringLiteral("settings"),
                           QJsonObject {{QStringLiteral("responsibleName"), QStringLiteral("Asha Rao")},
                                        {QStringLiteral("responsiblePan"), QStringLiteral("ABCDE1234F")}}}})
            .status,
        200);
    const QJsonObject ready = call("GET", query, token).object();
    EXPECT_TRUE(ready.value(QStringLiteral("problems")).toArray().isEmpty());
    const QString file = ready.value(QStringLiteral("file")).toString();
    EXPECT_TRUE(file.startsWith(QStringLiteral("1^FH^")));
    // With each character below 0x80 the file takes one byte per character and reads the same in
    // ASCII and UTF-8.
    EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](QChar c) { return c.unicode() < 0x80; }));
    // The name begins with 26Q although the request said form=140; the tax year and quarter follow
    // as they were asked for.
    EXPECT_EQ(ready.value(QStringLiteral("fileName")).toString(), QStringLiteral("26Q_202627_Q1.txt"));

    // The query differs from the one that just worked in the form alone, so the 400 is about form
    // 141.
    EXPECT_EQ(
        call("GET", QStringLiteral("/tax-statements/statement?form=141&taxYear=202627&quarter=Q1"), token)
            .status,
        400);
    const QJsonObject codes = call("GET", QStringLiteral("/tax-statements/codes"), token).object();
    EXPECT_TRUE(codes.value(QStringLiteral("tdsSections")).toObject().contains(QStringLiteral("1031")));
    const QJsonObject gstr9 =
        call("GET", QStringLiteral("/tax-statements/gstr9?year=2025-26"), token).object();
    EXPECT_TRUE(gstr9.value(QStringLiteral("json")).toObject().contains(QStringLiteral("table17")));
    // The year has to be written as a span, like 2025-26 above; its first half alone is refused.
    EXPECT_EQ(call("GET", QStringLiteral("/tax-statements/gstr9?year=2025"), token).status, 400);
}

// ---- statements and GST summaries over documents made here ----

using namespace Qt::StringLiterals;

// A new business in Karnataka (29) with its buyers, a supplier and the documents of one day.
class GstBooksTest : public DevServerTest
{
protected:
    // Builds the books that the tests below start from. gtest makes a new fixture for each test,
    // so the business, its parties and the document counter start afresh each time.
    void SetUp() override
    {
        // Must come first: registering the business and saving the parties go through the service
        // that the base class provides.
        DevServerTest::SetUp();
        // A business of its own rather than the demo one, so that no document but those a test
        // saves can enter its totals.
        token = registerBusiness(QStringLiteral("gst@shop.in"), QStringLiteral("Deccan Traders"));
        // Taken once, so that the documents dated with it and the period asked of the reports name
        // the same day.
        today = QDate::currentDate().toString(Qt::ISODate);
        period = QStringLiteral("from=") + today + QStringLiteral("&to=") + today;
        // In the firm's own state, so tax on its documents splits into central and state tax. The
        // opening balance of 100 gives its statement a start other than 0, which a report that
        // ignored it would get wrong.
        local = party({{u"name"_s, u"Kaveri Stores"_s},
                       {u"gstin"_s, u"29AAAPK1111A1Z5"_s},
                       {u"stateCode"_s, u"29"_s},
                       {u"openingBalance"_s, 100}});
        // In another state (27), so its documents carry integrated tax. The address is given in
        // three parts because a saved document is expected to join them.
        far = party({{u"name"_s, u"Sahyadri Mart"_s},
                     {u"gstin"_s, u"27BBBPS2222B1Z6"_s},
                     {u"stateCode"_s, u"27"_s},
                     {u"billingAddress"_s, u"4 Lake Road"_s},
                     {u"city"_s, u"Pune"_s},
                     {u"pincode"_s, u"411001"_s}});
        // Without a GSTIN, so sales to this buyer belong to B2C, and in a third state, so they
        // form a B2C row apart from the firm's own state.
        unregistered = party({{u"name"_s, u"Ravi Patel"_s}, {u"stateCode"_s, u"24"_s}});
    }

    // Saves a party and returns its id. The check is an EXPECT because gtest's ASSERT macros
    // return without a value and so cannot stand in a function that returns one. If the answer
    // holds no id, the result is an empty string, which document() treats as no party.
    QString party(const QJsonObject &body)
    {
        const Answer saved = call("POST", QStringLiteral("/parties"), token, body);
        EXPECT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
        return saved.object().value(QStringLiteral("id")).toString();
    }

    // Builds one line of a document. The price is per unit and before tax: 2 at 500 with a rate of
    // 18 give a taxable value of 1,000 and a total of 1,180.
    static QJsonObject line(const char *name, double qty, double price, double rate, const char *hsn,
                            const char *unit)
    {
        return {{QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("quantity"), qty},
                {QStringLiteral("price"), price},
                {QStringLiteral("gstRate"), rate},
                {QStringLiteral("hsnCode"), QString::fromLatin1(hsn)},
                {QStringLiteral("unit"), QString::fromLatin1(unit)}};
    }

    // Posts a document dated today and returns it as the service saved it, with its id and the
    // amounts worked out. A failed save is reported but does not stop the test, so later figures
    // may then fail as well.
    QJsonObject document(const QString &type, const QString &partyId, const QJsonArray &lines,
                         double received = 0, const QJsonObject &extra = {})
    {
        // The number joins the type and a counter shared by all types, such as "sale1" and then
        // "credit_note2", so no two documents made here have the same number.
        QJsonObject body {{QStringLiteral("type"), type},
                          {QStringLiteral("number"), QString(type + QString::number(++numbers))},
                          {QStringLiteral("invoiceDate"), today},
                          {QStringLiteral("lines"), lines},
                          {QStringLiteral("received"), received}};
        // An empty id leaves the key out altogether, which makes a sale to nobody in particular.
        if (!partyId.isEmpty())
            body.insert(QStringLiteral("partyId"), partyId);
        // Comes last because insert() replaces a key already there: this is how a caller's
        // invoiceDate takes the place of today's.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const Answer saved = call("POST", QStringLiteral("/invoices"), token, body);
        EXPECT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
        return saved.object();
    }

    // Reads a report over the one day in `period`. As `extra` is put straight after that period,
    // it has to begin with "&". Tests that need other days build their own request.
    QJsonObject report(const QString &id, const QString &extra = {})
    {
        const Answer answer =
            call("GET", QStringLiteral("/reports/") + id + QLatin1Char('?') + period + extra, token);
        EXPECT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        return answer.object();
    }

    // The row whose `key` holds `value`; fails the test when there is none.
    static QJsonObject rowWhere(const QJsonObject &report, const char *key, const QString &value)
    {
        // The first match is returned, so a caller should pick a key and value that single out one
        // row, such as the label of a subtotal.
        for (const QJsonValue &row : report.value(QStringLiteral("rows")).toArray()) {
            if (row.toObject().value(QLatin1String(key)).toString() == value)
                return row.toObject();
        }
        // The failure is recorded but the test goes on with an empty object, whose figures read as
        // 0. A check that expects zeros would then pass by itself, yet the test still fails
        // because of this line.
        ADD_FAILURE() << "no row with " << key << " = " << value.toStdString();
        return {};
    }

    // The row's figures in the order count (when asked), taxable, CGST, SGST, IGST, cess.
    static std::vector<double> figures(const QJsonObject &row, bool withCount = false)
    {
        // A key the row does not have reads as 0, so blank cells and zeros look alike here. With
        // the count asked for, the vector has six figures instead of five.
        std::vector<double> out;
        if (withCount)
            out.push_back(row.value(QStringLiteral("count")).toDouble());
        for (const char *key : {"taxable", "cgst", "sgst", "igst", "cess"})
            out.push_back(row.value(QLatin1String(key)).toDouble());
        return out;
    }

    QString token;
    QString today;
    QString period;
    QString local;
    QString far;
    QString unregistered;
    // Raised before each use, so the first document of a test gets number 1.
    int numbers = 0;
};

TEST_F(GstBooksTest, SavedDocumentsKeepTheBuyersGstinStateAndWholeAddress)
{
    // 12% on 1,000 is 120. The buyer is in state 27 and the firm in 29, so all of it is integrated
    // tax.
    const QJsonObject sale =
        document(QStringLiteral("sale"), far, {line("Router", 1, 1000, 12, "8517", "PCS")});
    EXPECT_EQ(sale.value(QStringLiteral("partyGstin")).toString(), QStringLiteral("27BBBPS2222B1Z6"));
    EXPECT_EQ(sale.value(QStringLiteral("stateOfSupply")).toString(), QStringLiteral("27"));
    EXPECT_EQ(sale.value(QStringLiteral("billingAddress")).toString(),
              QStringLiteral("4 Lake Road, Pune - 411001"));
    EXPECT_TRUE(sale.value(QStringLiteral("interState")).toBool());
    EXPECT_EQ(sale.value(QStringLiteral("igst")).toDouble(), 120);

    // What the body names stays: another place of supply, an address of its own.
    const QJsonObject own =
        document(QStringLiteral("sale"), far, {line("Router", 1, 1000, 12, "8517", "PCS")}, 0,
                 {{QStringLiteral("stateOfSupply"), QStringLiteral("29")},
                  {QStringLiteral("billingAddress"), QStringLiteral("Site 9, Hubli")}});
    EXPECT_EQ(own.value(QStringLiteral("billingAddress")).toString(), QStringLiteral("Site 9, Hubli"));
    // With the place of supply named as the firm's own state, the same 12% becomes 60 of central
    // and 60 of state tax, although the buyer's own state is still 27. The GSTIN, which the body
    // did not name, is still filled in from the party.
    EXPECT_FALSE(own.value(QStringLiteral("interState")).toBool());
    EXPECT_EQ(own.value(QStringLiteral("cgst")).toDouble(), 60);
    EXPECT_EQ(own.value(QStringLiteral("partyGstin")).toString(), QStringLiteral("27BBBPS2222B1Z6"));
}

TEST_F(GstBooksTest, PartyStatementRunsToThePartysBalanceAndConvertedEstimatesCountOnce)
{
    // The 180 received with the sale counts at once: of the 1,180, the sale adds 1,000 to the
    // balance.
    document(QStringLiteral("sale"), local, {line("Rice", 2, 500, 18, "1006", "BAG")}, 180); // 1,180
    document(QStringLiteral("credit_note"), local, {line("Rice", 1, 500, 18, "1006", "BAG")}); // 590
    const QJsonObject estimate =
        document(QStringLiteral("estimate"), local, {line("Dal", 1, 200, 5, "0713", "KG")});
    // Naming the estimate as its source marks the estimate as converted. The deal must count
    // through this sale alone.
    document(QStringLiteral("sale"), local, {line("Dal", 1, 200, 5, "0713", "KG")}, 0,
             {{QStringLiteral("fromDocumentId"), estimate.value(QStringLiteral("id"))}}); // 210
    ASSERT_EQ(call("POST", QStringLiteral("/payments"), token,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                {QStringLiteral("partyId"), local},
                                {QStringLiteral("paymentDate"), today},
                                {QStringLiteral("amount"), 300},
                                {QStringLiteral("paymentMode"), QStringLiteral("cash")}})
                  .status,
              201);
    const double balance = call("GET", QStringLiteral("/parties/") + local, token)
                               .object()
                               .value(QStringLiteral("balance"))
                               .toDouble();
    // Comes to 420. The estimate has no share in it. This is an ASSERT because the statement is
    // measured against this balance below.
    ASSERT_EQ(balance, 100 + 1000 - 590 + 210 - 300);

    const QJsonArray rows = report(QStringLiteral("party-statement"), QStringLiteral("&partyId=") + local)
                                .value(QStringLiteral("rows"))
                                .toArray();
    ASSERT_EQ(rows.size(), 6); // opening, three documents, the payment, closing
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("balance")).toDouble(), 100);
    // Works the balance out again from the debits and credits. The loop starts after the opening
    // row and stops before the closing one, as those two are checked apart.
    double running = 100;
    for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        running +=
            row.value(QStringLiteral("debit")).toDouble() - row.value(QStringLiteral("credit")).toDouble();
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("balance")).toDouble(), running) << i;
    }
    // The payment is on the same day as the three documents but is listed after them, in row 4.
    EXPECT_EQ(rows[4].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("Payment In"));
    EXPECT_EQ(rows[4].toObject().value(QStringLiteral("credit")).toDouble(), 300);
    EXPECT_EQ(rows.last().toObject().value(QStringLiteral("balance")).toDouble(), balance);

    const QJsonObject byType = report(QStringLiteral("documents-by-type"));
    // The subtotal rows have their label in the customer column, which is why they are looked up
    // there.
    const QJsonObject sales = rowWhere(byType, "customer", QStringLiteral("Sale total"));
    EXPECT_EQ(sales.value(QStringLiteral("total")).toDouble(), 1180 + 210);
    // What is open on the sales themselves: 1,000 of the first and 210 of the second. The credit
    // note of 590 and the payment of 300 are linked to neither sale, so they lower the party's
    // balance but not this figure.
    EXPECT_EQ(sales.value(QStringLiteral("balance")).toDouble(), 1000 + 210);
    // The estimate's row has no balance at all, as the sale made from it already carries the 210.
    EXPECT_FALSE(rowWhere(byType, "status", QStringLiteral("Converted to Sale")).contains(u"balance"_s));
}

// The balance a statement brings into its period is what the documents and payments before it moved, as the
// statement of the earlier days runs to it, and the period's statement runs on to the party's balance.
TEST_F(GstBooksTest, APartyStatementBringsInTheBalanceOfEverythingBeforeItsPeriod)
{
    // Two months back lies well before the one-day period, and yesterday is the last day before
    // it, so the earlier statement and today's leave no gap and share no day.
    const QString earlier = QDate::currentDate().addMonths(-2).toString(Qt::ISODate);
    const QString dayBefore = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const QJsonObject before {{QStringLiteral("invoiceDate"), earlier}};
    // Gives the date again instead of using `before`, because this sale needs a second extra key,
    // the tds rate.
    const QJsonObject sale =
        document(QStringLiteral("sale"), local, {line("Rice", 2, 500, 18, "1006", "BAG")}, 180,
                 {{QStringLiteral("invoiceDate"), earlier}, {QStringLiteral("tdsRate"), 2}});
    // Read from the saved sale instead of being worked out here. The check that it is above 0
    // keeps the tds term in the sum below from being empty.
    const double tds = sale.value(QStringLiteral("tdsAmount")).toDouble();
    EXPECT_GT(tds, 0);
    document(QStringLiteral("purchase"), local, {line("Dal", 1, 400, 5, "0713", "KG")}, 100, before); // 420
    document(QStringLiteral("credit_note"), local, {line("Rice", 1, 100, 18, "1006", "BAG")}, 0, before);
    // 945 with tax, but an estimate moves no balance. The expected sum has no term for it, and it
    // has no row in the statement.
    document(QStringLiteral("estimate"), local, {line("Dal", 1, 900, 5, "0713", "KG")}, 0, before);
    // Money in lowers what the party owes and money out raises it, so the two have opposite signs
    // in the sum below.
    for (const auto &[type, amount] : {std::pair {"in", 250}, std::pair {"out", 40}}) {
        ASSERT_EQ(call("POST", QStringLiteral("/payments"), token,
                       QJsonObject {{QStringLiteral("type"), QString::fromLatin1(type)},
                                    {QStringLiteral("partyId"), local},
                                    {QStringLiteral("paymentDate"), earlier},
                                    {QStringLiteral("amount"), amount},
                                    {QStringLiteral("paymentMode"), QStringLiteral("cash")}})
                      .status,
                  201);
    }
    document(QStringLiteral("sale"), local, {line("Tea", 1, 300, 0, "0902", "PCS")}); // today
    const double balance = call("GET", QStringLiteral("/parties/") + local, token)
                               .object()
                               .value(QStringLiteral("balance"))
                               .toDouble();

    const auto statement = [&](const QString &from, const QString &to) {
        const Answer answer = call("GET",
                                   QStringLiteral("/reports/party-statement?partyId=") + local
                                       + QStringLiteral("&from=") + from + QStringLiteral("&to=") + to,
                                   token);
        EXPECT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        return answer.object().value(QStringLiteral("rows")).toArray();
    };
    // Starts a year back, far enough to take in all the entries of two months ago, and ends
    // yesterday.
    const QJsonArray earlierDays =
        statement(QDate::currentDate().addYears(-1).toString(Qt::ISODate), dayBefore);
    ASSERT_EQ(earlierDays.size(), 7); // opening, three documents, two payments, closing
    const QJsonArray period = statement(today, today);
    // The opening, today's sale of 300 and the closing. Nothing from the earlier days may be
    // listed; it comes in through the opening balance alone.
    ASSERT_EQ(period.size(), 3);
    const double brought = period.first().toObject().value(QStringLiteral("balance")).toDouble();
    EXPECT_DOUBLE_EQ(brought, earlierDays.last().toObject().value(QStringLiteral("balance")).toDouble());
    // In order: the opening 100, the sale less what was received and the tds, the purchase less
    // the 100 paid on it, the credit note of 118, the payment in and the payment out. Together
    // they make 452 less the tds.
    EXPECT_DOUBLE_EQ(brought, 100 + (1180 - 180 - tds) - (420 - 100) - 118 - 250 + 40);
    // Adds today's 300 to the balance brought in, and must arrive where the party's own record
    // stands.
    EXPECT_DOUBLE_EQ(period.last().toObject().value(QStringLiteral("balance")).toDouble(), balance);
}

// The balance brought in follows the documents and payments before the period as they stand now: changed,
// moved to another day or deleted after they were written, in the months before the period and in the days
// of its first month before it begins.
TEST_F(GstBooksTest, APartyStatementBringsInWhatEarlierEntriesMoveAfterTheyChange)
{
    // Just the year and month of this date are used below; its day may be shortened, as when a
    // month back from the 31st falls in a month of 30 days.
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    // Starting on the 15th leaves days of the same month before the period. An opening balance
    // built from whole months alone would miss the entries of the 2nd.
    const QString from = QDate(lastMonth.year(), lastMonth.month(), 15).toString(Qt::ISODate);
    const QString earlyInMonth = QDate(lastMonth.year(), lastMonth.month(), 2).toString(Qt::ISODate);
    // Lies in an earlier month than the period's first, so the entries made here test the other
    // part of the balance: whole months gone by.
    const QString monthsBefore = QDate::currentDate().addMonths(-3).toString(Qt::ISODate);
    const auto dated = [](const QString &date) {
        return QJsonObject {{QStringLiteral("invoiceDate"), date}};
    };
    // Not const, unlike the other documents, because it is changed below and sent back as the body
    // of the PUT.
    QJsonObject moved = document(QStringLiteral("sale"), local, {line("Rice", 2, 500, 18, "1006", "BAG")}, 0,
                                 dated(monthsBefore)); // 1,180
    const QJsonObject dropped = document(QStringLiteral("sale"), local,
                                         {line("Tea", 1, 300, 0, "0902", "PCS")}, 0, dated(earlyInMonth));
    document(QStringLiteral("purchase"), local, {line("Dal", 1, 400, 5, "0713", "KG")}, 0,
             dated(earlyInMonth)); // 420 owed by the firm
    // Keeps the ids in the order of the loop below: first the payment of three months ago, then
    // the one on the 2nd.
    QStringList payments;
    for (const QString &date : {monthsBefore, earlyInMonth}) {
        const Answer paid = call("POST", QStringLiteral("/payments"), token,
                                 QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                              {QStringLiteral("partyId"), local},
                                              {QStringLiteral("paymentDate"), date},
                                              {QStringLiteral("amount"), 250},
                                              {QStringLiteral("paymentMode"), QStringLiteral("cash")}});
        ASSERT_EQ(paid.status, 201) << paid.errorMessage().toStdString();
        payments << paid.object().value(QStringLiteral("id")).toString();
    }
    const auto statement = [&](const QString &start, const QString &end) {
        const Answer answer = call("GET",
                                   QStringLiteral("/reports/party-statement?partyId=") + local
                                       + QStringLiteral("&from=") + start + QStringLiteral("&to=") + end,
                                   token);
        EXPECT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        return answer.object().value(QStringLiteral("rows")).toArray();
    };
    // Asks for the statement anew at each call, so it shows the balance as it stands after the
    // latest change.
    const auto brought = [&] {
        return statement(from, today).first().toObject().value(QStringLiteral("balance")).toDouble();
    };
    // Comes to 660, from entries in both stretches of time. Having this figure first shows that
    // the later one results from the changes.
    EXPECT_DOUBLE_EQ(brought(), 100 + 1180 + 300 - 420 - 250 - 250);

    // The first sale, paid 180 of, moves into the days before the period's start; the Tea sale and the
    // earlier payment go.
    moved.insert(QStringLiteral("received"), 180);
    // Moves the sale from the earlier months into the first month of the period, still before its
    // start. It must leave the one stretch and enter the other, or it would be counted twice or
    // not at all.
    moved.insert(QStringLiteral("invoiceDate"), earlyInMonth);
    const Answer changed = call(
        "PUT", QStringLiteral("/invoices/") + moved.value(QStringLiteral("id")).toString(), token, moved);
    ASSERT_EQ(changed.status, 200) << changed.errorMessage().toStdString();
    ASSERT_EQ(
        call("DELETE", QStringLiteral("/invoices/") + dropped.value(QStringLiteral("id")).toString(), token)
            .status,
        200);
    // The first id is that of the payment three months ago, so the one on the 2nd stays.
    ASSERT_EQ(call("DELETE", QStringLiteral("/payments/") + payments.first(), token).status, 200);
    // Comes to 430: the opening 100, the moved sale less the 180 now received, the purchase, and
    // the one payment left. The deleted Tea sale has no part in it.
    EXPECT_DOUBLE_EQ(brought(), 100 + 1000 - 420 - 250);
    // The days before the period run to the same balance.
    const QJsonArray before =
        statement(QDate::currentDate().addYears(-1).toString(Qt::ISODate),
                  QDate::fromString(from, Qt::ISODate).addDays(-1).toString(Qt::ISODate));
    ASSERT_EQ(before.size(), 5); // opening, the moved sale, the purchase, the payment, closing
    // A statement that ends on the 14th has to close at the figure with which the one from the
    // 15th opens.
    EXPECT_DOUBLE_EQ(before.last().toObject().value(QStringLiteral("balance")).toDouble(), brought());
}

TEST_F(GstBooksTest, GstSummariesAddUpTheDocumentsAndExpensesOfThePeriod)
{
    // Two rates for the same buyer, so that GSTR-1 has to keep them in rows of their own.
    document(QStringLiteral("sale"), local, {line("Laptop", 2, 500, 18, "8471", "PCS")});
    document(QStringLiteral("sale"), local, {line("Rice", 1, 200, 5, "1006", "BAG")});
    document(QStringLiteral("sale"), far, {line("Laptop", 1, 1000, 12, "8471", "PCS")});
    document(QStringLiteral("sale"), QString(),
             {line("Tea", 3, 100, 18, "0902", "PCS"), line("Salt", 1, 50, 0, "2501", "KG")});
    // 18% on 400 to state 24 is 72 of integrated tax, which goes under B2C because this buyer has
    // no GSTIN.
    document(QStringLiteral("sale"), unregistered, {line("Laptop", 1, 400, 18, "8471", "PCS")});
    // Takes back one of the two laptops. GSTR-1 lists it apart from the sales, while the HSN
    // summary and GSTR-3B subtract it.
    document(QStringLiteral("credit_note"), local, {line("Laptop", 1, 500, 18, "8471", "PCS")});
    document(QStringLiteral("purchase"), local, {line("Paper", 1, 800, 18, "4802", "PCS")});
    document(QStringLiteral("estimate"), far, {line("Laptop", 9, 1000, 18, "8471", "PCS")}); // no supply
    const QString category = call("POST", QStringLiteral("/expense-categories"), token,
                                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Freight")}})
                                 .object()
                                 .value(QStringLiteral("id"))
                                 .toString();
    // Saves an expense of 1,000 at 18%. The supplier's state is the one thing that varies, and it
    // decides how the 180 of tax is split.
    const auto expense = [&](const QJsonValue &supplierState) {
        const Answer saved =
            call("POST", QStringLiteral("/expenses"), token,
                 QJsonObject {{QStringLiteral("categoryId"), category},
                              {QStringLiteral("expenseDate"), today},
                              {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                              {QStringLiteral("supplierState"), supplierState},
                              {QStringLiteral("lines"),
                               QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Truck")},
                                                        {QStringLiteral("quantity"), 1},
                                                        {QStringLiteral("price"), 1000},
                                                        {QStringLiteral("gstRate"), 18}}}}});
        EXPECT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
        return saved.object();
    };
    const QJsonObject across = expense(QStringLiteral("27"));
    EXPECT_EQ((std::vector<double> {across.value(QStringLiteral("cgst")).toDouble(),
                                    across.value(QStringLiteral("sgst")).toDouble(),
                                    across.value(QStringLiteral("igst")).toDouble()}),
              (std::vector<double> {0, 0, 180}));
    // Without a supplier's state the expense counts as bought within the firm's own state, so the
    // tax splits into 90 and 90.
    const QJsonObject within = expense(QJsonValue::Null);
    EXPECT_EQ((std::vector<double> {within.value(QStringLiteral("cgst")).toDouble(),
                                    within.value(QStringLiteral("sgst")).toDouble(),
                                    within.value(QStringLiteral("igst")).toDouble()}),
              (std::vector<double> {90, 90, 0}));
    // The split is kept on the line too, not just in the expense's totals.
    EXPECT_EQ(within.value(QStringLiteral("lines"))
                  .toArray()[0]
                  .toObject()
                  .value(QStringLiteral("cgst"))
                  .toDouble(),
              90);

    const QJsonArray catalogue = call("GET", QStringLiteral("/reports"), token).array();
    QStringList gst;
    for (const QJsonValue &def : catalogue) {
        if (def.toObject().value(QStringLiteral("group")).toString() == QLatin1String("GST"))
            gst << def.toObject().value(QStringLiteral("id")).toString();
    }
    // Compared as a list, so the order of the three in the catalogue is fixed as well.
    EXPECT_EQ(gst,
              (QStringList {QStringLiteral("gstr1-summary"), QStringLiteral("hsn-summary"),
                            QStringLiteral("gstr3b-summary")}));

    // GSTR-1: B2B by buyer GSTIN and rate (count, taxable, CGST, SGST, IGST, cess), B2C by place and rate,
    // notes.
    const QJsonObject gstr1 = report(QStringLiteral("gstr1-summary"));
    using F = std::vector<double>;
    // Keyed by buyer and rate, so the order of the rows does not matter here. A second row with
    // the same key would replace the first, but such a split would leave other figures than the
    // ones expected below.
    QMap<QString, F> b2b;
    for (const QJsonValue &row : gstr1.value(QStringLiteral("rows")).toArray()) {
        if (row.toObject().value(QStringLiteral("section")) == QStringLiteral("B2B")
            && !row.toObject().contains(QStringLiteral("_bold")))
            b2b.insert(row.toObject().value(QStringLiteral("recipient")).toString() + QStringLiteral(" @ ")
                           + row.toObject().value(QStringLiteral("rate")).toString(),
                       figures(row.toObject(), true));
    }
    EXPECT_EQ(b2b,
              (QMap<QString, F> {{u"29AAAPK1111A1Z5 Kaveri Stores @ 5%"_s, F {1, 200, 5, 5, 0, 0}},
                                 {u"29AAAPK1111A1Z5 Kaveri Stores @ 18%"_s, F {1, 1000, 90, 90, 0, 0}},
                                 {u"27BBBPS2222B1Z6 Sahyadri Mart @ 12%"_s, F {1, 1000, 0, 0, 120, 0}}}));
    // The sum of the three rows: 200 + 1,000 + 1,000 taxable, 5 + 90 central tax and the same
    // state tax, and 120 integrated.
    EXPECT_EQ(figures(rowWhere(gstr1, "recipient", QStringLiteral("B2B total")), true),
              (F {3, 2200, 95, 95, 120, 0}));
    // Kept in the report's own order, since the checks below go by index: state 24 comes before
    // 29, and a rate of 0% before 18%.
    QList<QJsonObject> b2c;
    for (const QJsonValue &row : gstr1.value(QStringLiteral("rows")).toArray()) {
        if (row.toObject().value(QStringLiteral("section")) == QStringLiteral("B2C")
            && !row.toObject().contains(QStringLiteral("_bold")))
            b2c << row.toObject();
    }
    ASSERT_EQ(b2c.size(), 3);
    EXPECT_EQ(b2c[0].value(QStringLiteral("recipient")).toString(), QStringLiteral("24-Gujarat"));
    EXPECT_EQ(figures(b2c[0], true), (F {1, 400, 0, 0, 72, 0}));
    EXPECT_EQ(b2c[1].value(QStringLiteral("rate")).toString(), QStringLiteral("0%"));
    // The salt from the sale without a party. That one document is counted in this row and in the
    // 18% row too, as its lines have different rates.
    EXPECT_EQ(figures(b2c[1], true), (F {1, 50, 0, 0, 0, 0}));
    EXPECT_EQ(b2c[2].value(QStringLiteral("recipient")).toString(), QStringLiteral("29-Karnataka"));
    // Three packs of tea at 100 with 54 of tax. A sale that names no party is taken as made in the
    // firm's own state, so the tax splits into 27 and 27.
    EXPECT_EQ(figures(b2c[2], true), (F {1, 300, 27, 27, 0, 0}));
    EXPECT_EQ(figures(rowWhere(gstr1, "section", QStringLiteral("Credit notes")), true),
              (F {1, 500, 45, 45, 0, 0}));

    // HSN: sales less credit notes, by code and unit.
    const QJsonObject hsn = report(QStringLiteral("hsn-summary"));
    const QJsonObject laptops = rowWhere(hsn, "hsn", QStringLiteral("8471"));
    EXPECT_EQ(laptops.value(QStringLiteral("unit")).toString(), QStringLiteral("PCS"));
    // 2 + 1 + 1 sold and 1 taken back. The nine on the estimate are not counted.
    EXPECT_EQ(laptops.value(QStringLiteral("quantity")).toDouble(), 3);
    // Taxable 1,000 + 1,000 + 400 less 500 is 1,900. Central tax is 90 less 45, and integrated tax
    // 120 + 72 = 192.
    EXPECT_EQ(figures(laptops), (F {1900, 45, 45, 192, 0}));
    // Laptops 1,900, rice 200, tea 300 and salt 50 make 2,450; the central tax is 45 + 5 + 27 =
    // 77.
    EXPECT_EQ(figures(rowWhere(hsn, "hsn", QStringLiteral("Total"))), (F {2450, 77, 77, 192, 0}));

    // GSTR-3B: output tax less the credit on purchases and expenses.
    const QJsonObject gstr3b = report(QStringLiteral("gstr3b-summary"));
    const QJsonArray rows = gstr3b.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 8);
    // The HSN total of 2,450 without the 50 of salt, which is taxed at 0% and stands in the next
    // row.
    EXPECT_EQ(figures(rows[0].toObject()), (F {2400, 77, 77, 192, 0}));
    EXPECT_EQ(figures(rows[1].toObject()), (F {50, 0, 0, 0, 0}));
    EXPECT_EQ(figures(rows[2].toObject()), (F {800, 72, 72, 0, 0}));
    // The two expenses together: 90 and 90 from the one within the state, 180 from the one across.
    EXPECT_EQ(figures(rows[3].toObject()), (F {2000, 90, 90, 180, 0}));
    EXPECT_EQ(figures(rows[5].toObject()), (F {0, 0, 0, 0, 0})); // every inward supply carried GST
    // The credit pays the output tax head by head: integrated credit 180 of the integrated 192, central
    // credit 162 the central 77 and the integrated 12 left, state credit 162 the state 77. Nothing is payable
    // below 0; the credit left over is carried forward.
    EXPECT_EQ(figures(rows[6].toObject()), (F {0, 0, 0, 0, 0}));
    EXPECT_EQ(rows[7].toObject().value(QStringLiteral("particulars")).toString(),
              QStringLiteral("Input tax credit carried forward"));
    // Central credit is 72 + 90 = 162; less the 77 of central tax and the 12 of integrated tax
    // still open, 73 is left. State credit is also 162, and less its 77 it leaves 85.
    EXPECT_EQ(figures(rows[7].toObject()), (F {0, 73, 85, 0, 0}));
    const QJsonArray summary = gstr3b.value(QStringLiteral("summary")).toArray();
    EXPECT_EQ(summary[2].toObject().value(QStringLiteral("value")).toDouble(), 0);
    // The 73 and 85 carried forward, given as one figure.
    EXPECT_EQ(summary[3].toObject().value(QStringLiteral("value")).toDouble(), 158);
}

// A purchase return is no outward supply, and what came in without GST gives no input credit.
TEST_F(GstBooksTest, Gstr1ListsOutwardSuppliesOnlyAndGstr3bCreditsOnlyInwardSuppliesWithGst)
{
    document(QStringLiteral("sale"), local, {line("Rice", 2, 500, 18, "1006", "BAG")}); // 1,000 + 180
    document(QStringLiteral("credit_note"), local, {line("Rice", 1, 500, 18, "1006", "BAG")}); // 500 + 90
    document(QStringLiteral("purchase"), far,
             {line("Paper", 1, 800, 18, "4802", "PCS"),
              line("Milk", 1, 300, 0, "0401", "LTR")}); // 800 + 144 IGST; 300
    // Goes back to a supplier in another state. It has to lower the input credit and must not show
    // up in GSTR-1.
    document(QStringLiteral("debit_note"), far, {line("Paper", 1, 200, 18, "4802", "PCS")}); // 200 + 36 IGST
    const QString category = call("POST", QStringLiteral("/expense-categories"), token,
                                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Wages")}})
                                 .object()
                                 .value(QStringLiteral("id"))
                                 .toString();
    // The line has no gstRate, so the 700 carries no tax. It should be found among the exempt
    // inward supplies and give no credit.
    const Answer wages =
        call("POST", QStringLiteral("/expenses"), token,
             QJsonObject {{QStringLiteral("categoryId"), category},
                          {QStringLiteral("expenseDate"), today},
                          {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                          {QStringLiteral("lines"),
                           QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Loading")},
                                                    {QStringLiteral("quantity"), 1},
                                                    {QStringLiteral("price"), 700}}}}});
    ASSERT_EQ(wages.status, 201) << wages.errorMessage().toStdString();

    using F = std::vector<double>;
    const QJsonObject gstr1 = report(QStringLiteral("gstr1-summary"));
    for (const QJsonValue &row : gstr1.value(QStringLiteral("rows")).toArray()) {
        EXPECT_FALSE(row.toObject().value(QStringLiteral("recipient")).toString().contains(u"Sahyadri"_s))
            << "the return to the supplier is listed as an outward note";
        EXPECT_NE(row.toObject().value(QStringLiteral("section")).toString(), QStringLiteral("Debit notes"));
    }
    // The customer's credit note must still be there, so the checks above do not pass merely
    // because the report left out every note.
    EXPECT_EQ(figures(rowWhere(gstr1, "recipient", QStringLiteral("Credit notes total")), true),
              (F {1, 500, 45, 45, 0, 0}));

    // Purchases with GST less the return: 800 - 200 = 600 taxable and 144 - 36 = 108 of tax. The
    // milk at 0% is not in this row.
    const QJsonObject gstr3b = report(QStringLiteral("gstr3b-summary"));
    EXPECT_EQ(figures(rowWhere(gstr3b, "particulars", QStringLiteral("4(A)(5) Input tax credit: purchases"))),
              (F {600, 0, 0, 108, 0}));
    // The row has to be there with zeros, as rowWhere() fails the test when it finds none.
    EXPECT_EQ(figures(rowWhere(gstr3b, "particulars", QStringLiteral("4(A)(5) Input tax credit: expenses"))),
              (F {0, 0, 0, 0, 0}));
    // The 300 of milk and the 700 of wages.
    EXPECT_EQ(figures(rowWhere(gstr3b, "particulars",
                               QStringLiteral("5 Exempt, nil rated and non-GST inward supplies"))),
              (F {1000, 0, 0, 0, 0}));
    // Integrated credit 108 pays the central 45 and the state 45; 18 of it is carried forward.
    EXPECT_EQ(figures(rowWhere(gstr3b, "particulars", QStringLiteral("6.1 Tax payable"))),
              (F {0, 0, 0, 0, 0}));
    // The sale less the credit note leaves 45 of central and 45 of state tax, so 108 - 45 - 45 =
    // 18 is left, and it stays integrated credit.
    EXPECT_EQ(figures(rowWhere(gstr3b, "particulars", QStringLiteral("Input tax credit carried forward"))),
              (F {0, 0, 0, 18, 0}));
}

// Integrated credit pays integrated tax first, and what is left of it goes to central and state tax wherever
// it leaves least to pay, before the central and state credit; each case is a day of its own. Sales and
// purchases at 5%: within the state to and from Kaveri Stores (central and state tax alike), from outside
// with Sahyadri.
TEST_F(GstBooksTest, Gstr3bSetsIntegratedCreditOffWhereItLeavesLeastToPay)
{
    // Amounts of tax, not of goods; the taxable values that give them are worked out in the loop.
    struct Case
    {
        const char *name;
        double outCgst, outIgst; // output central tax (state tax the same) and integrated tax
        double inIgst, inCgst; // credit: integrated, and central (state the same)
        std::vector<double> payable, carried; // central, state, integrated
    };
    // In the first case the integrated 100 pays 50 of each tax, and the credit of 60 then covers
    // the other 50 and leaves 10. With 30 shared as 15 and 15, 100 - 15 - 60 = 25 stays payable.
    // Of 100.01, central tax takes the odd paisa, so 49.99 and 50 are left. In the last case
    // central credit pays 60 of the integrated tax and state credit the other 40, which leaves 20
    // of state credit.
    const Case cases[] = {
        // Set against central tax first, the integrated credit left 40 of state tax to pay.
        {"integrated credit over the central and state credit's shortfall",
         100,
         0,
         100,
         60,
         {0, 0, 0},
         {10, 10, 0}},
        {"integrated credit beside credit that nearly pays", 100, 0, 100, 90, {0, 0, 0}, {40, 40, 0}},
        {"integrated credit left after integrated tax", 100, 50, 150, 0, {50, 50, 0}, {0, 0, 0}},
        {"integrated credit short of the shortfall is shared", 100, 0, 30, 60, {25, 25, 0}, {0, 0, 0}},
        {"an odd paisa of integrated credit", 100, 0, 100.01, 0, {49.99, 50, 0}, {0, 0, 0}},
        {"more integrated credit than all the tax", 100, 0, 300, 0, {0, 0, 0}, {0, 0, 100}},
        {"integrated credit short of integrated tax", 50, 100, 40, 80, {0, 0, 0}, {0, 0, 0}},
        {"central and state credit pay integrated tax", 0, 100, 0, 60, {0, 0, 0}, {0, 20, 0}},
    };
    // Raised before it is used, so the first case falls on yesterday and each later one a day
    // earlier. No day holds the documents of two cases.
    int daysBack = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString day = QDate::currentDate().addDays(-++daysBack).toString(Qt::ISODate);
        const QJsonObject dated {{QStringLiteral("invoiceDate"), day}};
        // At 5% the tax is a twentieth of the taxable value, each half of it a fortieth.
        const auto at5 = [&](const char *type, const QString &party, double taxable) {
            // A tax of 0 in the table means no document at all, rather than one with a price of 0.
            if (taxable > 0)
                document(QLatin1String(type), party, {line("Goods", 1, taxable, 5, "1006", "BAG")}, 0, dated);
        };
        // 100 of central tax needs 4,000 taxable: 5% of that is 200, of which half is central and
        // half state tax.
        at5("sale", local, c.outCgst * 40);
        // Integrated tax is not halved, so 50 needs just 1,000 taxable.
        at5("sale", far, c.outIgst * 20);
        at5("purchase", far, c.inIgst * 20);
        at5("purchase", local, c.inCgst * 40);
        // Asked directly, because report() reads today's period and the case lies on an earlier
        // day.
        const Answer answer =
            call("GET", QStringLiteral("/reports/gstr3b-summary?from=") + day + QStringLiteral("&to=") + day,
                 token);
        ASSERT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        // Takes just the three tax heads, in the order in which the table gives them: central,
        // state, integrated.
        const auto heads = [&](const QString &particulars) {
            const QJsonObject row = rowWhere(answer.object(), "particulars", particulars);
            return std::vector<double> {row.value(QStringLiteral("cgst")).toDouble(),
                                        row.value(QStringLiteral("sgst")).toDouble(),
                                        row.value(QStringLiteral("igst")).toDouble()};
        };
        EXPECT_EQ(heads(QStringLiteral("6.1 Tax payable")), c.payable);
        EXPECT_EQ(heads(QStringLiteral("Input tax credit carried forward")), c.carried);
    }
}

// Sales and purchases are no one sum; a statement's chart plots what each entry was for, not the balance.
TEST_F(GstBooksTest, DocumentsByTypeTotalsEachKindApartAndTheStatementGivesEachEntrysAmount)
{
    // 400 of the 1,000 is received, so 600 stays open. That happens to equal the purchase, so the
    // receivable and the payable below are both 600 but come from different documents.
    document(QStringLiteral("sale"), local, {line("Rice", 1, 1000, 0, "1006", "BAG")}, 400);
    document(QStringLiteral("purchase"), far, {line("Paper", 1, 600, 0, "4802", "PCS")});
    const QJsonObject byType = report(QStringLiteral("documents-by-type"));
    const QJsonArray rows = byType.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &row : rows) {
        // 1,000 + 600 would be the sum of both kinds; no row may show it, whatever its label.
        EXPECT_NE(row.toObject().value(QStringLiteral("total")).toDouble(), 1600) << "a grand total of both";
        EXPECT_NE(row.toObject().value(QStringLiteral("customer")).toString(), QStringLiteral("Total"));
    }
    EXPECT_EQ(rowWhere(byType, "customer", QStringLiteral("Purchase total"))
                  .value(QStringLiteral("total"))
                  .toDouble(),
              600);
    EXPECT_EQ(rowWhere(byType, "customer", QStringLiteral("Sale total"))
                  .value(QStringLiteral("balance"))
                  .toDouble(),
              600);
    // Joined into one string, so that a failure shows every label and value in their order. This
    // local name hides the figures() helper within the test.
    QStringList figures;
    for (const QJsonValue &f : byType.value(QStringLiteral("summary")).toArray())
        figures << f.toObject().value(QStringLiteral("label")).toString() + QLatin1Char('=')
                + QString::number(f.toObject().value(QStringLiteral("value")).toDouble());
    EXPECT_EQ(figures.join(u'|').toStdString(), "Documents=2|Open receivable=600|Open payable=600");

    // Saved after the report by type was read, so the open receivable of 600 above does not yet
    // know of it.
    ASSERT_EQ(call("POST", QStringLiteral("/payments"), token,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                {QStringLiteral("partyId"), local},
                                {QStringLiteral("paymentDate"), today},
                                {QStringLiteral("amount"), 250},
                                {QStringLiteral("paymentMode"), QStringLiteral("cash")}})
                  .status,
              201);
    const QJsonObject statement =
        report(QStringLiteral("party-statement"), QStringLiteral("&partyId=") + local);
    // The first money column the chart's words find is the amount: "amount" before "balance".
    QStringList money;
    for (const QJsonValue &c : statement.value(QStringLiteral("columns")).toArray()) {
        if (c.toObject().value(QStringLiteral("type")).toString() == QLatin1String("money"))
            money << c.toObject().value(QStringLiteral("key")).toString();
    }
    // value(0) gives an empty string when there is no money column, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(money.value(0).toStdString(), "amount");
    // The full amount of the sale, not the 600 left open after the 400 received with it.
    EXPECT_EQ(rowWhere(statement, "type", QStringLiteral("Sale")).value(QStringLiteral("amount")).toDouble(),
              1000);
    EXPECT_EQ(
        rowWhere(statement, "type", QStringLiteral("Payment In")).value(QStringLiteral("amount")).toDouble(),
        250);
    EXPECT_FALSE(
        rowWhere(statement, "type", QStringLiteral("Opening balance")).contains(QStringLiteral("amount")));
}

// What the report viewer's chart draws from a report: the first text column (not a date) whose key or label
// holds the first of its label words that finds one, and likewise the first numeric column for its value
// words; the values added up per label over the rows that are not totals.
QMap<QString, double> chartOf(const QJsonObject &report)
{
    // The order is a ranking: a word nearer the start wins even when a later word fits a column
    // further left. The words are in lower case because keys and labels are lowered before they
    // are compared.
    static const QStringList labelWords {u"party"_s,   u"name"_s,       u"item"_s,        u"category"_s,
                                         u"account"_s, u"particular"_s, u"user"_s,        u"type"_s,
                                         u"hsn"_s,     u"sac"_s,        u"description"_s, u"head"_s};
    static const QStringList valueWords {u"total"_s, u"amount"_s,  u"balance"_s, u"value"_s, u"closing"_s,
                                         u"net"_s,   u"taxable"_s, u"profit"_s,  u"sale"_s,  u"quantity"_s};
    const QJsonArray columns = report.value(QStringLiteral("columns")).toArray();
    // Returns the key of the chosen column, since that is what the rows are read by. The words are
    // the outer loop, which lets their ranking count for more than the order of the columns.
    const auto pick = [&columns](const QStringList &words, bool numeric) {
        for (const QString &word : words) {
            for (const QJsonValue &c : columns) {
                const QString type = c.toObject().value(QStringLiteral("type")).toString();
                const bool isNumber = type == u"money"_s || type == u"qty"_s || type == u"number"_s;
                // A date column is neither a number nor fit as a label, so it is passed over in
                // both searches. A word may stand anywhere within the key or the label.
                if (isNumber == numeric && type != u"date"_s
                    && (c.toObject().value(QStringLiteral("key")).toString().toLower().contains(word)
                        || c.toObject().value(QStringLiteral("label")).toString().toLower().contains(word)))
                    return c.toObject().value(QStringLiteral("key")).toString();
            }
        }
        // When no column fits, the key is empty; a row without such a key then reads as an empty
        // label or a value of 0.
        return QString();
    };
    const QString label = pick(labelWords, false);
    const QString value = pick(valueWords, true);
    QMap<QString, double> points;
    for (const QJsonValue &row : report.value(QStringLiteral("rows")).toArray()) {
        // Bold rows are subtotals; adding them would count each document twice. A label seen for
        // the first time starts at 0, and rows with the same label add up in one point.
        if (!row.toObject().value(QStringLiteral("_bold")).toBool())
            points[row.toObject().value(label).toString()] += row.toObject().value(value).toDouble();
    }
    return points;
}

// One deal told three times (estimate, order, invoice), a credit note against it, and a challan.
TEST_F(GstBooksTest, DocumentsByTypeNamesEachKindAddsUpItsRowsAndChartsTheKindsApart)
{
    const QJsonArray cement {line("Cement", 100, 500, 5, "2523", "BAG")}; // 52,500
    const QJsonObject estimate = document(u"estimate"_s, local, cement);
    const QJsonObject order =
        document(u"sale_order"_s, local, cement, 0, {{u"fromDocumentId"_s, estimate.value(u"id")}});
    // Made from the order, not from the estimate, so the deal is a chain of three documents of
    // 52,500 each. The 2,500 received gives the sale a balance that differs from its total.
    document(u"sale"_s, local, cement, 2500, {{u"fromDocumentId"_s, order.value(u"id")}});
    document(u"credit_note"_s, local, {line("Cement", 10, 500, 5, "2523", "BAG")}); // 5,250
    document(u"delivery_challan"_s, far, {line("Cement", 20, 500, 0, "2523", "BAG")}); // 10,000

    const QJsonObject byType = report(u"documents-by-type"_s);
    // The nine labels a row's type may have. A raw word such as "sale_order" in that column fails
    // the test.
    const QStringList labels {u"Sale"_s,        u"Purchase"_s,         u"Estimate"_s,
                              u"Sale Order"_s,  u"Delivery Challan"_s, u"Proforma Invoice"_s,
                              u"Credit Note"_s, u"Purchase Order"_s,   u"Debit Note"_s};
    QMap<QString, std::pair<double, double>> above; // per kind: the totals and balances of its rows so far
    QStringList subtotals;
    for (const QJsonValue &value : byType.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString kind = row.value(QStringLiteral("type")).toString();
        EXPECT_TRUE(labels.contains(kind)) << kind.toStdString();
        // A plain row adds to its kind's sums. This relies on the subtotal standing below the rows
        // it closes, so that the sums are complete when it is reached.
        if (!row.value(QStringLiteral("_bold")).toBool()) {
            above[kind].first += row.value(QStringLiteral("total")).toDouble();
            above[kind].second += row.value(QStringLiteral("balance")).toDouble();
            continue;
        }
        subtotals << kind;
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("total")).toDouble(), above[kind].first)
            << kind.toStdString();
        // A row without a balance, such as a converted document, adds 0 here, so the subtotal has
        // to leave it out as well.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("balance")).toDouble(), above[kind].second)
            << kind.toStdString();
    }
    // One for each of the five kinds saved above. A subtotal for a kind without documents would
    // agree with its empty sums of 0, and it is this count that would show it.
    EXPECT_EQ(subtotals.size(), 5);
    EXPECT_EQ(rowWhere(byType, "number", order.value(u"number").toString()).value(u"status").toString(),
              u"Converted to Sale"_s);

    // One bar per kind: the deal is not added up three times, nor the credit note onto the sale.
    EXPECT_EQ(chartOf(byType),
              (QMap<QString, double> {{u"Credit Note"_s, 5250},
                                      {u"Delivery Challan"_s, 10000},
                                      {u"Estimate"_s, 52500},
                                      {u"Sale"_s, 52500},
                                      {u"Sale Order"_s, 52500}}));
}

TEST_F(ReportRoutesTest, SaleByUserAddsUpTheSalesEachLoginEntered)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    QStringList titles;
    for (const QJsonValue &def : call("GET", QStringLiteral("/reports"), owner).array())
        titles << def.toObject().value(QStringLiteral("title")).toString();
    EXPECT_TRUE(titles.contains(u"Sale by User"_s)) << titles.join(u", "_s).toStdString();

    // The login is told by the token alone; the body does not name a user. No party is given
    // either, since the report groups by who entered the sale.
    const auto sale = [this](const QString &token, double total) {
        const Answer saved = call("POST", QStringLiteral("/invoices"), token,
                                  QJsonObject {{u"type"_s, u"sale"_s},
                                               {u"invoiceDate"_s, u"2026-05-04"_s},
                                               {u"lines"_s, linesComingTo(total)}});
        EXPECT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    };
    // The owner's sales come before and after the salesman's, so the report has to gather each
    // login's sales and not merely those that follow one another.
    sale(owner, 500);
    sale(salesman, 300);
    sale(owner, 250);
    const Answer byUser =
        call("GET", QStringLiteral("/reports/sale-by-user?from=2026-05-01&to=2026-05-31"), owner);
    ASSERT_EQ(byUser.status, 200) << byUser.errorMessage().toStdString();
    QStringList rows;
    for (const QJsonValue &row : byUser.object().value(QStringLiteral("rows")).toArray())
        rows << row.toObject().value(QStringLiteral("user")).toString() + QLatin1Char(' ')
                + QString::number(row.toObject().value(QStringLiteral("count")).toDouble()) + QLatin1Char(' ')
                + QString::number(row.toObject().value(QStringLiteral("total")).toDouble());
    // The owner has 500 + 250 = 750 in 2 sales, the salesman 300 in 1, and the last row adds up
    // both the counts and the amounts. Comparing lists fixes the order of the rows too.
    EXPECT_EQ(rows, (QStringList {u"Demo Owner 2 750"_s, u"Demo Salesman 1 300"_s, u"Total 3 1050"_s}));
}

} // namespace
} // namespace orvane::test
