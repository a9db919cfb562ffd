#include "devserver_fixture.h"

#include <QDate>

namespace orvane::test {
namespace {

using ReportRoutesTest = DevServerTest;

// ---- the report catalogue and runs ----

TEST_F(ReportRoutesTest, CatalogueUsesEveryParameterWordAndRunsComputeFromTheRecords)
{
    const QString token = ownerToken();
    const Answer catalogue = call("GET", QStringLiteral("/reports"), token);
    ASSERT_EQ(catalogue.status, 200);
    QSet<QString> words;
    for (const QJsonValue &def : catalogue.array()) {
        for (const QJsonValue &word : def.toObject().value(QStringLiteral("params")).toArray())
            words.insert(word.toString());
    }
    EXPECT_EQ(words,
              (QSet<QString> {QStringLiteral("period"), QStringLiteral("party"), QStringLiteral("party?"),
                              QStringLiteral("bank"), QStringLiteral("item")}));

    const QString party = firstPartyId(token);
    for (double total : {500.0, 250.0}) {
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token,
                       QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                    {QStringLiteral("partyId"), party},
                                    {QStringLiteral("partyName"), QStringLiteral("Sharma General Store")},
                                    {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                                    {QStringLiteral("total"), total}})
                      .status,
                  201);
    }
    const QString may = QStringLiteral("from=2026-05-01&to=2026-05-31");
    const Answer byParty = call("GET", QStringLiteral("/reports/sales-by-party?") + may, token);
    ASSERT_EQ(byParty.status, 200);
    const QJsonArray rows = byParty.object().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("total")).toDouble(), 750);
    EXPECT_TRUE(rows[1].toObject().value(QStringLiteral("_bold")).toBool());

    // Subtotal rows stand between the documents of each kind; the daily report has a date column.
    const QJsonArray grouped = call("GET", QStringLiteral("/reports/documents-by-type?") + may, token)
                                   .object()
                                   .value(QStringLiteral("rows"))
                                   .toArray();
    ASSERT_EQ(grouped.size(), 4);
    EXPECT_TRUE(grouped[2].toObject().value(QStringLiteral("_bold")).toBool());
    const QJsonObject daily = call("GET", QStringLiteral("/reports/daily-sales?") + may, token).object();
    EXPECT_EQ(daily.value(QStringLiteral("columns"))
                  .toArray()[0]
                  .toObject()
                  .value(QStringLiteral("type"))
                  .toString(),
              QStringLiteral("date"));

    EXPECT_EQ(call("GET", QStringLiteral("/reports/party-statement?") + may, token).status, 400); // no party
    EXPECT_EQ(call("GET", QStringLiteral("/reports/sales-by-party"), token).status, 400); // no period
    EXPECT_EQ(call("GET", QStringLiteral("/reports/nope"), token).status, 404);
    EXPECT_EQ(call("GET", QStringLiteral("/reports"), salesmanToken()).status, 403);
}

// ---- the statement and the annual return ----

TEST_F(ReportRoutesTest, BankStatementCoversTheChosenPeriodOnly)
{
    const QString token = ownerToken();
    const Answer bank = call("POST", QStringLiteral("/bank-accounts"), token,
                             QJsonObject {{QStringLiteral("name"), QStringLiteral("Period Bank")},
                                          {QStringLiteral("openingBalance"), 1000},
                                          {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")}});
    ASSERT_EQ(bank.status, 201);
    const QString bankId = idOf(bank);
    const QString party = firstPartyId(token);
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
    struct Case
    {
        const char *from, *to;
        double opening, closing;
        int movements;
    };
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
        ASSERT_EQ(rows.size(), c.movements + 2) << c.from;
        EXPECT_EQ(rows.first().toObject().value(QStringLiteral("amount")).toDouble(), c.opening) << c.from;
        EXPECT_EQ(rows.last().toObject().value(QStringLiteral("amount")).toDouble(), c.closing) << c.from;
        EXPECT_EQ(report.value(QStringLiteral("summary"))
                      .toArray()
                      .first()
                      .toObject()
                      .value(QStringLiteral("value"))
                      .toDouble(),
                  c.closing);
    }
}

TEST_F(ReportRoutesTest, StatementListsWhatIsMissingAndGivesAnAsciiFileOnceComplete)
{
    const QString token = ownerToken();
    const QString query = QStringLiteral("/tax-statements/statement?form=140&taxYear=202627&quarter=Q1");
    const QJsonObject missing = call("GET", query, token).object();
    EXPECT_EQ(missing.value(QStringLiteral("problems")).toArray().size(), 3);
    EXPECT_FALSE(missing.contains(QStringLiteral("file")));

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
    EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](QChar c) { return c.unicode() < 0x80; }));
    EXPECT_EQ(ready.value(QStringLiteral("fileName")).toString(), QStringLiteral("26Q_202627_Q1.txt"));

    EXPECT_EQ(
        call("GET", QStringLiteral("/tax-statements/statement?form=141&taxYear=202627&quarter=Q1"), token)
            .status,
        400);
    const QJsonObject codes = call("GET", QStringLiteral("/tax-statements/codes"), token).object();
    EXPECT_TRUE(codes.value(QStringLiteral("tdsSections")).toObject().contains(QStringLiteral("1031")));
    const QJsonObject gstr9 =
        call("GET", QStringLiteral("/tax-statements/gstr9?year=2025-26"), token).object();
    EXPECT_TRUE(gstr9.value(QStringLiteral("json")).toObject().contains(QStringLiteral("table17")));
    EXPECT_EQ(call("GET", QStringLiteral("/tax-statements/gstr9?year=2025"), token).status, 400);
}

} // namespace
} // namespace orvane::test
