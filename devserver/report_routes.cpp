/*
 * Answers the list of reports and runs one of them for the caller's firm. route() turns away what
 * is not a GET under "reports", and salesmen; run() then looks the id up in the catalogue, checks
 * the parameters named there and fills columns, rows and summary in the branch for that id. All
 * reports share this one shape, so whoever shows them needs no knowledge of the single report. The
 * figures are worked out anew from the store on each request, and nothing is kept between
 * requests.
 */
#include "report_routes.h"

#include "cash_bank_routes.h"
#include "store.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>

namespace orvane::devserver {

namespace {

struct Def
{
    const char *id;
    const char *title;
    const char *group;
    // A trailing "?" marks a parameter as optional. run() looks for the exact text, so "party?"
    // does not count as "party" and is not insisted on.
    QStringList params;
};

// A report needs both an entry here and a branch in run(): without the entry its id is answered as
// not found, and without the branch it comes back with no columns or rows.
const QList<Def> &catalogue()
{
    static const QList<Def> defs {
        {"sales-by-party", "Sales by Party", "Sales", {QStringLiteral("period"), QStringLiteral("party?")}},
        {"daily-sales", "Daily Sales", "Sales", {QStringLiteral("period")}},
        {"documents-by-type",
         "Documents by Type",
         "Sales",
         {QStringLiteral("period"), QStringLiteral("party?")}},
        {"party-statement",
         "Party Statement",
         "Parties",
         {QStringLiteral("period"), QStringLiteral("party")}},
        {"bank-statement",
         "Bank Statement",
         "Cash & Bank",
         {QStringLiteral("period"), QStringLiteral("bank")}},
        {"item-stock", "Item Stock", "Items", {QStringLiteral("item")}},
    };
    return defs;
}

// The key must be the one under which the rows hold their value for this column. Rows may carry
// more than the columns name, such as "_bold" on opening, closing and total rows.
QJsonObject column(const char *key, const char *label, const char *type)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

QJsonObject figure(const QString &label, double value, const char *type)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

// A type without a label here is shown as it is stored: "purchase_order" stays "purchase_order".
QString typeLabel(const QString &type)
{
    static const QMap<QString, QString> labels {
        {QStringLiteral("sale"), QStringLiteral("Sale")},
        {QStringLiteral("purchase"), QStringLiteral("Purchase")},
        {QStringLiteral("credit_note"), QStringLiteral("Credit Note")},
        {QStringLiteral("debit_note"), QStringLiteral("Debit Note")},
        {QStringLiteral("estimate"), QStringLiteral("Estimate")},
        {QStringLiteral("sale_order"), QStringLiteral("Sale Order")},
    };
    return labels.value(type, type);
}

// A missing field, or one that is not a string, reads as an empty text.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QString::fromLatin1(key)).toString();
}

// A missing field, or one that is not a number, counts as 0, so sums go on over incomplete
// records.
double number(const QJsonObject &o, const char *key)
{
    return o.value(QString::fromLatin1(key)).toDouble();
}

} // namespace

ReportRoutes::ReportRoutes(Store &store)
    : m_store(store)
{ }

std::optional<Reply> ReportRoutes::route(const Request &request, const Caller &caller)
{
    if (request.segments.isEmpty() || request.segments.first() != QLatin1String("reports")
        || request.method != QLatin1String("GET") || request.segments.size() > 2)
        return std::nullopt;
    // Checked before the id is looked at, so a salesman is refused the list and every report
    // alike, known id or not.
    if (caller.isSalesman())
        throwForbidden();
    if (request.segments.size() == 1) {
        QJsonArray list;
        for (const Def &d : catalogue())
            list.append(QJsonObject {{QStringLiteral("id"), QString::fromLatin1(d.id)},
                                     {QStringLiteral("title"), QString::fromLatin1(d.title)},
                                     {QStringLiteral("group"), QString::fromLatin1(d.group)},
                                     {QStringLiteral("params"), QJsonArray::fromStringList(d.params)}});
        return Reply {200, list};
    }
    return Reply {200, run(request.segments.at(1), request, caller)};
}

