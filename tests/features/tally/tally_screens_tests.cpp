/*
 * Tests the Tally texts and the widgets that show the connector: the companies list, the settings
 * dialog and the setup guide. The text tests call plain functions with fixed input. The screen
 * tests build a TallyConnectorState, push it through ShownConnector and then read what the widgets
 * display or enable. They share the TallyScreens fixture, whose cubit is closed after each test,
 * and they often alter the same state value and show it again to check that a widget already built
 * follows the change.
 */
#include "core/id_stream.h"
#include "data/repositories/tally_repository.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_companies_list.h"
#include "features/tally/tally_connector_cubit.h"
#include "features/tally/tally_progress_line.h"
#include "features/tally/tally_settings_dialog.h"
#include "features/tally/tally_setup_guide.h"
#include "features/tally/tally_status_line.h"
#include "features/tally/tally_texts.h"
#include "features/tally/tally_waiting_dialog.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "support/escape_asks.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvane::TallyTexts;

namespace orvane::test {
namespace {

// Text that does not fit the pattern gives an invalid QDateTime, so the cases must be written
// exactly as yyyy-MM-dd HH:mm.
QDateTime atMinute(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm"_s);
}

// --- Words ----------------------------------------------------------------------------------------------

TEST(TallyTexts, SyncedAgo)
{
    // Minutes win over the calendar: 23:50 to 00:10 is "20 minutes ago" although the date changed.
    // Later the calendar decides: 22:30 to 09:00 is only ten and a half hours, yet reads
    // "yesterday".
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"2025-06-10 09:59", "2025-06-10 10:00", "1 minute ago"},
        {"2025-06-10 10:00", "2025-06-10 10:00", "just now"},
        {"2025-06-10 08:30", "2025-06-10 10:00", "1 hour ago"}, // 90 minutes, same day
        {"2025-06-09 23:50", "2025-06-10 00:10", "20 minutes ago"},
        {"2025-06-09 22:30", "2025-06-10 09:00", "yesterday at 22:30"},
        {"2025-06-08 23:00", "2025-06-10 01:00", "08/06/2025"}, // 26 hours
        {"2025-05-10 10:00", "2025-06-10 10:00", "10/05/2025"}, // same day of the previous month
    };
    for (const auto &[time, now, expected] : cases) {
        QString text = syncedAgo(atMinute(time), atMinute(now));
        // A slash marks the cases that should show a date. Their expected text is built with
        // displayDate(), so the literal in the table serves as a marker and its exact format is
        // not checked here.
        if (QString::fromLatin1(expected).contains(u'/'))
            EXPECT_EQ(text, displayDate(isoDate(atMinute(time).date()))) << time;
        else
            EXPECT_EQ(text, QString::fromLatin1(expected)) << time;
    }
}

// The status doubles as the row's id, so two rows made with the same status also share an id.
TallyOutboxRow outboxRow(const char *status, const char *action = "create")
{
    TallyOutboxRow row;
    row.id = QString::fromLatin1(status);
    row.status = QString::fromLatin1(status);
    row.action = QString::fromLatin1(action);
    row.voucher.voucherType = u"Sales"_s;
    row.voucher.number = u"INV-7"_s;
    row.voucher.party = u"Ravi Stores"_s;
    row.voucher.date = u"2025-06-01"_s;
    row.total = 1180;
    return row;
}

