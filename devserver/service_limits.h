#pragma once

#include <QString>

#include <QtGlobal>

#include <functional>

namespace orvane::devserver {

// How failed sign-ins are slowed down. Failures are counted per e-mail and per client address; once a key
// has `free…` failures, sign-ins for it are refused with 429 for `firstLockMs`, doubling with each further
// failure up to `maxLockMs`. A key's failures are forgotten `forgetMs` after its last one, and a sign-in
// that succeeds clears its e-mail's count (never the address's).
struct ThrottleLimits
{
    bool enabled = true;
    int freePerEmail = 5;
    int freePerAddress = 20;
    qint64 firstLockMs = 1000;
    qint64 maxLockMs = 15 * 60 * 1000;
    qint64 forgetMs = 15 * 60 * 1000;
};

// The Tally outbox: a claimed job not reported within `reclaimAfterMs` can be claimed again; the route that
// queues jobs by hand answers only when `testRoutes` is on.
struct TallyLimits
{
    qint64 reclaimAfterMs = 10 * 60 * 1000;
    bool testRoutes = false;
};

// How many connections the HTTP front keeps and how long a request head may take to arrive.
struct ConnectionLimits
{
    // Connections open at most at once, and at most from one client address; further ones are closed on
    // arrival.
    int maxConnections = 512;
    int maxPerAddress = 64;
    // A request head (request line and headers) must be complete this long after its first byte arrives.
    int headDeadlineMs = 10 * 1000;
};

// The limits the service holds every client to.
struct ServiceLimits
{
    // Any request body; uploads are at most 5 MiB of file, about 7 MiB in Base64.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // The body of a restore, which carries a whole company's backup.
    qint64 maxRestoreBytes = 128 * 1024 * 1024;
    // Threads that hash passwords (≈ 230 ms each) away from the thread that answers requests; 0 picks
    // half the processor's threads, between 1 and 4.
    int passwordThreads = 0;
    // Password jobs waiting or running at most; further sign-ins are refused with 429 until some end.
    int maxPendingPasswordJobs = 64;
    // Threads that answer reads (lists, look-ups, summaries, search) on their own database connections, so
    // that a slow read neither holds the others nor the writes; 0 picks half the processor's threads, between
    // 1 and 4; below 0 answers every request on the one thread.
    int readerThreads = 0;
    // The body of a request anyone may send without signing in (sign-in and registration).
    qint64 maxOpenBodyBytes = 64 * 1024;
    ConnectionLimits connections;
    ThrottleLimits signIn;
    TallyLimits tally;
    // The Google client id that copies backups to Drive; none leaves Drive copies unconfigured.
    QString driveClientId;
    // Answer the route that breaks an item's stock figure on purpose (for trying the data checks).
    bool utilityTestRoutes = false;
    // Answer the knobs that mark a payment link paid and sign a made-up Google account in (integrations).
    bool integrationTestRoutes = false;
    // Called each time long work has done a part: a restore or an import on its thread after committing a
    // part of what it stores, with the turn to write given up; the whole backup on its reader after reading
    // its first table. Tests hold the work there.
    std::function<void()> longWorkPartDone;
};

} // namespace orvane::devserver
