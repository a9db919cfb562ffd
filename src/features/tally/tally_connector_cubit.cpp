/*
 * Runs the Tally connector as a set of coroutines that read the current state, await Tally or the
 * server, and emit a changed copy. The timer's tick decides between a scheduled sync, syncing
 * newly opened companies and pushing queued entries; the public calls start the same inner runs by
 * hand. Outer operations take the PC lock and the busy guard, while the inner run functions expect
 * their caller to hold both. Each run carries the generation it began with, and a change of
 * sign-in or closing makes that number stale so the run stops. start() has to be called once to
 * load the settings and set the timer going.
 */
#include "features/tally/tally_connector_cubit.h"

#include "core/api_exception.h"
#include "core/api_result.h"
#include "core/id_stream.h"
#include "core/prefs_store.h"
#include "data/models/app_user.h"
#include "data/repositories/tally_repository.h"
#include "data/tally/tally_client.h"
#include "data/tally/tally_exception.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_run_guard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// A look at Tally every 30 seconds; a forced automatic sync at most every 30 minutes; a push of
// the queue at most every 60 seconds. The tick 30 seconds after a push therefore skips it, as 30
// is less than 60.
constexpr int kTickMs = 30000;
constexpr qint64 kForceEverySecs = 30 * 60;
constexpr qint64 kPushEverySecs = 60;

// Gives the text to show for a failure: a Tally error keeps its own message, and anything else is
// turned into an ApiException first, so the caller gets a message whatever was thrown.
QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TallyException &e) {
        return e.message();
    } catch (...) {
        return ApiException::from(std::current_exception()).message();
    }
}

} // namespace

// Holds the connector's busy guard for one operation; when it ends with nobody allowed any more, the lock
// is released (a sign-out during a run releases it only once the run has stopped).
class TallyConnectorCubit::Busy
{
public:
    explicit Busy(TallyConnectorCubit *cubit)
        : m_cubit(cubit)
    {
        m_cubit->m_busy = true;
    }
    // setSignIn and onClose leave the lock alone while m_busy is set, so this is the place where
    // it is given up in that case. The flag is cleared on every way out of a coroutine, early
    // returns and exceptions included.
    ~Busy()
    {
        m_cubit->m_busy = false;
        if (!m_cubit->m_signIn || m_cubit->isClosed())
            m_cubit->m_lock->release();
    }
    // A copy would clear the flag when it died, while the first guard's run was still going.
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    TallyConnectorCubit *m_cubit;
};

// An empty clock or client factory falls back to the system time and a real TallyClient. The timer
// is only prepared here; it starts with the first sign-in that setSignIn applies.
TallyConnectorCubit::TallyConnectorCubit(TallyRepository &repository, PrefsStore &prefs, IdStream &signIns,
                                         std::optional<QString> current, std::unique_ptr<ConnectorLock> lock,
                                         Clock clock, ClientFactory clients, QObject *parent)
    : Cubit(TallyConnectorState {}, parent)
    , m_repository(&repository)
    , m_prefs(&prefs)
    , m_signIns(&signIns)
    , m_signIn(std::move(current))
    , m_lock(std::move(lock))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_clients(clients ? std::move(clients) : ClientFactory([](const QString &host, int port) {
        return std::make_unique<TallyClient>(host, port);
    }))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_subscription = connect(m_signIns, &IdStream::changed, this,
                             [this](const std::optional<QString> &signIn) { setSignIn(signIn); });
}

TallyConnectorCubit::~TallyConnectorCubit()
{
    // Closing here, not in the base destructor, lets this class's onClose still run while the
    // timer, lock and client list exist.
    close();
}

bool TallyConnectorCubit::tallyAllowedFor(const AppUser *user)
{
    return user && !user->master && !user->isSalesman();
}

// The key joins user and firm, so user "5" moving from firm "8" to "9" changes "5|8" into "5|9"
// and counts as a new sign-in. Users who may not use the connector have no key, which the cubit
// treats as signed out.
std::optional<QString> TallyConnectorCubit::signInKey(const AppUser *user)
{
    if (!tallyAllowedFor(user))
        return std::nullopt;
    return user->id + QLatin1Char('|') + user->firmId;
}

