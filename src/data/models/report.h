#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One entry of the server's report catalogue. `params` names the inputs the report needs: "period",
// "party" (must be chosen), "party?" (may be left empty), "bank", "item"; other words ask for nothing.
struct ReportDef
{
    QString id;
    QString title;
    QString group;
    QStringList params;

    static ReportDef fromJson(const QJsonObject &json);

    bool needsPeriod() const;
    bool needsParty() const;
    bool optionalParty() const;
    bool needsBank() const;
    bool needsItem() const;
    bool selectionRequired() const; // a party, bank account or item must be chosen
    bool hasSelector() const; // a party (also optional), bank account or item is asked for
    QString selectorLabel() const; // "Bank Account", "Item" or "Party"

    bool operator==(const ReportDef &) const = default;
};

// One column of a report. `type` is "money", "qty", "number", "date" or any other word for plain text.
struct ReportColumn
{
    QString key; // of the column's value in each row
    QString label;
    QString type;

    static ReportColumn fromJson(const QJsonObject &json);

    bool operator==(const ReportColumn &) const = default;
};

// One summary figure shown above the report's table.
struct ReportFigure
{
    QString label;
    std::optional<QJsonValue> value; // as it came; absent when missing or null
    QString type; // as a column's type

    static ReportFigure fromJson(const QJsonObject &json);

    bool operator==(const ReportFigure &) const = default;
};

// One computed report.
struct ReportData
{
    QString id;
    QString title;
    QString subtitle;
    QList<ReportColumn> columns;
    QList<QJsonObject> rows; // as sent, with every key (also those no column names, such as "_bold")
    QList<ReportFigure> summary;

    static ReportData fromJson(const QJsonObject &json);

    bool operator==(const ReportData &) const = default;
};

} // namespace orvane
