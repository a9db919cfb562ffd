/*
 * Reads, writes, compares and words the connector's settings. Reading starts from a default object
 * and lets each key present in the JSON replace its field, so older or partial text still loads,
 * while one wrong type discards everything read so far. Writing puts out the same keys. The time
 * stays text here and is split into hour and minute only on request.
 */
#include "features/tally/tally_connector_settings.h"

#include "data/models/ordered_json.h"

#include <QJsonArray>
#include <QJsonValue>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace orvane {

namespace {

// A JSON number's integer part, cut toward zero; none for a non-number or one out of range.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // 15.9 becomes 15 and -0.5 becomes 0.
    const double n = std::trunc(value.toDouble());
    // This has to come before the cast, since converting a double that does not fit an int is
    // undefined.
    if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

// A missing key reads as undefined, so it and an explicit null both count as not given and leave
// the default alone.
bool given(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

} // namespace

std::optional<TallyConnectorSettings> TallyConnectorSettings::fromJson(const QJsonObject &json)
{
    TallyConnectorSettings s;
    if (given(json, "host")) {
        const QJsonValue v = json.value(QLatin1String("host"));
        if (!v.isString())
            return std::nullopt;
        s.host = v.toString();
    }
    // Each pair ties a key to the address of its field in s, so one body checks and fills both.
    // The text "9000" is no number and fails the read; 9000.7 gives 9000.
    for (auto [key, field] :
         {std::pair {"port", &s.port}, std::pair {"intervalMinutes", &s.intervalMinutes}}) {
        if (!given(json, key))
            continue;
        const std::optional<int> n = wholeNumber(json.value(QLatin1String(key)));
        if (!n)
            return std::nullopt;
        *field = *n;
    }
    for (auto [key, field] : {std::pair {"auto", &s.autoSync}, std::pair {"atTime", &s.atTime}}) {
        if (!given(json, key))
            continue;
        const QJsonValue v = json.value(QLatin1String(key));
        if (!v.isBool())
            return std::nullopt;
        *field = v.toBool();
    }
    if (given(json, "time")) {
        const QJsonValue v = json.value(QLatin1String("time"));
        if (!v.isString())
            return std::nullopt;
        s.time = v.toString();
    }
    if (given(json, "excluded")) {
        const QJsonValue v = json.value(QLatin1String("excluded"));
        if (!v.isArray())
            return std::nullopt;
        for (const QJsonValue &guid : v.toArray()) {
            if (!guid.isString())
                return std::nullopt;
            // A repeated GUID is dropped and the first position kept; operator== relies on this
            // list having no repeats.
            if (!s.excluded.contains(guid.toString()))
                s.excluded.append(guid.toString());
        }
    }
    return s;
}

QByteArray TallyConnectorSettings::toJson() const
{
    // The order of these assignments is the order of the keys in the text.
    OrderedJson out = OrderedJson::object();
    out["host"] = jsonText(host);
    out["port"] = port;
    out["auto"] = autoSync;
    out["atTime"] = atTime;
    out["intervalMinutes"] = intervalMinutes;
    out["time"] = jsonText(time);
    // Made as an array from the start, so that no excluded companies gives [] and not null, which
    // an untouched JSON value would be.
    OrderedJson list = OrderedJson::array();
    for (const QString &guid : excluded)
        list.push_back(jsonText(guid));
    out["excluded"] = std::move(list);
    return jsonBytes(out);
}

QString TallyConnectorSettings::scheduleText() const
{
    // The order of the tests matters: with autoSync off neither schedule applies, and with atTime
    // on the interval is ignored whatever it holds.
    if (!autoSync)
        return QStringLiteral("Syncs only when you press Sync");
    if (atTime)
        return QStringLiteral("Syncs every day at ") + time;
    if (intervalMinutes == 1)
        return QStringLiteral("Syncs every minute");
    return QStringLiteral("Syncs every %1 minutes").arg(intervalMinutes);
}

int TallyConnectorSettings::timeHour() const
{
    bool ok = false;
    // "07:30" splits into "07" and "30" and gives 7. Splitting an empty text still yields one
    // empty piece, so first() has something to take, and that piece falls back to 20.
    const int h = time.split(QLatin1Char(':')).first().trimmed().toInt(&ok);
    return ok ? h : 20;
}

int TallyConnectorSettings::timeMinute() const
{
    bool ok = false;
    const int m = time.split(QLatin1Char(':')).last().trimmed().toInt(&ok);
    return ok ? m : 0;
}

bool TallyConnectorSettings::operator==(const TallyConnectorSettings &other) const
{
    if (host != other.host || port != other.port || autoSync != other.autoSync || atTime != other.atTime
        || intervalMinutes != other.intervalMinutes || time != other.time
        || excluded.size() != other.excluded.size())
        return false;
    // The sizes are equal by now, so with no repeats one direction is enough: [A, B] equals [B,
    // A]. With repeats it would not do, as [A, A] would pass against [A, B].
    for (const QString &guid : excluded) {
        if (!other.excluded.contains(guid))
            return false;
    }
    return true;
}

} // namespace orvane