void TallyConnectorCubit::onClose()
{
    // A check or sync waiting on Tally would keep the connector until Tally answers or times out.
    for (const QPointer<TallyClient> &client : std::exchange(m_clientsUnderWay, {})) {
        // The list was emptied before the loop, so anything cancel() sets off may touch
        // m_clientsUnderWay without disturbing the iteration. Clients already destroyed show up as
        // null and are passed over.
        if (client)
            client->cancel();
    }
    m_timer->stop();
    disconnect(m_subscription);
    ++m_generation;
    if (!m_busy)
        m_lock->release();
}

// Missing or unreadable settings leave the defaults in force. The settings are emitted before the
// sign-in is applied, because applying it checks Tally at once and needs the stored host and port.
void TallyConnectorCubit::start()
{
    const std::optional<QString> stored = m_prefs->read(QString::fromLatin1(TallyConnectorSettings::prefKey));
    if (stored) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
        if (doc.isObject()) {
            if (const auto settings = TallyConnectorSettings::fromJson(doc.object())) {
                auto s = state();
                s.settings = *settings;
                emit(std::move(s));
            }
        }
    }
    const std::optional<QString> now = m_signIn;
    // Emptied first so that setSignIn sees a change and runs its full path; passing the same value
    // it already held would skip the reset of the state.
    m_signIn.reset();
    setSignIn(now);
}

// Applies a sign-in or its absence. What was loaded for the previous one is cleared before the new
// load begins, so one firm's linked companies are not shown under another. The same value again
// clears nothing but still refreshes and restarts the timer.
void TallyConnectorCubit::setSignIn(const std::optional<QString> &signIn)
{
    if (isClosed())
        return;
    const bool changed = signIn != m_signIn;
    if (changed)
        ++m_generation; // a run under the previous sign-in stops before its next request
    m_signIn = signIn;
    m_timer->stop();
    if (changed) {
        auto s = state();
        s.linked.clear();
        s.progress.clear();
        s.errors.clear();
        s.loaded = false;
        s.error.reset();
        emit(std::move(s));
    }
    if (m_signIn) {
        refresh();
        m_timer->start();
    } else if (!m_busy) {
        m_lock->release();
    }
}

// The number matters as well as the sign-in: a user who signs out and back in moves it from, say,
// 3 to 5, so a run begun under 3 stops although the key is the same again.
bool TallyConnectorCubit::current(quint64 generation) const
{
    return !isClosed() && m_signIn && generation == m_generation;
}

// Tries to take the PC lock and publishes the outcome. Not held without a reason means another
// connector has it (`elsewhere`); a reason means the lock itself could not be checked, which is
// reported as lockError instead.
bool TallyConnectorCubit::own()
{
    const bool held = m_lock->tryAcquire();
    const QString reason = m_lock->error();
    auto s = state();
    s.elsewhere = !held && reason.isEmpty();
    s.lockError = reason.isEmpty()
        ? std::nullopt
        : std::optional<QString>(QStringLiteral("Cannot check the connector lock: ") + reason);
    emit(std::move(s));
    return held;
}

// The caller owns the client; the list keeps only a QPointer, which turns null when the client is
// destroyed. Those nulls are dropped on each call, so the list does not grow with every check.
std::unique_ptr<TallyClient> TallyConnectorCubit::tally() const
{
    std::unique_ptr<TallyClient> client = m_clients(state().settings.host, state().settings.port);
    m_clientsUnderWay.removeAll(nullptr);
    m_clientsUnderWay.append(client.get());
    return client;
}

// Both tasks are started before either is awaited, so a slow Tally does not delay the request to
// the server. It takes neither the busy guard nor the lock, since it only reads. Signed out, only
// Tally is checked.
QCoro::Task<> TallyConnectorCubit::refresh()
{
    auto self = selfAs<TallyConnectorCubit>();
    const quint64 generation = m_generation;
    auto check = checkTally(false);
    if (m_signIn) {
        auto load = loadLinked(generation);
        co_await std::move(check);
        co_await std::move(load);
    } else {
        co_await std::move(check);
    }
}

