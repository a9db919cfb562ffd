#pragma once

#include "core/api_client.h"

#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <memory>

namespace orvane {

class AuthBloc;
class AuthRepository;
class CashBankRepository;
class ChangeBus;
class FirmCubit;
class FirmRepository;
class IdStream;
class InvoicesRepository;
class ItemsRepository;
class KeyboardPrefsCubit;
class LocationRepository;
class LocationService;
class LockCubit;
class PasscodeStore;
class PrefsStore;
class ResponseCache;
class SecureStore;
class SidebarCubit;
class SyncCubit;
class SyncQueue;
class TallyConnectorCubit;
class TallyRepository;
class ThemeCubit;
class TokenStore;
class TrackingCubit;

// What start-up creates once and keeps for the life of the program: the device stores, the one REST client,
// the change bus, the session's repositories and the long-lived state holders, in that order. The pages'
// own repositories belong to their areas (AppContext::area).
class AppServices : public QObject
{
    Q_OBJECT

public:
    // `prefs` is the opened preference store; `secrets` the secure store.
    AppServices(std::unique_ptr<PrefsStore> prefs, std::unique_ptr<SecureStore> secrets, QUrl base,
                ApiClient::Timeouts timeouts = {}, QObject *parent = nullptr);
    ~AppServices() override;

    // Creates the holders in their order and starts their first loads (the session restore among them).
    // `startLocation` is the first location the program asks for: a start on the master sign-in ("/master")
    // restores only a master administrator's session, and every sign-out leads back to that page.
    void start(const QString &startLocation = QStringLiteral("/"));
    // Where a signed-out user is sent: the master sign-in in a master start, else the sign-in page.
    const QString &signInPage() const { return m_signInPage; }
    // The device's location service the tracking uses; call before start() (the platform's by default).
    void useLocationService(std::unique_ptr<LocationService> location);

    // After a sync run: fetches the firm, the items, the bank accounts and the next sale number again, one
    // after another, so the offline cache holds fresh copies; the first failure ends it.
    QCoro::Task<> syncRefresh();

    PrefsStore &prefs() const { return *m_prefs; }
    SecureStore &secrets() const { return *m_secrets; }
    ApiClient &client() const { return *m_client; }
    ChangeBus &bus() const { return *m_bus; }
    AuthRepository &authRepository() const { return *m_auth; }
    FirmRepository &firmRepository() const { return *m_firm; }
    InvoicesRepository &invoicesRepository() const { return *m_invoices; }

    const std::shared_ptr<AuthBloc> &session() const { return m_session; }
    const std::shared_ptr<SidebarCubit> &sidebar() const { return m_sidebar; }
    const std::shared_ptr<KeyboardPrefsCubit> &keyboard() const { return m_keyboard; }
    const std::shared_ptr<ThemeCubit> &theme() const { return m_theme; }
    const std::shared_ptr<LockCubit> &lock() const { return m_lock; }
    const std::shared_ptr<FirmCubit> &firm() const { return m_firmCubit; }
    const std::shared_ptr<SyncCubit> &sync() const { return m_sync; }
    const std::shared_ptr<TallyConnectorCubit> &tally() const { return m_tally; }
    const std::shared_ptr<TrackingCubit> &tracking() const { return m_tracking; }
    LocationRepository &locationRepository() const { return *m_location; }

    // A calm word for the sign-in page about this device (no secure credential store), or empty.
    const QString &signInNotice() const { return m_signInNotice; }
    void setSignInNotice(const QString &notice) { m_signInNotice = notice; }

private:
    QString m_signInNotice;
    QString m_signInPage = QStringLiteral("/login");
    void sessionChanged();
    void tallyChanged();

    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<SecureStore> m_secrets;
    std::unique_ptr<TokenStore> m_tokens;
    std::unique_ptr<ResponseCache> m_cache;
    std::unique_ptr<SyncQueue> m_queue;
    std::unique_ptr<ApiClient> m_client;
    ChangeBus *m_bus;
    std::unique_ptr<AuthRepository> m_auth;
    std::unique_ptr<FirmRepository> m_firm;
    std::unique_ptr<ItemsRepository> m_items;
    std::unique_ptr<CashBankRepository> m_cashBank;
    std::unique_ptr<InvoicesRepository> m_invoices;
    std::unique_ptr<PasscodeStore> m_passcodes;
    std::unique_ptr<TallyRepository> m_tallyRepository;
    std::unique_ptr<LocationService> m_locationService;
    std::unique_ptr<LocationRepository> m_location;
    IdStream *m_userIds;
    IdStream *m_firmIds;
    IdStream *m_tallySignIns;
    QString m_tallyReloadedFor; // the firm whose mirror last made the session load again

    std::shared_ptr<AuthBloc> m_session;
    std::shared_ptr<SidebarCubit> m_sidebar;
    std::shared_ptr<KeyboardPrefsCubit> m_keyboard;
    std::shared_ptr<ThemeCubit> m_theme;
    std::shared_ptr<LockCubit> m_lock;
    std::shared_ptr<FirmCubit> m_firmCubit;
    std::shared_ptr<SyncCubit> m_sync;
    std::shared_ptr<TallyConnectorCubit> m_tally;
    std::shared_ptr<TrackingCubit> m_tracking;
};

} // namespace orvane
