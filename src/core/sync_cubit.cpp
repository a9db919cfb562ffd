/*
 * Loads the kept bills of the signed-in firm, sends them one after another on request, and
 * publishes every step as a fresh copy of the state. A firm change starts load(), which sets the
 * scope that sync() and noteQueued() read the queue by. Since each coroutine can be overtaken at a
 * co_await by a close, another load or a firm change, they check the closed flag, the load
 * revision or the scope before publishing. A minute timer rechecks whether the daily reminder is
 * due.
 */
#include "core/sync_cubit.h"

#include "core/api_client.h"
#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/id_stream.h"
#include "core/prefs_store.h"
#include "core/sync_queue.h"

#include <QJsonObject>
#include <QTimer>

namespace orvane {

namespace {

// Carries no zone offset, so load() parses the stored text back as local time.
const QString stampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
// Renumberings of one bill within a run: with 3, a bill is sent at most four times before its
// error is passed on.
constexpr int maxRenumberings = 3;

// For example, 1 sent and 2 refused gives "1 save sent · 2 refused by the server"; with none
// refused the second part is left out.
QString summaryOf(int sent, int refused)
{
    QString text = sent == 0 ? QStringLiteral("Nothing was waiting to be sent")
                             : QString::number(sent) + QLatin1Char(' ')
            + (sent == 1 ? QStringLiteral("save") : QStringLiteral("saves")) + QStringLiteral(" sent");
    if (refused > 0)
        text += QStringLiteral(" · ") + QString::number(refused) + QStringLiteral(" refused by the server");
    return text;
}

} // namespace

SyncCubit::SyncCubit(ApiClient &client, PrefsStore &prefs, ChangeBus &bus, IdStream &firmIds, Refresh refresh,
                     Clock clock, QObject *parent)
    : Cubit<SyncState>(SyncState {}, parent)
    , m_client(&client)
    , m_prefs(&prefs)
    , m_bus(&bus)
    , m_refresh(std::move(refresh))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_timer(new QTimer(this))
{
    m_onlineSubscription = connect(m_client, &ApiClient::onlineChanged, this, [this](bool online) {
        if (isClosed())
            return;
        SyncState next = state();
        next.online = online;
        emit(std::move(next));
    });
    m_firmSubscription = connect(&firmIds, &IdStream::changed, this, [this](const std::optional<QString> &) {
        if (isClosed())
            return;
        // Dropping the task does not stop the coroutine: load() runs on by itself and reports
        // through the state.
        auto task = load();
        Q_UNUSED(task);
    });
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, &SyncCubit::checkDaily);
    m_timer->start();
}

SyncCubit::~SyncCubit() = default;

QString SyncCubit::lastSyncKey(const QString &scope)
{
    return QStringLiteral("last-sync|") + scope;
}

void SyncCubit::onClose()
{
    m_timer->stop();
    disconnect(m_onlineSubscription);
    disconnect(m_firmSubscription);
}

QCoro::Task<> SyncCubit::load()
{
    auto self = selfAs<SyncCubit>();
    // Two quick firm changes overlap here: the first load holds revision 1, the second raises the
    // counter to 2, and the first then gives up instead of publishing the older firm.
    const quint64 rev = ++m_loadRev;
    ApiResult<QString> read = co_await attempt(m_client->scope());
    if (isClosed() || rev != m_loadRev)
        co_return; // a later load (another firm) took over
    if (!read) {
        // The firm is not known: no firm's bills are shown or sent, and the state says why.
        m_scope.clear();
        SyncState failed;
        failed.syncing = m_running;
        failed.online = m_client->online();
        failed.error = read.message();
        emit(std::move(failed));
        co_return;
    }
    const QString scope = read.value();
    m_scope = scope;
    std::optional<QDateTime> lastSync;
    if (const std::optional<QString> stored = m_prefs->read(lastSyncKey(scope))) {
        const QDateTime parsed = QDateTime::fromString(*stored, Qt::ISODateWithMs);
        if (parsed.isValid())
            lastSync = parsed.toLocalTime();
    }
    // Built from scratch, so the previous firm's error and result do not carry over; only a run
    // still under way is taken along. dailyDue starts false and checkDaily() corrects it at once.
    SyncState fresh;
    fresh.pending = m_client->queue().forScope(scope);
    fresh.lastSyncAt = lastSync;
    fresh.syncing = m_running;
    fresh.online = m_client->online();
    emit(std::move(fresh));
    checkDaily();
}

