/*
 * Checks that feedReduceMotion() copies the desktop's setting into the shared ReduceMotion at
 * once, then again whenever the source signals a change.
 */
#include "main/startup/motion_feed.h"
#include "platform/motion_source.h"
#include "shared/reduce_motion.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// A desktop whose animation setting the test turns.
class FakeMotionSource : public MotionSource
{
public:
    explicit FakeMotionSource(bool reduced)
        : m_reduced(reduced)
    { }
    bool reduced() const override { return m_reduced; }
    void set(bool reduced)
    {
        // Stored before the signal, so a listener that asks reduced() gets the new value.
        m_reduced = reduced;
        Q_EMIT reducedChanged(reduced);
    }

private:
    bool m_reduced;
};

TEST(MotionFeedTest, TheKitFollowsTheDesktopFromTheStartAndOnEveryChange)
{
    // Starts opposite to the desktop, so the first check can't pass by chance.
    ReduceMotion::instance().setOn(false);
    FakeMotionSource desktop(true);
    feedReduceMotion(&desktop);
    EXPECT_TRUE(ReduceMotion::instance().on()) << "read at start";
    desktop.set(false);
    EXPECT_FALSE(ReduceMotion::instance().on());
    desktop.set(true);
    EXPECT_TRUE(reduceMotion());
    // The instance is shared, so later tests get it back switched off.
    ReduceMotion::instance().setOn(false);
}

} // namespace
} // namespace orvane
