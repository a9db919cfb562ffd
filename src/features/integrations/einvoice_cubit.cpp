/*
 * Holds the state of one e-invoice and runs the requests that read or change it. load() reads it,
 * the changing calls all go through act(), and attempt() fetches a file and hands it to a
 * callback, after which fileWritten() takes the outcome of saving it. act() and attempt() share
 * the `busy` flag and return without doing anything while it is set. Each builds its final state
 * from state() as it is after the wait, not from a copy taken before.
 */
#include "features/integrations/einvoice_cubit.h"

#include "data/repositories/integrations_repository.h"
#include "features/integrations/action_state.h"

using namespace Qt::StringLiterals;

namespace orvane {

EinvoiceCubit::EinvoiceCubit(IntegrationsRepository &repository, QString id)
    : Cubit<EinvoiceState>(EinvoiceState {})
    , m_repository(&repository)
    , m_id(std::move(id))
{ }

QCoro::Task<> EinvoiceCubit::load()
{
    // Held in the coroutine's frame to its end, because `this` is used again after the wait.
    auto self = selfAs<EinvoiceCubit>();
    const auto start = [this] {
        return request([this] { return m_repository->einvoice(m_id); });
    };
    // The namespace must be written out: inside the class a plain `attempt` would find the member
    // of that name.
    ApiResult<EinvoiceInfo> info = co_await orvane::attempt(start);
    EinvoiceState next = state();
    next.busy = false;
    next.message.reset();
    if (info) {
        next.status = LoadStatus::success;
        next.info = std::move(info.value());
        next.error.reset();
    } else {
        // `info` is left alone, so what an earlier load brought stays beside the error.
        next.status = LoadStatus::failure;
        next.error = info.message();
    }
    emit(std::move(next));
}

QCoro::Task<> EinvoiceCubit::act(std::function<QCoro::Task<EinvoiceInfo>()> action, QString done)
{
    auto self = selfAs<EinvoiceCubit>();
    if (state().busy)
        co_return;
    EinvoiceState busy = actionStarted(state());
    // Leaves a former load failure behind; if the action itself fails, that shows in `error` while
    // the status stays success.
    busy.status = LoadStatus::success;
    emit(busy);
    // Captures `action` by reference, which holds because the coroutine keeps its own copy of the
    // parameter across the wait.
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<EinvoiceInfo> info = co_await orvane::attempt(start);
    std::optional<EinvoiceInfo> reread;
    if (!info && info.error().mayHaveLanded() && !isClosed()) {
        // An action whose answer never came, or that the server failed on, may have been carried out all
        // the same: the e-invoice reads again, and the failure is still told.
        const auto read = [this] {
            return request([this] { return m_repository->einvoice(m_id); });
        };
        ApiResult<EinvoiceInfo> again = co_await orvane::attempt(read);
        if (again)
            reread = std::move(again.value());
    }
    EinvoiceState next = state();
    next.busy = false;
    // Rises on success and failure alike, so the same error twice in a row still gives two
    // different states.
    ++next.revision;
    if (info) {
        next.info = std::move(info.value());
        next.message = done;
    } else {
        next.error = info.message();
        // If the second read failed too, the old `info` stays.
        if (reread)
            next.info = std::move(reread);
    }
    emit(std::move(next));
}

QCoro::Task<> EinvoiceCubit::generate()
{
    // The action captures copies of the pointer and the id, not `this`. Nothing is requested until
    // act() has passed its busy check.
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act([repository, id] { return repository->generateEinvoice(id); }, u"E-invoice generated"_s);
}

QCoro::Task<> EinvoiceCubit::recordIrn(QString irn, QString ackNo, QString ackDate)
{
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act(
        [repository, id, irn, ackNo, ackDate] { return repository->recordIrn(id, irn, ackNo, ackDate); },
        u"IRN saved"_s);
}

QCoro::Task<> EinvoiceCubit::cancel(QString reason, QString remark, bool onPortal)
{
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act([repository, id, reason, remark,
                onPortal] { return repository->cancelEinvoice(id, reason, remark, onPortal); },
               u"E-invoice cancelled"_s);
}

QCoro::Task<> EinvoiceCubit::generateEway()
{
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act([repository, id] { return repository->generateEway(id); }, u"E-way bill generated"_s);
}

QCoro::Task<> EinvoiceCubit::recordEway(QString number)
{
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act([repository, id, number] { return repository->recordEway(id, number); },
               u"E-way bill number saved"_s);
}

QCoro::Task<> EinvoiceCubit::saveTransport(Transport transport)
{
    IntegrationsRepository *repository = m_repository;
    const QString id = m_id;
    return act([repository, id, transport] { return repository->saveTransport(id, transport); },
               u"Transport details saved"_s);
}

QCoro::Task<> EinvoiceCubit::attempt(Fetch fetch, std::function<void(const JsonFile &)> deliver)
{
    auto self = selfAs<EinvoiceCubit>();
    if (state().busy)
        co_return;
    emit(actionStarted(state()));
    const auto start = [this, &fetch] {
        return request([this, &fetch] { return fetch(*m_repository, m_id); });
    };
    ApiResult<JsonFile> file = co_await orvane::attempt(start);
    if (isClosed())
        co_return;
    EinvoiceState next = state();
    next.busy = false;
    if (!file) {
        next.error = file.message();
        // Raised here for the failure only; after a successful fetch the outcome is still open,
        // and fileWritten() raises it.
        ++next.revision;
        emit(std::move(next));
        co_return;
    }
    // Emitted before `deliver` runs, so the callback finds the cubit no longer busy. The file
    // lives in this coroutine, so the callback must copy what it needs later.
    emit(std::move(next));
    if (deliver)
        deliver(*file);
}

void EinvoiceCubit::fileWritten(const ApiResult<void> &written)
{
    EinvoiceState next = state();
    // Both are cleared first, so that one of the two is set afterwards and not both.
    next.message.reset();
    next.error.reset();
    if (written)
        next.message = u"File saved. Upload it on the portal."_s;
    else
        next.error = u"Could not save the file."_s;
    ++next.revision;
    emit(std::move(next));
}

} // namespace orvane
