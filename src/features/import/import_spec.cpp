#include "features/import/import_spec.h"

#include "core/api_exception.h"
#include "data/models/gst.h"
#include "features/import/column_matching.h"
#include "shared/format.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString cell(const QHash<QString, QString> &values, const QString &label)
{
    return values.value(label).trimmed();
}

QJsonValue orNull(std::optional<double> value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

bool isStateCode(const QString &code)
{
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return true;
    }
    return false;
}

QJsonObject partyRecord(const QHash<QString, QString> &values)
{
    const QString gstin = cell(values, u"GSTIN"_s).toUpper();
    static const QRegularExpression gstinForm(u"^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"_s);
    if (!gstin.isEmpty() && !gstinForm.match(gstin).hasMatch())
        throw FormatError(u"GSTIN is not valid"_s);
    const QString stateText = cell(values, u"State Code"_s);
    const QString state = stateText.rightJustified(2, u'0');
    if (!stateText.isEmpty() && !isStateCode(state))
        throw FormatError(u"State Code is not a GST state code"_s);
    const QString balanceType = cell(values, u"Balance Type"_s).toLower();
    if (!balanceType.isEmpty() && balanceType != u"receive"_s && balanceType != u"pay"_s)
        throw FormatError(u"Balance Type must be receive or pay"_s);
    const double balance = _number(values, u"Opening Balance"_s).value_or(0);
    const QString name = _required(values, u"Party Name"_s);
    return {
        {u"name"_s, name},
        {u"phone"_s, cell(values, u"Phone"_s)},
        {u"email"_s, cell(values, u"Email"_s)},
        {u"gstin"_s, gstin},
        {u"gstType"_s, gstin.isEmpty() ? u"unregistered"_s : u"regular"_s},
        {u"stateCode"_s, stateText.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(state)},
        {u"billingAddress"_s, cell(values, u"Billing Address"_s)},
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

QJsonObject itemRecord(const QHash<QString, QString> &values)
{
    const QString type = cell(values, u"Type"_s).toLower();
    if (!type.isEmpty() && type != u"product"_s && type != u"service"_s)
        throw FormatError(u"Type must be product or service"_s);
    const QString hsn = cell(values, u"HSN"_s);
    static const QRegularExpression hsnForm(u"^[0-9]{4,8}$"_s);
    if (!hsn.isEmpty() && !hsnForm.match(hsn).hasMatch())
        throw FormatError(u"HSN must be 4 to 8 digits"_s);
    const std::optional<double> gstRate = _number(values, u"GST Rate"_s);
    if (gstRate && !isGstSlab(*gstRate))
        throw FormatError(u"GST Rate "_s + numText(gstRate) + u"% is not a valid GST slab"_s);
    const QString name = _required(values, u"Item Name"_s);
    const double salePrice = _number(values, u"Sale Price"_s).value_or(0);
    const double purchasePrice = _number(values, u"Purchase Price"_s).value_or(0);
    QJsonObject record {
        {u"name"_s, name},
        {u"type"_s, type.isEmpty() ? u"product"_s : type},
        {u"itemCode"_s, cell(values, u"Item Code"_s)},
        {u"hsnCode"_s, hsn},
        {u"unit"_s, cell(values, u"Unit"_s).toUpper()},
        {u"categoryName"_s, cell(values, u"Category"_s)},
        {u"salePrice"_s, salePrice},
        {u"purchasePrice"_s, purchasePrice},
        {u"gstRate"_s, orNull(gstRate)},
    };
    if (type != u"service"_s) {
        record.insert(u"openingQty"_s, _number(values, u"Opening Stock"_s).value_or(0));
        record.insert(u"minStock"_s, orNull(_number(values, u"Min Stock"_s)));
    }
    return record;
}

} // namespace

QString _required(const QHash<QString, QString> &values, const QString &label)
{
    const QString text = cell(values, label);
    if (text.isEmpty())
        throw FormatError(label + u" is required"_s);
    return text;
}

std::optional<double> _number(const QHash<QString, QString> &values, const QString &label)
{
    const QString text = cell(values, label);
    if (text.isEmpty())
        return std::nullopt;
    QString bare = text;
    bare.remove(u"₹"_s).remove(u'%');
    const std::optional<double> value = parseNum(bare);
    if (!value || *value < 0)
        throw FormatError(label + u" \""_s + text + u"\" is not a valid number"_s);
    return value;
}

QList<ImportRow> ImportSpec::read(const CsvTable &rows) const
{
    QList<ImportRow> out;
    if (rows.isEmpty())
        return out;
    QHash<QString, QString> labelOf; // normalised label -> label
    for (const QString &label : columns)
        labelOf.insert(_norm(label), label);
    QList<std::pair<int, QString>> header; // position -> label
    bool hasName = false;
    const QStringList &first = rows.first();
    for (int i = 0; i < first.size(); ++i) {
        const QString label = labelOf.value(_norm(first.at(i)));
        if (label.isEmpty())
            continue;
        header.append({i, label});
        hasName = hasName || label == columns.first();
    }
    if (!hasName) {
        throw FormatError(u"The file has no \""_s + columns.first()
                          + u"\" column. Download the sample file to see the expected format."_s);
    }
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        QHash<QString, QString> values;
        for (const auto &[position, label] : header) {
            if (position < row.size())
                values.insert(label, row.at(position));
        }
        ImportRow item;
        item.line = int(r) + 1;
        item.name = values.value(columns.first());
        try {
            item.values = converter(values);
        } catch (const FormatError &error) {
            item.error = error.message();
        }
        out.append(std::move(item));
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
