/*
 * Builds the XML requests that create, alter or cancel one voucher in Tally, and reads the counts
 * and errors out of its answer. The request builders put the VOUCHER element together as a string
 * and hand it to _importEnvelope, which addresses it to a company. Entry amounts here are positive
 * for a debit, while the request carries debits as negative, so signs are turned on the way out.
 * Names and free text go through _esc where they are inserted, because the markup helpers escape
 * nothing themselves.
 */
#include "data/tally/tally_import.h"

#include "data/models/money.h"
#include "data/tally/tally_requests.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

QString _amt(double value)
{
    // Callers negate amounts before passing them in, which turns 0 into -0.0; that still compares
    // equal to 0, so the assignment replaces it with a plain zero.
    double rounded = roundMoney(value);
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    return QString::number(rounded, 'f', 2);
}

QString tallyNarration(const std::optional<QString> &narration, const QString &marker)
{
    // A null or blank narration leaves the tag alone: with marker "job7", " Rent " becomes "Rent
    // [job7]" and "  " becomes "[job7]".
    const QString own = narration ? narration->trimmed() : QString();
    const QString tag = u'[' + marker + u']';
    return own.isEmpty() ? tag : own + u' ' + tag;
}

// The body goes in exactly as given, so it must already be well-formed, escaped XML; the company
// name is escaped here.
QString _importEnvelope(const QString &company, const QString &body)
{
    return u"<ENVELOPE><HEADER><TALLYREQUEST>Import "
           u"Data</TALLYREQUEST></HEADER><BODY><IMPORTDATA><REQUESTDESC>"
           u"<REPORTNAME>Vouchers</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>"_s
        + _esc(company)
        + u"</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC><REQUESTDATA>"
          u"<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">"_s
        + body + u"</TALLYMESSAGE></REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>"_s;
}

QString _bills(const TallyOutboxEntry &entry)
{
    QString out;
    for (const TallyOutboxBill &bill : entry.bills) {
        out += u"<BILLALLOCATIONS.LIST><NAME>"_s + _esc(bill.name) + u"</NAME><BILLTYPE>"_s + _esc(bill.type)
            + u"</BILLTYPE>"_s;
        // Left out when no credit period is set; a period of 0 is still written, as "0 Days".
        if (bill.creditDays)
            out +=
                u"<BILLCREDITPERIOD>"_s + QString::number(*bill.creditDays) + u" Days</BILLCREDITPERIOD>"_s;
        // Negated like the amount of the entry the bill belongs to, so both carry the same sign
        // convention.
        out += u"<AMOUNT>"_s + _amt(-bill.amount) + u"</AMOUNT></BILLALLOCATIONS.LIST>"_s;
    }
    return out;
}

namespace {

QString quantityText(double qty)
{
    // Whole quantities print without a decimal part, 12.0 as "12"; the bound keeps the cast within
    // qint64. Others get the fewest digits that read back as the same double, 2.5 as "2.5".
    if (qty == std::trunc(qty) && std::abs(qty) < 1e15)
        return QString::number(qint64(qty));
    return QString::number(qty, 'f', QLocale::FloatingPointShortest);
}

// The value must already be escaped, since a raw quote in it would end the attribute early. The
// same holds for markup characters given to element.
QString attribute(const QString &name, const QString &value)
{
    return u' ' + name + u"=\""_s + value + u'"';
}

QString element(const QString &name, const QString &value)
{
    return u'<' + name + u'>' + value + u"</"_s + name + u'>';
}

} // namespace

