/*
 * Answers tax questions for the caller's firm from its stored invoices, challans and firm record,
 * and writes nothing to the store. Each public route turns salesmen away first; the two that take
 * a period then check the query and add up the records in it. A quarter's statement goes through
 * statementOf, which totals tax and deposits, gathers the gaps in the firm's details and builds
 * the text file only when there are none. The annual return sums the sales of an April to March
 * year and writes its JSON by hand to keep its tables in order.
 */
#include "routes/tax_routes.h"

#include "store/firms.h"
#include "store/store.h"

#include "data/models/money.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace orvane::devserver {

namespace {

// Ends the request through throwForbidden, so the routes call it before they read the query or the
// store.
void requireNotSalesman(const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
}

// The first and last day of a quarter of a tax year ("202627", "Q1").
std::pair<QString, QString> quarterDates(const QString &taxYear, const QString &quarter)
{
    // Only the first four digits set the dates: "202627" gives 2026.
    const int start = taxYear.left(4).toInt();
    const int q = quarter.mid(1).toInt();
    // Quarters count from April, so Q1 to Q3 start in month 4 + 3 * (q - 1): Q3 gives 10, which is
    // 1 October 2026 for "202627". Q4 would come to month 13, so it is written out as January of
    // the next year.
    const QDate first = q == 4 ? QDate(start + 1, 1, 1) : QDate(start, 4 + 3 * (q - 1), 1);
    // Three months on and one day back gives the last day whatever the month's length: 1 January
    // 2027 goes to 1 April, then to 31 March.
    return {first.toString(Qt::ISODate), first.addMonths(3).addDays(-1).toString(Qt::ISODate)};
}

} // namespace

TaxRoutes::TaxRoutes(Store &store)
    : m_store(store)
{ }

// The tables are fixed and the same for every firm, so neither the request nor the store is read.
Reply TaxRoutes::codes(const Request &, const Caller &caller)
{
    requireNotSalesman(caller);
    return Reply {
        200,
        QJsonObject {{QStringLiteral("tdsSections"),
                      QJsonObject {{QStringLiteral("1031"), QStringLiteral("Payment to contractors")},
                                   {QStringLiteral("1032"), QStringLiteral("Commission or brokerage")},
                                   {QStringLiteral("1033"), QStringLiteral("Rent")},
                                   {QStringLiteral("1034"), QStringLiteral("Professional or technical fees")},
                                   {QStringLiteral("1035"), QStringLiteral("Purchase of goods")}}},
                     {QStringLiteral("tcsCodes"),
                      QJsonObject {{QStringLiteral("6CE"), QStringLiteral("Scrap")},
                                   {QStringLiteral("6CM"), QStringLiteral("Forest produce")},
                                   {QStringLiteral("6CO"), QStringLiteral("Minerals")}}}}};
}

// The role check is made here and not in statementOf, so any further caller of statementOf has to
// make it itself.
Reply TaxRoutes::statement(const Request &request, const Caller &caller)
{
    requireNotSalesman(caller);
    return Reply {200, statementOf(request, caller)};
}

