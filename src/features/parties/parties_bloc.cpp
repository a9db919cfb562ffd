/*
 * Keeps the parties list, its filters and the chosen party in one state, and answers events by
 * emitting a changed copy of it. A request and a change announcement both run loadList, which
 * settles the selection and then awaits loadTransactions; choosing a party runs loadTransactions
 * alone. After each wait the state is read anew, because search, group or selection may have moved
 * in the meantime.
 */
#include "features/parties/parties_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/state/overloaded.h"
#include "data/repositories/parties_repository.h"

namespace orvane {

PartiesBloc::PartiesBloc(PartiesRepository &parties, ChangeBus *bus, std::optional<QString> open,
                         QObject *parent)
    : Bloc(PartiesState {}, parent)
    , m_parties(&parties)
{
    PartiesState start;
    start.selectedId = std::move(open);
    // The wanted id goes in unchecked; loadList compares it with the loaded parties later.
    emit(std::move(start));
    if (bus) {
        m_subscription = bus->on({DataTopic::parties, DataTopic::invoices, DataTopic::payments}, this,
                                 [this](DataTopic) { add(PartiesChanged {}); });
    }
}

void PartiesBloc::onClose()
{
    // Without a bus the connection is empty and this does nothing.
    QObject::disconnect(m_subscription);
}

void PartiesBloc::dispatch(PartiesEvent event)
{
    std::visit(Overloaded {
                   [this](const PartiesRequested &) {
                       // The coroutine starts at once and runs on after its task object is
                       // dropped.
                       auto task = loadList();
                       Q_UNUSED(task);
                   },
                   [this](const PartiesChanged &) {
                       auto task = loadList();
                       Q_UNUSED(task);
                   },
                   [this](const PartiesSearchChanged &e) {
                       auto s = state();
                       s.search = e.text;
                       s.error.reset();
                       emit(std::move(s));
                   },
                   [this](const PartiesGroupChanged &e) {
                       auto s = state();
                       s.groupId = e.groupId;
                       s.error.reset();
                       emit(std::move(s));
                   },
                   [this](const PartySelected &e) { select(e.id); },
               },
               event);
}

QCoro::Task<> PartiesBloc::loadList()
{
    auto self = selfAs<PartiesBloc>();
    // Only an empty list turns to loading; on a reload the rows held stay in view until the answer
    // comes.
    if (state().parties.isEmpty()) {
        auto loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    auto pending = request([this] { return m_parties->list(); });
    ApiResult<QList<Party>> loaded = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    auto next = state();
    if (!loaded) {
        // The parties already held stay.
        next.status = LoadStatus::failure;
        next.error = loaded.message();
        emit(std::move(next));
        co_return;
    }
    const QList<Party> &parties = loaded.value();
    std::optional<QString> selection;
    if (next.selectedId) {
        for (const Party &party : parties) {
            if (party.id == *next.selectedId) {
                selection = next.selectedId;
                break;
            }
        }
    }
    // With "b" selected and a, c loaded, the choice falls to a; an empty list leaves none. It must
    // be settled before loaded.value() is moved from below, as `parties` refers to it.
    if (!selection && !parties.isEmpty())
        selection = parties.first().id;
    next.status = LoadStatus::success;
    next.setParties(std::move(loaded.value()));
    if (selection != next.selectedId) {
        // The shown party is gone: its rows go with it rather than stand under another party's name.
        next.txnStatus = LoadStatus::loading;
        next.txns.clear();
    }
    next.selectedId = selection;
    next.error.reset();
    emit(std::move(next));
    co_await loadTransactions();
}

QCoro::Task<> PartiesBloc::loadTransactions()
{
    auto self = selfAs<PartiesBloc>();
    // A copy, so that the answer can be compared with the selection of that later moment.
    const std::optional<QString> id = state().selectedId;
    if (!id) {
        auto none = state();
        none.txnStatus = LoadStatus::success;
        none.txns.clear();
        none.error.reset();
        emit(std::move(none));
        co_return;
    }
    const QString partyId = *id;
    // The lambda refers to partyId, which lives in the coroutine's frame across the wait.
    auto pending = request([this, &partyId] { return m_parties->transactions(partyId); });
    ApiResult<QList<PartyTxn>> loaded = co_await attempt(std::move(pending));
    // Dropped when another party was selected meanwhile.
    if (isClosed() || state().selectedId != id)
        co_return;
    auto next = state();
    if (loaded) {
        next.txnStatus = LoadStatus::success;
        next.txns = std::move(loaded.value());
        next.error.reset();
    } else {
        next.txnStatus = LoadStatus::failure;
        next.error = loaded.message();
    }
    emit(std::move(next));
}

void PartiesBloc::select(const QString &id)
{
    // After a failure the same party passes this check, so choosing it again retries.
    if (state().selectedId == id && state().txnStatus == LoadStatus::success)
        return;
    auto next = state();
    next.selectedId = id;
    next.txnStatus = LoadStatus::loading;
    next.txns.clear();
    next.error.reset();
    // The new id must be in the state before loading starts, since loadTransactions reads it from
    // there.
    emit(std::move(next));
    auto task = loadTransactions();
    Q_UNUSED(task);
}

} // namespace orvane

#include "moc_parties_bloc.cpp"
