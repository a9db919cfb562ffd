#include "main/startup/app_services.h"

#include "core/change_bus.h"
#include "core/id_stream.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/prefs_store.h"
#include "core/response_cache.h"
#include "core/secure_store.h"
#include "core/sync_cubit.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "core/unsure_write_watch.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/location_repository.h"
#include "data/repositories/tally_repository.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_connector_cubit.h"
#include "features/tracking/tracking_cubit.h"
#include "platform/location/location_source.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "shared/design/theme_cubit.h"
#include "shell/sidebar_cubit.h"

namespace orvane {

namespace {

// The platform's position source, or a replayed NMEA file where the build names one (machines without a
// location service, such as a test desktop).
std::unique_ptr<LocationService> defaultLocationService()
{
    const QString replay = QStringLiteral(ORVANE_LOCATION_REPLAY);
    if (replay.isEmpty())
        return std::make_unique<LocationSource>();
    return std::make_unique<LocationSource>(
        QStringLiteral("nmea"),
        QVariantMap {{QStringLiteral("nmea.source"), QUrl::fromLocalFile(replay).toString()}});
}

} // namespace

AppServices::AppServices(std::unique_ptr<PrefsStore> prefs, std::unique_ptr<SecureStore> secrets, QUrl base,
                         ApiClient::Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_secrets(std::move(secrets))
{
    m_tokens = std::make_unique<TokenStore>(*m_secrets);
    m_cache = std::make_unique<ResponseCache>(*m_prefs, 120, 1500000);
    m_queue = std::make_unique<SyncQueue>(*m_prefs);
    m_client = std::make_unique<ApiClient>(*m_tokens, *m_cache, *m_queue, std::move(base), timeouts);
    m_bus = new ChangeBus(this);
    // A write whose answer never came may land later: the open lists read again once the service answers.
    new UnsureWriteWatch(*m_client, *m_bus, std::chrono::seconds(5), this);
    m_auth = std::make_unique<AuthRepository>(*m_client, *m_prefs);
    m_firm = std::make_unique<FirmRepository>(*m_client, *m_bus);
    m_items = std::make_unique<ItemsRepository>(*m_client, *m_bus);
    m_cashBank = std::make_unique<CashBankRepository>(*m_client, *m_bus);
    m_invoices = std::make_unique<InvoicesRepository>(*m_client, *m_bus);
    m_passcodes = std::make_unique<PasscodeStore>(*m_secrets);
    m_userIds = new IdStream(this);
    m_firmIds = new IdStream(this);
    m_tallySignIns = new IdStream(this);
    m_tallyRepository = std::make_unique<TallyRepository>(*m_client);
    m_locationService = defaultLocationService();
    m_location = std::make_unique<LocationRepository>(*m_client, *m_locationService);
}

void AppServices::useLocationService(std::unique_ptr<LocationService> location)
{
    m_locationService = std::move(location);
    m_location = std::make_unique<LocationRepository>(*m_client, *m_locationService);
}

AppServices::~AppServices()
{
    for (HolderBase *h : std::initializer_list<HolderBase *> {
             m_tracking.get(), m_tally.get(), m_sync.get(), m_firmCubit.get(), m_lock.get(), m_theme.get(),
             m_keyboard.get(), m_sidebar.get(), m_session.get()}) {
        if (h)
            h->close();
    }
}

void AppServices::start(const QString &startLocation)
{
    const bool masterStart = startLocation == QStringLiteral("/master");
    m_signInPage = masterStart ? startLocation : QStringLiteral("/login");
    // The session holder comes first: the keyboard preferences are the first to read it.
    m_session = std::make_shared<AuthBloc>(*m_auth, masterStart);
    connect(m_session.get(), &HolderBase::changed, this, &AppServices::sessionChanged);
    m_session->add(AuthStarted {});

    m_sidebar = std::make_shared<SidebarCubit>(*m_prefs);
    m_sidebar->load();
    m_keyboard = std::make_shared<KeyboardPrefsCubit>(*m_prefs, m_userIds);
    m_keyboard->loadFor(std::nullopt);
    m_theme = std::make_shared<ThemeCubit>(*m_prefs, m_userIds);
    m_theme->loadFor(std::nullopt);
    m_lock = std::make_shared<LockCubit>(*m_passcodes);
    m_lock->load();
    m_firmCubit = std::make_shared<FirmCubit>(*m_firm, *m_bus, m_session);
    m_sync = std::make_shared<SyncCubit>(*m_client, *m_prefs, *m_bus, *m_firmIds,
                                         [this] { return syncRefresh(); });
    m_sync->load();

    // One Tally connector for the life of the program, working while a user who may use it is signed in.
    const std::optional<QString> tallySignIn =
        TallyConnectorCubit::signInKey(m_session->state().currentUser());
    m_tallySignIns->push(tallySignIn);
    m_tally = std::make_shared<TallyConnectorCubit>(*m_tallyRepository, *m_prefs, *m_tallySignIns,
                                                    tallySignIn, ConnectorLock::create());
    connect(m_tally.get(), &HolderBase::changed, this, &AppServices::tallyChanged);
    m_tally->start();

    // Location tracking follows the current firm's setting from now until the program ends.
    m_tracking = std::make_shared<TrackingCubit>(*m_location, m_firmCubit);
}

// When a linked Tally company mirrors the signed-in user's firm and the session does not know it yet, the
// session is loaded again (once per firm, so a server that never marks the firm cannot loop it).
void AppServices::tallyChanged()
{
    const AppUser *user = m_session->state().currentUser();
    if (!user || user->fromTally || user->firmId.isEmpty() || m_tallyReloadedFor == user->firmId)
        return;
    for (const TallyCompany &company : m_tally->state().linked) {
        if (company.mirrorFirmId == user->firmId) {
            m_tallyReloadedFor = user->firmId;
            m_session->add(AuthStarted {});
            return;
        }
    }
}

void AppServices::sessionChanged()
{
    const AppUser *user = m_session->state().currentUser();
    m_userIds->push(user ? std::optional<QString>(user->id) : std::nullopt);
    m_firmIds->push(user ? std::optional<QString>(user->firmId) : std::nullopt);
    m_tallySignIns->push(TallyConnectorCubit::signInKey(user));
}

QCoro::Task<> AppServices::syncRefresh()
{
    co_await m_firm->get();
    co_await m_items->list(QStringLiteral("all"));
    co_await m_cashBank->accounts();
    co_await m_invoices->nextNumber(QStringLiteral("sale"));
}

} // namespace orvane

#include "moc_app_services.cpp"
