/*
 * Reads report definitions and report contents from JSON and works out which selection a report
 * asks for. Each definition carries a list of parameter words. The basic predicates look up one
 * word each, and the selector methods combine them, so a new kind of selector has to be added to
 * both layers.
 */
#include "data/models/report.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

ReportDef ReportDef::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"title"_s), j.text(u"group"_s), j.requiredTextList(u"params"_s)};
}

bool ReportDef::needsPeriod() const
{
    return params.contains(u"period"_s);
}

bool ReportDef::needsParty() const
{
    return params.contains(u"party"_s);
}

bool ReportDef::optionalParty() const
{
    // The question mark is part of the word. contains() compares whole entries, so a list holding
    // only "party?" makes this true and leaves needsParty() false.
    return params.contains(u"party?"_s);
}

bool ReportDef::needsBank() const
{
    return params.contains(u"bank"_s);
}

bool ReportDef::needsItem() const
{
    return params.contains(u"item"_s);
}

bool ReportDef::selectionRequired() const
{
    // An optional party and a period do not count as required selections.
    return needsParty() || needsBank() || needsItem();
}

bool ReportDef::hasSelector() const
{
    return selectionRequired() || optionalParty();
}

QString ReportDef::selectorLabel() const
{
    // Bank goes before item when both are listed. "Party" is the fallback even with no selector at
    // all, so the label has meaning only when hasSelector() is true.
    if (needsBank())
        return u"Bank Account"_s;
    if (needsItem())
        return u"Item"_s;
    return u"Party"_s;
}

ReportColumn ReportColumn::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"key"_s), j.text(u"label"_s), j.text(u"type"_s)};
}

ReportFigure ReportFigure::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    ReportFigure r;
    r.label = j.text(u"label"_s);
    // Without the key, r.value keeps its default state.
    if (j.has(u"value"_s))
        r.value = j.value(u"value"_s);
    r.type = j.text(u"type"_s);
    return r;
}

ReportData ReportData::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // Columns and summary become typed records, while rows are read with objectList and not
    // through a record's fromJson.
    return {j.text(u"id"_s),         j.text(u"title"_s),
            j.text(u"subtitle"_s),   j.list<ReportColumn>(u"columns"_s),
            j.objectList(u"rows"_s), j.list<ReportFigure>(u"summary"_s)};
}

} // namespace orvane
