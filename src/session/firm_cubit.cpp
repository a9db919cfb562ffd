/*
 * Keeps the firm in step with the session: a change of company clears it and loads anew, and a
 * firm message on the bus reloads it. load() numbers its requests, and only the newest answer for
 * the present company is published.
 */
#include "session/firm_cubit.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/firm_repository.h"
#include "session/auth_bloc.h"

namespace orvane {

namespace {

std::optional<QString> firmIdOf(const AuthState &state)
{
    if (const AppUser *user = state.currentUser())
        return user->firmId;
    return std::nullopt;
}

} // namespace

FirmCubit::FirmCubit(FirmRepository &repository, ChangeBus &bus, std::shared_ptr<AuthBloc> session,
                     QObject *parent)
    : Cubit(std::nullopt, parent)
    , m_repository(&repository)
    , m_session(std::move(session))
{
    m_busSub = bus.on({DataTopic::firm}, this, [this](DataTopic) { load(); });
    m_authSub = connect(m_session.get(), &HolderBase::changed, this, &FirmCubit::sessionChanged);
    m_firmId = firmIdOf(m_session->state());
    // The first load runs once the holder is owned (a member coroutine keeps its owner alive).
    if (m_firmId)
        QMetaObject::invokeMethod(
            this, [this] { load(); }, Qt::QueuedConnection);
}

void FirmCubit::onClose()
{
    QObject::disconnect(m_busSub);
    QObject::disconnect(m_authSub);
}

void FirmCubit::sessionChanged()
{
    const std::optional<QString> id = firmIdOf(m_session->state());
    // The session also changes on a rename or a re-check; with the same company the loaded firm
    // stays.
    if (id == m_firmId)
        return;
    m_firmId = id;
    // Whatever is still loading belongs to the old company.
    ++m_request;
    emit(std::nullopt);
    if (id)
        load();
}

QCoro::Task<> FirmCubit::load()
{
    auto self = selfAs<FirmCubit>();
    // If load 1 is still waiting when load 2 starts, m_request is 2 and the answer to load 1 is
    // dropped.
    const quint64 request = ++m_request;
    const std::optional<QString> firmId = m_firmId;
    ApiResult<Firm> firm = co_await attempt(m_repository->get());
    if (!firm)
        co_return; // the last firm stays
    if (isClosed() || request != m_request || firmId != m_firmId)
        co_return;
    // With nobody signed in the answer is dropped, since the bus can call load() then too.
    // Differing ids are refused, but an empty id on either side cannot be compared and passes.
    if (!firmId || (!firmId->isEmpty() && !firm->id.isEmpty() && firm->id != *firmId))
        co_return;
    emit(std::move(firm.value()));
}

FirmSettings settingsOf(const FirmCubit *firm)
{
    if (!firm || !firm->state())
        return FirmSettings {};
    return firm->state()->settings;
}

std::function<QString()> firmNameReader(std::shared_ptr<FirmCubit> firm)
{
    // The lambda shares ownership, so the holder lives as long as the reader does.
    return [firm = std::move(firm)] {
        return firm && firm->state() ? firm->state()->name : QString();
    };
}

} // namespace orvane

#include "moc_firm_cubit.cpp"