TEST(TallyTexts, WaitingEntries)
{
    // A failed row is counted apart from the others: of these three, queued and sending make "2
    // entries", and failed makes the "1 refused".
    const WaitingBadges three =
        waitingBadges({outboxRow("queued"), outboxRow("failed"), outboxRow("sending")});
    EXPECT_EQ(three.waiting, u"2 entries waiting to go into Tally"_s);
    EXPECT_EQ(three.refused, u"1 refused by Tally: see why"_s);
    const WaitingBadges one = waitingBadges({outboxRow("pending_approval")});
    EXPECT_EQ(one.waiting, u"1 entry waiting to go into Tally"_s);
    EXPECT_FALSE(one.refused);
    // An empty outbox gives no badge at all, not one that says 0.
    EXPECT_FALSE(waitingBadges({}).waiting);

    EXPECT_EQ(waitingTitle(outboxRow("queued")), u"New Sales INV-7 · Ravi Stores"_s);
    // Six characters are enough to cover the word "Change", the part of the title that depends on
    // the action.
    EXPECT_EQ(waitingTitle(outboxRow("queued", "alter")).left(6), u"Change"_s);
    TallyOutboxRow refused = outboxRow("failed", "cancel");
    refused.error = u"Ledger missing"_s;
    EXPECT_FALSE(waitingDetail(refused).contains(money(1180))) << "a cancel shows no amount";
    EXPECT_TRUE(waitingDetail(refused).endsWith(u"refused by Tally\nTally: Ledger missing"_s));
    EXPECT_TRUE(waitingDetail(outboxRow("queued")).contains(money(1180)));
    for (const auto &[status, word] :
         {std::pair {"pending_approval", "waiting for approval"},
          std::pair {"queued", "waiting for the Tally PC"}, std::pair {"sending", "being put into Tally"},
          std::pair {"failed", "refused by Tally"}, std::pair {"held", "held"}})
        EXPECT_EQ(statusWord(QString::fromLatin1(status)), QString::fromLatin1(word));
}

TEST(TallyTexts, MirrorReport)
{
    TallyMirrorReport report;
    report.parties = 12;
    report.items = 4;
    EXPECT_FALSE(mismatchBadge(report));
    // Zero counts are still written out, and ending on the expenses shows that nothing is added
    // when no records were skipped.
    EXPECT_TRUE(mirrorCounts(report).endsWith(u"0 expenses"_s));
    for (int i = 1; i <= 11; ++i)
        report.mismatches.append({u"Party %1"_s.arg(i), 100.0 * i, 90.0 * i});
    report.skipped = {{u"journals"_s, 3}, {u"orders"_s, 1}};
    EXPECT_EQ(mismatchBadge(report), u"11 parties differ from Tally"_s);
    // The tooltip stops at ten lines while the badge counts all 11 parties. The first line pairs
    // the app's 100 with Tally's 90.
    const QStringList tooltip = mismatchTooltip(report).split(u'\n');
    EXPECT_EQ(tooltip.size(), 10);
    EXPECT_EQ(tooltip.first(), u"Party 1: app "_s + money(100) + u", Tally "_s + money(90));
    EXPECT_EQ(
        mirrorCounts(report),
        u"12 parties · 4 items · 0 invoices · 0 payments · 0 expenses · not shown: 3 journals, 1 orders"_s);
    report.mismatches.resize(1);
    EXPECT_EQ(mismatchBadge(report), u"1 party differs from Tally"_s);
    // Halves round up: 42.5 becomes 43 and 0.5 becomes 1, so a barely started sync does not read
    // 0%.
    EXPECT_EQ(percent(0.425), u"43%"_s);
    EXPECT_EQ(percent(0.005), u"1%"_s);
}

// --- Screens over a connector whose state the test sets ---------------------------------------------------

// A connector whose state is set by the test.
class ShownConnector : public TallyConnectorCubit
{
public:
    using TallyConnectorCubit::TallyConnectorCubit;
    // Hands over a complete state, so anything the test leaves unset in it shows its default and
    // not the value of an earlier call.
    void show(const TallyConnectorState &state) { emit(state); }
};

// A synced company has a last sync five seconds back, which reads as "just now", and a mirror firm
// named after its guid: "a" gives "firm-a". Without synced it has neither, so there is no mirror
// to open.
TallyCompany linkedCompany(const QString &name, const QString &guid, bool synced)
{
    TallyCompany c;
    c.id = u"id-"_s + guid;
    c.guid = guid;
    c.name = name;
    if (synced) {
        c.lastSyncAt = QDateTime::currentDateTime().addSecs(-5);
        c.voucherCount = 42;
        c.mirrorFirmId = u"firm-"_s + guid;
    }
    return c;
}

// A company that is both open and linked is made by giving the same name and guid here and to
// linkedCompany().
TallyCompanyInfo openCompany(const QString &name, const QString &guid)
{
    return TallyCompanyInfo {name, guid, u"C:/Tally/Data/"_s + guid, std::nullopt, 1, 1};
}

