#include "http/route_table.h"

#include "store/collection_defs.h"

#include <QSet>

#include <vector>

namespace orvane::devserver {

namespace {

using W = RouteWork;
using B = RouteBody;

// A row of the table. A method of "*" is any, "!GET" any but GET, and several are separated by blanks. In
// the path, "*" is any one segment, "**" (last) any number of them, none included; "{records}" the first
// segment of a collection's path, "{reads}" that or one of the summaries' areas.
struct Route
{
    const char *method;
    const char *path;
    RouteTraits traits;
};

// The first row a request matches says what it does.
const Route kRoutes[] = {
    // A look-up in an index costs less than handing it to a reader and the answer back; so does how far an
    // import has come, which its sender asks while it waits.
    {"GET", "imports/progress", {W::ReadsAtOnce}},
    {"GET", "{reads}/next-number", {W::ReadsAtOnce}},
    // What reads a period's or the whole books' records: the reports, the checks of the books, the returns,
    // the cash book and the cheques.
    {"GET", "reports/*", {W::Reports}},
    {"GET", "utilities/verify", {W::Reports}},
    {"GET", "tax-statements/*", {W::Reports}},
    {"GET", "cash-in-hand", {W::Reports}},
    {"GET", "cheques", {W::Reports}},
    {"GET", "backup", {W::ReadsWhole}},
    // The listing of kept backups may keep one (the schedule's), as making one by hand does: the one read
    // that writes. Its backup is read on a reader; only keeping it takes the turn to write.
    {"GET POST", "backups", {W::KeepsBackup}},
    // The map shows its tiles before any data.
    {"GET", "tiles/*/**", {W::Reads, B::Open}},
    // Every other read: the summaries, the search, the collections' lists and records, the company, its
    // logins, its links and what long work keeps (imports, the Tally link, kept backups), all committed.
    {"GET", "**", {W::Reads}},
    {"POST", "firms/restore", {W::Long, B::Restore}},
    {"POST", "parties/import", {W::Long, B::Import}},
    {"POST", "items/import", {W::Long, B::Import}},
    // A change of many items at once, and a company's deletion with all its records.
    {"PATCH", "items/bulk", {W::Long}},
    {"DELETE", "firms/*", {W::Long}},
    {"POST", "auth/login", {W::Writes, B::Open, true, true}},
    {"POST", "auth/master-login", {W::Writes, B::Open, true, true}},
    {"POST", "auth/register", {W::Writes, B::Open, true}},
    {"POST", "auth/change-password", {W::Writes, B::SignedIn, true}},
    {"POST", "users", {W::Writes, B::SignedIn, true}},
    {"POST", "platform/tenants", {W::Writes, B::SignedIn, true}},
    {"POST", "platform/tenants/*/users/*/reset-password", {W::Writes, B::SignedIn, true}},
    // The records of the collections (documents, parties, items and the like), written by the routes within
    // the transaction they are given.
    {"!GET", "{records}/**", {W::WritesTogether}},
    // The other writes. No read comes here: every GET matched a row above.
    {"!GET", "**", {W::Writes}},
};

// The first segments of the collections' paths.
const QSet<QString> &recordAreas()
{
    static const QSet<QString> areas = [] {
        QSet<QString> result;
        for (const CollectionDef &def : collectionDefs()) {
            if (!def.path.contains(QLatin1Char('/')))
                result.insert(def.path);
        }
        return result;
    }();
    return areas;
}

const QSet<QString> &readAreas()
{
    static const QSet<QString> areas = recordAreas()
        + QSet<QString> {QStringLiteral("dashboard"), QStringLiteral("search"), QStringLiteral("reminders"),
                         QStringLiteral("reports")};
    return areas;
}

bool methodMatches(const QStringList &pattern, const QString &method)
{
    if (pattern.first() == QLatin1String("*"))
        return true;
    if (pattern.first() == QLatin1String("!GET"))
        return method != QLatin1String("GET");
    return pattern.contains(method);
}

bool pathMatches(const QStringList &pattern, const QStringList &segments)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &part = pattern[i];
        if (part == QLatin1String("**"))
            return true;
        if (i >= segments.size())
            return false;
        if (part == QLatin1String("*"))
            continue;
        if (part == QLatin1String("{records}")     ? !recordAreas().contains(segments[i])
                : part == QLatin1String("{reads}") ? !readAreas().contains(segments[i])
                                                   : part != segments[i])
            return false;
    }
    return pattern.size() == segments.size();
}

} // namespace

RouteTraits routeTraits(const QString &method, const QStringList &segments)
{
    struct Row
    {
        QStringList methods;
        QStringList path;
        RouteTraits traits;
    };
    static const std::vector<Row> rows = [] {
        std::vector<Row> result;
        for (const Route &route : kRoutes)
            result.push_back({QString::fromLatin1(route.method).split(QLatin1Char(' ')),
                              QString::fromLatin1(route.path).split(QLatin1Char('/')), route.traits});
        return result;
    }();
    for (const Row &row : rows) {
        if (methodMatches(row.methods, method) && pathMatches(row.path, segments))
            return row.traits;
    }
    return {};
}

} // namespace orvane::devserver
