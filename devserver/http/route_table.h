#pragma once

#include <QString>
#include <QStringList>

namespace orvane::devserver {

// What a route does, as the thread that answers it is picked: every route of the service is in one table
// (route_table.cpp), the first row whose method and path a request matches saying it.
enum class RouteWork {
    ReadsAtOnce, // a read so cheap that the thread taking the requests answers it, no turn to write taken
    Reads, // only reads: on a reader, in one read transaction (one snapshot of the books)
    ReadsWhole, // the whole backup: on a reader, and the log is not started over while it is read
    Reports, // reads a period's or the whole books' records (a report, a return, the checks of the books):
             // on the report readers, in one read transaction
    KeepsBackup, // may keep a backup: the backup is read on a reader, then the request writes in its turn
    Writes, // may write (never a GET): on the thread of writes, in a transaction
    WritesTogether, // writes records: on the thread of writes, together with the others waiting there
    Long, // long work (a restore, an import, a bulk change, a deletion), a share at a time on its own thread
};

// What the request's body may be, judged from its head.
enum class RouteBody {
    SignedIn, // the common limit, sent only with a valid sign-in
    Open, // anyone may send it, without a sign-in
    Restore, // a whole company, sent only by a caller who may restore; read in place as it is stored
    Import, // up to the import's limit
};

struct RouteTraits
{
    RouteWork work = RouteWork::Writes;
    RouteBody body = RouteBody::SignedIn;
    // It may check or hash a password, done on a worker thread before it is handled.
    bool password = false;
    // A sign-in: answered from a read when it writes nothing, rather than in the turn to write.
    bool signIn = false;
};

// The traits of the route `method` and `segments` (the path after "/api/v1/", split at "/") name.
RouteTraits routeTraits(const QString &method, const QStringList &segments);

} // namespace orvane::devserver
