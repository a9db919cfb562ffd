#pragma once

#include "core/state/cubit.h"
#include "features/tally/tally_connector_state.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace orvane {

class ConnectorLock;
class IdStream;
class PrefsStore;
class TallyClient;
class TallyRepository;
struct AppUser;

// The one long-lived holder of the Tally connector. While a user who may use it is signed in, it looks at
// TallyPrime every 30 seconds, mirrors the open companies to the server on the schedule and pushes the
// server's waiting vouchers into Tally; one connector per PC works at a time (the connector lock), any other
// only watches. At most one sync or push runs at a time: a single busy guard covers a tick's check, push
// and syncs and every syncAll, syncCompany and sendQueued, and whatever finds it set does nothing.
class TallyConnectorCubit : public Cubit<TallyConnectorState>
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using ClientFactory = std::function<std::unique_ptr<TallyClient>(const QString &host, int port)>;

    // `signIns` carries the sign-in the connector works for (a user and firm that may use it) or none;
    // `current` is its value now. A run is bound to the sign-in it began with.
    TallyConnectorCubit(TallyRepository &repository, PrefsStore &prefs, IdStream &signIns,
                        std::optional<QString> current, std::unique_ptr<ConnectorLock> lock, Clock clock = {},
                        ClientFactory clients = {}, QObject *parent = nullptr);
    ~TallyConnectorCubit() override;

    // Whether this user may use the connector: signed in, neither the master administrator nor a salesman.
    static bool tallyAllowedFor(const AppUser *user);
    // The value of the sign-in stream for a user: their id and firm when allowed, none otherwise.
    static std::optional<QString> signInKey(const AppUser *user);

    // Reads the stored settings and applies the current sign-in.
    void start();
    // Checks TallyPrime and reloads the linked companies side by side.
    QCoro::Task<> refresh();
    // One look at the schedule; the 30-second timer calls it.
    QCoro::Task<> tick();
    // Whether the schedule wants a sync now.
    bool due() const;
    QCoro::Task<> syncAll(bool force);
    QCoro::Task<> sendQueued();
    QCoro::Task<> syncCompany(QString guid);
    QCoro::Task<> setSyncing(QString guid, bool on);
    // Removes a linked company from the server (a failure is thrown), then stops syncing it here.
    QCoro::Task<> unlink(TallyCompany company);
    // Stores the settings on this PC and puts them in force; `stored` hears whether they were stored, before
    // TallyPrime is checked again for a new host or port. Settings that cannot be stored are not put in
    // force, and the state's error says why.
    QCoro::Task<> saveSettings(TallyConnectorSettings settings, std::function<void(bool)> stored = {});

    // Whether a sync or push of this connector is under way (tests).
    bool busy() const { return m_busy; }

protected:
    void onClose() override;

private:
    class Busy;
    friend class Busy;

    void setSignIn(const std::optional<QString> &signIn);
    // Whether a run begun under `generation` may go on.
    bool current(quint64 generation) const;
    bool own();
    std::unique_ptr<TallyClient> tally() const;
    QCoro::Task<> checkTally(bool quiet);
    QCoro::Task<> loadLinked(quint64 generation);
    QCoro::Task<> runSyncAll(bool force, quint64 generation);
    QCoro::Task<> runSendQueued(quint64 generation);
    QCoro::Task<> syncOne(TallyCompanyInfo info, bool force, bool sendFirst, quint64 generation);
    void setCompanyError(const QString &guid, const QString &message);
    void setPushing(bool on);

    TallyRepository *m_repository;
    PrefsStore *m_prefs;
    IdStream *m_signIns;
    std::optional<QString> m_signIn;
    std::unique_ptr<ConnectorLock> m_lock;
    Clock m_clock;
    ClientFactory m_clients;
    // The clients handed out, so that closing ends their exchanges instead of waiting for Tally's answer.
    mutable QList<QPointer<TallyClient>> m_clientsUnderWay;
    QTimer *m_timer;
    QMetaObject::Connection m_subscription;
    std::optional<QDateTime> m_lastForced;
    std::optional<QDateTime> m_lastPush;
    quint64 m_generation = 0;
    bool m_busy = false;
};

} // namespace orvane
