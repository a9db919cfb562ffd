/*
 * Creates many parties or items from one posted list. Each record is sent through
 * Collections::route as a request of its own, so it meets the same checks as a single POST. A
 * refused record becomes an entry in the error list and the loop goes on, so one answer can report
 * both created and refused rows.
 */
#include "import_routes.h"

#include "collections.h"
#include "http_types.h"
#include "store.h"

#include <QJsonArray>
#include <QSet>

namespace orvane::devserver {

namespace {

constexpr qsizetype kMaxImportRecords = 100'000;

} // namespace

ImportRoutes::ImportRoutes(Store &store, Collections &collections)
    : m_store(store)
    , m_collections(collections)
{ }

// Anything but a POST to these two paths gives nullopt, which tells the caller that the request
// was not handled here.
std::optional<Reply> ImportRoutes::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    if (seg.size() != 2 || seg[1] != QLatin1String("import") || request.method != QLatin1String("POST"))
        return std::nullopt;
    if (seg[0] == QLatin1String("parties") || seg[0] == QLatin1String("items"))
        return import(request, caller, seg[0]);
    return std::nullopt;
}

// Names match whatever their case, so "Tools" finds "tools". A refusal thrown while creating the
// category is caught in the import loop and counts against that row.
QString ImportRoutes::categoryId(const Request &request, const Caller &caller, const QString &name)
{
    for (const QJsonObject &category : m_store.findRecords(caller.firmId, s("categories"), {})) {
        if (category.value(s("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return category.value(s("id")).toString();
    }
    // The copy keeps the POST method that route has checked; only the path and the body are
    // replaced.
    Request create = request;
    create.segments = QStringList {s("categories")};
    create.body = QJsonObject {{s("name"), name}};
    const std::optional<Reply> made = m_collections.route(create, caller);
    return made ? made->body.toObject().value(s("id")).toString() : QString();
}

Reply ImportRoutes::import(const Request &request, const Caller &caller, const QString &collection)
{
    const QJsonValue list = request.bodyObject().value(collection);
    if (!list.isArray())
        throw HttpError(400, collection + s(" must be a list."), s("invalid_body"));
    const QJsonArray records = list.toArray();
    if (records.size() > kMaxImportRecords)
        throw HttpError(400, s("Send at most 100000 records at a time."), s("too_many"));

    // Taken names are read once, trimmed and in lower case, and added to as records are created. A
    // list with "Acme" and " acme " therefore creates the first and refuses the second.
    QSet<QString> names;
    for (const QJsonObject &stored : m_store.findRecords(caller.firmId, collection, {}))
        names.insert(stored.value(s("name")).toString().trimmed().toLower());

    int created = 0;
    QJsonArray errors;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // An element that is not an object turns into an empty one and is refused for its missing
        // name.
        QJsonObject record = records.at(i).toObject();
        const QString name = record.value(s("name")).toString().trimmed();
        auto refuse = [&](const QString &message) {
            errors.append(QJsonObject {{s("row"), int(i + 1)}, {s("name"), name}, {s("message"), message}});
        };
        if (name.isEmpty()) {
            refuse(s("A name is required."));
            continue;
        }
        if (names.contains(name.toLower())) {
            refuse(s("A record named \"%1\" already exists.").arg(name));
            continue;
        }
        try {
            if (collection == QLatin1String("items")) {
                // take removes the name from the record, so the collection is given only the id it
                // resolves to.
                const QString category = record.take(s("categoryName")).toString().trimmed();
                if (!category.isEmpty())
                    record.insert(s("categoryId"), categoryId(request, caller, category));
            }
            Request create = request;
            create.segments = QStringList {collection};
            create.body = record;
            const std::optional<Reply> reply = m_collections.route(create, caller);
            if (!reply || reply->status >= 300) {
                refuse(s("Could not be imported."));
                continue;
            }
        } catch (const HttpError &error) {
            // Only HttpError is turned into a row error; any other exception ends the whole
            // import.
            refuse(error.message());
            continue;
        }
        // Added only after success, so a refused row does not block a later one of the same name.
        names.insert(name.toLower());
        ++created;
    }
    // The status is 200 even when every row was refused; the client has to read the errors.
    return Reply {200, QJsonObject {{s("created"), created}, {s("errors"), errors}}};
}

} // namespace orvane::devserver
