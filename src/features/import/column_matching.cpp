/*
 * Matches the headings of an imported table to the columns an ImportSpec lists, and cleans cell
 * text by kind. autoMap gives each label a header position or none, first by its own name and then
 * by synonyms; mappedPosition and withPosition read and change that mapping, and applyMapping
 * rewrites the table with it through a RowMapper. Separately, cellKindOf turns a label into a kind
 * and cleanedCell puts the raw text into the form for that kind. Words that are not recognised are
 * passed on instead of being replaced by a guess.
 */
#include "features/import/column_matching.h"

#include "data/models/gst.h"
#include "features/import/row_mapper.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Keys are the labels of the spec; values must already be in the form _norm gives, lower-case
// letters and digits only, because autoMap compares them as they stand. Earlier synonyms are
// preferred. One word may serve two labels, as "name" does for items and parties.
const QHash<QString, QStringList> &synonyms()
{
    static const QHash<QString, QStringList> table {
        {u"Item Name"_s,
         {u"itemname"_s, u"name"_s, u"productname"_s, u"product"_s, u"item"_s, u"particulars"_s,
          u"itemdescription"_s}},
        {u"Type"_s, {u"type"_s, u"itemtype"_s, u"producttype"_s}},
        {u"Item Code"_s, {u"itemcode"_s, u"code"_s, u"sku"_s, u"barcode"_s, u"productcode"_s, u"itemno"_s}},
        {u"HSN"_s, {u"hsn"_s, u"hsncode"_s, u"hsnsac"_s, u"hsnsaccode"_s, u"sac"_s}},
        {u"Unit"_s, {u"unit"_s, u"baseunit"_s, u"uom"_s, u"basicunit"_s, u"primaryunit"_s, u"units"_s}},
        {u"Category"_s, {u"category"_s, u"itemcategory"_s, u"group"_s, u"itemgroup"_s}},
        {u"Sale Price"_s,
         {u"saleprice"_s, u"sellingprice"_s, u"salesprice"_s, u"sellprice"_s, u"rate"_s, u"price"_s,
          u"salerate"_s}},
        {u"Purchase Price"_s,
         {u"purchaseprice"_s, u"costprice"_s, u"buyprice"_s, u"purchaserate"_s, u"cost"_s, u"buyingprice"_s}},
        {u"GST Rate"_s,
         {u"gstrate"_s, u"taxrate"_s, u"gst"_s, u"gstpercent"_s, u"tax"_s, u"igst"_s, u"gsttaxrate"_s,
          u"taxpercent"_s}},
        {u"Opening Stock"_s,
         {u"openingstock"_s, u"openingstockquantity"_s, u"openingquantity"_s, u"quantity"_s, u"stock"_s,
          u"currentstock"_s, u"closingstock"_s, u"qty"_s, u"stockquantity"_s, u"openingqty"_s}},
        {u"Min Stock"_s,
         {u"minstock"_s, u"minimumstock"_s, u"minimumstockquantity"_s, u"minimumquantity"_s,
          u"reorderlevel"_s, u"minqty"_s, u"lowstock"_s}},
        {u"Party Name"_s,
         {u"partyname"_s, u"name"_s, u"customername"_s, u"party"_s, u"ledgername"_s, u"accountname"_s,
          u"customer"_s, u"suppliername"_s, u"companyname"_s, u"vendorname"_s}},
        {u"Phone"_s,
         {u"phone"_s, u"phoneno"_s, u"phonenumber"_s, u"mobile"_s, u"contactnumber"_s, u"contactno"_s,
          u"mobilenumber"_s, u"mobileno"_s, u"contact"_s, u"telephone"_s}},
        {u"Email"_s, {u"email"_s, u"emailid"_s, u"emailaddress"_s, u"mail"_s}},
        {u"GSTIN"_s,
         {u"gstin"_s, u"gstno"_s, u"gstnumber"_s, u"gstinuin"_s, u"gstinno"_s, u"gstregistrationnumber"_s,
          u"partygstin"_s, u"gstid"_s}},
        {u"State Code"_s,
         {u"statecode"_s, u"state"_s, u"statename"_s, u"placeofsupply"_s, u"billingstate"_s}},
        {u"Billing Address"_s,
         {u"billingaddress"_s, u"address"_s, u"partyaddress"_s, u"billaddress"_s, u"address1"_s,
          u"fulladdress"_s}},
        {u"Opening Balance"_s,
         {u"openingbalance"_s, u"balance"_s, u"amount"_s, u"outstanding"_s, u"openingamount"_s,
          u"closingbalance"_s, u"currentbalance"_s}},
        {u"Balance Type"_s,
         {u"balancetype"_s, u"receivablepayable"_s, u"drcr"_s, u"toreceivetopay"_s, u"balancedirection"_s}},
    };
    return table;
}

