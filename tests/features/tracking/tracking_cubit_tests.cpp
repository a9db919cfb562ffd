/*
 * Drives a TrackingCubit with a clock set by hand, a fake location source and a loopback service,
 * and checks which posts go out and which status is shown. A test turns tracking on, feeds fixes
 * into the stream the cubit was given, and lets the requests settle before it reads posts or
 * state. Turning on has to come before feeding, because a fix goes to the latest stream and there
 * is none until the cubit has asked for one.
 */
#include "tracking_rig.h"

#include "features/tracking/tracking_cubit.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// A tracking holder with a clock the test moves, switched on for firm "f1".
class TrackingCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads `now` at each call, so a test moves time by assigning the field and
        // never has to sleep.
        cubit = std::make_shared<TrackingCubit>(rig.repository, nullptr, [this] { return now; });
    }
    // AnAnswerAfterCloseEmitsNothing has already closed the cubit when this runs, so a second
    // close must do no harm.
    void TearDown() override { cubit->close(); }

    void turnOn()
    {
        cubit->configure(TrackingRig::firmWith(true));
        // latest() is null until a stream has been handed out. feedAt calls through that pointer
        // without a check and relies on this wait.
        ASSERT_TRUE(waitUntil([this] { return rig.location.latest() && rig.location.latest()->started; }));
    }
    // Feeds a fix `seconds` after the start.
    void feedAt(int seconds, double lat = 18.52)
    {
        // The clock moves first: a fed fix carries no time of its own, so the cubit can only judge
        // it by the clock on arrival.
        now = start.addSecs(seconds);
        rig.location.latest()->feed(lat, 73.85);
    }
    // The same, and waits until the posts have settled.
    void fixAt(int seconds, double lat = 18.52)
    {
        feedAt(seconds, lat);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(rig.service.settle());
    }
    QStringList contexts() const
    {
        // A post without a context gives an empty string instead of being skipped, so the list
        // stays as long as the posts.
        QStringList out;
        for (const QJsonObject &post : rig.posts())
            out << post.value(u"context"_s).toString();
        return out;
    }

    TrackingRig rig;
    const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    QDateTime now = start;
    std::shared_ptr<TrackingCubit> cubit;
};

// --- background pings ---

TEST_F(TrackingCubitTest, PingsAreThinnedToOneEveryFiveMinutesEqualityIncluded)
{
    turnOn();
    EXPECT_TRUE(rig.location.lastHighAccuracy);
    EXPECT_EQ(rig.location.lastFilterM, 50);
    EXPECT_EQ(cubit->state().status, TrackingStatus::off); // nothing accepted yet
    // The fix at 0 has no earlier ping, 299 is one second short of the 300 allowed, and 300 is
    // exactly on it: three fixes, two posts.
    fixAt(0);
    fixAt(299);
    fixAt(300);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 2; }));
    // A counted post has only been sent; the state follows its answer.
    ASSERT_TRUE(rig.service.settle());
    EXPECT_EQ(contexts(), (QStringList {u"ping"_s, u"ping"_s}));
    EXPECT_FALSE(rig.posts().first().contains(u"refId"_s));
    EXPECT_EQ(cubit->state().status, TrackingStatus::active);
    EXPECT_EQ(cubit->state().lastRecordedAt, start.addSecs(300));
}

TEST_F(TrackingCubitTest, AFailedPingLeavesTheStateAndStillBlocksTheNextFiveMinutes)
{
    rig.service.on("POST", u"/locations"_s, FakeAnswer::error(500, u"Down"_s));
    turnOn();
    fixAt(0);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 1; }));
    ASSERT_TRUE(rig.service.settle());
    EXPECT_EQ(cubit->state().status, TrackingStatus::off);
    // The failed try at 0 still set the ping time, so 10 and 299 send nothing and 300 is the first
    // to try again.
    fixAt(10);
    fixAt(299);
    EXPECT_EQ(rig.posts().size(), 1);
    fixAt(300);
    EXPECT_TRUE(waitUntil([this] { return rig.posts().size() == 2; }));
}

TEST_F(TrackingCubitTest, AFirmReloadWithTheSameSettingKeepsTheStreamAndThePingTime)
{
    turnOn();
    fixAt(0);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 1; }));
    HandFedStream *stream = rig.location.latest();
    cubit->configure(TrackingRig::firmWith(true));
    cubit->configure(TrackingRig::firmWith(true, u"f2"_s)); // another firm, the same setting
    EXPECT_EQ(rig.location.streams.size(), 1);
    EXPECT_FALSE(stream->cancelled);
    // Had a reload cleared the ping time, this fix would go out as a second post.
    fixAt(10);
    EXPECT_EQ(rig.posts().size(), 1);
}

