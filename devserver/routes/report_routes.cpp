/*
 * Answers a firm's reports as JSON tables: a catalogue of what can be asked for, and a run that
 * works out one of them. A run refuses salesmen, finds the report's definition, settles the period
 * and then takes the one branch that matches the report's id. That branch reads the caller's firm
 * from the store and hands back columns, rows and summary figures, whose keys have to agree with
 * each other. Larger reports have methods of their own that fill rows and summary by reference and
 * return the columns. Two reports are given a byte array for rows already written as JSON, which
 * is spliced into the answer at the end.
 */
#include "routes/report_routes.h"

#include "books/books_statements.h"
#include "routes/body_checks.h"
#include "routes/cash_bank_routes.h"
#include "routes/expense_routes.h"
#include "store/books_tables.h"
#include "store/firms.h"
#include "store/json_rows.h"
#include "store/logins.h"
#include "store/store.h"

#include "data/models/gst.h"
#include "data/models/money.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

// One entry of the catalogue. The id is at once the path segment a request names and the text the
// branches of run compare against, so the two must be changed together.
struct Def
{
    const char *id;
    const char *title;
    const char *group;
    // What the report must be given. Whole entries are compared, so "party?" does not match
    // "party": sales-by-party runs without a party, while party-statement is refused without one.
    QStringList params;
};

// The list is built on the first call and lives as long as the program, which lets run keep a
// pointer into it. Its order is the order of the catalogue. A new report needs an entry here and a
// branch in run; with the entry alone it would answer with no columns and no rows.
const QList<Def> &reportDefs()
{
    static const QList<Def> defs {
        {"sales-by-party", "Sales by Party", "Sales", {QStringLiteral("period"), QStringLiteral("party?")}},
        {"daily-sales", "Daily Sales", "Sales", {QStringLiteral("period")}},
        {"sale-by-user", "Sale by User", "Sales", {QStringLiteral("period")}},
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
        {"gstr1-summary", "GSTR-1 Summary", "GST", {QStringLiteral("period")}},
        {"hsn-summary", "HSN Summary", "GST", {QStringLiteral("period")}},
        {"gstr3b-summary", "GSTR-3B Summary", "GST", {QStringLiteral("period")}},
        {"profit-loss", "Profit & Loss", "Accounting", {QStringLiteral("period")}},
        {"balance-sheet", "Balance Sheet", "Accounting", {QStringLiteral("period")}},
        {"trial-balance", "Trial Balance", "Accounting", {QStringLiteral("period")}},
        {"day-book", "Day Book", "Accounting", {QStringLiteral("period")}},
    };
    return defs;
}

// The key must be the one the rows use for the same cell. The type tells the reader how to show
// the value: text, date, number, qty or money.
QJsonObject column(const char *key, const char *label, const char *type)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

// The value goes out as given, so a caller that wants it rounded rounds it first.
QJsonObject figure(const QString &label, double value, const char *type)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

// A type that is not in the table comes back as it is, so a document of an unfamiliar kind still
// shows under some name.
QString typeLabel(const QString &type)
{
    static const QMap<QString, QString> labels {
        {QStringLiteral("sale"), QStringLiteral("Sale")},
        {QStringLiteral("purchase"), QStringLiteral("Purchase")},
        {QStringLiteral("credit_note"), QStringLiteral("Credit Note")},
        {QStringLiteral("debit_note"), QStringLiteral("Debit Note")},
        {QStringLiteral("estimate"), QStringLiteral("Estimate")},
        {QStringLiteral("sale_order"), QStringLiteral("Sale Order")},
        {QStringLiteral("delivery_challan"), QStringLiteral("Delivery Challan")},
        {QStringLiteral("proforma"), QStringLiteral("Proforma Invoice")},
        {QStringLiteral("purchase_order"), QStringLiteral("Purchase Order")},
    };
    return labels.value(type, type);
}

// A key that is absent or holds something other than a string gives an empty string, which the
// callers take as "not given".
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QString::fromLatin1(key)).toString();
}

// A key that is absent or does not hold a JSON number gives 0, so it adds nothing to a sum; a
// numeral stored as a string counts as 0 too.
double number(const QJsonObject &o, const char *key)
{
    return o.value(QString::fromLatin1(key)).toDouble();
}

// The four kinds that change what is owed. Documents by Type shows a balance for these alone, and
// GSTR-3B passes over the rest, such as estimates and orders.
bool movesBalance(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("purchase")
        || type == QLatin1String("credit_note") || type == QLatin1String("debit_note");
}

// Sales counted and added up under the label `labelOf` gives each, in the order the labels first come, with
// a total row; the columns are the label column, the count and the total.
template<typename LabelOf>
QJsonArray salesBy(const QJsonObject &labelColumn, const QList<QJsonObject> &sales, LabelOf labelOf,
                   QJsonArray &rows, QJsonArray &summary)
{
    // The rows store the label under the key of the column passed in, so the same code serves the
    // party column and the user column.
    const QString key = labelColumn.value(QStringLiteral("key")).toString();
    QHash<QString, QPair<int, double>> byLabel;
    // The hash keeps no order, so the labels are also listed here as they first come.
    QStringList order;
    for (const QJsonObject &doc : sales) {
        const QString label = labelOf(doc);
        // This test has to come before the lines below, because indexing the hash inserts the
        // label; after that it would be found and never reach the list.
        if (!byLabel.contains(label))
            order.append(label);
        byLabel[label].first += 1;
        byLabel[label].second += number(doc, "total");
    }
    int count = 0;
    double total = 0;
    for (const QString &label : order) {
        rows.append(QJsonObject {{key, label},
                                 {QStringLiteral("count"), byLabel[label].first},
                                 {QStringLiteral("total"), roundMoney(byLabel[label].second)}});
        count += byLabel[label].first;
        // The total adds the unrounded sums and is rounded once, so it can differ slightly from
        // the rounded rows added by hand.
        total += byLabel[label].second;
    }
    // Written even when there are no sales; the table is then this row alone, with zeros.
    rows.append(QJsonObject {{key, QStringLiteral("Total")},
                             {QStringLiteral("count"), count},
                             {QStringLiteral("total"), roundMoney(total)},
                             {QStringLiteral("_bold"), true}});
    summary = {figure(QStringLiteral("Total Sales"), roundMoney(total), "money"),
               figure(QStringLiteral("Invoices"), count, "number")};
    return {labelColumn, column("count", "Invoices", "number"), column("total", "Total", "money")};
}

