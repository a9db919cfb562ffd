/*
 * Checks how an accent colour is read, turned into shades and remembered per user, along with the
 * focus ring widths and the pictures named in the style sheet. The cubit tests fill an in-memory
 * store, load with nobody signed in, then push user ids through a stream or choose a colour and
 * look at the result. The current accent and focus mode are process-wide state, so tests that
 * change them end with violet and the normal ring back in place.
 */
#include "core/id_stream.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shared/design/app_theme.h"
#include "shared/design/theme_cubit.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace orvane;
using orvane::test::MemoryPrefsStore;
using orvane::test::runTask;

namespace {

const QColor violet(0x7C, 0x3A, 0xED);

TEST(Accent, ParseAndHex)
{
    // Outer spaces, lower case and a missing # are accepted, while the short form #ABC, a doubled
    // # and a 0x prefix give no colour.
    EXPECT_EQ(parseAccent(QStringLiteral("  #7c3aed ")), violet);
    EXPECT_EQ(parseAccent(QStringLiteral("7C3AED")), violet);
    EXPECT_EQ(parseAccent(QStringLiteral("#ABC")), std::nullopt);
    EXPECT_EQ(parseAccent(QStringLiteral("##7C3AED")), std::nullopt);
    EXPECT_EQ(parseAccent(QStringLiteral("0x7C3AED")), std::nullopt);
    EXPECT_EQ(parseAccent(QString()), std::nullopt);
    EXPECT_EQ(accentHex(QColor(0, 255, 0)), QStringLiteral("#00FF00"));
    EXPECT_EQ(accentHex(QColor(0, 0, 255, 128)), QStringLiteral("#0000FF"));
}

TEST(Accent, ShadesDerivedInHsl)
{
    AppColors::applyAccent(violet);
    EXPECT_EQ(accentHex(AppColors::primary()), QStringLiteral("#7C3AED"));
    EXPECT_EQ(accentHex(AppColors::primaryDark()), QStringLiteral("#6619EA"));
    EXPECT_EQ(accentHex(AppColors::primarySoft()), QStringLiteral("#EDE4FB"));

    AppColors::applyAccent(Qt::white);
    // White has lightness 1.0, so the dark shade lands 0.07 lower at 0.93; the tolerance absorbs
    // rounding to 8-bit channels. A grey accent must stay grey, hence a soft saturation of exactly
    // 0.
    const Hsl dark = toHsl(AppColors::primaryDark());
    EXPECT_NEAR(dark.l, 0.93, 0.003);
    const Hsl soft = toHsl(AppColors::primarySoft());
    EXPECT_DOUBLE_EQ(soft.s, 0.0);
    EXPECT_NEAR(soft.l, 0.94, 0.003);
    AppColors::applyAccent(violet);
}

TEST(Accent, FocusFollowsStrongMode)
{
    AppFocus::setStrong(false);
    EXPECT_EQ(AppFocus::ring().width, 2);
    EXPECT_NEAR(AppFocus::fill().alphaF(), 0.2, 0.01);
    AppFocus::setStrong(true);
    EXPECT_EQ(AppFocus::ring().width, 3);
    EXPECT_NEAR(AppFocus::fill().alphaF(), 0.28, 0.01);
    AppFocus::setStrong(false);
}

// A picture the style sheet names but the program does not carry draws nothing: a ticked box looked empty.
TEST(Theme, EveryPictureTheStyleSheetNamesIsCompiledIn)
{
    const QString sheet = buildTheme(false).styleSheet;
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    QStringList named;
    for (auto it = url.globalMatch(sheet); it.hasNext();)
        named << it.next().captured(1);
    // Guards the loop below: if the pattern stopped matching, the list would be empty and the loop
    // would pass without checking a file.
    EXPECT_TRUE(named.contains(QStringLiteral(":/icons/check_white.svg")));
    for (const QString &path : named)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

class ThemeCubitTest : public ::testing::Test
{
protected:
    // The cubit works on the fixture's own store and stream, so a test can still change either
    // after this call. A saved last accent must be in the store before it, as the load happens
    // here.
    std::shared_ptr<ThemeCubit> make()
    {
        auto cubit = std::make_shared<ThemeCubit>(prefs, &userIds);
        runTask(cubit->loadFor(std::nullopt));
        return cubit;
    }
    MemoryPrefsStore prefs;
    IdStream userIds;
};

TEST_F(ThemeCubitTest, FreshDeviceGivesTheDefault)
{
    prefs.values.insert(QStringLiteral("theme_accent_last"), QStringLiteral("not a colour"));
    auto cubit = make();
    EXPECT_EQ(cubit->state(), violet);
    EXPECT_EQ(AppColors::primary(), violet);
}

TEST_F(ThemeCubitTest, UserWithoutOwnAccentGetsTheLastChosen)
{
    prefs.values.insert(QStringLiteral("theme_accent_last"), QStringLiteral("#1D4ED8"));
    prefs.values.insert(QStringLiteral("theme_accent_u2"), QStringLiteral("#2B8A3E"));
    auto cubit = make();
    EXPECT_EQ(cubit->state(), QColor(0x1D, 0x4E, 0xD8));
    userIds.push(QStringLiteral("u1"));
    // u1 has no accent of its own, so the colour stays the same and cannot show that the id
    // arrived; the wait is on the user instead.
    EXPECT_TRUE(orvane::test::waitUntil([&] { return cubit->currentUser() == QStringLiteral("u1"); }));
    EXPECT_EQ(cubit->state(), QColor(0x1D, 0x4E, 0xD8));
    userIds.push(QStringLiteral("u2"));
    EXPECT_TRUE(orvane::test::waitUntil([&] { return cubit->state() == QColor(0x2B, 0x8A, 0x3E); }));
    EXPECT_EQ(AppColors::primary(), QColor(0x2B, 0x8A, 0x3E));
    // Signing out returns to the last chosen colour, which loading u2's own accent did not
    // overwrite.
    userIds.push(std::nullopt);
    EXPECT_TRUE(orvane::test::waitUntil([&] { return cubit->state() == QColor(0x1D, 0x4E, 0xD8); }));
    AppColors::applyAccent(violet);
}

TEST_F(ThemeCubitTest, ChooseStoresUnderUserAndLast)
{
    auto cubit = make();
    runTask(cubit->choose(QColor(0x12, 0x34, 0x56)));
    EXPECT_EQ(prefs.values.value(QStringLiteral("theme_accent_last")), QStringLiteral("#123456"));
    EXPECT_EQ(prefs.writes, 2) << "nobody signed in: the last key written twice";

    // With a user loaded, reset stores the default under both the user's key and the last key
    // rather than removing them.
    runTask(cubit->loadFor(QStringLiteral("u9")));
    runTask(cubit->reset());
    EXPECT_EQ(prefs.values.value(QStringLiteral("theme_accent_u9")), QStringLiteral("#7C3AED"));
    EXPECT_EQ(prefs.values.value(QStringLiteral("theme_accent_last")), QStringLiteral("#7C3AED"));
    EXPECT_EQ(cubit->state(), violet);
}

TEST_F(ThemeCubitTest, AFailedWriteStillShowsTheColour)
{
    auto cubit = make();
    prefs.refuseWrites = 1;
    EXPECT_NO_THROW(runTask(cubit->choose(QColor(0x12, 0x34, 0x56))));
    EXPECT_EQ(cubit->state(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(AppColors::primary(), QColor(0x12, 0x34, 0x56));
    AppColors::applyAccent(violet);
}

TEST_F(ThemeCubitTest, ClosedHolderIgnoresTheStream)
{
    prefs.values.insert(QStringLiteral("theme_accent_u1"), QStringLiteral("#2B8A3E"));
    auto cubit = make();
    cubit->close();
    userIds.push(QStringLiteral("u1"));
    // Nothing should change, so there is no condition to wait for; running pending events gives a
    // delivery the chance to happen before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit->state(), violet);
    EXPECT_EQ(cubit->currentUser(), std::nullopt);
}

} // namespace