TEST_F(TrackingCubitTest, TurningOffOrSigningOutStopsTheStreamAndTurningOnAgainPingsAtOnce)
{
    turnOn();
    fixAt(0);
    ASSERT_TRUE(waitUntil([this] { return cubit->state().status == TrackingStatus::active; }));
    HandFedStream *first = rig.location.latest();
    cubit->configure(std::nullopt); // signed out: no firm
    EXPECT_EQ(cubit->state().status, TrackingStatus::off);
    EXPECT_TRUE(waitUntil([&] { return first == nullptr || first->cancelled; }));
    EXPECT_FALSE(cubit->streaming());
    turnOn();
    fixAt(20); // a new stream starts with no ping time
    // 20 lies inside the 300 seconds after the ping at 0, so a kept ping time would have held this
    // post back.
    EXPECT_TRUE(waitUntil([this] { return rig.posts().size() == 2; }));
}

// --- denial ---

struct DenialCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    bool servicesOn;
    LocationPermission permission;
    int permissionRequests;
};

class TrackingDenial : public TrackingCubitTest, public ::testing::WithParamInterface<DenialCase>
{ };

TEST_P(TrackingDenial, AStreamEndingWithoutAnyFixShowsDenied)
{
    rig.location.enabled = GetParam().servicesOn;
    rig.location.permission = GetParam().permission;
    // turnOn would not do here: it waits for a started stream, and a refused location may never
    // lead to one.
    cubit->configure(TrackingRig::firmWith(true));
    if (rig.location.latest()) // location was allowed: the platform's stream ends empty
        rig.location.latest()->end();
    EXPECT_TRUE(waitUntil([this] { return cubit->state().status == TrackingStatus::denied; }));
    EXPECT_EQ(rig.location.permissionRequests, GetParam().permissionRequests);
    EXPECT_TRUE(rig.posts().isEmpty());
}

// In the `denied` case the fake answers the question with `denied` again, so asking once changes
// nothing and the status still ends as denied.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingDenial,
    ::testing::Values(DenialCase {"ServicesOff", false, LocationPermission::whileInUse, 0},
                      DenialCase {"RefusedForGoodIsNotAskedAgain", true, LocationPermission::deniedForever,
                                  0},
                      DenialCase {"RefusedOnceIsAskedOnce", true, LocationPermission::denied, 1},
                      DenialCase {"AllowedButNoFixEver", true, LocationPermission::whileInUse, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// --- saved documents ---

TEST_F(TrackingCubitTest, RecordSavedWhileOffAsksForNothing)
{
    cubit->recordSaved(u"sale"_s, u"inv1"_s);
    ASSERT_TRUE(rig.service.settle());
    EXPECT_EQ(rig.location.currentRequests, 0);
    EXPECT_TRUE(rig.posts().isEmpty());
    EXPECT_EQ(cubit->state().status, TrackingStatus::off);
}

TEST_F(TrackingCubitTest, ASaleRightAfterAPingStillPostsWithItsIdAndLeavesThePingTime)
{
    turnOn();
    fixAt(0);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 1; }));
    now = start.addSecs(1);
    cubit->recordSaved(u"sale"_s, u"inv42"_s);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 2; }));
    const QJsonObject sale = rig.posts().last();
    EXPECT_EQ(sale.value(u"context"_s).toString(), u"sale"_s);
    EXPECT_EQ(sale.value(u"refId"_s).toString(), u"inv42"_s);
    EXPECT_DOUBLE_EQ(sale.value(u"latitude"_s).toDouble(), 18.52);
    // The clock stood at second 1 when the sale was saved, yet the ping time is still 0: a saved
    // document does not push back the next ping.
    EXPECT_EQ(cubit->lastPingAt(), start);
}

TEST_F(TrackingCubitTest, ASavedPaymentWithoutACurrentFixShowsDenied)
{
    turnOn();
    // Without a value the fake's currentPosition throws, and the cubit has to show that as denied.
    rig.location.current.reset();
    cubit->recordSaved(u"payment"_s, u"pay1"_s);
    EXPECT_TRUE(waitUntil([this] { return cubit->state().status == TrackingStatus::denied; }));
    EXPECT_TRUE(rig.posts().isEmpty());
}

TEST_F(TrackingCubitTest, AnAnswerAfterCloseEmitsNothing)
{
    rig.service.on("POST", u"/locations"_s, FakeAnswer::json(QJsonObject {}, 201).after(150));
    turnOn();
    // fixAt would wait for the answer, and then nothing would be under way at the close.
    feedAt(0);
    ASSERT_TRUE(waitUntil([this] { return rig.posts().size() == 1; })); // its answer is on its way
    cubit->close();
    // Lets the delayed answer come in; had it been applied, the status would be active.
    ASSERT_TRUE(rig.service.settle());
    EXPECT_EQ(cubit->state().status, TrackingStatus::off);
}

} // namespace
} // namespace orvane::test
