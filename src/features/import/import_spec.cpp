#include "features/import/import_spec.h"

#include "core/api_exception.h"
#include "data/models/gst.h"
#include "data/models/party_rules.h"
#include "features/import/column_matching.h"
#include "shared/format.h"
#include "shared/validators.h"

#include <QJsonValue>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The definitions' columns by position, in the order partyImportSpec() and itemImportSpec() list them.
enum PartyColumn { PartyName, Phone, Email, Gstin, StateCode, BillingAddress, OpeningBalance, BalanceType };
enum ItemColumn {
    ItemName,
    Type,
    ItemCode,
    Hsn,
    Unit,
    Category,
    SalePrice,
    PurchasePrice,
    GstRate,
    OpeningStock,
    MinStock
};

QString cell(const ImportValues &values, qsizetype column)
{
    return column < values.cells.size() ? trimmedText(values.cells.at(column)) : QString();
}

QString requiredAt(const ImportValues &values, qsizetype column)
{
    const QString text = cell(values, column);
    if (text.isEmpty())
        throw FormatError(values.columns.value(column) + u" is required"_s);
    return text;
}

QJsonValue orNull(std::optional<double> value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHsnForm(QStringView hsn)
{
    if (hsn.size() < 4 || hsn.size() > 8)
        return false;
    for (const QChar c : hsn) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Plain digits with at most one point and at least one digit read directly; the general reader takes the
// rest.
std::optional<double> plainNumber(QStringView text)
{
    // Such a text is ASCII, so its digits are read from bytes: QString::toDouble matches every character
    // against the locale's symbols first, which costs more than the whole row's other checks.
    QVarLengthArray<char, 32> ascii;
    bool point = false;
    int digits = 0;
    int decimals = 0;
    quint64 whole = 0; // the digits without the point, while there are at most 15
    for (const QChar c : text) {
        if (isDigit(c)) {
            ++digits;
            decimals += point ? 1 : 0;
            whole = whole * 10 + quint64(c.unicode() - u'0');
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        ascii.append(char(c.unicode()));
    }
    if (digits == 0)
        return std::nullopt;
    // At most 15 digits are a whole number a double holds exactly, and a power of ten up to 1e15 is exact
    // too, so one division rounds as reading the text would.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits <= 15)
        return double(whole) / kTens[decimals];
    double value = 0;
    const char *end = ascii.data() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A trimmed cell as a number, none when empty; a problem names the label. No number of a row may be below
// zero: a party's side is its balance type, and an item starts with no stock or some.
std::optional<double> numberOf(const QString &text, const QString &label)
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<double> value = plainNumber(text);
    if (!value) {
        QString bare = text;
        bare.remove(u"₹"_s).remove(u'%');
        value = parseNum(bare);
    }
    if (!value || *value < 0)
        throw FormatError(label + u" \""_s + text + u"\" is not a valid number"_s);
    return value;
}

std::optional<double> numberAt(const ImportValues &values, qsizetype column)
{
    return numberOf(cell(values, column), values.columns.value(column));
}

// The side of a party's opening balance is its Balance Type, so the balance itself is never below zero: a
// minus sign there (or an accounting negative such as "(50)") is refused with the words that say how to
// write an amount to pay.
double openingBalanceAt(const ImportValues &values)
{
    const QString text = cell(values, OpeningBalance);
    const QString label = values.columns.value(OpeningBalance);
    if (text.startsWith(u'-')) {
        QString bare = text.mid(1).trimmed();
        bare.remove(u"₹"_s);
        if (const std::optional<double> amount = parseNum(bare); amount && *amount >= 0)
            throw FormatError(label + u" \""_s + text + u"\" cannot be negative: write "_s
                              + text.mid(1).trimmed() + u" with Balance Type \"pay\" for an amount to pay"_s);
    }
    return numberOf(text, label).value_or(0);
}

bool isStateCode(const QString &code)
{
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return true;
    }
    return false;
}

void partyRecord(const ImportValues &values, QJsonObject *record)
{
    const QString gstin = cell(values, Gstin).toUpper();
    if (!gstin.isEmpty() && !partyGstinPattern().match(gstin).hasMatch())
        throw FormatError(u"GSTIN is not valid"_s);
    const QString phone = cell(values, Phone);
    if (!phone.isEmpty() && !partyPhonePattern().match(phone).hasMatch())
        throw FormatError(partyPhoneProblem());
    const QString email = cell(values, Email);
    static const Validator emailCheck = Validators::email(u"Email"_s); // the party form's own check
    if (const std::optional<QString> problem = emailCheck(email))
        throw FormatError(*problem);
    const QString stateText = cell(values, StateCode);
    const QString state = stateText.rightJustified(2, u'0');
    if (!stateText.isEmpty() && !isStateCode(state))
        throw FormatError(u"State Code is not a GST state code"_s);
    const QString balanceType = cell(values, BalanceType).toLower();
    if (!balanceType.isEmpty() && balanceType != u"receive"_s && balanceType != u"pay"_s)
        throw FormatError(u"Balance Type must be receive or pay"_s);
    const double balance = openingBalanceAt(values);
    const QString name = requiredAt(values, PartyName);
    if (!record)
        return;
    *record = QJsonObject {
        {u"name"_s, name},
        {u"phone"_s, phone},
        {u"email"_s, email},
        {u"gstin"_s, gstin},
        {u"gstType"_s, gstin.isEmpty() ? u"unregistered"_s : u"regular"_s},
        {u"stateCode"_s, stateText.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(state)},
        {u"billingAddress"_s, cell(values, BillingAddress)},
        {u"openingBalance"_s, balanceType == u"pay"_s && balance != 0 ? -balance : balance},
    };
}

bool isGstSlab(double rate)
{
    for (const double slab : {0.0, 0.1, 0.25, 1.5, 3.0, 5.0, 6.0, 12.0, 18.0, 28.0, 40.0}) {
        if (std::fabs(slab - rate) < 1e-9)
            return true;
    }
    return false;
}

void itemRecord(const ImportValues &values, QJsonObject *out)
{
    const QString type = cell(values, Type).toLower();
    if (!type.isEmpty() && type != u"product"_s && type != u"service"_s)
        throw FormatError(u"Type must be product or service"_s);
    const QString hsn = cell(values, Hsn);
    if (!hsn.isEmpty() && !isHsnForm(hsn))
        throw FormatError(u"HSN must be 4 to 8 digits"_s);
    const std::optional<double> gstRate = numberAt(values, GstRate);
    if (gstRate && !isGstSlab(*gstRate))
        throw FormatError(u"GST Rate "_s + numText(gstRate) + u"% is not a valid GST slab"_s);
    const QString name = requiredAt(values, ItemName);
    const double salePrice = numberAt(values, SalePrice).value_or(0);
    const double purchasePrice = numberAt(values, PurchasePrice).value_or(0);
    const bool stocked = type != u"service"_s;
    const double openingQty = stocked ? numberAt(values, OpeningStock).value_or(0) : 0;
    const std::optional<double> minStock = stocked ? numberAt(values, MinStock) : std::nullopt;
    if (!out)
        return;
    QJsonObject record {
        {u"name"_s, name},
        {u"type"_s, type.isEmpty() ? u"product"_s : type},
        {u"itemCode"_s, cell(values, ItemCode)},
        {u"hsnCode"_s, hsn},
        {u"unit"_s, cell(values, Unit).toUpper()},
        {u"categoryName"_s, cell(values, Category)},
        {u"salePrice"_s, salePrice},
        {u"purchasePrice"_s, purchasePrice},
        {u"gstRate"_s, orNull(gstRate)},
    };
    if (stocked) {
        record.insert(u"openingQty"_s, openingQty);
        record.insert(u"minStock"_s, orNull(minStock));
    }
    *out = std::move(record);
}

// A name as rows are matched by, trimmed and in lower case, as UTF-8; an ASCII name is folded byte by byte.
void foldedName(QByteArrayView utf8, QByteArray &out)
{
    out.resize(0);
    for (const char c : utf8) {
        if (uchar(c) >= 0x80) {
            out = QString::fromUtf8(utf8).trimmed().toLower().toUtf8();
            return;
        }
    }
    auto blank = [](char c) {
        return c == ' ' || (c >= '\t' && c <= '\r');
    };
    qsizetype b = 0;
    qsizetype e = utf8.size();
    while (b < e && blank(utf8[b]))
        ++b;
    while (e > b && blank(utf8[e - 1]))
        --e;
    out.resize(e - b);
    char *to = out.data();
    for (qsizetype i = b; i < e; ++i) {
        const char c = utf8[i];
        *to++ = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
}

} // namespace

QString _required(const ImportValues &values, const QString &label)
{
    const QString text = values.value(label).trimmed();
    if (text.isEmpty())
        throw FormatError(label + u" is required"_s);
    return text;
}

std::optional<double> _number(const ImportValues &values, const QString &label)
{
    return numberOf(values.value(label).trimmed(), label);
}

QList<ImportRow> ImportSpec::read(const CsvTable &rows) const
{
    QList<ImportRow> out;
    if (rows.isEmpty())
        return out;
    QHash<QString, QString> labelOf; // normalised label -> label
    for (const QString &label : columns)
        labelOf.insert(_norm(label), label);
    QList<std::pair<int, qsizetype>> header; // position -> column
    bool hasName = false;
    const QStringList &first = rows.first();
    for (int i = 0; i < first.size(); ++i) {
        const QString label = labelOf.value(_norm(first.at(i)));
        if (label.isEmpty())
            continue;
        header.append({i, columns.indexOf(label)});
        hasName = hasName || label == columns.first();
    }
    if (!hasName) {
        throw FormatError(u"The file has no \""_s + columns.first()
                          + u"\" column. Download the sample file to see the expected format."_s);
    }
    // A table already in the definition's order (a mapped table, a Tally table) lends its rows as they are.
    bool inOrder = header.size() == columns.size();
    for (qsizetype i = 0; inOrder && i < header.size(); ++i)
        inOrder = header.at(i).first == i && header.at(i).second == i;
    out.reserve(rows.size() - 1);
    QStringList cells;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (inOrder && row.size() <= columns.size()) {
            cells = row;
        } else {
            cells = QStringList(columns.size());
            for (const auto &[position, column] : header) {
                if (position < row.size())
                    cells[column] = row.at(position);
            }
        }
        out.append(checked(int(r) + 1, cells));
    }
    markRepeatedNames(out);
    return out;
}

void markRepeatedNames(QList<ImportRow> &rows)
{
    // The service takes one record per name, whatever the case: a later row with a name already in the file
    // would be refused, so it is shown as a problem before anything is sent. The first rows of the names are
    // kept by position in an open table under their folded name's hash; names are compared only where hashes
    // meet, so that no text is kept per row.
    const size_t slots = size_t(rows.size()) * 3 / 2 + 1; // never more than two thirds full
    std::vector<std::pair<quint32, quint32>> table(slots); // (hash, position + 1), zero for a free slot
    QByteArray key;
    QByteArray other;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        ImportRow &row = rows[r];
        if (!row.valid())
            continue;
        foldedName(row.cells.utf8At(0), key);
        const size_t hash = qHash(QByteArrayView(key));
        size_t at = size_t((quint64(quint32(hash)) * slots) >> 32); // the hash scaled to the table
        for (;; at = at + 1 == slots ? 0 : at + 1) {
            std::pair<quint32, quint32> &slot = table[at];
            if (slot.second == 0) {
                slot = {quint32(hash), quint32(r + 1)};
                break;
            }
            if (slot.first != quint32(hash))
                continue;
            const ImportRow &first = rows.at(slot.second - 1);
            foldedName(first.cells.utf8At(0), other);
            if (other == key) {
                row.error = QString(u"Same name as line "_s + QString::number(first.line));
                break;
            }
        }
    }
}

