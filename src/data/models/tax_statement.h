#pragma once

#include "data/models/ordered_json.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One TDS or TCS deposit.
struct TaxChallan
{
    QString id;
    QString kind; // "tds" or "tcs"
    QString taxYear; // as taxYearOf gives it, e.g. "202425"
    QString quarter; // "Q1" … "Q4"
    QString bsrCode;
    QString challanNo;
    QString depositDate; // yyyy-MM-dd
    double tax = 0;
    double interest = 0;
    double fee = 0;
    double other = 0;

    static TaxChallan fromJson(const QJsonObject &json);

    bool operator==(const TaxChallan &) const = default;
};

// The server's preparation of one quarterly statement: form "140" (TDS) or "143" (TCS).
struct TaxStatement
{
    QString form;
    qint64 deductees = 0; // bills of the quarter that carry the tax
    double tax = 0;
    double deposited = 0; // covered by the quarter's challans
    QStringList problems; // to fix before filing; empty when the file is ready
    QStringList warnings; // to check; they do not stop filing
    QString fileName;
    std::optional<QString> file; // absent when the server could not produce it

    static TaxStatement fromJson(const QJsonObject &json);

    bool operator==(const TaxStatement &) const = default;
};

// The deductor details, kept as ten keys of the firm's settings object. Every field is a text.
struct Deductor
{
    QString deductorType = QStringLiteral("K");
    QString responsibleName;
    QString responsibleDesignation;
    QString responsiblePan;
    QString responsibleMobile;
    QString responsibleEmail;
    QString tdsDefaultSection = QStringLiteral("1031");
    QString tcsDefaultCode;
    QString tdsPreviousToken; // of the last filed form "140"
    QString tcsPreviousToken; // of the last filed form "143"

    // Reads the ten keys from the firm's settings object; a missing or null key gives the default, a key of
    // another type fails the read. Other keys are ignored.
    static Deductor fromSettings(const QJsonObject &settings);

    // The ten keys in order, the PAN in upper case and every other value as held.
    OrderedJson toSettings() const;

    bool operator==(const Deductor &) const = default;
};

// The financial-year quarter of a date by its month: April–June "Q1" … January–March "Q4".
QString quarterOfDate(const QDate &date);

// The id of the financial year (1 April to 31 March) that holds the date: "202425" for 2024-25.
QString taxYearOf(const QDate &date);

// The label of a year id: "202425" gives "2024-25".
QString taxYearLabel(const QString &yearId);

} // namespace orvane
