/*
 * Checks that the sync banner and the sync screen turn a SyncState into the right words, colours
 * and buttons. The first group builds states by hand and passes them to render() on widgets made
 * without a sync holder, so no server or storage takes part. The second group puts both widgets on
 * one real SyncCubit whose client points at an address that refuses connections, so a click
 * travels from the button through the cubit and back into the texts. Both groups make their
 * pending bills with bill(); the second adds the request fields that a queued entry carries.
 */
#include "core/sync_state.h"
#include "features/sync/sync_banner.h"
#include "features/sync/sync_screen.h"
#include "features/sync/sync_texts.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The label doubles as the id, so each bill in a state is given its own label. A bill without an
// error counts as waiting and one with an error as refused; the expected messages, tiles and
// discard buttons all rest on that split.
PendingSave bill(const QString &label, std::optional<QString> error = std::nullopt)
{
    PendingSave p;
    p.id = label;
    p.label = label;
    p.createdAt = QDateTime(QDate(2026, 3, 5), QTime(21, 7));
    p.error = std::move(error);
    return p;
}

// Red is expected when a bill was refused, or when bills wait and today's sync is still due. Amber
// is expected when bills wait but the daily sync is done.
const QColor lightRed(0xFE, 0xE2, 0xE2);
const QColor lightAmber(0xFE, 0xF3, 0xC7);

struct BannerCase
{
    const char *name;
    SyncState state;
    bool shown;
    QString message;
    QColor color;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BannerCase. Without it a failing case is printed as raw bytes.
void PrintTo(const BannerCase &c, std::ostream *os)
{
    *os << c.name;
}

class BannerTable : public ::testing::TestWithParam<BannerCase>
{ };

TEST_P(BannerTable, MessageAndColour)
{
    const auto &c = GetParam();
    SyncBanner banner(nullptr, {});
    banner.render(c.state);
    // isHidden() reads the widget's own flag, so the answer does not depend on a parent window
    // being on screen.
    EXPECT_EQ(!banner.isHidden(), c.shown);
    EXPECT_EQ(banner.message(), c.message);
    // The rows for a hidden banner carry an invalid QColor, which says nothing about the colour
    // function, so the colour is compared for shown banners alone.
    if (c.shown) {
        EXPECT_EQ(bannerColor(c.state), c.color);
    }
}

// A true dailyDue means today's sync has not been done. The other fields keep their defaults, and
// a test that needs them sets them afterwards.
SyncState with(QList<PendingSave> pending, bool dailyDue)
{
    SyncState s;
    s.pending = std::move(pending);
    s.dailyDue = dailyDue;
    return s;
}

// Each row runs as a test of its own, named by the lambda at the end, so the names must be unique
// and hold just letters, digits and underscores. The rows also fix the wording: one bill gives "1
// bill", two give "2 bills", and the daily reminder is joined on after a middle dot.
INSTANTIATE_TEST_SUITE_P(
    States, BannerTable,
    ::testing::Values(
        BannerCase {"nothingToDo", with({}, false), false, QString(), QColor()},
        // A firm with nothing kept on this device is not greeted with the daily reminder.
        BannerCase {"nothingToSendNoSyncToday", with({}, true), false, QString(), QColor()},
        BannerCase {"oneRefusedNoSyncToday", with({bill(QStringLiteral("a"), QStringLiteral("x"))}, true),
                    true, QStringLiteral("1 refused by the server \u00B7 today's sync not done"), lightRed},
        BannerCase {"oneWaitingNoSyncToday", with({bill(QStringLiteral("POS-1"))}, true), true,
                    QStringLiteral("1 bill waiting to be sent \u00B7 today's sync not done"), lightRed},
        BannerCase {"twoRefused",
                    with({bill(QStringLiteral("a"), QStringLiteral("x")),
                          bill(QStringLiteral("b"), QStringLiteral("y"))},
                         false),
                    true, QStringLiteral("2 refused by the server"), lightRed},
        BannerCase {"waitingAfterSync", with({bill(QStringLiteral("a")), bill(QStringLiteral("b"))}, false),
                    true, QStringLiteral("2 bills waiting to be sent"), lightAmber}),
    [](const auto &info) { return std::string(info.param.name); });

// The times cover both ends of the 12-hour clock: 21:07 becomes 9:07 PM, and 0:05 becomes 12:05
// AM, not 0:05 AM. Zero bills take the plural.
TEST(SyncTexts, Stamps)
{
    EXPECT_EQ(syncStamp(QDateTime(QDate(2026, 3, 5), QTime(21, 7))), QStringLiteral("5 Mar 2026, 9:07 PM"));
    SyncState s;
    EXPECT_EQ(lastSyncedLine(s), QStringLiteral("Never synced on this device"));
    s.lastSyncAt = QDateTime(QDate(2026, 1, 12), QTime(0, 5));
    EXPECT_EQ(lastSyncedLine(s), QStringLiteral("Last synced 12 Jan 2026, 12:05 AM"));
    EXPECT_EQ(waitingLine(0), QStringLiteral("0 bills waiting to be sent"));
}

TEST(SyncScreen, ShowsStateLinesAndTiles)
{
    SyncScreen screen(nullptr);
    // Before the first render the screen already reads like an empty state, not like a blank page.
    EXPECT_EQ(screen.waitingText(), QStringLiteral("0 bills waiting to be sent"));
    EXPECT_EQ(screen.reminderText(), QString());

    // One bill waits and one was refused, so the waiting line must say 1 although two tiles are
    // shown.
    SyncState s = with(
        {bill(QStringLiteral("POS-7")), bill(QStringLiteral("POS-8"), QStringLiteral("Item is inactive"))},
        true);
    s.online = false;
    s.error = QStringLiteral("Cannot reach the server. Check your internet connection.");
    s.syncing = true;
    screen.render(s);
    EXPECT_EQ(screen.connectionText(), QStringLiteral("No connection"));
    EXPECT_EQ(screen.reminderText(), QStringLiteral("Today's sync has not been done."));
    EXPECT_EQ(screen.waitingText(), QStringLiteral("1 bill waiting to be sent"));
    EXPECT_EQ(screen.errorText(), QStringLiteral("Cannot reach the server. Check your internet connection."));
    EXPECT_EQ(screen.resultText(), QString());
    EXPECT_EQ(screen.syncButton()->text(), QStringLiteral("Syncing\u2026"));
    EXPECT_FALSE(screen.syncButton()->isEnabled());
    EXPECT_EQ(screen.tileTitles(), (QStringList {QStringLiteral("POS-7"), QStringLiteral("POS-8")}));
    EXPECT_EQ(screen.discardButtons().size(), 1) << "only refused bills can be discarded";

    // The same state object is rendered again with the refused bill, the error and the running
    // sync taken away. The screen must drop what the first render put there, not add to it.
    s.pending.removeLast();
    s.syncing = false;
    s.error.reset();
    s.lastResult = QStringLiteral("Nothing was waiting to be sent");
    screen.render(s);
    EXPECT_EQ(screen.discardButtons().size(), 0);
    EXPECT_EQ(screen.resultText(), QStringLiteral("Nothing was waiting to be sent"));
    EXPECT_EQ(screen.syncButton()->text(), QStringLiteral("Sync now"));
}

TEST(SyncBanner, SyncingDisablesTheButton)
{
    SyncBanner banner(nullptr, {});
    SyncState s = with({bill(QStringLiteral("a"))}, false);
    s.syncing = true;
    banner.render(s);
    EXPECT_EQ(banner.syncButton()->text(), QStringLiteral("Syncing\u2026"));
    EXPECT_FALSE(banner.syncButton()->isEnabled());
}

} // namespace

