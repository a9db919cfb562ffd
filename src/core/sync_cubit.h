#pragma once

#include "core/state/cubit.h"
#include "core/sync_state.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>

class QTimer;

namespace orvane {

class ApiClient;
class ChangeBus;
class IdStream;
class PrefsStore;

// Sends the point-of-sale bills kept on the device when the user asks, refreshes what the till works from,
// and keeps the daily reminder: a sync is due each day until one completed for the signed-in firm.
class SyncCubit : public Cubit<SyncState>
{
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<>()>;
    using Clock = std::function<QDateTime()>;

    SyncCubit(ApiClient &client, PrefsStore &prefs, ChangeBus &bus, IdStream &firmIds, Refresh refresh,
              Clock clock = {}, QObject *parent = nullptr);
    ~SyncCubit() override;

    QCoro::Task<> load();
    QCoro::Task<> sync();
    void noteQueued();
    QCoro::Task<> discard(QString id);
    // Evaluates the daily reminder; the 60-second timer calls it.
    void checkDaily();

    static QString lastSyncKey(const QString &scope);

protected:
    void onClose() override;

private:
    QCoro::Task<> replayWithRenumbering(PendingSave entry);

    ApiClient *m_client;
    PrefsStore *m_prefs;
    ChangeBus *m_bus;
    Refresh m_refresh;
    Clock m_clock;
    QString m_scope;
    QTimer *m_timer;
    QMetaObject::Connection m_onlineSubscription;
    QMetaObject::Connection m_firmSubscription;
    quint64 m_loadRev = 0;
    bool m_running = false;
};

} // namespace orvane