// "problems" and "file" exclude each other: the file is in the answer only when no problem was
// found. A warning does not hold the file back.
QJsonObject TaxRoutes::statementOf(const Request &request, const Caller &caller)
{
    const QString form = request.queryValue(QStringLiteral("form"));
    const QString taxYear = request.queryValue(QStringLiteral("taxYear"));
    const QString quarter = request.queryValue(QStringLiteral("quarter"));
    // This has to come before `tds` is set, which takes any form other than 140 to be 143.
    if (form != QLatin1String("140") && form != QLatin1String("143"))
        throwBadRequest(QStringLiteral("form must be 140 or 143."));
    // quarterDates cuts its texts apart without checking them, so both patterns must have passed
    // before it is called.
    if (!QRegularExpression(QStringLiteral("^\\d{6}$")).match(taxYear).hasMatch())
        throwBadRequest(QStringLiteral("taxYear must be like 202627."));
    if (!QRegularExpression(QStringLiteral("^Q[1-4]$")).match(quarter).hasMatch())
        throwBadRequest(QStringLiteral("quarter must be Q1 to Q4."));
    // This one flag picks the whole set: 140 means purchases, tdsAmount, "tds" challans and a 26Q_
    // file name; 143 means sales, tcsAmount, "tcs" challans and 27EQ_.
    const bool tds = form == QLatin1String("140");
    const auto [from, to] = quarterDates(taxYear, quarter);

    // The quarter's bills that carry the tax: purchases with TDS, sales with TCS.
    RecordQuery bills;
    bills.type = tds ? QStringLiteral("purchase") : QStringLiteral("sale");
    bills.from = from;
    bills.to = to;
    const QString taxKey = tds ? QStringLiteral("tdsAmount") : QStringLiteral("tcsAmount");
    int deductees = 0;
    double tax = 0;
    for (const QJsonObject &bill : m_store.findRecords(caller.firmId, QStringLiteral("invoices"), bills)) {
        const double amount = bill.value(taxKey).toDouble();
        // A bill without the key reads as 0 and is passed over. The count goes up once for each
        // taxed bill; bills are not grouped by party.
        if (amount > 0) {
            ++deductees;
            tax += amount;
        }
    }
    double deposited = 0;
    int challans = 0;
    for (const QJsonObject &c : m_store.records(caller.firmId, QStringLiteral("tax-challans"))) {
        // A challan is matched by the tax year and quarter it names, not by a payment date, so one
        // paid after the quarter's end still counts for that quarter.
        if (c.value(QStringLiteral("kind")).toString() == (tds ? QLatin1String("tds") : QLatin1String("tcs"))
            && c.value(QStringLiteral("taxYear")).toString() == taxYear
            && c.value(QStringLiteral("quarter")).toString() == quarter) {
            deposited += c.value(QStringLiteral("tax")).toDouble();
            ++challans;
        }
    }

    // A firm that is not found becomes an empty object, and its empty fields then show up as
    // problems below.
    const QJsonObject firm = Firms(m_store).firm(caller.firmId).value_or(QJsonObject());
    const QJsonObject settings = firm.value(QStringLiteral("settings")).toObject();
    QJsonArray problems;
    // Gathers every gap instead of stopping at the first, so that one answer names all that has to
    // be entered.
    const auto need = [&problems](bool missing, const char *text) {
        if (missing)
            problems.append(QString::fromLatin1(text));
    };
    need(firm.value(QStringLiteral("tan")).toString().isEmpty(),
         "Enter the firm's TAN in Settings -> Company.");
    need(settings.value(QStringLiteral("responsibleName")).toString().trimmed().isEmpty(),
         "Enter the person responsible in the deductor details.");
    need(settings.value(QStringLiteral("responsiblePan")).toString().trimmed().isEmpty(),
         "Enter the PAN of the person responsible.");
    QJsonArray warnings;
    // Half a paisa of slack keeps rounding noise from raising the warning: against a tax of
    // 100.00, deposits of 99.996 pass and 99.99 do not.
    if (deposited + 0.005 < tax)
        warnings.append(QStringLiteral("The challans cover less than the tax of the quarter."));

    // Form 140 for Q1 of 202627 gives "26Q_202627_Q1.txt".
    const QString fileName = (tds ? QStringLiteral("26Q_") : QStringLiteral("27EQ_")) + taxYear
        + QLatin1Char('_') + quarter + QStringLiteral(".txt");
    QJsonObject answer {{QStringLiteral("form"), form},         {QStringLiteral("deductees"), deductees},
                        {QStringLiteral("tax"), tax},           {QStringLiteral("deposited"), deposited},
                        {QStringLiteral("problems"), problems}, {QStringLiteral("warnings"), warnings},
                        {QStringLiteral("fileName"), fileName}};
    if (problems.isEmpty()) {
        // Only ASCII: names with other letters are written without them.
        const auto ascii = [](const QString &text) {
            QString out;
            // Each UTF-16 unit outside ASCII becomes a question mark, so "Café" is written as
            // "Caf?".
            for (QChar c : text)
                out.append(c.unicode() < 0x80 ? c : QLatin1Char('?'));
            return out;
        };
        // Three records with their fields parted by carets: today's date and the TAN, then the
        // challan count with the period and names, then the totals. Two taxed bills with 1500 of
        // tax, all deposited, end the file with "3^CD^2^1500.00^1500.00".
        const QStringList lines {
            QStringLiteral("1^FH^NS1^R^") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                + QStringLiteral("^1^D^") + ascii(firm.value(QStringLiteral("tan")).toString()),
            QStringLiteral("2^BH^1^") + QString::number(challans) + QLatin1Char('^') + form + QLatin1Char('^')
                + taxYear + QLatin1Char('^') + quarter + QLatin1Char('^')
                + ascii(firm.value(QStringLiteral("name")).toString()) + QLatin1Char('^')
                + ascii(settings.value(QStringLiteral("responsibleName")).toString()) + QLatin1Char('^')
                + ascii(settings.value(QStringLiteral("responsiblePan")).toString()),
            QStringLiteral("3^CD^") + QString::number(deductees) + QLatin1Char('^')
                + QString::number(tax, 'f', 2) + QLatin1Char('^') + QString::number(deposited, 'f', 2)};
        // Joining puts line ends only between the records, so one more is added to end the last.
        answer.insert(QStringLiteral("file"),
                      QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    return answer;
}

Reply TaxRoutes::gstr9(const Request &request, const Caller &caller)
{
    requireNotSalesman(caller);
    const QString year = request.queryValue(QStringLiteral("year"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{4})-(\\d{2})$")).match(year);
    if (!m.hasMatch())
        throwBadRequest(QStringLiteral("year must be like 2025-26."));
    // "2025-26" gives 2025, and the dates follow from that alone: 2025-04-01 to 2026-03-31.
    const int start = m.captured(1).toInt();
    RecordQuery sales;
    sales.type = QStringLiteral("sale");
    sales.from = QDate(start, 4, 1).toString(Qt::ISODate);
    sales.to = QDate(start + 1, 3, 31).toString(Qt::ISODate);
    // Only the figures the service worked out for each document: CGST, SGST, IGST and cess.
    double taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;
    // The sums stay unrounded here and are rounded once, in table4; a figure a document lacks adds
    // 0.
    for (const QJsonObject &doc : m_store.findRecords(caller.firmId, QStringLiteral("invoices"), sales)) {
        taxable += doc.value(QStringLiteral("taxableAmount")).toDouble();
        cgst += doc.value(QStringLiteral("cgst")).toDouble();
        sgst += doc.value(QStringLiteral("sgst")).toDouble();
        igst += doc.value(QStringLiteral("igst")).toDouble();
        cess += doc.value(QStringLiteral("cess")).toDouble();
    }

    const QJsonObject firm = Firms(m_store).firm(caller.firmId).value_or(QJsonObject());
    const QString gstin = firm.value(QStringLiteral("gstin")).toString();
    // Without a GSTIN the name still has its middle part: "GSTR9_firm_2025-26.json".
    const QString fileName = QStringLiteral("GSTR9_") + (gstin.isEmpty() ? QStringLiteral("firm") : gstin)
        + QLatin1Char('_') + year + QStringLiteral(".json");
    // Written by hand so that the tables keep the return's own order (4, 5, 6, 9, 17, 18), which a sorted
    // JSON object would turn into 17, 18, 4, ...
    const auto text = [](const QJsonValue &value) {
        // QJsonDocument holds only an object or an array, so a single value is wrapped in an array
        // and the two brackets are cut off again. Quotes and escapes come out as JSON needs them.
        const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        return wrapped.mid(1, wrapped.size() - 2);
    };
    // A list of pairs keeps the order written here. "fp" is 03 and the year the period ends in, so
    // "2025-26" gives "032026". "tax" is rounded from the unrounded heads and can differ slightly
    // from the sum of the rounded ones.
    const QList<QPair<const char *, QJsonValue>> tables {
        {"gstin", gstin},
        {"fp", QString(QStringLiteral("03") + QString::number(start + 1))},
        {"table4",
         QJsonObject {{QStringLiteral("b2c"),
                       QJsonObject {{QStringLiteral("txval"), roundMoney(taxable)},
                                    {QStringLiteral("camt"), roundMoney(cgst)},
                                    {QStringLiteral("samt"), roundMoney(sgst)},
                                    {QStringLiteral("iamt"), roundMoney(igst)},
                                    {QStringLiteral("csamt"), roundMoney(cess)},
                                    {QStringLiteral("tax"), roundMoney(cgst + sgst + igst + cess)}}}}},
        {"table5", QJsonObject {}},
        {"table6", QJsonObject {}},
        {"table9", QJsonObject {}},
        {"table17", QJsonArray {}},
        {"table18", QJsonArray {}},
    };
    QByteArray json = "{";
    for (const auto &[key, value] : tables) {
        // Before the first entry only the opening brace is there, so a size above 1 means that a
        // comma is due.
        if (json.size() > 1)
            json += ',';
        // Keys go in without escaping, so they have to stay plain ASCII names.
        json += '"' + QByteArray(key) + "\":" + text(value);
    }
    json += '}';
    Reply reply {200, QJsonObject {}};
    // "json" is nested as an object, not quoted as text. The ordinary body stays empty, as putting
    // the tables through a QJsonObject would sort them.
    reply.raw = "{\"fileName\":" + text(fileName) + ",\"json\":" + json + '}';
    return reply;
}
} // namespace orvane::devserver
