/*
 * Holds the state of a Google listing page and runs the changes made to it. Reading goes through
 * fetchPage, which works out the stage from the server's answers; load turns its result into the
 * next state. The changes all pass through act, which turns away a second action while one is busy
 * and ends either with a reload or with a success message. Saving the profile and replying to a
 * review also write the server's answer into the state before act clears the busy flag.
 */
#include "features/integrations/google_profile_cubit.h"

#include "core/api_exception.h"
#include "core/api_result.h"
#include "core/await_all.h"
#include "data/repositories/integrations_repository.h"
#include "features/integrations/action_state.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The page the server's answers make: stage, account, listings, profile and reviews.
QCoro::Task<GoogleProfileState> fetchPage(IntegrationsRepository *repository)
{
    const QList<Integration> list = co_await repository->integrations();
    // Points into `list`, a local of this coroutine, so it stays valid across the awaits below.
    const Integration *google = nullptr;
    for (const Integration &integration : list) {
        if (integration.provider == u"google_profile"_s)
            google = &integration;
    }
    // The exception comes back to load as a failed result, whose message becomes the text of the
    // failure stage.
    if (!google)
        throw ApiException(u"Google Business Profile is not offered by the server."_s);
    GoogleProfileState page;
    page.email = google->email;
    if (!google->connected) {
        page.stage = GoogleStage::notConnected;
        page.email.reset();
        co_return page;
    }
    // Connected but without a chosen listing: the candidates are fetched, and the profile and
    // reviews are not asked for yet.
    if (!google->location) {
        page.locations = co_await repository->googleLocations();
        page.stage = GoogleStage::pickLocation;
        co_return page;
    }
    // Neither answer depends on the other, so both requests are awaited together.
    std::tuple<GoogleProfileInfo, GoogleReviews> both =
        co_await awaitAll(repository->googleProfile(), repository->googleReviews());
    page.profile = std::move(std::get<0>(both));
    page.reviews = std::move(std::get<1>(both));
    page.stage = GoogleStage::ready;
    co_return page;
}

// The helpers here take their arguments by value, so the coroutine frame owns copies. The lambdas
// that call them merely return the task; a lambda that was itself a coroutine would read its
// captures from the closure, which would then have to outlive it.
QCoro::Task<> chooseAction(IntegrationsRepository *repository, GoogleLocation location)
{
    co_await repository->chooseGoogleLocation(std::move(location));
}

QCoro::Task<> disconnectAction(IntegrationsRepository *repository)
{
    co_await repository->disconnect(u"google_profile"_s);
}

QCoro::Task<> postAction(IntegrationsRepository *repository, QString summary, QString learnMoreUrl)
{
    co_await repository->googlePost(std::move(summary), std::move(learnMoreUrl));
}

} // namespace

GoogleProfileCubit::GoogleProfileCubit(IntegrationsRepository &repository)
    : Cubit<GoogleProfileState>(GoogleProfileState {})
    , m_repository(&repository)
{ }

QCoro::Task<> GoogleProfileCubit::load()
{
    auto self = selfAs<GoogleProfileCubit>();
    const auto start = [this] {
        return request(fetchPage, m_repository);
    };
    ApiResult<GoogleProfileState> page = co_await attempt(start);
    GoogleProfileState next;
    next.revision = state().revision;
    if (page) {
        next = std::move(page.value());
        // The move overwrote the revision with the fetched page's own, so the current one is put
        // back. It is read after the await, since it may have moved on meanwhile.
        next.revision = state().revision;
    } else {
        next.stage = GoogleStage::failure;
        next.error = page.message();
    }
    emit(std::move(next));
}