ImportRow ImportSpec::checked(int line, const QStringList &cells) const
{
    ImportRow row;
    row.line = line;
    try {
        converter(ImportValues {columns, cells}, nullptr);
    } catch (const FormatError &error) {
        row.error = error.message();
    }
    row.cells = ImportCells(cells);
    return row;
}

QJsonObject ImportSpec::record(const ImportRow &row) const
{
    QJsonObject out;
    if (!row.valid())
        return out;
    try {
        converter(ImportValues {columns, row.cells.toList()}, &out);
    } catch (const FormatError &) {
        return {}; // not reached: a valid row passed these checks when it was read
    }
    return out;
}

QString ImportSpec::sampleCsv() const
{
    CsvTable table {columns};
    table.append(sampleRows);
    return toCsv(table);
}

const ImportSpec &partyImportSpec()
{
    static const ImportSpec spec {
        u"Import Parties"_s,
        u"party"_s,
        u"/parties/import"_s,
        u"parties"_s,
        u"parties-sample.csv"_s,
        {u"Party Name"_s, u"Phone"_s, u"Email"_s, u"GSTIN"_s, u"State Code"_s, u"Billing Address"_s,
         u"Opening Balance"_s, u"Balance Type"_s},
        {{u"Sharma General Store"_s, u"9876543210"_s, u"sharma.store@example.com"_s, u"07AAGCS1234L1Z9"_s,
          u"07"_s, u"12 Main Bazaar, Delhi"_s, u"1500"_s, u"receive"_s},
         {u"Gupta Wholesale Traders"_s, u"9811122233"_s, QString(), QString(), u"09"_s, u"Noida"_s, u"800"_s,
          u"pay"_s}},
        partyRecord,
    };
    return spec;
}

const ImportSpec &itemImportSpec()
{
    static const ImportSpec spec {
        u"Import Items"_s,
        u"item"_s,
        u"/items/import"_s,
        u"items"_s,
        u"items-sample.csv"_s,
        {u"Item Name"_s, u"Type"_s, u"Item Code"_s, u"HSN"_s, u"Unit"_s, u"Category"_s, u"Sale Price"_s,
         u"Purchase Price"_s, u"GST Rate"_s, u"Opening Stock"_s, u"Min Stock"_s},
        {{u"Basmati Rice 5kg"_s, u"product"_s, u"RICE5"_s, u"1006"_s, u"BAG"_s, u"Grocery"_s, u"650"_s,
          u"520"_s, u"5"_s, u"40"_s, u"10"_s},
         {u"Home Delivery"_s, u"service"_s, QString(), u"9968"_s, QString(), u"Services"_s, u"50"_s,
          QString(), u"18"_s, QString(), QString()}},
        itemRecord,
    };
    return spec;
}

} // namespace orvane