QString importVoucherRequest(const QString &company, const TallyOutboxVoucher &voucher, const QString &action,
                             const QString &marker, const std::optional<QString> &targetGuid)
{
    const bool withItems = !voucher.items.isEmpty();
    const bool alter = action == u"alter"_s;
    // A voucher with stock items is written as an invoice, which changes the tag of its ledger
    // entries as well as the view; voucherOf in the readers accepts either tag.
    const QString entryTag = withItems ? u"LEDGERENTRIES.LIST"_s : u"ALLLEDGERENTRIES.LIST"_s;

    QString out = u"<VOUCHER"_s;
    if (alter && targetGuid)
        out += attribute(u"REMOTEID"_s, _esc(*targetGuid));
    out += attribute(u"VCHTYPE"_s, _esc(voucher.voucherType));
    out += attribute(u"ACTION"_s, alter ? u"Alter"_s : u"Create"_s);
    if (withItems)
        out += attribute(u"OBJVIEW"_s, u"Invoice Voucher View"_s);
    else if (voucher.baseType != u"Journal"_s && voucher.baseType != u"Contra"_s)
        out += attribute(u"OBJVIEW"_s, u"Accounting Voucher View"_s);
    out += u'>';

    out += element(u"DATE"_s, tallyDate(voucher.date));
    out += element(u"VOUCHERTYPENAME"_s, _esc(voucher.voucherType));
    // Number, party and reference are left out when null or empty, so no blank element is sent.
    if (voucher.number && !voucher.number->isEmpty())
        out += element(u"VOUCHERNUMBER"_s, _esc(*voucher.number));
    if (voucher.party && !voucher.party->isEmpty())
        out += element(u"PARTYLEDGERNAME"_s, _esc(*voucher.party));
    if (voucher.reference && !voucher.reference->isEmpty())
        out += element(u"REFERENCE"_s, _esc(*voucher.reference));
    if (withItems)
        out += u"<PERSISTEDVIEW>Invoice Voucher View</PERSISTEDVIEW><ISINVOICE>Yes</ISINVOICE>"_s;
    out += element(u"NARRATION"_s, _esc(tallyNarration(voucher.narration, marker)));

    // A debit of 500 is written as "Yes" with -500.00, a credit of -500 as "No" with 500.00. The
    // flag and the sign must change together.
    for (const TallyOutboxEntry &entry : voucher.entries) {
        out += u'<' + entryTag + u"><LEDGERNAME>"_s + _esc(entry.ledger)
            + u"</LEDGERNAME><ISDEEMEDPOSITIVE>"_s + (entry.amount > 0 ? u"Yes"_s : u"No"_s)
            + u"</ISDEEMEDPOSITIVE>"_s;
        // The party's own line is found by an exact match of the ledger name.
        if (voucher.party && entry.ledger == *voucher.party)
            out += u"<ISPARTYLEDGER>Yes</ISPARTYLEDGER>"_s;
        out += element(u"AMOUNT"_s, _amt(-entry.amount)) + _bills(entry) + u"</"_s + entryTag + u'>';
    }

    // Item amounts take their direction from the voucher as a whole: 100 becomes "No" with 100.00
    // when the items are credits, otherwise "Yes" with -100.00.
    const bool credit = voucher.itemsCredit();
    const QString deemed = credit ? u"No"_s : u"Yes"_s;
    for (const TallyOutboxItem &item : voucher.items) {
        const QString amount = _amt(credit ? item.amount : -item.amount);
        // Quantity and rate both carry the unit, as in " 5 Nos" and "20.00/Nos". The accounting
        // allocation repeats the line's amount and flag, which posts the item to its ledger.
        const QString qty = u' ' + quantityText(item.qty) + u' ' + _esc(item.unit);
        out += u"<ALLINVENTORYENTRIES.LIST>"_s + element(u"STOCKITEMNAME"_s, _esc(item.item))
            + element(u"ISDEEMEDPOSITIVE"_s, deemed)
            + element(u"RATE"_s, _amt(item.rate) + u'/' + _esc(item.unit)) + element(u"AMOUNT"_s, amount)
            + element(u"ACTUALQTY"_s, qty) + element(u"BILLEDQTY"_s, qty) + u"<ACCOUNTINGALLOCATIONS.LIST>"_s
            + element(u"LEDGERNAME"_s, _esc(item.ledger)) + element(u"ISDEEMEDPOSITIVE"_s, deemed)
            + element(u"AMOUNT"_s, amount) + u"</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>"_s;
    }
    out += u"</VOUCHER>"_s;
    return _importEnvelope(company, out);
}

QString tallyLongDate(const QString &isoDate)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Fields are cut by position, and toInt drops the leading zero of the day. The range check
    // guards the array index; a month outside 1 to 12 leaves the name empty.
    const int day = isoDate.mid(8, 2).toInt();
    const int month = isoDate.mid(5, 2).toInt();
    const QString name = month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString();
    return QString::number(day) + u'-' + name + u'-' + isoDate.left(4);
}

QString cancelVoucherRequest(const QString &company, const TallyOutboxVoucher &voucher, const QString &marker)
{
    // Tally is to find the voucher by the attributes alone, so no entries are sent. The date is in
    // the long form here, unlike the DATE element of importVoucherRequest.
    QString out = u"<VOUCHER"_s;
    out += attribute(u"DATE"_s, tallyLongDate(voucher.date));
    out += attribute(u"TAGNAME"_s, u"Voucher Number"_s);
    out += attribute(u"TAGVALUE"_s, _esc(voucher.number.value_or(QString())));
    out += attribute(u"VCHTYPE"_s, _esc(voucher.voucherType));
    out += attribute(u"ACTION"_s, u"Cancel"_s);
    out += u'>' + element(u"NARRATION"_s, _esc(tallyNarration(voucher.narration, marker))) + u"</VOUCHER>"_s;
    return _importEnvelope(company, out);
}

TallyImportResult parseImportResult(const QString &answer)
{
    // Works by pattern on the raw text, without parsing the XML. An answer holding none of these
    // tags gives zero counts and no line errors, not a failure.
    TallyImportResult result;
    static const QRegularExpression lineError(u"<LINEERROR>([\\s\\S]*?)</LINEERROR>"_s);
    static const QRegularExpression spaces(u"\\s+"_s);
    for (auto it = lineError.globalMatch(answer); it.hasNext();) {
        QString text = it.next().captured(1).trimmed();
        text.replace(u"&apos;"_s, u"'"_s);
        text.replace(u"&quot;"_s, u"\""_s);
        text.replace(u"&lt;"_s, u"<"_s);
        text.replace(u"&gt;"_s, u">"_s);
        // The ampersand is decoded last; done earlier, "&amp;lt;" would turn into "<" instead of
        // the literal "&lt;".
        text.replace(u"&amp;"_s, u"&"_s);
        text.replace(spaces, u" "_s);
        if (!text.isEmpty())
            result.lineErrors.append(text);
    }
    // Reads the first element of that name. A missing tag, or a number too big for qint64, counts
    // as 0.
    const auto count = [&answer](const char *tag) -> qint64 {
        const QString name = QString::fromLatin1(tag);
        const QRegularExpression pattern(u'<' + name + u">\\s*(-?\\d+)\\s*</"_s + name + u'>');
        const QRegularExpressionMatch match = pattern.match(answer);
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    };
    result.created = count("CREATED");
    result.altered = count("ALTERED");
    result.cancelled = count("CANCELLED");
    result.errors = count("ERRORS");
    result.exceptions = count("EXCEPTIONS");
    static const QRegularExpression lastVchId(u"<LASTVCHID>\\s*(\\d+)\\s*</LASTVCHID>"_s);
    const QRegularExpressionMatch match = lastVchId.match(answer);
    // An id of "0" is treated as no voucher written, so lastVchId stays null.
    if (match.hasMatch() && match.captured(1) != u"0"_s)
        result.lastVchId = match.captured(1);
    return result;
}

} // namespace orvane
