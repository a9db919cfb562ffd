/*
 * Answers the requests for reports, parties, items and bank accounts with canned JSON, so that
 * tests can drive a report cubit over the loopback service. The constructor stores a session and
 * registers a default answer for each path. A test may register another answer for a path before
 * it loads the cubit, and the next request gets the new one. The cubits made here work on the
 * backend's own repositories, and the service records their requests, which a test reads back as
 * query strings.
 */
#include "report_backend.h"

namespace orvane::test {

namespace {

// Builds one catalogue entry. The params travel as plain strings, and a trailing "?" marks a
// parameter the report can run without: "party?" lets "sales" run at once, while "party" makes
// "statement" wait for a choice.
QJsonObject def(const char *id, const char *title, const char *group, QStringList params)
{
    return QJsonObject {{QStringLiteral("id"), QString::fromLatin1(id)},
                        {QStringLiteral("title"), QString::fromLatin1(title)},
                        {QStringLiteral("group"), QString::fromLatin1(group)},
                        {QStringLiteral("params"), QJsonArray::fromStringList(params)}};
}

} // namespace

ReportBackend::ReportBackend()
{
    // The members are already built when this body runs. The rig is declared first in the struct,
    // so its client exists by the time the repositories take it; moving the rig below them would
    // break that.
    rig.givenStoredSession(QStringLiteral("f1"));
    rig.service.on("GET", QStringLiteral("/reports"), FakeAnswer::json(catalogue()));
    // Two of each is a deliberate default: with two bank accounts the bank report has to wait for
    // a choice, whereas a single account would be chosen by the cubit itself.
    givenParties(2);
    givenBankAccounts(2);
    // One product, as the items list sends it.
    const QByteArray item =
        R"([{"id":"i1","type":"product","name":"Rice","salePrice":40,"salePriceIncludesTax":false,
        "saleDiscount":0,"saleDiscountType":"percent","purchasePrice":30,"purchasePriceIncludesTax":false,
        "openingQty":0,"openingDate":"2026-04-01","stockQty":12,"stockValue":360,"lowStock":false}])";
    // The answer is registered by path alone, so it also serves the request that carries the query
    // type=product.
    rig.service.on("GET", QStringLiteral("/items"), FakeAnswer::raw(item, 200, "application/json"));
    // These ids have to match those in catalogue(). A report listed there but not here would load
    // its definition and then find no registered result for its run.
    for (const char *id : {"sales", "statement", "bank", "stock", "summary"}) {
        const QString report = QString::fromLatin1(id);
        rig.service.on("GET", QStringLiteral("/reports/") + report, FakeAnswer::json(result(report)));
    }
}

// The order and the number of entries are part of the contract: the catalogue test expects five
// reports with "bank" at index 2.
QJsonArray ReportBackend::catalogue()
{
    return {
        def("sales", "Sales by Party", "Sales", {QStringLiteral("period"), QStringLiteral("party?")}),
        def("statement", "Party Statement", "Parties", {QStringLiteral("period"), QStringLiteral("party")}),
        def("bank", "Bank Statement", "Cash & Bank", {QStringLiteral("period"), QStringLiteral("bank")}),
        def("stock", "Item Stock", "Items", {QStringLiteral("item")}),
        def("summary", "Summary", "Sales", {})};
}

// Only the id and the figures change between reports; title, columns and row labels are the same
// for each id. With the defaults, the rows hold 100 and 300, and both the total row and the
// summary figure hold 400. Distinct figures let a test tell which of two answers reached the
// state.
QJsonObject ReportBackend::result(const QString &id, double asha, double ravi)
{
    // The key is what ties a column to its cells: each row below stores its values under these
    // same keys.
    const auto col = [](const char *key, const char *label, const char *type) {
        return QJsonObject {{QStringLiteral("key"), QString::fromLatin1(key)},
                            {QStringLiteral("label"), QString::fromLatin1(label)},
                            {QStringLiteral("type"), QString::fromLatin1(type)}};
    };
    // The total row is an ordinary row marked with "_bold", and it comes last, so rows[0] is
    // Asha's and its "total" is the first figure passed in. The counts are fixed at 1, 2 and 3,
    // whatever the amounts.
    return QJsonObject {{QStringLiteral("id"), id},
                        {QStringLiteral("title"), QStringLiteral("Sales by Party")},
                        {QStringLiteral("subtitle"), QString()},
                        {QStringLiteral("columns"),
                         QJsonArray {col("party", "Party", "text"), col("count", "Invoices", "number"),
                                     col("total", "Total", "money")}},
                        {QStringLiteral("rows"),
                         QJsonArray {QJsonObject {{QStringLiteral("party"), QStringLiteral("Asha")},
                                                  {QStringLiteral("count"), 1},
                                                  {QStringLiteral("total"), asha}},
                                     QJsonObject {{QStringLiteral("party"), QStringLiteral("Ravi")},
                                                  {QStringLiteral("count"), 2},
                                                  {QStringLiteral("total"), ravi}},
                                     QJsonObject {{QStringLiteral("party"), QStringLiteral("Total")},
                                                  {QStringLiteral("count"), 3},
                                                  {QStringLiteral("total"), asha + ravi},
                                                  {QStringLiteral("_bold"), true}}}},
                        {QStringLiteral("summary"),
                         QJsonArray {QJsonObject {{QStringLiteral("label"), QStringLiteral("Total Sales")},
                                                  {QStringLiteral("value"), asha + ravi},
                                                  {QStringLiteral("type"), QStringLiteral("money")}}}}};
}

// Replaces the parties answer with the given number of parties. Ids count from 1, so a count of 2
// gives p1 and p2, the ids the tests select by.
void ReportBackend::givenParties(int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                 {QStringLiteral("name"), QStringLiteral("Party %1").arg(i)},
                                 {QStringLiteral("gstType"), QStringLiteral("unregistered")},
                                 {QStringLiteral("openingBalance"), 0},
                                 {QStringLiteral("openingBalanceDate"), QStringLiteral("2026-04-01")},
                                 {QStringLiteral("additionalFields"), QJsonArray {}},
                                 {QStringLiteral("balance"), 0}});
    rig.service.on("GET", QStringLiteral("/parties"), FakeAnswer::json(list));
}

// Works as givenParties() does, with ids from b1. A count of 0 answers with an empty array, which
// is a successful load with nothing to choose, not a failure.
void ReportBackend::givenBankAccounts(int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("b%1").arg(i)},
                                 {QStringLiteral("name"), QStringLiteral("Bank %1").arg(i)},
                                 {QStringLiteral("openingBalance"), 0},
                                 {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                                 {QStringLiteral("balance"), 0}});
    rig.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(list));
}

// Each call makes a new cubit, and the caller runs load() on it. The cubit receives a pointer to
// the items member, so this backend must outlive it.
std::shared_ptr<ReportCubit> ReportBackend::cubit(const QString &id)
{
    return std::make_shared<ReportCubit>(reports, parties, cashBank, id, &items);
}

// Lists the queries in the order the runs were made, without the path, such as "itemId=i1". The
// list is empty when the report has not run, or has not run since the recorded requests were
// cleared.
QStringList ReportBackend::runQueries(const QString &id) const
{
    QStringList out;
    for (const FakeRequest &r : rig.service.requestsTo("GET", QStringLiteral("/reports/") + id))
        out.append(r.query);
    return out;
}

} // namespace orvane::test
