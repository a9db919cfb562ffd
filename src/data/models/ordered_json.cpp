#include "data/models/ordered_json.h"

#include <nlohmann/json.hpp>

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

} // namespace orvane
