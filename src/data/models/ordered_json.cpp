/*
 * Converts between Qt values and insertion-ordered nlohmann JSON. The small helpers make leaf
 * values from which callers assemble objects in the key order they need, and the two writers keep
 * that order in the text. In the other direction, text is parsed directly, and QJsonValue trees
 * are converted recursively.
 */
#include "data/models/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace orvane {

OrderedJson jsonText(const QString &text)
{
    return text.toStdString();
}

OrderedJson jsonText(const std::optional<QString> &text)
{
    return text ? jsonText(*text) : OrderedJson(nullptr);
}

OrderedJson jsonInteger(const std::optional<qint64> &value)
{
    // qint64 and std::int64_t can be distinct types of the same width, so the cast settles on the
    // library's own integer type.
    return value ? OrderedJson(static_cast<std::int64_t>(*value)) : OrderedJson(nullptr);
}

OrderedJson jsonNumber(const std::optional<double> &value)
{
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

QByteArray jsonBytes(const OrderedJson &json)
{
    return QByteArray::fromStdString(json.dump());
}

QByteArray jsonIndentedBytes(const OrderedJson &json)
{
    return QByteArray::fromStdString(json.dump(2));
}

OrderedJson parseOrderedJson(const QByteArray &text)
{
    try {
        return OrderedJson::parse(text.constBegin(), text.constEnd());
    } catch (const OrderedJson::parse_error &e) {
        // nlohmann's parse_error does not derive from std::runtime_error, so it is rewrapped to
        // give callers the promised type.
        throw std::runtime_error(e.what());
    }
}

OrderedJson orderedJsonOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const double v = value.toDouble();
        // Up to 2^53 a double holds every integer exactly. 1250.0 is therefore written as 1250,
        // while 12.5 and 1e300 stay reals; the bound also keeps the cast from overflowing.
        if (std::trunc(v) == v && std::abs(v) <= 9007199254740992.0)
            return static_cast<std::int64_t>(v);
        return v;
    }
    case QJsonValue::String:
        return jsonText(value.toString());
    case QJsonValue::Array: {
        // Created as an array up front, so that an empty list comes out as [] and not as null.
        OrderedJson out = OrderedJson::array();
        for (const QJsonValue &element : value.toArray())
            out.push_back(orderedJsonOf(element));
        return out;
    }
    case QJsonValue::Object: {
        OrderedJson out = OrderedJson::object();
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out[it.key().toStdString()] = orderedJsonOf(it.value());
        return out;
    }
    // Null and Undefined both end here as null.
    default:
        return nullptr;
    }
}

} // namespace orvane
