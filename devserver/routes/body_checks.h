#pragma once

#include "books/record_checks.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>

namespace orvane::devserver {

struct Request;

// The deepest nesting of arrays and objects a request body may have; the body itself is the first level.
constexpr int kMaxBodyDepth = 32;
// The largest figure any request body may carry anywhere; the fields the service knows have tighter ranges.
constexpr double kMaxAnyFigure = 1e15;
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

} // namespace orvane::devserver