void SyncCubit::checkDaily()
{
    if (isClosed())
        return;
    const std::optional<QDateTime> &last = state().lastSyncAt;
    // Compares calendar days, not elapsed hours: a sync at 23:58 is due again at 00:00, and the
    // timer notices within about a minute. A firm with no recorded sync is due.
    const bool due = !last || last->toLocalTime().date() != m_clock().toLocalTime().date();
    // Publishes only when the answer changes, so most timer ticks cause no render.
    if (due == state().dailyDue)
        return;
    SyncState next = state();
    next.dailyDue = due;
    emit(std::move(next));
}

void SyncCubit::noteQueued()
{
    if (isClosed())
        return;
    SyncState next = state();
    next.pending = m_client->queue().forScope(m_scope);
    emit(std::move(next));
}

QCoro::Task<> SyncCubit::discard(QString id)
{
    auto self = selfAs<SyncCubit>();
    const ApiResult<void> removed = co_await attempt(m_client->queue().remove(id));
    // Runs first, also after a failed removal, so the list shows what the queue really holds
    // before the error is put on top.
    noteQueued();
    if (!removed && !isClosed()) {
        SyncState next = state();
        next.error = removed.message();
        emit(std::move(next));
    }
}

// Returns when the server has the bill and throws otherwise, which is how sync() tells the two
// apart. A number already taken is the one error handled here, by fetching the next number and
// sending again.
QCoro::Task<> SyncCubit::replayWithRenumbering(PendingSave entry)
{
    PendingSave current = std::move(entry);
    for (int renumberings = 0;; ++renumberings) {
        const ApiResult<void> replayed = co_await attempt(m_client->replay(current));
        if (replayed)
            co_return;
        const ApiException error = replayed.error();
        // Another login of the firm sent this bill already (its answer was lost on that device): it is
        // stored.
        if (error.code() == QLatin1String("already_saved"))
            co_return;
        const QJsonObject body = current.body.toObject();
        // An offline error says nothing about the number, and a body without a text number has
        // nothing to replace, so both go straight to the caller.
        const bool renumber = !error.offline() && current.body.isObject()
            && body.value(QStringLiteral("number")).isString()
            && error.message().contains(QStringLiteral("already used")) && renumberings < maxRenumberings;
        if (!renumber)
            throw error;
        const QJsonValue type = body.value(QStringLiteral("type"));
        const QString kind = type.isString() ? type.toString() : QStringLiteral("sale");
        QueryMap query;
        query.append({QStringLiteral("type"), kind});
        const QString path = QStringLiteral("/invoices/next-number");
        // Not wrapped in attempt(): a failure here leaves the method and is judged by sync() like
        // a failed send.
        const QJsonValue answer = co_await m_client->get(path, query);
        const QJsonValue number = answer.toObject().value(QStringLiteral("number"));
        QString text;
        // A JSON number goes through qint64 because QString::number on a double keeps six
        // significant digits: 1234567 would become "1.23457e+06".
        if (number.isString())
            text = number.toString();
        else if (number.isDouble())
            text = QString::number(static_cast<qint64>(number.toDouble()));
        else
            throw ApiException(QStringLiteral("The server did not give a new bill number."));
        QJsonObject renumbered = body;
        renumbered.insert(QStringLiteral("number"), text);
        current.body = renumbered; // same id, so the same idempotency key
        // Kept as it goes out: should its answer be lost, the next run sends the very bill the server may
        // have stored, which the server answers again only for the same body.
        co_await m_client->queue().update(current);
    }
}

