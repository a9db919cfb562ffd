/*
 * Reads challans and prepared statements from the server, moves the deductor details in and out of
 * the firm's settings, and derives financial-year quarters and ids from dates. One table pairs
 * each settings key with its Deductor member, and both directions loop over it, so they use the
 * same keys. taxYearOf builds the year id that taxYearLabel splits again.
 */
#include "data/models/tax_statement.h"

#include "data/models/json_reader.h"

#include <QDate>

#include <nlohmann/json.hpp>

#include <array>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The deductor's fields with their settings keys, in the order they are written.
using DeductorField = std::pair<const char16_t *, QString Deductor::*>;
// A new field needs a row here and a larger array size; without a row it is neither read nor
// written.
constexpr std::array<DeductorField, 10> deductorFields {{
    {u"deductorType", &Deductor::deductorType},
    {u"responsibleName", &Deductor::responsibleName},
    {u"responsibleDesignation", &Deductor::responsibleDesignation},
    {u"responsiblePan", &Deductor::responsiblePan},
    {u"responsibleMobile", &Deductor::responsibleMobile},
    {u"responsibleEmail", &Deductor::responsibleEmail},
    {u"tdsDefaultSection", &Deductor::tdsDefaultSection},
    {u"tcsDefaultCode", &Deductor::tcsDefaultCode},
    {u"tdsPreviousToken", &Deductor::tdsPreviousToken},
    {u"tcsPreviousToken", &Deductor::tcsPreviousToken},
}};

} // namespace

TaxChallan TaxChallan::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TaxChallan r;
    r.id = j.text(u"id"_s);
    r.kind = j.text(u"kind"_s);
    r.taxYear = j.text(u"taxYear"_s);
    r.quarter = j.text(u"quarter"_s);
    r.bsrCode = j.text(u"bsrCode"_s);
    r.challanNo = j.text(u"challanNo"_s);
    r.depositDate = j.text(u"depositDate"_s);
    r.tax = j.number(u"tax"_s);
    r.interest = j.number(u"interest"_s);
    r.fee = j.number(u"fee"_s);
    r.other = j.number(u"other"_s);
    return r;
}

TaxStatement TaxStatement::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TaxStatement r;
    r.form = j.text(u"form"_s);
    r.deductees = j.integer(u"deductees"_s);
    r.tax = j.number(u"tax"_s);
    r.deposited = j.number(u"deposited"_s);
    r.problems = j.requiredTextList(u"problems"_s);
    r.warnings = j.requiredTextList(u"warnings"_s);
    r.fileName = j.text(u"fileName"_s);
    r.file = j.optText(u"file"_s);
    return r;
}

Deductor Deductor::fromSettings(const QJsonObject &settings)
{
    const JsonReader j(settings);
    Deductor r;
    for (const auto &[key, field] : deductorFields) {
        const QString name = QString::fromUtf16(key);
        // The fallback is the member's own initial value, so settings without deductorType leave
        // it at "K".
        r.*field = j.textOr(name, r.*field);
    }
    return r;
}

OrderedJson Deductor::toSettings() const
{
    OrderedJson o = OrderedJson::object();
    for (const auto &[key, field] : deductorFields) {
        const QString name = QString::fromUtf16(key);
        // Upper case is applied on writing only; a PAN held in lower case stays so in the struct.
        const QString value = field == &Deductor::responsiblePan ? responsiblePan.toUpper() : this->*field;
        o[name.toStdString()] = jsonText(value);
    }
    return o;
}

QString quarterOfDate(const QDate &date)
{
    const int m = date.month();
    if (m >= 4 && m <= 6)
        return u"Q1"_s;
    if (m >= 7 && m <= 9)
        return u"Q2"_s;
    if (m >= 10)
        return u"Q3"_s;
    // January to March are left, and also an invalid date, whose month is 0.
    return u"Q4"_s;
}

QString taxYearOf(const QDate &date)
{
    // 15 February 2025 falls before April, so start is 2024 and the id is "2024" plus the last two
    // digits of 2025, "202425". A start of 1999 gives "199900".
    const int start = date.month() >= 4 ? date.year() : date.year() - 1;
    return QString::number(start) + QString::number(start + 1).mid(2);
}

QString taxYearLabel(const QString &yearId)
{
    // Splits by position, so the id must begin with a four-digit year.
    return yearId.left(4) + u'-' + yearId.mid(4);
}

} // namespace orvane
