/*
 * Builds a JsonFile by parsing the same answer text twice: QJsonDocument supplies the name and the
 * value, the ordered parser the indented bytes.
 */
#include "data/repositories/json_file.h"

#include "core/api_client.h"
#include "data/models/json_reader.h"
#include "data/models/ordered_json.h"

#include <QJsonDocument>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

JsonFile jsonFileFromAnswer(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QJsonValue answer =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const JsonReader reader(asObject(answer));
    const QString name = reader.text(u"fileName"_s);
    if (!reader.has(u"json"_s))
        throw JsonReadError(u"json"_s, u"missing"_s);
    // Only a failure of this second parse is swallowed; a missing `json` key has already thrown
    // above.
    QByteArray indented;
    try {
        indented = jsonIndentedBytes(parseOrderedJson(text).at("json"));
    } catch (const std::exception &) {
        indented.clear(); // the sorted document is written instead
    }
    return JsonFile {name, reader.value(u"json"_s), indented};
}

} // namespace orvane