QCoro::Task<> SyncCubit::sync()
{
    auto self = selfAs<SyncCubit>();
    // The flag is set before the first co_await, so a second call made during a run returns
    // without sending anything twice.
    if (m_running || isClosed())
        co_return;
    m_running = true;
    {
        SyncState next = state();
        next.syncing = true;
        next.error.reset();
        next.lastResult.reset();
        emit(std::move(next));
    }
    const QString scope = m_scope;
    // A snapshot: bills added while the run is under way wait for the next one.
    const QList<PendingSave> entries = m_client->queue().forScope(scope);
    int sent = 0;
    std::optional<QString> stop;

    for (const PendingSave &entry : entries) {
        // The exception is carried out of the handler because C++ allows no co_await inside a
        // catch block, and recording a refusal below has to await the queue.
        std::exception_ptr failure;
        try {
            co_await replayWithRenumbering(entry);
            co_await m_client->queue().remove(entry.id);
            ++sent;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        const ApiException error = ApiException::from(failure);
        if (!error.refusal()) {
            // No connection, a lapsed session, a server fault, a slow answer or a company switch: the bill
            // was not refused, so it stays as it is and the run ends.
            stop = error.message();
            break;
        }
        PendingSave refused = entry;
        refused.error = error.message();
        refused.attempts += 1;
        const ApiResult<void> stored = co_await attempt(m_client->queue().update(refused));
        if (!stored) {
            stop = stored.message();
            break;
        }
    }

    // Skipped after a stop. Only a transient refresh failure turns into one; after another kind
    // the run still counts as completed.
    if (!stop && m_refresh) {
        const ApiResult<void> refreshed = co_await attempt(m_refresh);
        if (!refreshed) {
            if (refreshed.error().transient())
                stop = refreshed.message();
        }
    }

    // Cleared before the early returns below, so neither a closed holder nor a firm change leaves
    // the flag set.
    m_running = false;
    if (isClosed())
        co_return;
    if (scope != m_scope) {
        // Another firm was loaded meanwhile: its state stands; this run records nothing for it.
        SyncState next = state();
        next.syncing = false;
        emit(std::move(next));
        co_return;
    }

    // lastSyncAt and dailyDue stay as they were, so a run cut short does not settle the day's
    // reminder.
    if (stop) {
        SyncState next = state();
        next.syncing = false;
        next.pending = m_client->queue().forScope(scope);
        next.error = stop;
        emit(std::move(next));
        co_return;
    }

    const QDateTime now = m_clock().toLocalTime();
    const ApiResult<void> stamped =
        co_await attempt(m_prefs->write(lastSyncKey(scope), now.toString(stampFormat)));
    // Comes before the closed check: the bills were stored on the server, so other screens must
    // reread even if this holder was closed during the write above.
    if (sent > 0)
        m_bus->publish({DataTopic::invoices, DataTopic::items, DataTopic::parties, DataTopic::accounts,
                        DataTopic::payments});
    if (isClosed())
        co_return;
    SyncState next = state();
    next.pending = m_client->queue().forScope(scope);
    // Counted from the bills still kept, where a refusal is marked by its error.
    int refused = 0;
    for (const PendingSave &p : std::as_const(next.pending))
        refused += p.error ? 1 : 0;
    next.syncing = false;
    next.lastSyncAt = now;
    next.dailyDue = false;
    next.online = true;
    next.lastResult = summaryOf(sent, refused);
    // The run itself completed, so the new sync time is shown even when it could not be written to
    // the preferences.
    if (!stamped)
        next.error = stamped.message();
    emit(std::move(next));
}

} // namespace orvane

#include "moc_sync_cubit.cpp"