// The taxable value and the four taxes of a document, a line or an expense, added up.
struct TaxSums
{
    // All five are kept unrounded while they are added up, and may go below zero when returns
    // outweigh supplies.
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double cess = 0;

    // Reads the keys of a document line. A whole document keeps its taxable value under another
    // key and goes through documentSums instead. A sign of -1 takes the figures away, as for a
    // credit note.
    void add(const QJsonObject &o, double sign = 1)
    {
        taxable += sign * number(o, "taxableValue");
        cgst += sign * number(o, "cgst");
        sgst += sign * number(o, "sgst");
        igst += sign * number(o, "igst");
        cess += sign * number(o, "cess");
    }
    void add(const TaxSums &o, double sign = 1)
    {
        taxable += sign * o.taxable;
        cgst += sign * o.cgst;
        sgst += sign * o.sgst;
        igst += sign * o.igst;
        cess += sign * o.cess;
    }
    // The taxable value is left out, so the full worth of a supply is taxable plus tax().
    double tax() const { return cgst + sgst + igst + cess; }
    // The figures under the keys of the GST reports' money columns.
    void into(QJsonObject &row) const
    {
        // Rounding happens here, on the way out, and leaves the sums themselves as they were for
        // further adding.
        row.insert(QStringLiteral("taxable"), roundMoney(taxable));
        row.insert(QStringLiteral("cgst"), roundMoney(cgst));
        row.insert(QStringLiteral("sgst"), roundMoney(sgst));
        row.insert(QStringLiteral("igst"), roundMoney(igst));
        row.insert(QStringLiteral("cess"), roundMoney(cess));
    }
};

// A document's own totals: its taxable amount (its subtotal when it has none) and its taxes.
TaxSums documentSums(const QJsonObject &doc)
{
    TaxSums sums;
    // The test is for the key, not for its value: a taxable amount of 0 is used as 0, and the
    // subtotal steps in just when the key is absent.
    sums.taxable = doc.contains(QStringLiteral("taxableAmount")) ? number(doc, "taxableAmount")
                                                                 : number(doc, "subtotal");
    sums.cgst = number(doc, "cgst");
    sums.sgst = number(doc, "sgst");
    sums.igst = number(doc, "igst");
    sums.cess = number(doc, "cess");
    return sums;
}

// The keys here are those TaxSums::into writes; a tax added to one has to be added to the other.
QJsonArray taxColumns()
{
    return {column("taxable", "Taxable Value", "money"), column("cgst", "CGST", "money"),
            column("sgst", "SGST", "money"), column("igst", "IGST", "money"),
            column("cess", "Cess", "money")};
}

// Gives the code, a hyphen and the state's name. A code that is not in the list is shown by
// itself.
QString placeText(const QString &code)
{
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return code + QLatin1Char('-') + state.name;
    }
    return code;
}

// The 'g' format drops trailing zeros, so 18 gives "18%" and 2.5 gives "2.5%".
QString rateText(double rate)
{
    return QString::number(rate, 'g', 6) + QLatin1Char('%');
}

// The records dated within [from, to].
RecordQuery periodQuery(const QString &from, const QString &to)
{
    // No type is set, so the GST reports that use this sort out the kinds of document themselves.
    RecordQuery period;
    period.from = from;
    period.to = to;
    return period;
}

} // namespace

ReportRoutes::ReportRoutes(Store &store)
    : m_store(store)
{ }

Reply ReportRoutes::catalogue(const Request &, const Caller &caller)
{
    // The refusal comes before the list is built; run makes the same check for itself, so it does
    // not depend on the catalogue having been asked for.
    if (caller.isSalesman())
        throwForbidden();
    QJsonArray list;
    // The params go out as they are written, with the question mark still on the optional ones.
    for (const Def &d : reportDefs())
        list.append(QJsonObject {{QStringLiteral("id"), QString::fromLatin1(d.id)},
                                 {QStringLiteral("title"), QString::fromLatin1(d.title)},
                                 {QStringLiteral("group"), QString::fromLatin1(d.group)},
                                 {QStringLiteral("params"), QJsonArray::fromStringList(d.params)}});
    return Reply {200, list};
}

