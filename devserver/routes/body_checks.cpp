/*
 * Bounds what a request may carry before a route uses it: the days its query names, and the depth
 * and figures of its JSON body. The body is walked recursively, carrying a path so that a refusal
 * can say where the figure stands. Nothing is stored, and each failure is thrown as a 400.
 */
#include "routes/body_checks.h"

#include "http/http_types.h"
#include "store/collection_defs.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace orvane::devserver {

namespace {

void checkShape(const QJsonValue &value, int depth, const QString &where)
{
    const auto name = [&where] {
        return where.isEmpty() ? QStringLiteral("A figure") : where;
    };
    if (value.isDouble()) {
        const double figure = value.toDouble();
        // Finiteness is tested on its own because a NaN compares false with the limit and would
        // pass.
        if (!std::isfinite(figure) || std::abs(figure) > kMaxAnyFigure)
            throwBadRequest(name() + QStringLiteral(" is out of range."));
        return;
    }
    if (!value.isArray() && !value.isObject())
        return;
    // Only arrays and objects reach this test, so a plain value inside the 32nd level is still
    // accepted.
    if (depth > kMaxBodyDepth)
        throwBadRequest(
            QStringLiteral("The request is nested too deeply (at most %1 levels).").arg(kMaxBodyDepth));
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            checkShape(array[i], depth + 1, where + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
        return;
    }
    const QJsonObject object = value.toObject();
    // The path grows on the way down: the third item's amount under "items" is named
    // "items[2].amount".
    for (auto it = object.begin(); it != object.end(); ++it)
        checkShape(it.value(), depth + 1, where.isEmpty() ? it.key() : where + QLatin1Char('.') + it.key());
}

} // namespace

QDate queryDay(const Request &request, const QString &key, const QString &refusal)
{
    const QString text = request.queryValue(key);
    if (text.isEmpty())
        return {};
    const QDate day = businessDay(text);
    if (!day.isValid())
        throwBadRequest(refusal);
    return day;
}

QueryPeriod queryPeriod(const Request &request, bool required)
{
    const QString refusal = QStringLiteral("from and to must be dates, from not after to.");
    const QDate from = queryDay(request, QStringLiteral("from"), refusal);
    const QDate to = queryDay(request, QStringLiteral("to"), refusal);
    // The order is compared only when both days were given, so an optional period may be open at
    // either end.
    if ((required && (!from.isValid() || !to.isValid())) || (from.isValid() && to.isValid() && from > to))
        throwBadRequest(refusal);
    return {from.isValid() ? from.toString(Qt::ISODate) : QString(),
            to.isValid() ? to.toString(Qt::ISODate) : QString()};
}

void checkBodyShape(const QJsonValue &body)
{
    checkShape(body, 1, {});
}

} // namespace orvane::devserver
