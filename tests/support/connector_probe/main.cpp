// The Tally connector without a screen, for the test of two connectors on one PC:
//   connector_probe --api URL --email E --password P --tally-port N --lock-dir DIR [--ticks 20] [--every-ms
//   500]
// Signs in, then ticks the connector every --every-ms, its clock moving 30 seconds a tick, and prints
// "TICK n held" or "TICK n elsewhere" after each tick.
#include "core/api_client.h"
#include "core/id_stream.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/tally_repository.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_connector_cubit.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <cstdio>

using namespace orvane;

namespace {

// The command line's values; the initial values of `ticks` and `everyMs` stand unless their
// options are given.
struct Options
{
    QString api;
    QString email;
    QString password;
    int tallyPort = 0;
    QString lockDir;
    int ticks = 20;
    int everyMs = 500;
};

// Takes the options by value: the coroutine keeps its own copy, which stays valid across each
// co_await. The stores, client, clock and connector are locals of the same frame and last until
// the run ends. Gives 1 when signing in throws, otherwise 0.
QCoro::Task<int> run(Options o)
{
    test::MemorySecureStore secure;
    test::MemoryPrefsStore prefs;
    TokenStore tokens(secure);
    ResponseCache cache(prefs);
    SyncQueue queue(prefs);
    ApiClient api(tokens, cache, queue, QUrl(o.api), ApiClient::Timeouts {});
    AuthRepository auth(api, prefs);
    try {
        co_await auth.login(o.email, o.password);
    } catch (...) {
        std::fprintf(stderr, "connector_probe: cannot sign in\n");
        co_return 1;
    }
    TallyRepository repository(api);
    TallyConnectorSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = o.tallyPort;
    // Written before the connector starts, because the connector is handed the store and not these
    // settings.
    co_await prefs.write(QString::fromLatin1(TallyConnectorSettings::prefKey),
                         QString::fromUtf8(settings.toJson()));
    IdStream signIns;
    QDateTime now = QDateTime::currentDateTime();
    // The clock reads `now` by reference, so moving `now` below moves the connector's time without
    // waiting for it. With the default options, 20 ticks cover 600 seconds of its time in about 10
    // seconds of pauses.
    auto cubit =
        std::make_shared<TallyConnectorCubit>(repository, prefs, signIns, QStringLiteral("probe"),
                                              ConnectorLock::create(o.lockDir), [&now] { return now; });
    cubit->start();
    QTimer pause;
    for (int i = 1; i <= o.ticks; ++i) {
        // Starting the timer again each round counts the pause from the end of the previous tick,
        // however long that tick took.
        pause.start(std::chrono::milliseconds(o.everyMs));
        co_await pause;
        // Moved before the tick, so the first tick already sees a time 30 seconds past the start.
        now = now.addSecs(30);
        co_await cubit->tick();
        std::printf("TICK %d %s\n", i, cubit->state().elsewhere ? "elsewhere" : "held");
        // Output to a pipe is buffered in blocks; without the flush a waiting reader could get the
        // lines only when the probe ends.
        std::fflush(stdout);
    }
    cubit->close();
    co_return 0;
}

// Turns the result of `run` into the exit code of the process by ending the event loop with it.
QCoro::Task<> runAndQuit(Options o)
{
    const int code = co_await run(std::move(o));
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    for (const char *name : {"api", "email", "password", "tally-port", "lock-dir", "ticks", "every-ms"})
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("value")});
    parser.process(app);
    Options o;
    o.api = parser.value(QStringLiteral("api"));
    o.email = parser.value(QStringLiteral("email"));
    o.password = parser.value(QStringLiteral("password"));
    // A missing or unreadable number becomes 0, which the check below turns away with exit code 2.
    o.tallyPort = parser.value(QStringLiteral("tally-port")).toInt();
    o.lockDir = parser.value(QStringLiteral("lock-dir"));
    if (parser.isSet(QStringLiteral("ticks")))
        o.ticks = parser.value(QStringLiteral("ticks")).toInt();
    if (parser.isSet(QStringLiteral("every-ms")))
        o.everyMs = parser.value(QStringLiteral("every-ms")).toInt();
    if (o.api.isEmpty() || o.email.isEmpty() || o.tallyPort <= 0 || o.lockDir.isEmpty()) {
        std::fprintf(stderr,
                     "connector_probe: --api, --email, --password, --tally-port and --lock-dir are needed\n");
        return 2;
    }
    // Queued so that it runs inside exec(): QCoreApplication::exit() has no effect before the loop
    // is running. The lambda holds its own copy of the options.
    QTimer::singleShot(0, &app, [o] { runAndQuit(o); });
    return app.exec();
}