// The members depend on their declaration order: m_api comes from m_stores, repository refers to
// m_api, and the cubit is built from repository and signIns. Destruction runs backwards, so the
// fixture's hold on the cubit goes before the things it was built with, and the temporary
// directory goes last.
class TallyScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        cubit = std::make_shared<ShownConnector>(repository, m_stores.prefs, signIns, std::nullopt,
                                                 ConnectorLock::create(m_dir.path()));
    }
    // Runs after the widgets local to a test body are destroyed, but while the repository and
    // stores still exist.
    void TearDown() override { cubit->close(); }

    // The signed-in firm is "firm-a", which is the mirror of the company with guid "a", so that
    // company's row counts as the one open now. A request to open another firm only records its id
    // in opened.
    TallyCompanyRow::Services services()
    {
        return {cubit, nullptr, [] { return u"firm-a"_s; }, [this](const QString &id) { opened = id; },
                [] {
                    return QDateTime::currentDateTime();
                }};
    }

    // Returns the entries in menu order. The texts of disabled ones are also appended to the given
    // list, which is not cleared first, so pass an empty one.
    static QStringList menuEntries(TallyCompanyRow *row, QStringList *disabled = nullptr)
    {
        QStringList out;
        for (QAction *a : row->menu()->actions()) {
            out.append(a->text());
            if (disabled && !a->isEnabled())
                disabled->append(a->text());
        }
        return out;
    }

    QTemporaryDir m_dir;
    ClientStores m_stores;
    ApiClient m_api = m_stores.clientAt(FakeService::refusedBase());
    TallyRepository repository {m_api};
    IdStream signIns;
    std::shared_ptr<ShownConnector> cubit;
    QString opened;
};

TEST_F(TallyScreens, CompaniesListOrdersRowsAndOffersWhatEachRowAllows)
{
    // Alpha is both open and linked but gets one row, so two open and three linked companies make
    // four rows. Zeta stays ahead of Alpha, which shows that the open ones are not sorted by name.
    TallyCompaniesList list(services());
    TallyConnectorState s;
    s.loaded = true;
    s.connection = TallyConnection::connected;
    s.tallyCompanies = {openCompany(u"Zeta"_s, u"z"_s), openCompany(u"Alpha"_s, u"a"_s)};
    s.linked = {linkedCompany(u"Alpha"_s, u"a"_s, true), linkedCompany(u"Beta"_s, u"b"_s, true),
                linkedCompany(u"Gamma"_s, u"g"_s, false)};
    // The exclusion list holds guids, not the "id-g" that linkedCompany() puts in the id.
    s.settings.excluded = {u"g"_s};
    cubit->show(s);

    const QList<TallyCompanyRow *> rows = list.rows();
    ASSERT_EQ(rows.size(), 4);
    QStringList names;
    for (TallyCompanyRow *row : rows)
        names.append(row->findChild<QLabel *>(u"title"_s)->text());
    EXPECT_EQ(names, (QStringList {u"Zeta"_s, u"Alpha"_s, u"Beta"_s, u"Gamma"_s})) << "open ones first";

    // Open, not linked.
    EXPECT_EQ(menuEntries(rows[0]), (QStringList {u"Sync now"_s, u"Stop syncing on this PC"_s}));
    EXPECT_TRUE(rows[0]->statusLine()->texts().contains(u"Not synced yet"_s));
    // The list is never shown, so isVisible() would be false for every button. isHidden() still
    // tells which ones the row itself has hidden.
    EXPECT_TRUE(rows[0]->openButton()->isHidden());
    // Open and mirrored in the signed-in firm: "Open now".
    EXPECT_FALSE(rows[1]->openNowChip()->isHidden());
    // The mirror of this company is already the signed-in firm, so there is nothing to switch to.
    EXPECT_TRUE(rows[1]->openButton()->isHidden());
    EXPECT_EQ(rows[1]->statusLine()->texts().first(), u"Synced just now · 42 vouchers"_s);
    // Linked, not open: no "Sync now"; "Open" switches to its mirror.
    EXPECT_TRUE(rows[2]->statusLine()->texts().contains(u"Not open in Tally"_s));
    EXPECT_EQ(menuEntries(rows[2]),
              (QStringList {u"Stop syncing on this PC"_s, u"Stop showing it from Tally"_s}));
    ASSERT_FALSE(rows[2]->openButton()->isHidden());
    QTest::keyClick(rows[2]->openButton(), Qt::Key_Space);
    EXPECT_EQ(opened, u"firm-b"_s);
    // Excluded and not open.
    const QStringList gamma = rows[3]->statusLine()->texts();
    // Being excluded takes the place of the "Not open in Tally" text, although both are true of
    // this company.
    EXPECT_TRUE(gamma.contains(u"Sync off on this PC"_s));
    EXPECT_FALSE(gamma.contains(u"Not open in Tally"_s));
    EXPECT_EQ(menuEntries(rows[3]),
              (QStringList {u"Start syncing again"_s, u"Stop showing it from Tally"_s}));

    // While a company syncs: its row shows the progress, every "Sync now" is disabled; rows are kept.
    s.syncing = true;
    // Progress and errors are keyed by guid like the exclusions, so "a" reaches Alpha's row and
    // "z" reaches Zeta's.
    s.progress.insert(u"a"_s, TallySyncProgress {u"Uploading vouchers"_s, 0.5});
    s.errors.insert(u"z"_s, u"Tally stopped answering."_s);
    cubit->show(s);
    // Compares pointers: the same row widgets must be updated in place. The checks below rely on
    // this, since they go on using the rows fetched before this state was shown.
    EXPECT_EQ(list.rows(), rows);
    ASSERT_TRUE(rows[1]->progressLine());
    EXPECT_EQ(rows[1]->progressLine()->text(), u"50% Uploading vouchers…"_s);
    EXPECT_TRUE(rows[1]->statusLine()->isHidden());
    QStringList disabled;
    // Called only for the disabled entries, so the returned list is ignored.
    menuEntries(rows[0], &disabled);
    EXPECT_EQ(disabled, QStringList {u"Sync now"_s});
    EXPECT_TRUE(rows[0]->statusLine()->texts().contains(u"Last sync failed: Tally stopped answering."_s));

    // Searching by name.
    QTest::keyClicks(list.card()->searchBox(), u"alp"_s);
    // Waits because the filter need not have been applied by the time the keys are sent. Only
    // Alpha contains "alp".
    EXPECT_TRUE(waitUntil([&] { return list.rows().size() == 1; }));
}