bool isNumberColumn(const QString &label)
{
    static const QSet<QString> labels {u"Sale Price"_s,    u"Purchase Price"_s, u"Opening Balance"_s,
                                       u"Opening Stock"_s, u"Min Stock"_s,      u"GST Rate"_s};
    return labels.contains(label);
}

// "Rs. 1,250.50" becomes "1250.50" and "(₹ 1,200)" becomes "-1200". The result is not checked to
// be a number: other characters are kept for a later step to judge.
QString cleanNumber(const QString &value)
{
    // Drops "₹", "%", commas, white space and "Rs" / "Rs." in any case.
    bool plain = !value.startsWith(u'(');
    for (qsizetype i = 0; plain && i < value.size(); ++i) {
        const QChar c = value.at(i);
        plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
    }
    if (plain) // nothing to drop: the text as it is, without a copy
        return value;
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QChar(0x20B9) || c == u'%' || c == u',' || c.isSpace())
            continue;
        if ((c == u'r' || c == u'R') && i + 1 < value.size()
            && (value.at(i + 1) == u's' || value.at(i + 1) == u'S')) {
            // The loop's own step passes the "r", so 1 more skips the "s" and 2 skip the dot as
            // well. Left in, the dot would turn "Rs.500" into ".500".
            i += (i + 2 < value.size() && value.at(i + 2) == u'.') ? 2 : 1;
            continue;
        }
        text.append(c);
    }
    // Brackets are the accounting way to write a negative amount. They are tested after the
    // cleaning, so that spaces or a currency sign outside them do not hide them.
    if (text.size() >= 2 && text.front() == u'(' && text.back() == u')')
        text = u"-"_s + text.mid(1, text.size() - 2);
    return text;
}

// A cell the CSV writer guarded against formulas: "'=x" reads "=x" again.
QString unguarded(const QString &value)
{
    // The quote goes only when a character that can start a formula follows. In "'abc" it is part
    // of the text and stays.
    if (value.size() >= 2 && value.front() == u'\'') {
        const QChar next = value.at(1);
        if (next == u'=' || next == u'+' || next == u'-' || next == u'@' || next == u'\t' || next == u'\r')
            return value.mid(1);
    }
    return value;
}

} // namespace

// Labels are compared exactly, as they come from the spec and not from the file. A label not known
// here is treated as text.
CellKind cellKindOf(const QString &label)
{
    if (label == u"Balance Type"_s)
        return CellKind::BalanceType;
    if (label == u"State Code"_s)
        return CellKind::StateCode;
    if (label == u"Type"_s)
        return CellKind::ItemType;
    return isNumberColumn(label) ? CellKind::Number : CellKind::Text;
}

QString cleanedCell(CellKind kind, const QString &raw)
{
    // The guard has to go first: "'-500" would otherwise reach cleanNumber with its quote, which
    // is not among the characters dropped there.
    const QString value = unguarded(raw);
    switch (kind) {
    case CellKind::BalanceType:
        return _balanceType(value);
    case CellKind::StateCode:
        return _stateCode(value);
    case CellKind::ItemType: {
        // The words exports write for the two types; any other word is left as it is, for the item
        // definition to refuse on its line, rather than guessed to be a product.
        const QString lower = value.trimmed().toLower();
        // Tested before the product words, so "Service product" becomes "service".
        if (lower.contains(u"serv"_s))
            return u"service"_s;
        if (lower.contains(u"product"_s) || lower.contains(u"goods"_s) || lower == u"good"_s)
            return u"product"_s;
        return value;
    }
    case CellKind::Number:
        return cleanNumber(value);
    case CellKind::Text:
        break;
    }
    return value;
}

std::optional<int> mappedPosition(const ColumnMapping &mapping, const QString &label)
{
    // A label that is listed without a position and one that is not listed both give nullopt.
    for (const auto &[key, position] : mapping) {
        if (key == label)
            return position;
    }
    return std::nullopt;
}

// Works on its own copy, so the caller's mapping is unchanged. A label already listed keeps its
// place in the order; a new one goes to the end.
ColumnMapping withPosition(ColumnMapping mapping, const QString &label, std::optional<int> position)
{
    for (auto &entry : mapping) {
        if (entry.first == label) {
            entry.second = position;
            return mapping;
        }
    }
    mapping.append({label, position});
    return mapping;
}

