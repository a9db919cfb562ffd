/*
 * Checks the timing and motion of the shared widgets: how long a reload keeps its spinner, how
 * many skeleton rows fit, how entrance delays grow, and what reduced motion stops. It also covers
 * where a pull to refresh finds its action and how the focus outline widens. The reload test
 * measures real time, so its bounds are loose.
 */
#include "core/state/cubit.h"
#include "shared/design/app_theme.h"
#include "shared/fade_slide_in.h"
#include "shared/gradient_progress_bar.h"
#include "shared/pull_to_refresh.h"
#include "shared/reduce_motion.h"
#include "shared/reload_and_wait.h"
#include "shared/skeleton_list.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Each bump publishes a state one higher, so the state also counts the publications.
class Counter : public Cubit<int>
{
public:
    Counter()
        : Cubit(0)
    { }
    void bump() { emit(state() + 1); }
};

TEST(ReloadAndWait, KeepsTheSpinnerHalfASecondAndGivesUpAfterThree)
{
    auto holder = std::make_shared<Counter>();
    QElapsedTimer clock;
    clock.start();
    // The new state comes after 50 ms, yet the wait lasts about half a second. The upper bound
    // lies well under 3 s, which tells this minimum from giving up.
    test::runTask(reloadAndWait(
        holder, [holder] { QTimer::singleShot(50, holder.get(), [holder] { holder->bump(); }); }));
    EXPECT_GE(clock.elapsed(), 495);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(holder->state(), 1);

    // A state published by the trigger itself is not missed.
    clock.restart();
    // The state changes while the trigger is still running. Listening only after the trigger
    // returned would miss it and run into the 3 s limit.
    test::runTask(reloadAndWait(holder, [holder] { holder->bump(); }));
    EXPECT_GE(clock.elapsed(), 495);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(holder->state(), 2);

    clock.restart();
    // No state ever comes, so only the time limit can end the task.
    test::runTask(reloadAndWait(holder, [] {}));
    EXPECT_GE(clock.elapsed(), 2800) << "about 3 s (a coarse timer may fire 5% early)";
    EXPECT_LT(clock.elapsed(), 4500);
}

// Very low heights still get 2 rows, and 1000 gets the same 8 as the largest height a widget can
// have, so the number of rows does not run away with the height.
TEST(Motion, SkeletonRowsFollowTheHeight)
{
    EXPECT_EQ(SkeletonList::rowsFor(100), 2);
    EXPECT_EQ(SkeletonList::rowsFor(300), 4);
    EXPECT_EQ(SkeletonList::rowsFor(1000), 8);
    EXPECT_EQ(SkeletonList::rowsFor(QWIDGETSIZE_MAX), 8);
    SkeletonList list;
    list.resize(400, 300);
    list.show();
    EXPECT_EQ(list.visibleRows(), 4);
}

// Place 15 waits no longer than place 10, so late rows of a long list are not held back further.
TEST(Motion, EntranceDelayCapsAtTenPlaces)
{
    EXPECT_EQ(FadeSlideIn::delayFor(0), 0);
    EXPECT_EQ(FadeSlideIn::delayFor(10), 300);
    EXPECT_EQ(FadeSlideIn::delayFor(15), 300);
}

TEST(Motion, ReducedMotionStopsShimmerAndParksTheBar)
{
    SkeletonList list;
    GradientProgressBar bar;
    list.show();
    bar.show();
    EXPECT_TRUE(list.animating());
    EXPECT_TRUE(bar.animating());
    // The switch is shared by the whole process and reaches widgets already on screen. It is set
    // back below, or later tests would run with motion off.
    ReduceMotion::instance().setOn(true);
    EXPECT_FALSE(list.animating());
    EXPECT_FALSE(bar.animating());
    EXPECT_DOUBLE_EQ(bar.segmentLeft(), 0.3);
    ReduceMotion::instance().setOn(false);
    EXPECT_TRUE(list.animating());
}

// The counter comes as a pointer held in the coroutine's frame; co_return makes this a coroutine
// although it waits for nothing.
QCoro::Task<> countCall(int *calls)
{
    ++*calls;
    co_return;
}

TEST(PullToRefresh, UsesItsOwnActionOrTheNearestScope)
{
    QWidget outer;
    auto *lonely = new PullToRefresh(new QListWidget, std::nullopt, &outer);
    EXPECT_FALSE(lonely->effectiveAction()) << "neither an action nor a scope: no pull";

    int calls = 0;
    // The scope is attached after the widget was built and is still found, so the action is looked
    // up when asked for, not fixed at construction.
    RefreshScope::attach(&outer, [&calls] { return countCall(&calls); });
    EXPECT_TRUE(lonely->effectiveAction());
    lonely->refresh();
    EXPECT_TRUE(test::waitUntil([&] { return !lonely->refreshing(); }));
    EXPECT_EQ(calls, 1);
}

TEST(Theme, StrongFocusWidensOutlines)
{
    EXPECT_TRUE(
        buildTheme(false).styleSheet.contains(QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus")));
    // The brace is part of the searched text, so this matches only a rule whose block begins with
    // the border.
    EXPECT_TRUE(buildTheme(false).styleSheet.contains(QStringLiteral("{ border: 2px solid")));
    EXPECT_TRUE(buildTheme(true).styleSheet.contains(QStringLiteral("{ border: 3px solid")));
    EXPECT_FALSE(buildTheme(true).styleSheet.contains(QStringLiteral("{ border: 2px solid")));
    buildTheme(false);
}

} // namespace