TEST_F(TallyScreens, CompaniesListShowsErrorsLoadingAndTheEmptyState)
{
    TallyCompaniesList list(services());
    // No state has been shown yet, so the connector is still in its initial state and the card
    // stays hidden until one with loaded set arrives.
    EXPECT_TRUE(list.card()->isHidden()) << "loading";
    TallyConnectorState s;
    s.loaded = true;
    s.error = u"No connection"_s;
    s.lockError = u"Cannot check the connector lock: Permission denied"_s;
    cubit->show(s);
    // Both errors are shown, the lock's first, each on a line of its own. They do not hide the
    // card, which then shows its empty state.
    EXPECT_EQ(list.errorText(), u"Cannot check the connector lock: Permission denied\nNo connection"_s);
    EXPECT_FALSE(list.card()->isHidden());
    EXPECT_TRUE(list.card()->showsEmpty());
}

TEST_F(TallyScreens, SettingsDialogChecksOnlyOnSave)
{
    TallyConnectorState s;
    s.settings.host = u"127.0.0.1"_s;
    cubit->show(s);
    auto *dialog = new TallySettingsDialog(cubit);
    dialog->show();
    struct Case
    {
        const char *host;
        const char *port;
        const char *minutes;
        bool daily;
        QStringList messages;
    };
    // The messages stand in the order host, port, minutes. The numbers sit just outside their
    // limits: 65536 and 0 for the port, 1441 and 0 for the minutes. The third case expects two
    // messages at once, so checking must not stop at the first bad field.
    const Case cases[] = {
        {"   ", "9000", "15", false, {u"Enter the PC name or localhost"_s, {}, {}}},
        {"pc", "65536", "15", false, {{}, u"A port from 1 to 65535"_s, {}}},
        {"pc", "0", "0", false, {{}, u"A port from 1 to 65535"_s, u"1–1440"_s}},
        {"pc", "9000", "1441", false, {{}, {}, u"1–1440"_s}},
        {"pc", "9000", "", true, {{}, {}, {}}}, // the minutes are not checked for a daily sync
    };
    for (const Case &c : cases) {
        dialog->hostField()->setText(QString::fromLatin1(c.host));
        dialog->portField()->setText(QString::fromLatin1(c.port));
        dialog->minutesField()->setText(QString::fromLatin1(c.minutes));
        (c.daily ? dialog->dailyChoice() : dialog->everyChoice())->setChecked(true);
        EXPECT_EQ(dialog->minutesField()->isEnabled(), !c.daily);
        // checked() has to run before messages() is read, so that each case sees its own result. A
        // message left over from the previous case would fail the comparison.
        const bool valid = dialog->checked().has_value();
        EXPECT_EQ(dialog->messages(), c.messages) << c.host << c.port << c.minutes;
        EXPECT_EQ(valid, c.messages == QStringList({{}, {}, {}}));
    }
    // Automatic sync off: the schedule is hidden, its values are kept.
    dialog->autoSwitch()->setChecked(false);
    EXPECT_TRUE(dialog->scheduleBox()->isHidden());
    dialog->minutesField()->setText(u"30"_s);
    // The last case above left the daily choice and the host "pc" in place, which is why atTime
    // and that host are expected below. 07:05 must keep its leading zeros.
    dialog->timeField()->setTime(QTime(7, 5));
    const std::optional<TallyConnectorSettings> off = dialog->checked();
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->autoSync);
    EXPECT_TRUE(off->atTime);
    EXPECT_EQ(off->time, u"07:05"_s);
    // The minutes are taken from the field even though the daily choice is selected.
    EXPECT_EQ(off->intervalMinutes, 30);
    EXPECT_EQ(off->host, u"pc"_s);
    delete dialog;
}