// Makes headings comparable: "HSN/SAC Code" becomes "hsnsaccode". Letters outside a to z are
// dropped, so a heading wholly in another script becomes empty.
QString _norm(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

ColumnMapping autoMap(const QStringList &headerRow, const ImportSpec &spec)
{
    QStringList header;
    for (const QString &cell : headerRow)
        header.append(_norm(cell));
    QSet<int> taken;
    QHash<QString, int> found;
    // All labels are tried by their own name before synonyms are used, so a synonym cannot take a
    // heading that another label matches exactly. Through taken, a heading serves one label at
    // most; of equal headings only the first is considered.
    for (const QString &label : spec.columns) {
        const int at = int(header.indexOf(_norm(label)));
        if (at >= 0 && !taken.contains(at)) {
            taken.insert(at);
            found.insert(label, at);
        }
    }
    for (const QString &label : spec.columns) {
        if (found.contains(label))
            continue;
        // The order of the synonyms decides, not that of the file. With the headings "Rate" and
        // "Selling Price", Sale Price takes position 1, because "sellingprice" is listed before
        // "rate".
        for (const QString &synonym : synonyms().value(label)) {
            const int at = int(header.indexOf(synonym));
            if (at >= 0 && !taken.contains(at)) {
                taken.insert(at);
                found.insert(label, at);
                break;
            }
        }
    }
    ColumnMapping mapping;
    // Each label of the spec gets an entry, in the spec's order, even when nothing matched; the
    // optional keeps "no column" apart from position 0.
    for (const QString &label : spec.columns)
        mapping.append({label, found.contains(label) ? std::optional(found.value(label)) : std::nullopt});
    return mapping;
}

CsvTable applyMapping(const CsvTable &table, const ImportSpec &spec, const ColumnMapping &mapping)
{
    RowMapper mapper(spec, mapping);
    CsvTable out {spec.columns};
    out.reserve(table.size());
    // Row 0 holds the file's own headings, which the spec's columns replace, so the data starts at
    // 1. An empty table gives the heading row alone.
    for (qsizetype r = 1; r < table.size(); ++r)
        out.append(mapper.map(table.at(r)));
    return out;
}

QString _stateCode(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return value;
    auto digit = [&](qsizetype i) {
        return i < value.size() && value.at(i) >= u'0' && value.at(i) <= u'9';
    };
    // One or two digits alone are taken as a code: "7" becomes "07" and "27" stays as it is.
    if (digit(0) && (value.size() == 1 || (value.size() == 2 && digit(1))))
        return value.rightJustified(2, u'0');
    if (digit(0) && digit(1)) { // two leading digits not followed by a letter, digit or underscore
        const QChar next = value.size() > 2 ? value.at(2) : QChar();
        const bool word = (next >= u'A' && next <= u'Z') || (next >= u'a' && next <= u'z')
            || (next >= u'0' && next <= u'9') || next == u'_';
        // "27-Maharashtra" gives "27", while "123" is not cut to "12" and goes on to the lookup by
        // name.
        if (!word)
            return value.left(2);
    }
    // Built once, on the first call that gets this far. Names are stored in _norm form, so "Tamil
    // Nadu" and "TAMILNADU" find the same entry.
    static const QHash<QString, QString> codeOfName = [] {
        QHash<QString, QString> codes;
        for (const GstState &state : gstStateCodes()) {
            const QString name = _norm(state.name);
            if (!codes.contains(name)) // the first state of a name wins
                codes.insert(name, state.code);
        }
        return codes;
    }();
    // A name that is not found comes back trimmed but otherwise unchanged.
    return codeOfName.value(_norm(value), value);
}

QString _balanceType(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value.isEmpty())
        return value;
    // "dr" here and "cr" below must be the whole text, as two letters so short also turn up inside
    // other words. "Receivable" gives "receive" and "Payable" gives "pay"; when a text holds both,
    // this test wins.
    if (value.contains(u"receiv"_s) || value == u"dr"_s || value.startsWith(u"debit"_s)
        || value.contains(u"to collect"_s))
        return u"receive"_s;
    if (value.contains(u"pay"_s) || value == u"cr"_s || value.startsWith(u"credit"_s))
        return u"pay"_s;
    // An unknown word comes back trimmed and in lower case, not as it was written.
    return value;
}

} // namespace orvane