Reply ReportRoutes::run(const Request &request, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    // The path must have at least two segments, the second being the report's id.
    const QString &id = request.segments.at(1);
    const Def *def = nullptr;
    // The pointer stays valid after the loop because the list is static.
    for (const Def &d : reportDefs()) {
        if (id == QLatin1String(d.id))
            def = &d;
    }
    // From here on def is set, and the code below uses it without asking again.
    if (!def)
        throwNotFound();
    QString from;
    QString to;
    // Item Stock names no period, so for it both days and the subtitle stay empty.
    if (def->params.contains(QStringLiteral("period"))) {
        // Only a day written as the records write theirs, so that the period compared is the one named.
        const QueryPeriod period = queryPeriod(request, true);
        from = period.from;
        to = period.to;
    }
    const QString partyId = request.queryValue(QStringLiteral("partyId"));
    // Refused before the store is read. Whether the party exists is found out later, in
    // partyStatement.
    if (def->params.contains(QStringLiteral("party")) && partyId.isEmpty())
        throwBadRequest(QStringLiteral("Choose a party."));
    // The subtitle of the answer: 2024-04-01 and 2025-03-31 become "01/04/2024 to 31/03/2025".
    QString period;
    if (!from.isEmpty())
        period = QDate::fromString(from, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" to ")
            + QDate::fromString(to, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));

    // The query shared by the branches that list invoices. The sales reports add their type to it;
    // Documents by Type leaves the type unset, because it groups the kinds itself.
    RecordQuery documents;
    documents.from = from;
    documents.to = to;
    documents.partyId = partyId;
    QJsonArray columns;
    QJsonArray rows;
    QByteArray rowsWritten; // the rows already written out as JSON, in place of `rows`
    QJsonArray summary;

    if (id == QLatin1String("sales-by-party")) {
        documents.type = QStringLiteral("sale");
        columns = salesBy(
            column("party", "Party Name", "text"),
            m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents),
            [](const QJsonObject &doc) {
                // The name saved on the document is the label, so sales that carry the same name
                // share a row, and those without a name are gathered as cash sales.
                return text(doc, "partyName").isEmpty() ? QStringLiteral("Cash Sale")
                                                        : text(doc, "partyName");
            },
            rows, summary);
    } else if (id == QLatin1String("sale-by-user")) {
        documents.type = QStringLiteral("sale");
        // Each sale under the login that entered it; one entered before logins were noted stands apart.
        QHash<QString, QString> names;
        // The lambda uses the name cache by reference, which holds because salesBy calls it before
        // it returns.
        columns = salesBy(
            column("user", "User", "text"),
            m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents),
            [this, &names](const QJsonObject &doc) {
                const QString userId = text(doc, "createdBy");
                if (userId.isEmpty())
                    return QStringLiteral("Not recorded");
                // Names are kept once found, so a login with a thousand sales is looked up once
                // and not a thousand times.
                auto name = names.constFind(userId);
                if (name == names.cend()) {
                    const std::optional<UserRow> user = Logins(m_store).userById(userId);
                    // A login that is no longer found still gets a label, and one whose full name
                    // is blank is shown by its email, so its sales stay in the total.
                    name = names.insert(userId,
                                        !user ? QStringLiteral("Unknown user")
                                            : user->fullName.trimmed().isEmpty() ? user->email
                                                                                 : user->fullName.trimmed());
                }
                return *name;
            },
            rows, summary);
    } else if (id == QLatin1String("daily-sales")) {
        columns = {column("date", "Date", "date"), column("count", "Invoices", "number"),
                   column("amount", "Amount", "money")};
        documents.type = QStringLiteral("sale");
        // The map sorts by its key, and days written as year, month, day sort as text in calendar
        // order, so the rows run from the oldest day. A day without sales has no row.
        QMap<QString, QPair<int, double>> byDay;
        for (const QJsonObject &doc :
             m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents)) {
            byDay[text(doc, "invoiceDate")].first += 1;
            byDay[text(doc, "invoiceDate")].second += number(doc, "total");
        }
        double total = 0;
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
            rows.append(QJsonObject {{QStringLiteral("date"), it.key()},
                                     {QStringLiteral("count"), it->first},
                                     {QStringLiteral("amount"), it->second}});
            total += it->second;
        }
        summary = {figure(QStringLiteral("Total Sales"), total, "money")};
    } else if (id == QLatin1String("documents-by-type")) {
        // The chart draws one bar per kind: an estimate, the order made from it and the invoice made from
        // that are one deal told three times, and a credit note takes away from sales rather than adding to
        // them, so no figure of one party across kinds means anything. The party column is therefore named
        // so that the chart's labels come from the Type column.
        columns = {column("date", "Date", "date"),
                   column("number", "Number", "text"),
                   column("customer", "Customer / Supplier", "text"),
                   column("type", "Type", "text"),
                   column("status", "Status", "text"),
                   column("total", "Total", "money"),
                   column("balance", "Balance", "money")};
        // Grouped under the label, which also sets the order of the kinds: Credit Note comes
        // before Debit Note, and Sale after Purchase.
        QMap<QString, QList<QJsonObject>> byType;
        for (const QJsonObject &doc :
             m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents))
            byType[typeLabel(text(doc, "type"))].append(doc);
        // Each kind has its own total: sales and purchases added together would be no figure at all. What
        // is left open is owed to the firm (sales less credit notes) or by it (purchases less debit notes);
        // only those kinds have a balance.
        double receivable = 0;
        double payable = 0;
        int count = 0;
        for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
            double subtotal = 0;
            double open = 0;
            // A group comes into being when a document is put into it, so there is a first one to
            // read, and its type speaks for the whole group.
            const bool balanced = movesBalance(text(it->first(), "type"));
            for (const QJsonObject &doc : *it) {
                QJsonObject row {{QStringLiteral("date"), text(doc, "invoiceDate")},
                                 {QStringLiteral("number"), text(doc, "number")},
                                 {QStringLiteral("customer"), text(doc, "partyName")},
                                 {QStringLiteral("type"), it.key()},
                                 {QStringLiteral("total"), number(doc, "total")}};
                // A converted estimate or order lives on as the document made from it.
                if (text(doc, "status") == QLatin1String("converted"))
                    row.insert(
                        QStringLiteral("status"),
                        QString(QStringLiteral("Converted to ") + typeLabel(text(doc, "convertedType"))));
                ++count;
                subtotal += number(doc, "total");
                // The other kinds get no balance key at all, which leaves the cell blank where a 0
                // would read as settled.
                if (balanced) {
                    const double balance = number(doc, "balance");
                    row.insert(QStringLiteral("balance"), balance);
                    open += balance;
                    // A sale with 500 open and a credit note with 100 open leave 400 receivable.
                    // The last branch can be nothing but a debit note, since movesBalance lets
                    // just four kinds in here.
                    const QString type = text(doc, "type");
                    if (type == QLatin1String("sale"))
                        receivable += balance;
                    else if (type == QLatin1String("credit_note"))
                        receivable -= balance;
                    else if (type == QLatin1String("purchase"))
                        payable += balance;
                    else
                        payable -= balance;
                }
                rows.append(row);
            }
            // The kind's own total closes its block of rows. It does not raise the document count,
            // which was taken from the documents above.
            QJsonObject total {{QStringLiteral("customer"), QString(it.key() + QStringLiteral(" total"))},
                               {QStringLiteral("type"), it.key()},
                               {QStringLiteral("total"), roundMoney(subtotal)},
                               {QStringLiteral("_bold"), true}};
            if (balanced)
                total.insert(QStringLiteral("balance"), roundMoney(open));
            rows.append(total);
        }
        summary = {figure(QStringLiteral("Documents"), count, "number"),
                   figure(QStringLiteral("Open receivable"), roundMoney(receivable), "money"),
                   figure(QStringLiteral("Open payable"), roundMoney(payable), "money")};
    } else if (id == QLatin1String("party-statement")) {
        double closing = 0;
        // The closing balance is filled in by this call, so the summary must be made after it. The
        // rows come back as JSON text, and `rows` has to stay empty for the splice at the end.
        rowsWritten = partyStatement(caller.firmId, partyId, from, to, &closing);
        // The chart plots each entry's amount by its particulars; a running balance summed up would be
        // no figure at all.
        columns = {column("date", "Date", "date"),        column("number", "Number", "text"),
                   column("type", "Particulars", "text"), column("amount", "Amount", "money"),
                   column("debit", "Debit", "money"),     column("credit", "Credit", "money"),
                   column("balance", "Balance", "money")};
        summary = {figure(QStringLiteral("Closing balance"), closing, "money")};
    } else if (id == QLatin1String("gstr1-summary")) {
        // The GST reports and the statements append to rows and set the summary through the
        // references; just the columns are returned.
        columns = gstr1(caller.firmId, from, to, rows, summary);
    } else if (id == QLatin1String("hsn-summary")) {
        columns = hsnSummary(caller.firmId, from, to, rows, summary);
    } else if (id == QLatin1String("gstr3b-summary")) {
        columns = gstr3b(caller.firmId, from, to, rows, summary);
    } else if (id == QLatin1String("profit-loss")) {
        columns = BooksStatements(m_store, caller.firmId).profitAndLoss(from, to, rows, summary);
    } else if (id == QLatin1String("balance-sheet")) {
        columns = BooksStatements(m_store, caller.firmId).balanceSheet(from, to, rows, summary);
    } else if (id == QLatin1String("trial-balance")) {
        columns = BooksStatements(m_store, caller.firmId).trialBalance(from, to, rows, summary);
    } else if (id == QLatin1String("day-book")) {
        // The day book is handed the byte array in place of the list, and so takes the same way
        // out as the party statement.
        columns = BooksStatements(m_store, caller.firmId).dayBook(from, to, rowsWritten, summary);
    } else if (id == QLatin1String("bank-statement")) {
        const QString accountId = request.queryValue(QStringLiteral("bankAccountId"));
        const std::optional<QJsonObject> account =
            m_store.record(caller.firmId, QStringLiteral("bank-accounts"), accountId);
        // An id that finds no account in this firm stops here; the lines below read the account
        // without a further check.
        if (!account)
            throwBadRequest(QStringLiteral("Choose a bank account."));
        columns = {column("particular", "Particulars", "text"), column("date", "Date", "date"),
                   column("amount", "Amount", "money")};
        // The balance brought into the period, the period's movements oldest first, the balance at its end.
        const QJsonArray movements = CashBankFigures::accountMovements(m_store, caller.firmId, *account);
        double opening = 0;
        QJsonArray within;
        // The movements are read from the end of the list, because they come newest first and the
        // statement shows the oldest first.
        for (qsizetype i = movements.size() - 1; i >= 0; --i) {
            const QJsonObject m = movements.at(i).toObject();
            const QString date = text(m, "date");
            // Days are compared as text, which works because they are written year first. What
            // lies before the period goes into the opening balance, and what lies after it meets
            // neither condition and is left out. An empty bound does not limit.
            if (!from.isEmpty() && date < from) {
                opening += number(m, "amount");
            } else if (to.isEmpty() || date <= to) {
                // The name is added to the type just when there is one, so that no separator is
                // left hanging.
                const QString name = text(m, "name");
                within.append(
                    QJsonObject {{QStringLiteral("particular"),
                                  name.isEmpty() ? text(m, "type")
                                                 : QString(text(m, "type") + QStringLiteral(" · ") + name)},
                                 {QStringLiteral("date"), date},
                                 {QStringLiteral("amount"), number(m, "amount")}});
            }
        }
        // The closing balance starts from the opening one and takes in each row shown: an opening
        // of 1000 with movements of 500 and -200 closes at 1300.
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
        // Stops when the firm has no such item, since the row below is read straight from the
        // record.
        if (!item)
            throwBadRequest(QStringLiteral("Choose an item."));
        columns = {column("item", "Item", "text"), column("stock", "Stock", "qty"),
                   column("minimum", "Minimum", "qty"), column("value", "Stock Value", "money")};
        // This is the quantity on the item's record as it stands now; the report has no period to
        // look back to.
        const double stock = number(*item, "stockQty");
        // The minimum is passed on as the stored value and not through number(), so an item
        // without one leaves the cell out and does not show 0. The value is stock times purchase
        // price: 12 at 45.50 gives 546.
        rows = {QJsonObject {{QStringLiteral("item"), text(*item, "name")},
                             {QStringLiteral("stock"), stock},
                             {QStringLiteral("minimum"), item->value(QStringLiteral("minStock"))},
                             {QStringLiteral("value"), stock * number(*item, "purchasePrice")}}};
        summary = {figure(QStringLiteral("In stock"), stock, "qty")};
    }
    const QJsonObject answer {
        {QStringLiteral("id"), id},           {QStringLiteral("title"), QString::fromLatin1(def->title)},
        {QStringLiteral("subtitle"), period}, {QStringLiteral("columns"), columns},
        {QStringLiteral("rows"), rows},       {QStringLiteral("summary"), summary}};
    // An empty byte array means the branch filled `rows`, or had nothing to list, and the object
    // can be sent as it is.
    if (rowsWritten.isEmpty())
        return Reply {200, answer};
    // The rows written out take the place of the empty list in the rest of the answer written out.
    Reply reply;
    reply.raw = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    // Compact JSON has no spaces, so an empty list is written exactly like this. A quote inside a
    // string value is escaped, so no title or label can be mistaken for it. Had the branch also
    // appended to `rows`, this text would not be found.
    const QByteArray empty = QByteArrayLiteral("\"rows\":[]");
    // The text found is nine characters long and its last two are the brackets. Going to its end
    // and back by two lands on the opening bracket, and the written rows, with brackets of their
    // own, replace the pair.
    reply.raw.replace(reply.raw.indexOf(empty) + empty.size() - 2, 2, rowsWritten);
    return reply;
}

