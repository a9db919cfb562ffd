/*
 * Checks the state holders through two small counters, one changed by method calls and one by
 * events. Both build a new state and hand it to emit(), which signals changed when the state
 * differs and does nothing once the holder is closed. The coroutine tests follow a holder across a
 * wait, during which it is closed or dropped by its owner before the answer arrives.
 */
#include "core/state/bloc.h"
#include "core/state/cubit.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <variant>

using namespace std::chrono_literals;

namespace orvane {
namespace {

struct CounterState
{
    int value = 0;
    bool busy = false;
    // Decides whether a new state counts as a change; being defaulted, it also takes in fields
    // added later.
    bool operator==(const CounterState &) const = default;
};

class CounterCubit : public Cubit<CounterState>
{
public:
    CounterCubit()
        : Cubit<CounterState>(CounterState {})
    { }

    void set(int v)
    {
        auto s = state();
        s.value = v;
        emit(std::move(s));
    }

    // Awaits an answer that arrives later, then publishes it.
    QCoro::Task<> loadLater(int v, std::chrono::milliseconds delay)
    {
        // The coroutine keeps this shared pointer across the wait, so the members used afterwards
        // are still there when the owner has let go.
        auto self = selfAs<CounterCubit>();
        auto s = state();
        s.busy = true;
        // Copied, not moved, because s is needed again after the wait.
        emit(s);
        co_await QCoro::sleepFor(delay);
        s.busy = false;
        s.value = v;
        emit(std::move(s));
        ++finishedRuns;
    }

    // Static so they can be read after the holder is gone. They add up across tests, so a test
    // compares against a value taken beforehand.
    inline static int finishedRuns = 0;
    inline static int destroyed = 0;
    ~CounterCubit() override { ++destroyed; }
};

// --- publishing ------------------------------------------------------------------------------------

TEST(CubitPublishing, PublishesOnlyWhenTheStateDiffers)
{
    auto cubit = std::make_shared<CounterCubit>();
    QSignalSpy spy(cubit.get(), &HolderBase::changed);

    cubit->set(0); // same as the initial state
    EXPECT_EQ(spy.count(), 0);
    cubit->set(5);
    EXPECT_EQ(spy.count(), 1);
    cubit->set(5);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cubit->state().value, 5);
}

TEST(CubitPublishing, ClosedHolderPublishesNothingAndKeepsItsState)
{
    auto cubit = std::make_shared<CounterCubit>();
    QSignalSpy spy(cubit.get(), &HolderBase::changed);
    cubit->close();
    cubit->close(); // a second close is harmless
    cubit->set(7);
    EXPECT_TRUE(cubit->isClosed());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cubit->state().value, 0);
}

// --- awaiting holders ------------------------------------------------------------------------------

TEST(CubitAwaiting, AnswerArrivingAfterCloseIsNotPublished)
{
    auto cubit = std::make_shared<CounterCubit>();
    QSignalSpy spy(cubit.get(), &HolderBase::changed);
    const int before = CounterCubit::finishedRuns;

    // The task runs at once up to its first wait, so busy is already published when the call
    // returns.
    auto task = cubit->loadLater(42, 30ms);
    EXPECT_EQ(spy.count(), 1); // busy published before the suspension
    cubit->close();
    test::runTask(std::move(task));

    EXPECT_EQ(CounterCubit::finishedRuns, before + 1); // the coroutine did finish
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(cubit->state().value, 0);
    // The second emit is dropped whole, so the state stays as it was at close: busy, with value 0.
    EXPECT_TRUE(cubit->state().busy);
}

TEST(CubitAwaiting, RunningCoroutineKeepsItsHolderAliveAfterTheOwnerDropsIt)
{
    const int destroyedBefore = CounterCubit::destroyed;
    const int finishedBefore = CounterCubit::finishedRuns;
    std::weak_ptr<CounterCubit> weak;
    // Declared outside the block so that the suspended coroutine outlives the owner's shared
    // pointer.
    QCoro::Task<> task;
    {
        auto cubit = std::make_shared<CounterCubit>();
        weak = cubit;
        task = cubit->loadLater(3, 20ms);
    } // the owner lets go while the coroutine is suspended
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(CounterCubit::destroyed, destroyedBefore);

    test::runTask(std::move(task));
    EXPECT_EQ(CounterCubit::finishedRuns, finishedBefore + 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(CounterCubit::destroyed, destroyedBefore + 1);
}

// --- events ----------------------------------------------------------------------------------------

struct Increment
{
    int by = 1;
};
struct Reset
{ };
using CounterEvent = std::variant<Increment, Reset>;

class CounterBloc : public Bloc<CounterEvent, CounterState>
{
public:
    CounterBloc()
        : Bloc(CounterState {})
    { }

protected:
    void dispatch(CounterEvent event) override
    {
        // Picks the on() overload for the event held; a new event type without a fitting overload
        // fails to compile.
        std::visit([this](const auto &e) { on(e); }, event);
    }

private:
    void on(const Increment &e)
    {
        auto s = state();
        s.value += e.by;
        emit(std::move(s));
    }
    void on(const Reset &) { emit(CounterState {}); }
};

TEST(BlocEvents, EventsTurnIntoStatesAndAClosedBlocIgnoresThem)
{
    auto bloc = std::make_shared<CounterBloc>();
    QSignalSpy spy(bloc.get(), &HolderBase::changed);
    bloc->add(Increment {2});
    bloc->add(Increment {3});
    EXPECT_EQ(bloc->state().value, 5);
    bloc->add(Reset {});
    EXPECT_EQ(bloc->state().value, 0);
    // The states are 2, 5 and 0, with one signal for each.
    EXPECT_EQ(spy.count(), 3);
    bloc->close();
    bloc->add(Increment {1});
    EXPECT_EQ(bloc->state().value, 0);
}

TEST(TestSupport, RunTaskRethrowsTheTasksException)
{
    auto failing = []() -> QCoro::Task<int> {
        // Suspending first makes the throw happen from the event loop, after failing() has
        // returned its task.
        co_await QCoro::sleepFor(1ms);
        throw std::logic_error("boom");
    };
    EXPECT_THROW(test::runTask(failing()), std::logic_error);
}

} // namespace
} // namespace orvane
