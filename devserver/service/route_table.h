#pragma once

#include "http/http_types.h"
#include "http/long_work.h"
#include "http/password_work.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane::devserver {

struct ServiceRoutes;

// What a route does, as the thread that answers it is picked.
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

// Who may reach a route, checked before its answers are asked.
enum class RouteGate {
    Open, // anyone, without a sign-in
    Master, // the master administrator alone
    SignedIn, // any signed-in caller; what none of the answers takes is refused to one outside a firm
    Firm, // a login of a firm; the master administrator has none
};

// The password work a route needs done on a worker thread before it is handled, or none. `signedIn` is the
// caller, authenticated when asked (it throws the refusal of one not signed in).
using PasswordPlan = std::optional<PasswordWork> (*)(ServiceRoutes &routes, const Request &request,
                                                     const std::function<Caller()> &signedIn);
// The steps of long work.
using LongSteps = Steps (*)(ServiceRoutes &routes, const Request &request, const Caller &caller);
// An answer to a request, or none when the request is not this one's.
using RouteAnswer = std::optional<Reply> (*)(ServiceRoutes &routes, const Request &request,
                                             const Caller &caller);

struct RouteTraits
{
    RouteWork work = RouteWork::Writes;
    RouteBody body = RouteBody::SignedIn;
    // The password work, when the route may check or hash a password: done on a worker thread before it is
    // handled.
    PasswordPlan password = nullptr;
    // A sign-in: answered from a read when it writes nothing, rather than in the turn to write.
    bool signIn = false;
    // The steps of long work (RouteWork::Long).
    LongSteps steps = nullptr;
    // Its answer is kept under its "Idempotency-Key", as every POST's is.
    bool remembered = false;
    // Long work that goes on once begun, whether or not its caller waits for the answer.
    bool outlivesCaller = false;
    // Long work of the company its path names (the second segment) rather than the caller's: it waits for
    // that company's long work, and that company's waits for it.
    bool firmInPath = false;
};

// Who answers a route: the gate, then each answer in turn until one takes the request.
struct RouteAnswers
{
    RouteGate gate = RouteGate::Firm;
    std::vector<RouteAnswer> answers;
};

// A row of the route table (route_table.cpp): an endpoint, or the generic records of the collections, with
// what it is (its traits) and who answers it.
// A method of "*" is any, "!GET" any but GET, and several are separated by blanks. In the path, "*" is any
// one segment, "**" (last) any number of them, none included; "{records}" the path of a collection that is
// one segment; "{collection}" the path of any collection (one or more segments: the first collection's whose
// path the request's begins with).
struct RouteRow
{
    const char *method;
    const char *path;
    RouteTraits traits;
    RouteAnswers answers;
};

// The rows, in the order they are matched.
const std::vector<RouteRow> &routeRows();
// The row of the route `method` and `segments` (the path after "/api/v1/", split at "/") name: the first
// that matches. What no row takes is a firm's that nothing answers: a read when it is a GET, else a write.
const RouteRow &routeOf(const QString &method, const QStringList &segments);
inline RouteTraits routeTraits(const QString &method, const QStringList &segments)
{
    return routeOf(method, segments).traits;
}

} // namespace orvane::devserver