// Gives the rows as the text of a JSON array: an opening row, one row for each entry of the period
// and a closing row. The running balance is what the party owes the firm, so below zero the firm
// owes the party. `closing` is written without a check and must point to a double.
QByteArray ReportRoutes::partyStatement(const QString &firmId, const QString &partyId, const QString &from,
                                        const QString &to, double *closing)
{
    const std::optional<QJsonObject> party = m_store.record(firmId, QStringLiteral("parties"), partyId);
    if (!party)
        throwBadRequest(QStringLiteral("Choose a party."));
    // Every entry that moves what the party owes, as the books move it: a document by what is left unpaid
    // at its saving (its total one way, what was paid with it the other), a payment by its amount. The
    // balance brought into the period is added up in the database.
    double balance =
        number(*party, "openingBalance") + BooksTables(m_store).partyMovedBefore(firmId, partyId, from);
    // The rows are written out as they are worked out: thousands of them, each made an object first and
    // then written out, took longer than all the rest.
    JsonRows rows;
    // The opening row has no amount, debit or credit, since it is a balance brought in and not an
    // entry of the period.
    rows.begin();
    rows.money("balance", roundMoney(balance));
    rows.text("date", from);
    rows.text("type", QStringLiteral("Opening balance"));
    rows.end();
    // These add up the entries of the period alone; what came before is in the opening balance and
    // not in these two.
    double debits = 0;
    double credits = 0;
    for (const BooksTables::PartyBooksEntry &entry :
         BooksTables(m_store).partyBooks(firmId, partyId, from, to)) {
        double debit = 0;
        double credit = 0;
        double amount = entry.total; // the document's total or the payment's amount
        QString particulars;
        if (entry.payment) {
            // A payment out raises what the party owes and is a debit; a kind other than "out" is
            // taken as money received and is a credit.
            const bool out = entry.kind == QLatin1String("out");
            particulars = out ? QStringLiteral("Payment Out") : QStringLiteral("Payment In");
            (out ? debit : credit) = entry.paid;
            amount = entry.paid;
        } else {
            // A sale or a debit note puts its total on the debit side and what was paid with it on
            // the credit side. With 1000 brought in, a sale of 500 with 200 paid gives 1000 + 500
            // - 200 = 1300. A purchase or a credit note is the mirror of this: 800 with 300 paid
            // moves the balance by -500.
            const bool owes =
                entry.kind == QLatin1String("sale") || entry.kind == QLatin1String("debit_note");
            particulars = typeLabel(entry.kind);
            debit = owes ? entry.total : entry.paid;
            credit = owes ? entry.paid : entry.total;
        }
        // The balance is carried unrounded and just the written copy is rounded, so that rounding
        // does not pile up over thousands of entries.
        balance += debit - credit;
        debits += debit;
        credits += credit;
        // In the order of the keys, as every other answer writes them.
        rows.begin();
        rows.money("amount", roundMoney(amount));
        rows.money("balance", roundMoney(balance));
        // A side that is zero is left out of the row, so its cell stays blank.
        if (credit != 0)
            rows.money("credit", roundMoney(credit));
        rows.text("date", entry.date);
        if (debit != 0)
            rows.money("debit", roundMoney(debit));
        rows.text("number", entry.number);
        rows.text("type", particulars);
        rows.end();
    }
    rows.begin();
    // The flag comes first because an underscore sorts before the small letters, which keeps this
    // row's keys in order too.
    rows.flag("_bold");
    rows.money("balance", roundMoney(balance));
    rows.money("credit", roundMoney(credits));
    rows.text("date", to);
    rows.money("debit", roundMoney(debits));
    rows.text("type", QStringLiteral("Closing balance"));
    rows.end();
    *closing = roundMoney(balance);
    return rows.finish();
}