// Save closes the dialog only once the settings are stored on this PC; when they cannot be, the dialog stays
// with what was typed and says why.
TEST_F(TallyScreens, SettingsDialogStaysOpenWithTheTypedValuesWhenTheyCannotBeStored)
{
    TallyConnectorState s;
    s.settings.host = u"127.0.0.1"_s;
    // Differs from the 5 typed below, so the state shows whether the new value has been put in
    // force.
    s.settings.intervalMinutes = 30;
    cubit->show(s);
    // The QPointer turns null once the dialog is deleted, and WA_DeleteOnClose makes closing
    // delete it. That lets the test tell a closed dialog from one that stayed open.
    QPointer<TallySettingsDialog> dialog = new TallySettingsDialog(cubit);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->minutesField()->setText(u"5"_s);
    // Refuses a single write: the second press of Save below succeeds without this being reset.
    m_stores.prefs.refuseWrites = 1;
    dialog->saveButton()->click();
    // The failure may arrive after click() has returned, so the test waits for the error to reach
    // the state before looking at the dialog.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().error.has_value(); }));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->minutesField()->text(), u"5"_s);
    // The typed value is not in force while it is unsaved: the connector keeps 30 and the field
    // keeps 5.
    EXPECT_EQ(cubit->state().settings.intervalMinutes, 30);
    ASSERT_TRUE(waitUntil([&] { return !currentNoticeText(dialog.data()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(dialog.data()),
              u"Could not save the Tally settings on this PC. Try again."_s);

    // Pressed again and stored: in force, and the dialog goes.
    dialog->saveButton()->click();
    // Qt deletes a closed widget later, from the event loop, so the pointer is not yet null right
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_EQ(cubit->state().settings.intervalMinutes, 5);
}

TEST_F(TallyScreens, SetupGuideTicksItsStepsFromTheState)
{
    TallySetupGuide guide(cubit, [] { return u"owner@example.in"_s; });
    using S = StepState;
    TallyConnectorState s;
    s.connection = TallyConnection::notRunning;
    cubit->show(s);
    EXPECT_EQ(guide.stepState(3), S::current);
    EXPECT_EQ(guide.stepStatus(3), u"Tally is not answering on localhost:9000"_s);
    EXPECT_EQ(guide.stepTone(3), BadgeTone::danger);
    EXPECT_EQ(guide.stepState(4), S::todo);
    EXPECT_EQ(guide.stepStatus(2), u"Signed in as owner@example.in"_s);

    s.connection = TallyConnection::connected;
    s.version = u"TallyPrime 4.1"_s;
    cubit->show(s);
    EXPECT_EQ(guide.stepState(3), S::done);
    EXPECT_EQ(guide.stepStatus(3), u"Tally connected · TallyPrime 4.1 · localhost:9000"_s);
    EXPECT_EQ(guide.stepState(4), S::current);
    // An answering Tally is not enough: with no company open, step 4 is current in the danger tone
    // and there is nothing to sync.
    EXPECT_EQ(guide.stepStatus(4), u"No company is open in Tally"_s);
    EXPECT_EQ(guide.stepTone(4), BadgeTone::danger);
    EXPECT_FALSE(guide.syncButton()->isEnabled());

    // Turning automatic sync off holds step 5 at current even though the steps before it are done.
    // Its tone is neutral because syncing by hand is a choice and not an error.
    s.settings.autoSync = false;
    s.tallyCompanies = {openCompany(u"Alpha"_s, u"a"_s)};
    s.linked = {linkedCompany(u"Alpha"_s, u"a"_s, true)};
    cubit->show(s);
    EXPECT_EQ(guide.stepState(4), S::done);
    EXPECT_EQ(guide.stepStatus(4), u"1 open in Tally · 1 synced"_s);
    EXPECT_EQ(guide.stepState(5), S::current);
    EXPECT_EQ(guide.stepStatus(5), u"Syncs only when you press Sync while the app is open"_s);
    EXPECT_EQ(guide.stepTone(5), BadgeTone::neutral);
    EXPECT_TRUE(guide.syncButton()->isEnabled());
    EXPECT_FALSE(guide.showsElsewhere());

    s.settings.autoSync = true;
    // Step 5 is done because automatic sync is back on. The notice about elsewhere appears
    // alongside the steps and does not undo any of them.
    s.elsewhere = true;
    cubit->show(s);
    for (int step = 1; step <= 6; ++step)
        EXPECT_EQ(guide.stepState(step), S::done) << step;
    EXPECT_EQ(guide.stepTone(4), BadgeTone::success);
    EXPECT_TRUE(guide.showsElsewhere());

    // During a check the company list is still in the state, yet step 4 shows no status text.
    // Checking and syncing are disabled, while the settings can still be opened.
    s.connection = TallyConnection::checking;
    cubit->show(s);
    EXPECT_FALSE(guide.checkButton()->isEnabled());
    EXPECT_FALSE(guide.syncButton()->isEnabled());
    EXPECT_TRUE(guide.settingsButton()->isEnabled());
    EXPECT_TRUE(guide.stepStatus(4).isEmpty());
    EXPECT_EQ(guide.stepState(4), S::done) << "a company synced before keeps step 4 done";
}

TEST_F(TallyScreens, SetupGuideTabGoesThroughItsButtonsInTheOrderTheyStand)
{
    TallySetupGuide guide(cubit, [] { return u"owner@example.in"_s; });
    TallyConnectorState s;
    s.connection = TallyConnection::connected;
    s.tallyCompanies = {openCompany(u"Alpha"_s, u"a"_s)};
    s.linked = {linkedCompany(u"Alpha"_s, u"a"_s, true)};
    cubit->show(s);
    guide.show();
    QApplication::setActiveWindow(&guide);
    // Tab moves the focus only within an active window. Without one focusWidget() could be null,
    // and the key clicks below would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&guide));
    // Tab skips disabled buttons, so a disabled "Sync now" would make the order below fail for the
    // wrong reason.
    ASSERT_TRUE(guide.syncButton()->isEnabled());

    // Step 3's two buttons, then step 4's "Sync now", then step 5's "Connection settings", top to bottom.
    guide.checkButton()->setFocus();
    const QList<QPushButton *> expected {guide.settingsButton(), guide.syncButton(), guide.scheduleButton()};
    for (QPushButton *next : expected) {
        // The key goes to whatever holds the focus now, so each pass continues from where the
        // previous Tab landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->text().toStdString();
    }
    // The loop ended on the schedule button, so one step back must land on "Sync now", the button
    // before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), guide.syncButton());
}

// Escape on connection settings being typed asks before dropping them; untouched ones close at once.
TEST_F(TallyScreens, SettingsDialogAsksBeforeEscapeDropsTypedSettings)
{
    TallyConnectorState s;
    s.settings.host = u"127.0.0.1"_s;
    cubit->show(s);
    expectEscapeAsksOnlyAfterTyping(
        {[&]() -> QDialog * {
             auto *dialog = new TallySettingsDialog(cubit);
             dialog->show();
             return dialog;
         },
         [](QDialog *d) { return static_cast<TallySettingsDialog *>(d)->hostField(); }, u"tally-pc"_s});
}

} // namespace
} // namespace orvane::test