// Parameters are checked before any record is read. An unknown id is answered as not found, a
// missing or wrong parameter as a bad request.
QJsonObject ReportRoutes::run(const QString &id, const Request &request, const Caller &caller)
{
    const Def *def = nullptr;
    for (const Def &d : catalogue()) {
        if (id == QLatin1String(d.id))
            def = &d;
    }
    if (!def)
        throwNotFound();
    QString from;
    QString to;
    if (def->params.contains(QStringLiteral("period"))) {
        from = request.queryValue(QStringLiteral("from"));
        to = request.queryValue(QStringLiteral("to"));
        // Once both are valid ISO dates, comparing them as texts gives their order in time, since
        // year, month and day stand from left to right: "2024-04-01" is greater than "2024-03-31",
        // so that pair is refused. A single day, with from equal to to, is allowed.
        if (!QDate::fromString(from, Qt::ISODate).isValid() || !QDate::fromString(to, Qt::ISODate).isValid()
            || from > to)
            throwBadRequest(QStringLiteral("from and to must be dates, from not after to."));
    }
    const QString partyId = request.queryValue(QStringLiteral("partyId"));
    if (def->params.contains(QStringLiteral("party")) && partyId.isEmpty())
        throwBadRequest(QStringLiteral("Choose a party."));
    // Stays empty for a report without a period, which then has an empty subtitle. From 2024-04-01
    // to 2024-04-30 it reads "01/04/2024 to 30/04/2024".
    QString period;
    if (!from.isEmpty())
        period = QDate::fromString(from, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" to ")
            + QDate::fromString(to, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));

    // Shared by the reports that read invoices; each narrows it by type where it needs to. The
    // bank and stock reports do not use it.
    RecordQuery documents;
    documents.from = from;
    documents.to = to;
    documents.partyId = partyId;
    QJsonArray columns;
    QJsonArray rows;
    QJsonArray summary;

    if (id == QLatin1String("sales-by-party")) {
        columns = {column("party", "Party Name", "text"), column("count", "Invoices", "number"),
                   column("total", "Total", "money")};
        documents.type = QStringLiteral("sale");
        QMap<QString, QPair<int, double>> byParty;
        // QMap sorts by name, so this list keeps the order in which the names first turn up among
        // the documents, and the rows follow it.
        QStringList order;
        for (const QJsonObject &doc :
             m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents)) {
            // Sales without a party name are gathered in one row of their own.
            const QString name =
                text(doc, "partyName").isEmpty() ? QStringLiteral("Cash Sale") : text(doc, "partyName");
            if (!byParty.contains(name))
                order.append(name);
            // operator[] adds a missing name with a count and total of 0, so the first sale needs
            // no special case.
            byParty[name].first += 1;
            byParty[name].second += number(doc, "total");
        }
        // Summed from the finished groups, so the total row agrees with the rows above it: groups
        // of 2 sales for 300 and 1 sale for 50 give 3 and 350.
        int count = 0;
        double total = 0;
        for (const QString &name : order) {
            rows.append(QJsonObject {{QStringLiteral("party"), name},
                                     {QStringLiteral("count"), byParty[name].first},
                                     {QStringLiteral("total"), byParty[name].second}});
            count += byParty[name].first;
            total += byParty[name].second;
        }
        rows.append(QJsonObject {{QStringLiteral("party"), QStringLiteral("Total")},
                                 {QStringLiteral("count"), count},
                                 {QStringLiteral("total"), total},
                                 {QStringLiteral("_bold"), true}});
        summary = {figure(QStringLiteral("Total Sales"), total, "money"),
                   figure(QStringLiteral("Invoices"), count, "number")};
    } else if (id == QLatin1String("daily-sales")) {
        columns = {column("date", "Date", "date"), column("count", "Invoices", "number"),
                   column("amount", "Amount", "money")};
        documents.type = QStringLiteral("sale");
        // Keyed by the ISO date, so the map's own order is the order of the days. A day without
        // sales gets no row.
        QMap<QString, QPair<int, double>> byDay;
        for (const QJsonObject &doc :
             m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents)) {
            byDay[text(doc, "invoiceDate")].first += 1;
            byDay[text(doc, "invoiceDate")].second += number(doc, "total");
        }
        double total = 0;
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
            // The arrow on a QMap iterator reaches the value, not a key and value pair: first is
            // the count and second the amount.
            rows.append(QJsonObject {{QStringLiteral("date"), it.key()},
                                     {QStringLiteral("count"), it->first},
                                     {QStringLiteral("amount"), it->second}});
            total += it->second;
        }
        summary = {figure(QStringLiteral("Total Sales"), total, "money")};
    } else if (id == QLatin1String("documents-by-type") || id == QLatin1String("party-statement")) {
        // Both reports list the documents type by type and end in a grand total; the statement
        // leaves out the subtotal after each type. Its party was insisted on above, while the
        // other report takes one or none.
        const bool statement = id == QLatin1String("party-statement");
        columns = {column("date", "Date", "date"),    column("number", "Number", "text"),
                   column("party", "Party", "text"),  column("type", "Type", "text"),
                   column("total", "Total", "money"), column("balance", "Balance", "money")};
        // Keyed by the label shown, so the groups come in the order of the labels, Credit Note
        // before Sale. Within a group the documents stay in the order in which the store gave
        // them.
        QMap<QString, QList<QJsonObject>> byType;
        for (const QJsonObject &doc :
             m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents))
            byType[typeLabel(text(doc, "type"))].append(doc);
        double grand = 0;
        double open = 0;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
            double subtotal = 0;
            for (const QJsonObject &doc : *it) {
                rows.append(QJsonObject {{QStringLiteral("date"), text(doc, "invoiceDate")},
                                         {QStringLiteral("number"), text(doc, "number")},
                                         {QStringLiteral("party"), text(doc, "partyName")},
                                         {QStringLiteral("type"), it.key()},
                                         {QStringLiteral("total"), number(doc, "total")},
                                         {QStringLiteral("balance"), number(doc, "balance")}});
                subtotal += number(doc, "total");
                open += number(doc, "balance");
            }
            // A bold row after the group's documents: sales of 100 and 50 are followed by "Sale
            // total" with 150. It carries no balance; the open balances are summed for the last
            // row alone.
            if (!statement)
                rows.append(
                    QJsonObject {{QStringLiteral("party"), QString(it.key() + QStringLiteral(" total"))},
                                 {QStringLiteral("type"), it.key()},
                                 {QStringLiteral("total"), subtotal},
                                 {QStringLiteral("_bold"), true}});
            grand += subtotal;
        }
        rows.append(QJsonObject {{QStringLiteral("party"), QStringLiteral("Total")},
                                 {QStringLiteral("total"), grand},
                                 {QStringLiteral("balance"), open},
                                 {QStringLiteral("_bold"), true}});
        summary = {figure(QStringLiteral("Total"), grand, "money"),
                   figure(QStringLiteral("Open balance"), open, "money")};
    } else if (id == QLatin1String("bank-statement")) {
        const QString accountId = request.queryValue(QStringLiteral("bankAccountId"));
        const std::optional<QJsonObject> account =
            m_store.record(caller.firmId, QStringLiteral("bank-accounts"), accountId);
        // A missing id ends here as well as an unknown one, and is answered as a bad parameter,
        // not as a missing report.
        if (!account)
            throwBadRequest(QStringLiteral("Choose a bank account."));
        columns = {column("particular", "Particulars", "text"), column("date", "Date", "date"),
                   column("amount", "Amount", "money")};
        // The balance brought into the period, the period's movements oldest first, the balance at its end.
        const QJsonArray movements = CashBankRoutes::accountMovements(m_store, caller.firmId, *account);
        // Built from the movements before the period alone. With 500 on 20 March, -200 on 5 April
        // and 300 on 2 May, a statement for April opens at 500, lists the -200 and closes at 300.
        double opening = 0;
        QJsonArray within;
        // Walked from the back, which puts the rows oldest first.
        for (qsizetype i = movements.size() - 1; i >= 0; --i) {
            const QJsonObject m = movements.at(i).toObject();
            const QString date = text(m, "date");
            // Dates are compared as ISO texts. A movement without a date sorts below any from and
            // so goes into the opening balance; one after to is left out of both the rows and the
            // closing balance.
            if (!from.isEmpty() && date < from) {
                opening += number(m, "amount");
            } else if (to.isEmpty() || date <= to) {
                const QString name = text(m, "name");
                within.append(
                    QJsonObject {{QStringLiteral("particular"),
                                  name.isEmpty() ? text(m, "type")
                                                 : QString(text(m, "type") + QStringLiteral(" · ") + name)},
                                 {QStringLiteral("date"), date},
                                 {QStringLiteral("amount"), number(m, "amount")}});
            }
        }
        // Opening plus the listed rows, so the statement adds up from top to bottom. With no
        // movement in the period it equals the opening balance.
        double closing = opening;
        rows.append(QJsonObject {{QStringLiteral("particular"), QStringLiteral("Opening balance")},
                                 {QStringLiteral("date"), from},
                                 {QStringLiteral("amount"), opening},
                                 {QStringLiteral("_bold"), true}});
        for (const QJsonValue &row : std::as_const(within)) {
            rows.append(row);
            closing += number(row.toObject(), "amount");
        }
        rows.append(QJsonObject {{QStringLiteral("particular"), QStringLiteral("Closing balance")},
                                 {QStringLiteral("date"), to},
                                 {QStringLiteral("amount"), closing},
                                 {QStringLiteral("_bold"), true}});
        summary = {figure(QStringLiteral("Balance"), closing, "money")};
    } else if (id == QLatin1String("item-stock")) {
        const QString itemId = request.queryValue(QStringLiteral("itemId"));
        const std::optional<QJsonObject> item =
            m_store.record(caller.firmId, QStringLiteral("items"), itemId);
        if (!item)
            throwBadRequest(QStringLiteral("Choose an item."));
        columns = {column("item", "Item", "text"), column("stock", "Stock", "qty"),
                   column("minimum", "Minimum", "qty"), column("value", "Stock Value", "money")};
        const double stock = number(*item, "stockQty");
        // The minimum is passed on as stored and not through number(): a null stays null, and a
        // missing one leaves the key out instead of showing 0. The value is worked out here, so 12
        // in stock at a purchase price of 40 give 480, and an item without a price gives 0.
        rows = {QJsonObject {{QStringLiteral("item"), text(*item, "name")},
                             {QStringLiteral("stock"), stock},
                             {QStringLiteral("minimum"), item->value(QStringLiteral("minStock"))},
                             {QStringLiteral("value"), stock * number(*item, "purchasePrice")}}};
        summary = {figure(QStringLiteral("In stock"), stock, "qty")};
    }
    // The title comes from the catalogue, so the list and the report show the same one.
    return {{QStringLiteral("id"), id},           {QStringLiteral("title"), QString::fromLatin1(def->title)},
            {QStringLiteral("subtitle"), period}, {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), rows},       {QStringLiteral("summary"), summary}};
}

} // namespace orvane::devserver