// Groups the period's sales and credit notes in maps first and writes the rows afterwards, because
// a section's rows and its total can be known just when the last document has been read.
QJsonArray ReportRoutes::gstr1(const QString &firmId, const QString &from, const QString &to,
                               QJsonArray &rows, QJsonArray &summary)
{
    // Stands in as the place of supply for a sale that names none. If the firm's record is not
    // found it is empty.
    const QString firmState =
        Firms(m_store).firm(firmId).value_or(QJsonObject()).value(QStringLiteral("stateCode")).toString();
    const RecordQuery period = periodQuery(from, to);
    struct Group
    {
        QString label;
        // A set of ids, so that a document with three lines at one rate counts once in that rate's
        // row.
        QSet<QString> documents;
        TaxSums sums;
    };
    // Outward supplies only: B2B by buyer GSTIN and rate; B2C by place of supply and rate; the credit notes
    // given to buyers by GSTIN. A debit note here is a return to a supplier, an inward supply: it has no
    // place in the return of what the firm supplied.
    QMap<std::pair<QString, double>, Group> b2b;
    // The rate is part of the key, and the map sorts by place first and rate second, so the rates
    // of one place stand together in rising order.
    QMap<std::pair<QString, double>, Group> b2c;
    // Notes are not split by rate. Buyers without a GSTIN share the empty key, which sorts first
    // and so heads the section.
    QMap<QString, Group> notes;
    // Each line under its own rate; a document kept with its figures alone (an import) under the rate its
    // tax shows.
    const auto byRate = [](QMap<std::pair<QString, double>, Group> &groups, const QString &key,
                           const QJsonObject &doc, const QString &label) {
        const QString docId = text(doc, "id");
        const QJsonArray lines = doc.value(QStringLiteral("lines")).toArray();
        if (lines.isEmpty()) {
            const TaxSums sums = documentSums(doc);
            // Taxable 1000 with CGST 90 and SGST 90 gives 180 / 1000 = 0.18, times 10000 is 1800,
            // and over 100 that is 18; the rate is thus kept to two decimals. Cess is no part of
            // it. A taxable value of zero or less gives rate 0 and avoids the division.
            const double rate = sums.taxable > 0
                ? std::round((sums.cgst + sums.sgst + sums.igst) / sums.taxable * 10000) / 100
                : 0;
            Group &g = groups[{key, rate}];
            g.label = label;
            g.documents.insert(docId);
            g.sums.add(sums);
            return;
        }
        for (const QJsonValue &value : lines) {
            const QJsonObject line = value.toObject();
            // A line without a rate falls under 0 and still shows up in the return.
            Group &g = groups[{key, number(line, "gstRate")}];
            // The label is written again with each line, so when a buyer's name differs between
            // documents, the one read last is shown.
            g.label = label;
            g.documents.insert(docId);
            g.sums.add(line);
        }
    };
    for (const QJsonObject &doc : m_store.findRecords(firmId, QStringLiteral("invoices"), period)) {
        const QString type = text(doc, "type");
        // Trimmed and put in capitals, so that the same number typed in two ways falls into one
        // group.
        const QString gstin = text(doc, "partyGstin").trimmed().toUpper();
        if (type == QLatin1String("credit_note")) {
            Group &g = notes[gstin];
            g.label = gstin.isEmpty() ? QStringLiteral("Unregistered")
                                      : gstin + QLatin1Char(' ') + text(doc, "partyName");
            g.documents.insert(text(doc, "id"));
            // The document's own totals are enough here, as its lines are not told apart.
            g.sums.add(documentSums(doc));
            continue;
        }
        // Purchases, debit notes, estimates and the like end here; what goes on is sales alone.
        if (type != QLatin1String("sale"))
            continue;
        // The GSTIN on the document decides the section: with one the sale is B2B, without one it
        // is B2C.
        if (!gstin.isEmpty()) {
            byRate(b2b, gstin, doc, gstin + QLatin1Char(' ') + text(doc, "partyName"));
            continue;
        }
        const QString place = text(doc, "stateOfSupply").isEmpty() ? firmState : text(doc, "stateOfSupply");
        byRate(b2c, place, doc, placeText(place));
    }
    // Writes one row. An undefined rate means the row gets no rate key, as in the totals and the
    // credit notes.
    const auto add = [&rows](const QString &section, const QString &recipient, const QJsonValue &rate,
                             qsizetype count, const TaxSums &sums, bool bold) {
        QJsonObject row {{QStringLiteral("section"), section},
                         {QStringLiteral("recipient"), recipient},
                         {QStringLiteral("count"), double(count)}};
        if (!rate.isUndefined())
            row.insert(QStringLiteral("rate"), rate);
        sums.into(row);
        if (bold)
            row.insert(QStringLiteral("_bold"), true);
        rows.append(row);
    };
    TaxSums b2bTotal, b2cTotal, notesTotal;
    qsizetype notesCount = 0;
    // A document of several rates is on a row of each, and counted once in the section's total.
    const auto section = [&](const QString &name, const QMap<std::pair<QString, double>, Group> &groups,
                             TaxSums &total) {
        QSet<QString> documents;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            add(name, it->label, rateText(it.key().second), it->documents.size(), it->sums, false);
            total.add(it->sums);
            documents.unite(it->documents);
        }
        add(name, name + QStringLiteral(" total"), QJsonValue::Undefined, documents.size(), total, true);
        // The number of different documents, which the summary needs; adding up the rows would
        // count a document of two rates twice.
        return documents.size();
    };
    // The calls append their rows as they run, so their order is the order of the sections, and
    // each fills a total that is read further down.
    const qsizetype b2bCount = section(QStringLiteral("B2B"), b2b, b2bTotal);
    const qsizetype b2cCount = section(QStringLiteral("B2C"), b2c, b2cTotal);
    for (const Group &g : notes) {
        add(QStringLiteral("Credit notes"), g.label, QJsonValue::Undefined, g.documents.size(), g.sums,
            false);
        notesTotal.add(g.sums);
        // Each note is in one group, that of its GSTIN, so these counts can be added without
        // counting a note twice.
        notesCount += g.documents.size();
    }
    add(QStringLiteral("Credit notes"), QStringLiteral("Credit notes total"), QJsonValue::Undefined,
        notesCount, notesTotal, true);
    // The summary speaks of invoices: credit notes have their own section and are not taken off
    // here.
    TaxSums invoices = b2bTotal;
    invoices.add(b2cTotal);
    summary = {figure(QStringLiteral("Invoices"), double(b2bCount + b2cCount), "number"),
               figure(QStringLiteral("Taxable value"), roundMoney(invoices.taxable), "money"),
               figure(QStringLiteral("Tax"), roundMoney(invoices.tax()), "money")};
    QJsonArray columns {column("section", "Section", "text"),
                        column("recipient", "GSTIN / Place of Supply", "text"),
                        column("rate", "Rate", "text"), column("count", "Documents", "number")};
    for (const QJsonValue &c : taxColumns())
        columns.append(c);
    return columns;
}