// Asks whether Tally runs, then for its version and companies. A quiet check skips the `checking`
// state, so the regular look does not make the display flicker.
QCoro::Task<> TallyConnectorCubit::checkTally(bool quiet)
{
    auto self = selfAs<TallyConnectorCubit>();
    if (!quiet) {
        auto s = state();
        s.connection = TallyConnection::checking;
        emit(std::move(s));
    }
    std::unique_ptr<TallyClient> client = tally();
    const bool running = co_await client->isRunning();
    if (isClosed())
        co_return;
    if (!running) {
        auto s = state();
        s.connection = TallyConnection::notRunning;
        s.tallyCompanies.clear();
        emit(std::move(s));
        co_return;
    }
    const std::optional<QString> version = co_await client->version();
    std::optional<QList<TallyCompanyInfo>> companies;
    std::optional<QString> failure;
    try {
        QList<TallyCompanyInfo> open = co_await client->companies();
        companies = std::move(open);
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    // The state is copied after the last await, not before, so whatever was emitted during the
    // wait is kept. The other coroutines here follow the same order.
    auto s = state();
    if (companies) {
        s.connection = TallyConnection::connected;
        s.version = version;
        s.tallyCompanies = std::move(*companies);
    } else {
        // Tally that answers but cannot list its companies is treated as not running, with an
        // empty list, so that no run works from an outdated one.
        s.connection = TallyConnection::notRunning;
        s.tallyCompanies.clear();
        s.error = failure;
    }
    emit(std::move(s));
}

QCoro::Task<> TallyConnectorCubit::loadLinked(quint64 generation)
{
    auto self = selfAs<TallyConnectorCubit>();
    auto pending = request(&TallyRepository::companies, m_repository);
    std::optional<QList<TallyCompany>> linked;
    std::optional<QString> failure;
    try {
        QList<TallyCompany> answer = co_await std::move(pending);
        linked = std::move(answer);
    } catch (...) {
        failure = ApiException::from(std::current_exception()).message();
    }
    if (!current(generation))
        co_return; // the answer belongs to a sign-in that is gone
    auto s = state();
    // Set on failure too: it marks that the first load has ended. The list held before stays in
    // place then, next to the error.
    s.loaded = true;
    if (linked) {
        s.linked = std::move(*linked);
        s.error.reset();
    } else {
        s.error = failure;
    }
    emit(std::move(s));
}

// One round, with three outcomes after the lock is held: a scheduled sync of everything, a sync of
// the companies opened since the last look, or a push of the queue. Without the lock it only
// refreshes what Tally has open.
QCoro::Task<> TallyConnectorCubit::tick()
{
    auto self = selfAs<TallyConnectorCubit>();
    if (!m_signIn || m_busy || state().syncing)
        co_return;
    Busy busy(this);
    const quint64 generation = m_generation;
    if (!own()) {
        co_await checkTally(true);
        co_return;
    }
    const QDateTime now = m_clock();
    if (due()) {
        // The first scheduled run is forced, later ones once 30 minutes have passed. With a
        // 10-minute interval, a forced run at 10:00 is followed by plain ones at 10:10 and 10:20
        // and a forced one at 10:30.
        const bool forced = !m_lastForced || m_lastForced->secsTo(now) >= kForceEverySecs;
        auto s = state();
        // Noted before the run, so a run that fails waits for its next turn instead of being tried
        // again on the next tick.
        s.lastAutoSync = now;
        emit(std::move(s));
        if (forced)
            m_lastForced = now;
        co_await runSyncAll(forced, generation);
        co_return;
    }
    // The guids known before the check are compared with those after it to find newly opened
    // companies. Tally being closed empties the list, so after it comes back its companies count
    // as new and are synced.
    QStringList noted;
    for (const TallyCompanyInfo &company : state().tallyCompanies)
        noted.append(company.guid);
    co_await checkTally(true);
    if (!current(generation))
        co_return;
    QList<TallyCompanyInfo> opened;
    for (const TallyCompanyInfo &company : state().tallyCompanies) {
        if (!noted.contains(company.guid) && !state().settings.isExcluded(company.guid))
            opened.append(company);
    }
    if (!opened.isEmpty()) {
        for (const TallyCompanyInfo &company : opened) {
            if (!current(generation))
                co_return;
            co_await syncOne(company, false, true, generation);
        }
        // syncOne updates only companies already in the linked list; this load brings in any that
        // were linked for the first time.
        co_await loadLinked(generation);
    } else if (!m_lastPush || m_lastPush->secsTo(now) >= kPushEverySecs) {
        // Uses the time taken at the start of the tick and is set before the push, so an attempt
        // that fails or finds Tally gone also waits out the minute.
        m_lastPush = now;
        co_await runSendQueued(generation);
    }
}

bool TallyConnectorCubit::due() const
{
    const TallyConnectorSettings &settings = state().settings;
    if (!settings.autoSync)
        return false;
    const QDateTime now = m_clock();
    const std::optional<QDateTime> &last = state().lastAutoSync;
    // Whole minutes are compared, rounded down: with a 15-minute interval, 899 seconds give 14 and
    // are not due, 900 give 15 and are. No earlier sync means due at once.
    if (!settings.atTime)
        return !last || last->secsTo(now) / 60 >= settings.intervalMinutes;
    const QTime at(settings.timeHour(), settings.timeMinute());
    if (!at.isValid())
        return false;
    // At a fixed time the sync is due once a day, from that moment on. Set to 18:30, it is due at
    // 20:00 if the last one was yesterday, and not if it ran today at 18:31.
    const QDateTime moment(now.date(), at);
    if (now < moment)
        return false;
    return !last || *last < moment;
}

QCoro::Task<> TallyConnectorCubit::syncAll(bool force)
{
    auto self = selfAs<TallyConnectorCubit>();
    // own() stands last because it takes the lock and emits a state; it is reached only when a run
    // could really begin.
    if (!m_signIn || m_busy || state().syncing || !own())
        co_return;
    Busy busy(this);
    co_await runSyncAll(force, m_generation);
}

QCoro::Task<> TallyConnectorCubit::runSyncAll(bool force, quint64 generation)
{
    auto self = selfAs<TallyConnectorCubit>();
    co_await checkTally(false);
    // A copy, because the state is replaced many times while the loop awaits. The settings, by
    // contrast, are read afresh for each company, so one excluded during the run is skipped when
    // its turn comes.
    const QList<TallyCompanyInfo> open = state().tallyCompanies;
    for (const TallyCompanyInfo &company : open) {
        if (!current(generation))
            co_return;
        if (state().settings.isExcluded(company.guid))
            continue;
        co_await syncOne(company, force, true, generation);
    }
    if (current(generation))
        co_await loadLinked(generation);
}

QCoro::Task<> TallyConnectorCubit::sendQueued()
{
    auto self = selfAs<TallyConnectorCubit>();
    if (!m_signIn || m_busy || state().syncing || state().connection != TallyConnection::connected || !own())
        co_return;
    Busy busy(this);
    co_await runSendQueued(m_generation);
}

// Pushes the server's waiting entries into each open, linked and not excluded company. The
// connection is tested again here because tick comes straight from a check that may have found
// Tally closed.
QCoro::Task<> TallyConnectorCubit::runSendQueued(quint64 generation)
{
    auto self = selfAs<TallyConnectorCubit>();
    if (state().connection != TallyConnection::connected)
        co_return;
    const QList<TallyCompanyInfo> open = state().tallyCompanies;
    for (const TallyCompanyInfo &company : open) {
        if (!current(generation))
            co_return;
        const TallyCompany *linked = state().linkedFor(company.guid);
        if (!linked || state().settings.isExcluded(company.guid))
            continue;
        // Copied out now: `linked` points into the state, and the setPushing call below replaces
        // that state.
        const QString companyId = linked->id;
        bool resync = false;
        setPushing(true);
        try {
            std::unique_ptr<TallyClient> client = tally();
            TallyRunGuard guard(*client, *m_repository, [this, generation] { return current(generation); });
            TallySync sync(guard, guard, 200, m_clock);
            TallyOutboxReport report = co_await sync.sendOutbox(company, companyId);
            // Once at least one entry has gone into Tally, the company is synced with force so the
            // server sees the result. That sync is told not to send first, as the outbox was
            // handled just now.
            resync = report.sent >= 1;
        } catch (...) {
            // dropped: the entries stay with the server for a later push
        }
        // Placed after the catch so the flag falls on failure too, and before the sync so pushing
        // and syncing are not shown together.
        setPushing(false);
        if (resync && current(generation))
            co_await syncOne(company, true, false, generation);
    }
}

void TallyConnectorCubit::setPushing(bool on)
{
    auto s = state();
    s.pushing = on;
    emit(std::move(s));
}

// Syncs one company on request, always forced. Tally is checked first, so a company opened a
// moment ago is found; one that is not open gets an error under its guid instead of a sync.
QCoro::Task<> TallyConnectorCubit::syncCompany(QString guid)
{
    auto self = selfAs<TallyConnectorCubit>();
    if (!m_signIn || m_busy || state().syncing || !own())
        co_return;
    Busy busy(this);
    const quint64 generation = m_generation;
    co_await checkTally(false);
    if (!current(generation))
        co_return;
    std::optional<TallyCompanyInfo> found;
    for (const TallyCompanyInfo &company : state().tallyCompanies) {
        if (company.guid == guid) {
            found = company;
            break;
        }
    }
    if (!found) {
        setCompanyError(
            guid, QStringLiteral("That company is not open in Tally. Open it in TallyPrime, then sync."));
        co_return;
    }
    co_await syncOne(*found, true, true, generation);
    if (current(generation))
        co_await loadLinked(generation);
}

void TallyConnectorCubit::setCompanyError(const QString &guid, const QString &message)
{
    auto s = state();
    s.errors.insert(guid, message);
    emit(std::move(s));
}

// Syncs a single company and does not throw for a failed exchange: the failure becomes the
// company's error, so a loop over several goes on to the next. With sendFirst the outbox goes
// before the sync, provided the company is already linked.
QCoro::Task<> TallyConnectorCubit::syncOne(TallyCompanyInfo info, bool force, bool sendFirst,
                                           quint64 generation)
{
    auto self = selfAs<TallyConnectorCubit>();
    {
        auto s = state();
        s.syncing = true;
        // Cleared before inserting, so the map holds the progress of just the company now being
        // synced.
        s.progress.clear();
        s.progress.insert(info.guid, TallySyncProgress {QStringLiteral("Starting"), 0.0});
        s.errors.remove(info.guid);
        emit(std::move(s));
    }
    const QString guid = info.guid;
    TallySync::Progress onProgress = [this, guid, generation](const TallySyncProgress &step) {
        if (!current(generation))
            return;
        auto s = state();
        s.progress.clear();
        s.progress.insert(guid, step);
        emit(std::move(s));
    };
    std::optional<QString> failure;
    std::optional<TallyCompany> answer;
    try {
        std::optional<QString> companyId;
        if (const TallyCompany *linked = state().linkedFor(guid))
            companyId = linked->id;
        std::unique_ptr<TallyClient> client = tally();
        TallyRunGuard guard(*client, *m_repository, [this, generation] { return current(generation); });
        TallySync sync(guard, guard, 200, m_clock);
        bool forced = force;
        if (sendFirst && companyId) {
            TallyOutboxReport report = co_await sync.sendOutbox(info, *companyId, onProgress);
            // Entries just written into Tally changed its books, so the sync that follows is
            // forced even if the caller did not ask for it.
            if (report.sent >= 1)
                forced = true;
        }
        TallyCompany synced = co_await sync.sync(info, forced, onProgress, state().version);
        answer = std::move(synced);
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    auto s = state();
    // Result and error are taken only if the sign-in still holds; the lines after this block run
    // regardless, since a `syncing` left set would keep every later tick and sync from starting.
    if (current(generation)) {
        if (answer) {
            for (TallyCompany &company : s.linked) {
                if (company.guid == answer->guid)
                    company = *answer;
            }
            // Sorted again because the answer may carry a changed name.
            std::sort(s.linked.begin(), s.linked.end(),
                      [](const TallyCompany &a, const TallyCompany &b) { return a.name < b.name; });
        }
        if (failure)
            s.errors.insert(guid, *failure);
    }
    s.syncing = false;
    s.progress.clear();
    emit(std::move(s));
}

QCoro::Task<> TallyConnectorCubit::setSyncing(QString guid, bool on)
{
    auto self = selfAs<TallyConnectorCubit>();
    TallyConnectorSettings settings = state().settings;
    // Removed before it may be appended, so a guid stands in the list at most once however often
    // the call is repeated.
    settings.excluded.removeAll(guid);
    if (!on)
        settings.excluded.append(guid);
    co_await saveSettings(std::move(settings));
}

// Deletes the server's copy first and changes this PC only after that has succeeded. If the
// outcome is unclear the server's list decides: still there, or not readable, throws the first
// error; gone counts as done.
QCoro::Task<> TallyConnectorCubit::unlink(TallyCompany company)
{
    auto self = selfAs<TallyConnectorCubit>();
    auto pending = request(&TallyRepository::unlink, m_repository, company.id);
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (!done) {
        if (!done.error().mayHaveLanded() || isClosed())
            throw done.error();
        // An unlink whose answer never came, or that the server failed on, may have been made: the linked
        // companies read again, and one the server no longer holds ends as an answered unlink does (else the
        // next round would link it again).
        auto reading = request(&TallyRepository::companies, m_repository);
        ApiResult<QList<TallyCompany>> held = co_await attempt(std::move(reading));
        if (!held || isClosed())
            throw done.error();
        for (const TallyCompany &c : held.value()) {
            if (c.id == company.id)
                throw done.error();
        }
    }
    // Excluding the guid comes before dropping the company from the list, because a company still
    // open in Tally would otherwise be synced, and so linked, again by the next round.
    co_await setSyncing(company.guid, false);
    auto s = state();
    s.linked.removeIf([&company](const TallyCompany &c) { return c.id == company.id; });
    emit(std::move(s));
}

// Puts the settings in force at once and takes them back if they cannot be written. `stored` is
// called once on each path, also when the connector was closed during the write, in which case no
// state is emitted.
QCoro::Task<> TallyConnectorCubit::saveSettings(TallyConnectorSettings settings,
                                                std::function<void(bool)> stored)
{
    auto self = selfAs<TallyConnectorCubit>();
    const TallyConnectorSettings before = state().settings;
    const bool moved = settings.host != before.host || settings.port != before.port;
    {
        auto s = state();
        s.settings = settings;
        emit(std::move(s));
    }
    bool failed = false;
    try {
        co_await m_prefs->write(QString::fromLatin1(TallyConnectorSettings::prefKey),
                                QString::fromUtf8(settings.toJson()));
    } catch (...) {
        failed = true;
    }
    if (isClosed()) {
        if (stored)
            stored(!failed);
        co_return;
    }
    const QString notStored = QStringLiteral("Could not save the Tally settings on this PC. Try again.");
    auto s = state();
    if (failed) {
        // What this PC does not hold is not in force: the settings stored stay, and the list says why.
        if (s.settings == settings)
            s.settings = before;
        s.error = notStored;
        emit(std::move(s));
        if (stored)
            stored(false);
        co_return;
    }
    // Clears just the message this function sets itself; an error from a check or load stays.
    if (s.error == notStored) {
        s.error.reset();
        emit(std::move(s));
    }
    if (stored)
        stored(true);
    // Reached only after a successful write, so a new host or port is checked once it is certain
    // to stay.
    if (moved)
        co_await checkTally(false);
}

} // namespace orvane

#include "moc_tally_connector_cubit.cpp"
