#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace orvane {

// JSON written with its keys in a fixed order (the upload records of the Tally exchange, the transport form,
// the deductor settings). QJsonObject sorts its keys, so these bodies are built with an insertion-ordered
// object instead. Integers are written as JSON integers and amounts as JSON reals ("1250.0"), absent values
// as null. Include <nlohmann/json.hpp> in the .cpp that builds or reads one.
using OrderedJson = nlohmann::ordered_json;

OrderedJson jsonText(const QString &text);
OrderedJson jsonText(const std::optional<QString> &text); // null when absent
OrderedJson jsonInteger(const std::optional<qint64> &value); // null when absent
OrderedJson jsonNumber(const std::optional<double> &value); // null when absent

// The compact UTF-8 text of a JSON value, keys in their order.
QByteArray jsonBytes(const OrderedJson &json);

// The same text indented by two spaces, one key or element a line.
QByteArray jsonIndentedBytes(const OrderedJson &json);

// Reads JSON text keeping every object's keys in the order written. Throws std::runtime_error with the
// reason when the text is not JSON.
OrderedJson parseOrderedJson(const QByteArray &text);

// A QJsonValue as an ordered value (its object keys come sorted, as QJsonObject keeps them). Whole numbers
// within the exact range of a double are written as integers.
OrderedJson orderedJsonOf(const QJsonValue &value);

// A JSON array of a list of records, each written by its toJson(), in list order. (Usable where
// <nlohmann/json.hpp> is included.)
template<typename List, typename Json = OrderedJson>
Json jsonArrayOf(const List &records)
{
    Json out = Json::array();
    for (const auto &record : records)
        out.push_back(record.toJson());
    return out;
}

} // namespace orvane