// Adds up document lines by HSN code and unit. A document without lines has no code to stand under
// and adds nothing.
QJsonArray ReportRoutes::hsnSummary(const QString &firmId, const QString &from, const QString &to,
                                    QJsonArray &rows, QJsonArray &summary)
{
    const RecordQuery period = periodQuery(from, to);
    struct Group
    {
        QString description;
        double quantity = 0;
        TaxSums sums;
    };
    // Outward supplies: sales, less what credit notes took back.
    QMap<std::pair<QString, QString>, Group> byHsn;
    for (const QJsonObject &doc : m_store.findRecords(firmId, QStringLiteral("invoices"), period)) {
        const QString type = text(doc, "type");
        if (type != QLatin1String("sale") && type != QLatin1String("credit_note"))
            continue;
        // With 10 sold and 2 taken back the quantity is 8, and the taxable value and the taxes go
        // down in the same way. A period of more returns than sales goes below zero.
        const double sign = type == QLatin1String("sale") ? 1 : -1;
        for (const QJsonValue &value : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            // The unit is part of the key because quantities in different units cannot be added:
            // one code sold in KG and in PCS makes two rows. Capitals and trimming bring "pcs" and
            // "PCS " together.
            Group &g = byHsn[{text(line, "hsnCode").trimmed(), text(line, "unit").trimmed().toUpper()}];
            // The first name found describes the group, though other items may share the code.
            if (g.description.isEmpty())
                g.description = text(line, "name");
            g.quantity += sign * number(line, "quantity");
            g.sums.add(line, sign);
        }
    }
    TaxSums total;
    for (auto it = byHsn.cbegin(); it != byHsn.cend(); ++it) {
        QJsonObject row {
            {QStringLiteral("hsn"), it.key().first.isEmpty() ? QStringLiteral("(none)") : it.key().first},
            {QStringLiteral("description"), it->description},
            {QStringLiteral("unit"), it.key().second},
            {QStringLiteral("quantity"), it->quantity}};
        it->sums.into(row);
        // Taxable value and taxes are added first and rounded once, so this can differ slightly
        // from the rounded cells of the row added together.
        row.insert(QStringLiteral("value"), roundMoney(it->sums.taxable + it->sums.tax()));
        rows.append(row);
        total.add(it->sums);
    }
    // There is no quantity in the total, since the rows may be in different units.
    QJsonObject last {{QStringLiteral("hsn"), QStringLiteral("Total")},
                      {QStringLiteral("value"), roundMoney(total.taxable + total.tax())},
                      {QStringLiteral("_bold"), true}};
    total.into(last);
    rows.append(last);
    summary = {figure(QStringLiteral("Taxable value"), roundMoney(total.taxable), "money"),
               figure(QStringLiteral("Tax"), roundMoney(total.tax()), "money")};
    QJsonArray columns {column("hsn", "HSN/SAC", "text"), column("description", "Description", "text"),
                        column("unit", "Unit", "text"), column("quantity", "Quantity", "qty")};
    for (const QJsonValue &c : taxColumns())
        columns.append(c);
    columns.append(column("value", "Total Value", "money"));
    return columns;
}

