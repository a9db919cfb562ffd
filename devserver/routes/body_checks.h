#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>

namespace orvane::devserver {

struct FieldRule;
struct Request;

// The deepest nesting of arrays and objects a request body may have; the body itself is the first level.
constexpr int kMaxBodyDepth = 32;
// The largest figure any request body may carry anywhere; the fields the service knows have tighter ranges.
constexpr double kMaxAnyFigure = 1e15;
// The largest record the service keeps, as compact JSON (files, whose bytes travel inside, have their own
// limit).
constexpr qsizetype kMaxRecordBytes = 1024 * 1024;
// The least quantity a document or expense line may carry: three decimals, as quantities are shown.
constexpr double kLeastQuantity = 0.001;

// The quantity a stock movement names: refuses with 400 anything but a number of at least kLeastQuantity.
double requireQuantity(const QJsonValue &value);

// The calendar day `text` names when it is written exactly "yyyy-MM-dd" (ASCII digits, "-" between them) and
// that day exists; otherwise an invalid date. Other spellings ("2024/02/01", "2024.02.01") are not dates
// here.
QDate businessDay(const QString &text);
// The same for a date a request names: refuses with 400, naming `field`, anything but such a day.
QDate requireBusinessDay(const QString &field, const QJsonValue &value);

// The day a request's query names under `key`: an invalid date when the query has no such key or leaves it
// empty; refuses with 400 and `refusal` any other text that businessDay does not take. Every day a query
// names is read here.
QDate queryDay(const Request &request, const QString &key, const QString &refusal);
// The period a request's query names as "from" and "to", both business days ("yyyy-MM-dd"), from not after
// to; each the empty text when left out, which only an optional period may be. Refuses anything else with
// 400.
struct QueryPeriod
{
    QString from;
    QString to;
};
QueryPeriod queryPeriod(const Request &request, bool required);

// Refuses with 400 a body nested deeper than kMaxBodyDepth, or holding a figure that is not finite or beyond
// kMaxAnyFigure; the message names where.
void checkBodyShape(const QJsonValue &body);

// Refuses with 400, naming the field, a known field of `record` that is of the wrong kind, too long, out of
// range or not one of its allowed values. `prefix` goes before the names ("lines[2].").
void checkFields(const QList<FieldRule> &rules, const QJsonObject &record, const QString &prefix = {});

// Refuses with 400 a stored record whose figures under `keys` differ by more than half a paisa from those
// `worked`, the same record worked out again from its lines, gives; the message names the first such figure.
void requireWorkedOut(const QJsonObject &stored, const QJsonObject &worked,
                      std::initializer_list<const char *> keys);

// Refuses with 413 a record larger than kMaxRecordBytes.
void checkRecordSize(const QJsonObject &record);
// The same for a record already written out as compact JSON.
void checkRecordSize(const QByteArray &json);

} // namespace orvane::devserver