QCoro::Task<bool> GoogleProfileCubit::act(std::function<QCoro::Task<>()> action, QString done, bool reload)
{
    auto self = selfAs<GoogleProfileCubit>();
    // A call made while busy is dropped, not queued. The false reaches the caller of post, so text
    // that was never sent is not taken for posted.
    if (state().busy)
        co_return false;
    emit(actionStarted(state()));
    // Capturing `action` by reference is sound because it is a parameter of this coroutine and
    // lives until act ends.
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> result = co_await attempt(start);
    if (!result) {
        std::optional<GoogleProfileState> page;
        if (reload && result.error().mayHaveLanded() && !isClosed()) {
            // A change of the page whose answer never came, or that the server failed on, may have been made
            // all the same: the page reads again, and the failure is still told.
            const auto read = [this] {
                return request(fetchPage, m_repository);
            };
            ApiResult<GoogleProfileState> again = co_await attempt(read);
            if (again)
                page = std::move(again.value());
        }
        // Builds on the page just read again if there is one, else on the current state. The
        // revision counts on from the current state either way: at 4 the failure is emitted as 5,
        // whatever the page carried.
        GoogleProfileState failed = page ? std::move(*page) : state();
        failed.busy = false;
        failed.message.reset();
        failed.error = result.message();
        failed.revision = state().revision + 1;
        emit(std::move(failed));
        co_return false;
    }
    // True tells that the action itself succeeded, even if the reading that follows fails; load
    // then shows that failure on its own.
    if (reload) {
        co_await load();
        co_return true;
    }
    // Read after the action has finished, so it includes the profile or reviews that saveAndKeep
    // or replyAndReload put there.
    GoogleProfileState next = state();
    next.busy = false;
    next.error.reset();
    next.message = done;
    ++next.revision;
    emit(std::move(next));
    co_return true;
}

QCoro::Task<> GoogleProfileCubit::choose(GoogleLocation location)
{
    IntegrationsRepository *repository = m_repository;
    std::function<QCoro::Task<>()> action = [repository, location] {
        return chooseAction(repository, location);
    };
    // The chosen listing decides the whole page, hence the reload. `done` is empty because a
    // reload shows no message.
    co_await act(std::move(action), QString(), true);
}

QCoro::Task<> GoogleProfileCubit::saveProfile(QString description, QString website)
{
    IntegrationsRepository *repository = m_repository;
    // The answered profile goes into the state while still busy.
    QPointer<GoogleProfileCubit> guard(this);
    std::function<QCoro::Task<>()> save = [repository, guard, description, website]() -> QCoro::Task<> {
        return saveAndKeep(repository, guard, description, website);
    };
    co_await act(std::move(save), u"Profile updated"_s, false);
}

QCoro::Task<bool> GoogleProfileCubit::post(QString summary, QString learnMoreUrl)
{
    IntegrationsRepository *repository = m_repository;
    std::function<QCoro::Task<>()> action = [repository, summary, learnMoreUrl] {
        return postAction(repository, summary, learnMoreUrl);
    };
    const bool posted = co_await act(std::move(action), u"Posted to your Google listing"_s, false);
    co_return posted;
}

QCoro::Task<> GoogleProfileCubit::reply(QString reviewId, QString comment)
{
    IntegrationsRepository *repository = m_repository;
    QPointer<GoogleProfileCubit> guard(this);
    std::function<QCoro::Task<>()> send = [repository, guard, reviewId, comment]() -> QCoro::Task<> {
        return replyAndReload(repository, guard, reviewId, comment);
    };
    co_await act(std::move(send), u"Reply posted"_s, false);
}

QCoro::Task<> GoogleProfileCubit::disconnect()
{
    IntegrationsRepository *repository = m_repository;
    std::function<QCoro::Task<>()> action = [repository] {
        return disconnectAction(repository);
    };
    co_await act(std::move(action), QString(), true);
}

QCoro::Task<> GoogleProfileCubit::saveAndKeep(IntegrationsRepository *repository,
                                              QPointer<GoogleProfileCubit> guard, QString description,
                                              QString website)
{
    GoogleProfileInfo profile =
        co_await repository->saveGoogleProfile(std::move(description), std::move(website));
    // The cubit may have been destroyed during the await, which the QPointer reveals. The state is
    // taken now rather than before the call, so only the profile changes and busy stays set for
    // act to clear.
    if (guard) {
        GoogleProfileState next = guard->state();
        next.profile = std::move(profile);
        guard->emit(std::move(next));
    }
}

QCoro::Task<> GoogleProfileCubit::replyAndReload(IntegrationsRepository *repository,
                                                 QPointer<GoogleProfileCubit> guard, QString reviewId,
                                                 QString comment)
{
    co_await repository->replyToReview(std::move(reviewId), std::move(comment));
    // Asked for only after the reply has been accepted, so that the list can include it.
    GoogleReviews reviews = co_await repository->googleReviews();
    if (guard) {
        GoogleProfileState next = guard->state();
        next.reviews = std::move(reviews);
        guard->emit(std::move(next));
    }
}

} // namespace orvane