// Works in three steps: sorts the period's documents and expenses into sums, sets the credit off
// against the tax in whole paise, and writes both as the rows of the return.
QJsonArray ReportRoutes::gstr3b(const QString &firmId, const QString &from, const QString &to,
                                QJsonArray &rows, QJsonArray &summary)
{
    const QString firmState =
        Firms(m_store).firm(firmId).value_or(QJsonObject()).value(QStringLiteral("stateCode")).toString();
    const RecordQuery period = periodQuery(from, to);
    // 3.1: outward supplies (sales less credit notes), taxed lines apart from nil-rated ones. 4: input tax
    // credit on the inward supplies that carry GST: purchases (less debit notes) and expenses. 5: inward
    // supplies without GST, which give no credit.
    TaxSums outward, nil, purchases, expenses, exemptInward;
    for (const QJsonObject &doc : m_store.findRecords(firmId, QStringLiteral("invoices"), period)) {
        const QString type = text(doc, "type");
        // Orders, estimates and other kinds that move no balance are no supply and stay out of the
        // return.
        if (!movesBalance(type))
            continue;
        // Two separate questions: which side the document is on, and whether it adds or takes
        // away. A credit note is outward with sign -1, a debit note inward with sign -1.
        const bool out = type == QLatin1String("sale") || type == QLatin1String("credit_note");
        const double sign = type == QLatin1String("sale") || type == QLatin1String("purchase") ? 1 : -1;
        // References, so that adding to them below changes the sums declared above.
        TaxSums &taxed = out ? outward : purchases;
        TaxSums &untaxed = out ? nil : exemptInward;
        const QJsonArray lines = doc.value(QStringLiteral("lines")).toArray();
        // Without lines the document goes as a whole to one side, judged by whether it bears tax.
        // With lines it can be divided between the two.
        if (lines.isEmpty()) {
            const TaxSums sums = documentSums(doc);
            (sums.tax() > 0 ? taxed : untaxed).add(sums, sign);
            continue;
        }
        for (const QJsonValue &value : lines) {
            const QJsonObject line = value.toObject();
            (number(line, "gstRate") > 0 || number(line, "cess") > 0 ? taxed : untaxed).add(line, sign);
        }
    }
    // Taken as a copy, and the split by the firm's state has to come before the lines are read,
    // because the CGST, SGST and IGST shares are read from them.
    for (QJsonObject expense : m_store.findRecords(firmId, QStringLiteral("expenses"), period)) {
        splitExpenseTax(expense, firmState);
        for (const QJsonValue &value : expense.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            TaxSums sums;
            // An expense line's amount includes its tax: an amount of 1180 with tax of 180 leaves
            // 1000 taxable.
            sums.taxable = number(line, "amount") - number(line, "tax");
            sums.cgst = number(line, "cgst");
            sums.sgst = number(line, "sgst");
            sums.igst = number(line, "igst");
            (number(line, "tax") > 0 ? expenses : exemptInward).add(sums);
        }
    }
    // A copy, so that the purchases row below still shows purchases without the expenses.
    TaxSums credit = purchases;
    credit.add(expenses);
    // The credit pays the output tax head by head, as the return sets it off, in paise. Integrated tax credit
    // pays integrated tax first; what is left of it must be used up before any central or state tax credit,
    // against central and state tax in whatever proportion, and goes where it leaves least to pay: first to
    // what the central and state credit cannot pay, then over what they could (which they then carry
    // forward), each time shared evenly between the two as far as each takes it. Central tax credit then pays
    // central tax and then integrated tax; state tax credit state tax and then integrated tax; cess credit
    // cess alone. What the credit leaves unpaid is payable; what it leaves over is carried forward. A month
    // of more returns than sales owes nothing, and a credit note never turns into credit to carry.
    const auto paiseOf = [](double figure) {
        // Whole paise keep the subtractions exact. Rounding to the nearest matters because a rupee
        // figure times 100 may come out just under the whole number. A head below zero becomes 0.
        return std::max<qint64>(0, std::llround(figure * 100));
    };
    // What is still to pay and, below, what credit is still there. The steps that follow change
    // these numbers in place, and what remains at the end is the result.
    qint64 dueCgst = paiseOf(outward.cgst), dueSgst = paiseOf(outward.sgst), dueIgst = paiseOf(outward.igst);
    qint64 dueCess = paiseOf(outward.cess);
    qint64 hasCgst = paiseOf(credit.cgst), hasSgst = paiseOf(credit.sgst), hasIgst = paiseOf(credit.igst);
    qint64 hasCess = paiseOf(credit.cess);
    // Takes the smaller of the two from both, so neither goes below zero: credit of 50 against tax
    // of 80 leaves 0 and 30.
    const auto setOff = [](qint64 &from, qint64 &against) {
        const qint64 used = std::min(from, against);
        from -= used;
        against -= used;
    };
    // Integrated credit against central and state tax, at most `room` of each.
    const auto spread = [&](qint64 roomCgst, qint64 roomSgst) {
        // Neither room may be below zero or above the tax still due on its head, or the
        // subtraction below would push that tax under zero.
        const qint64 amount = std::min(hasIgst, roomCgst + roomSgst);
        // Central tax gets half, more if state tax has no room for its half, and never above its
        // own room. With 100 to place and rooms of 80 and 30, the half is 50 but 70 does not fit
        // on the state side, so 70 goes to central and 30 to state tax. An odd paisa goes to
        // central tax.
        const qint64 toCgst = std::min(roomCgst, std::max(amount - roomSgst, (amount + 1) / 2));
        dueCgst -= toCgst;
        dueSgst -= amount - toCgst;
        hasIgst -= amount;
    };
    setOff(hasIgst, dueIgst);
    // Say 500 is due on each of CGST and SGST, with credit of 200 CGST, 500 SGST and 400 IGST. The
    // rooms are 300 and 0, so 300 goes to CGST. The next call shares the last 100 as 50 and 50,
    // leaving 150 and 450 due, which the own credits cover with 50 of each left over.
    spread(std::max<qint64>(0, dueCgst - hasCgst), std::max<qint64>(0, dueSgst - hasSgst));
    spread(dueCgst, dueSgst);
    // Own head first, then integrated tax. There is no step from central credit to state tax or
    // the other way round, since neither may pay the other.
    setOff(hasCgst, dueCgst);
    setOff(hasCgst, dueIgst);
    setOff(hasSgst, dueSgst);
    setOff(hasSgst, dueIgst);
    setOff(hasCess, dueCess);
    // Back from paise to rupees. The taxable value stays 0, which is why the rows made from these
    // leave that cell out.
    const auto heads = [](qint64 cgst, qint64 sgst, qint64 igst, qint64 cess) {
        TaxSums sums;
        sums.cgst = static_cast<double>(cgst) / 100;
        sums.sgst = static_cast<double>(sgst) / 100;
        sums.igst = static_cast<double>(igst) / 100;
        sums.cess = static_cast<double>(cess) / 100;
        return sums;
    };
    // Read after the last set-off; any earlier and the figures would be those of a half-finished
    // sum.
    const TaxSums payable = heads(dueCgst, dueSgst, dueIgst, dueCess);
    const TaxSums left = heads(hasCgst, hasSgst, hasIgst, hasCess);
    const auto add = [&rows](const QString &particulars, const TaxSums &sums, bool bold,
                             bool withTaxable = true) {
        QJsonObject row {{QStringLiteral("particulars"), particulars}};
        sums.into(row);
        // TaxSums::into always writes the taxable value, so it is removed again where it has no
        // meaning and would show as 0.
        if (!withTaxable)
            row.remove(QStringLiteral("taxable"));
        if (bold)
            row.insert(QStringLiteral("_bold"), true);
        rows.append(row);
    };
    add(QStringLiteral("3.1(a) Outward taxable supplies"), outward, false);
    add(QStringLiteral("3.1(c) Nil rated and exempted supplies"), nil, false);
    add(QStringLiteral("4(A)(5) Input tax credit: purchases"), purchases, false);
    add(QStringLiteral("4(A)(5) Input tax credit: expenses"), expenses, false);
    add(QStringLiteral("4(C) Net input tax credit"), credit, true);
    add(QStringLiteral("5 Exempt, nil rated and non-GST inward supplies"), exemptInward, false);
    add(QStringLiteral("6.1 Tax payable"), payable, true, false);
    add(QStringLiteral("Input tax credit carried forward"), left, true, false);
    // Net tax payable is what the set-off left, not output tax less credit. With 100 due as SGST
    // and 100 of credit in CGST alone, 100 is payable and 100 is carried forward.
    summary = {figure(QStringLiteral("Output tax"), roundMoney(outward.tax()), "money"),
               figure(QStringLiteral("Input tax credit"), roundMoney(credit.tax()), "money"),
               figure(QStringLiteral("Net tax payable"), roundMoney(payable.tax()), "money"),
               figure(QStringLiteral("Credit carried forward"), roundMoney(left.tax()), "money")};
    QJsonArray columns {column("particulars", "Particulars", "text")};
    for (const QJsonValue &c : taxColumns())
        columns.append(c);
    return columns;
}

} // namespace orvane::devserver
