#pragma once

#include <QJsonObject>
#include <QString>

#include <QtGlobal>

#include <functional>
#include <memory>

namespace orvane::devserver {

class ImportProgress;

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
    // Businesses registered from one client address within an hour at most; further registrations from it are
    // refused with 429 until the oldest of them is an hour old. 0 sets no bound.
    int registrationsPerHour = 20;
};

// The Tally outbox: a claimed job not reported within `reclaimAfterMs` can be claimed again; the route that
// queues jobs by hand answers only when `testRoutes` is on.
struct TallyLimits
{
    qint64 reclaimAfterMs = 10 * 60 * 1000;
    bool testRoutes = false;
};

// How many connections the HTTP front keeps, how long a request may take to arrive and how much of the
// service's memory and disk the request bodies on their way in may take.
struct ConnectionLimits
{
    // Connections open at most at once, and at most from one client address; further ones from an address at
    // its bound are closed on arrival. When all are taken, one from the address that holds the most is closed
    // to make room for one from an address that holds fewer (one that waits on its client rather than one
    // being answered). A connection whose request is refused stops counting at once.
    int maxConnections = 512;
    int maxPerAddress = 64;
    // A request head (request line and headers) must be complete this long after its first byte arrives.
    int headDeadlineMs = 10 * 1000;
    // A request body must be complete this long after its head, and a second later for each
    // `minBodyBytesPerSecond` bytes of it that arrived: a body sent a byte now and then holds its connection
    // no longer than that, however large it says it is, while a large one that keeps coming is taken.
    int bodyDeadlineMs = 10 * 1000;
    qint64 minBodyBytesPerSecond = 8 * 1024;
    // A body kept in a file keeps its room there while it arrives at a rate a slow real line meets, averaged
    // since its head: `minSpooledBytesPerSecond` for each second of it but its first `spooledPauseMs`, which
    // leave room for the pauses of a mobile hand-over. One slower than that is not refused while it is in no
    // one's way; when another request finds no room for its body, the room of such slow bodies is taken
    // back, the slowest first (refused with 408). 32 KiB/s (256 kbit/s) is below the uplink of a rural line
    // (384 kbit/s), over which a company's backup of 30 MiB arrives in 11 minutes.
    qint64 minSpooledBytesPerSecond = 32 * 1024;
    int spooledPauseMs = 60 * 1000;
    // Bodies larger than this are kept in a temporary file in `spoolDirectory` as they arrive, not in memory
    // (LocalService leaves an empty one to the folder beside its database, LocalService::bodiesFolderOf);
    // bodies up to this size are held in memory and never refused for want of room (a connection holds one at
    // a time, so they are bounded by the connections).
    qint64 spoolAboveBytes = 256 * 1024;
    QString spoolDirectory;
    // Request bodies held in memory at most across the service, each from its first byte until its answer is
    // made (a body kept in a file counts once it is read whole to be handled): a larger one that would have
    // to be read past that, or past the share of its login or of its client address, is refused with 503.
    // Small bodies count, but are never refused.
    qint64 maxBodyMemoryBytes = 256LL * 1024 * 1024;
    qint64 maxBodyMemoryPerAccountBytes = 128LL * 1024 * 1024;
    qint64 maxBodyMemoryPerAddressBytes = 128LL * 1024 * 1024;
    // Request bodies kept in temporary files at most across the service, and of one login and of one client
    // address (an IPv6 address by its /64, which one client is given whole), counted as their bytes arrive
    // (not as their heads announce them); past that, a body is refused with 503. Of the whole, the room of
    // one restore (`spoolKeptFreeBytes`) is kept for a login and an address that hold none of it yet: the
    // others fill the rest at most. One login holds one restore's body at a time however many companies it
    // makes, and one address one as well: seven addresses fill what is not kept at the most, and another
    // company's restore still finds the kept room.
    qint64 maxSpooledBytes = 1024LL * 1024 * 1024;
    qint64 maxSpooledPerAccountBytes = 128LL * 1024 * 1024;
    qint64 maxSpooledPerAddressBytes = 128LL * 1024 * 1024;
    qint64 spoolKeptFreeBytes = 128LL * 1024 * 1024;
};

// The limits the service holds every client to.
struct ServiceLimits
{
    // Any request body; uploads are at most 5 MiB of file, about 7 MiB in Base64.
    qint64 maxBodyBytes = 16 * 1024 * 1024;
    // The body of a restore, which carries a whole company's backup.
    qint64 maxRestoreBytes = 128 * 1024 * 1024;
    // The body of an import ("/parties/import", "/items/import"): the most records one takes (100,000) as
    // the program sends them from the widest files it reads.
    qint64 maxImportBytes = 128 * 1024 * 1024;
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
    // The database's write-ahead log: once it holds more than this, it is folded into the database whole and
    // started over as soon as the reads that use it have ended (the writes waiting for that a moment), and
    // its file is cut back to this size; so it stays near this size under steady writes and reads.
    qint64 walBytes = 64LL * 1024 * 1024;
    ConnectionLimits connections;
    ThrottleLimits signIn;
    TallyLimits tally;
    // The folder the backups kept on the server ("/backups") are kept in, a file each, written beside the
    // writes rather than by one of them; empty keeps them in the database. LocalService leaves an empty one
    // to the folder beside its database (LocalService::keptBackupsFolderOf).
    QString keptBackupDirectory;
    // The Google client id that copies backups to Drive; none leaves Drive copies unconfigured.
    QString driveClientId;
    // Answer the route that breaks an item's stock figure on purpose (for trying the data checks).
    bool utilityTestRoutes = false;
    // Answer the knobs that mark a payment link paid and sign a made-up Google account in (integrations).
    bool integrationTestRoutes = false;
    // Rows a part of long work changes at most before it is committed (LongWork).
    qint64 longWorkPartRows = 8192;
    // Called each time long work has done a part: a restore or an import on its thread after committing a
    // part of what it stores or takes back, with the turn to write given up; the whole backup on its reader
    // after reading its first table. Tests hold the work there.
    std::function<void()> longWorkPartDone;
    // Called each time long work that failed has taken back a share of what it had committed, with the turn
    // to write given up. Tests hold the taking back there.
    std::function<void()> longWorkTakenBackPart;
    // Called on the thread of writes each time writes have taken the turn to write, before they write. Tests
    // hold the turn there.
    std::function<void()> writeTurnTaken;
    // Called on a reader once the read of a request has begun, before the request is answered. Tests hold the
    // read there.
    std::function<void()> readBegun;
    // Called on the service's thread as a sign-in that writes nothing is answered from a read, once the read
    // has begun. Tests make the read fail there.
    std::function<void()> signInReadBegun;
    // Called on the service's thread when the caller of long work under way went away; an import is then
    // given up at its next step. Tests wait for it.
    std::function<void()> longWorkCallerGone;
    // Called on the long work's thread with the answer of long work that failed (with what taking it back
    // kept, "kept"), also when its caller went away and never reads it. Tests read it there.
    std::function<void(const QJsonObject &answer)> longWorkFailed;
    // How far the imports under way have come, shared by the service's threads; the service makes it when
    // none is given.
    std::shared_ptr<ImportProgress> importProgress;
};

} // namespace orvane::devserver