// --- wired to a real sync holder, with a server that cannot be reached

#include "core/id_stream.h"
#include "core/sync_cubit.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Finishes at once and does nothing, so the refresh step handed to the cubit adds no requests to
// the run.
QCoro::Task<> noRefresh()
{
    co_return;
}

struct OfflineRig : test::ClientStores
{
    OfflineRig() { signIn(42); }

    PendingSave kept(const QString &id, std::optional<QString> error = std::nullopt)
    {
        PendingSave p = bill(id, std::move(error));
        // The scope repeats the 42 that the rig signs in with, so the entry belongs to the
        // signed-in session.
        p.scope = QStringLiteral("42");
        p.method = QStringLiteral("POST");
        p.path = QStringLiteral("/invoices");
        p.body = QJsonObject {};
        return p;
    }

    // Nothing listens there: the client counts as offline.
    ApiClient client = clientAt(test::FakeService::refusedBase(), shortTimeouts());
    ChangeBus bus;
    IdStream firmIds;
};

TEST(SyncScreenWired, SyncNowReportsTheLostConnectionAndDiscardRemovesTheTile)
{
    // Declared first, so the stores, the client and the streams are destroyed after the cubit and
    // the widgets built on them.
    OfflineRig rig;
    test::runTask(rig.queue.add(rig.kept(QStringLiteral("waiting"))));
    test::runTask(rig.queue.add(rig.kept(QStringLiteral("refused"), QStringLiteral("Item is inactive"))));
    auto cubit =
        std::make_shared<SyncCubit>(rig.client, rig.prefs, rig.bus, rig.firmIds, [] { return noRefresh(); });
    // Loaded before the widgets are made, so they start from a cubit that already holds both bills
    // and the tiles can be checked without waiting.
    test::runTask(cubit->load());

    SyncScreen screen(cubit);
    SyncBanner banner(cubit, {});
    EXPECT_EQ(screen.tileTitles(), (QStringList {QStringLiteral("waiting"), QStringLiteral("refused")}));
    EXPECT_EQ(banner.message().contains(QStringLiteral("1 refused by the server")), true);

    screen.syncButton()->click();
    // Syncing is false before the run begins as well as after it ends, so the wait also asks for
    // the error that marks the end.
    EXPECT_TRUE(test::waitUntil([&] { return !cubit->state().syncing && cubit->state().error.has_value(); }));
    EXPECT_EQ(screen.errorText(), QStringLiteral("Cannot reach the server. Check your internet connection."));
    EXPECT_EQ(screen.resultText(), QString());
    EXPECT_EQ(screen.tileTitles().size(), 2) << "nothing was sent";

    ASSERT_EQ(screen.discardButtons().size(), 1);
    // The waiting bill has no discard button, so the first one belongs to the refused bill. The
    // removal is asynchronous, hence the wait for the tiles.
    screen.discardButtons().first()->click();
    EXPECT_TRUE(
        test::waitUntil([&] { return screen.tileTitles() == QStringList {QStringLiteral("waiting")}; }));
    EXPECT_FALSE(banner.message().contains(QStringLiteral("refused")));
    cubit->close();
}

} // namespace
