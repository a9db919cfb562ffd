/*
 * Keeps the saved settings and the draft in one state and moves on by emitting whole new states.
 * After each awaited request the state is read afresh, because edits and discards can land in
 * between. A save in flight is marked by m_changesDuringSave holding a list, even an empty one,
 * and change, discard and save all look at it. A successful answer replaces both copies, then the
 * listed updaters run on the new draft; a failed one leaves the draft as it is.
 */
#include "features/settings/settings_cubit.h"

#include "core/api_result.h"
#include "core/state_marks.h"
#include "data/repositories/firm_repository.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace orvane {

SettingsCubit::SettingsCubit(FirmRepository &repository, QObject *parent)
    : Cubit(SettingsState {}, parent)
    , m_repository(&repository)
{ }

QCoro::Task<> SettingsCubit::load()
{
    auto self = selfAs<SettingsCubit>();
    if (state().loadStatus == LoadStatus::failure) {
        // A retry shows the loading view again.
        emit(reloading(state()));
    }
    auto pending = request([this] { return m_repository->get(); });
    ApiResult<Firm> firm = co_await attempt(std::move(pending));
    if (!firm) {
        auto failed = state();
        failed.loadStatus = LoadStatus::failure;
        failed.error = firm.message();
        emit(std::move(failed));
        co_return;
    }
    m_savedCopyInDoubt = false;
    SettingsState loaded;
    loaded.loadStatus = LoadStatus::success;
    loaded.saved = firm->settings;
    loaded.draft = firm->settings;
    loaded.rev = state().rev + 1;
    emit(std::move(loaded));
}

void SettingsCubit::change(Updater updater)
{
    auto s = state();
    // Runs before the updater is moved into the list below, as the content of a moved-from
    // function is unspecified.
    s.draft = updater(s.draft);
    s.status = SubmitStatus::idle;
    s.error.reset();
    if (m_changesDuringSave)
        m_changesDuringSave->append(std::move(updater));
    emit(std::move(s));
}

void SettingsCubit::discard()
{
    auto s = state();
    if (s.saved)
        s.draft = *s.saved;
    s.rev += 1;
    s.status = SubmitStatus::idle;
    s.error.reset();
    // The changes made during a save are gone with the draft.
    if (m_changesDuringSave)
        m_changesDuringSave->clear();
    m_saveAgain = false;
    emit(std::move(s));
    if (std::exchange(m_savedCopyInDoubt, false))
        reread();
}

QCoro::Task<> SettingsCubit::reread()
{
    auto self = selfAs<SettingsCubit>();
    auto pending = request([this] { return m_repository->get(); });
    ApiResult<Firm> firm = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!firm) {
        // Still unknown: the next Discard asks again.
        m_savedCopyInDoubt = true;
        co_return;
    }
    auto s = state();
    // Compared before the saved copy is replaced; afterwards dirty() would measure the draft
    // against the new copy.
    const bool unchanged = !s.dirty();
    s.saved = firm->settings;
    if (unchanged) {
        s.draft = firm->settings;
        s.rev += 1;
    }
    emit(std::move(s));
}

QCoro::Task<> SettingsCubit::save()
{
    auto self = selfAs<SettingsCubit>();
    if (!dirty())
        co_return;
    if (m_changesDuringSave) {
        m_saveAgain = true;
        co_return;
    }
    auto busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    emit(std::move(busy));
    m_changesDuringSave.emplace();

    // An edit made while the emit above ran is in this body and not in the list, so it is not
    // applied twice. The lambda below refers to `body`, which lives in the coroutine until the
    // answer is in.
    const OrderedJson body = OrderedJson::object({{"settings", state().draft.toJson()}});
    auto pending = request([this, &body] { return m_repository->update(body); });
    ApiResult<Firm> answer = co_await attempt(std::move(pending));
    const QList<Updater> later = m_changesDuringSave.value_or(QList<Updater> {});
    m_changesDuringSave.reset();
    const bool again = std::exchange(m_saveAgain, false);
    if (isClosed())
        co_return;
    if (!answer) {
        // A later refusal does not lower an earlier doubt: it says nothing about the request that
        // went unanswered.
        m_savedCopyInDoubt = m_savedCopyInDoubt || !answer.error().refusal();
        auto failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = answer.message();
        emit(std::move(failed));
        co_return;
    }
    m_savedCopyInDoubt = false;
    SettingsState saved;
    saved.loadStatus = LoadStatus::success;
    saved.saved = answer->settings;
    saved.draft = answer->settings;
    // Say a field was sent as 1 and set to 2 meanwhile: the answer gives saved 1, the draft
    // becomes 2, and the state stays dirty.
    for (const Updater &updater : later)
        saved.draft = updater(saved.draft);
    // Counts from the present rev, not the one at sending: sent at 3, with a discard since (4),
    // this gives 5, so the text boxes see a change.
    saved.rev = state().rev + 1;
    saved.status = SubmitStatus::success;
    emit(std::move(saved));
    if (again && dirty())
        co_await save();
}

} // namespace orvane

#include "moc_settings_cubit.cpp"
