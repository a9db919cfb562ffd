/*
 * These tests drive the day trail, the zones dialog and the team page through a repository whose
 * answers come from the rig's fake service. The fixture registers the zone list and the day
 * summary, and each test adds the further answers it needs before it acts. Work is asynchronous,
 * so a test either runs a task to its end or waits for a visible sign, such as an emptied name
 * field, before it checks the result. The zones dialogs share a list cubit with the test, which
 * closes it at the end. The Escape tests hand the common steps to helpers and pass in how to open,
 * fill and save the dialog.
 */
#include "tracking_rig.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/tracking/team_locations_screen.h"
#include "features/tracking/team_map.h"
#include "features/tracking/trail_cubit.h"
#include "features/tracking/trail_dialog.h"
#include "features/tracking/zones_dialog.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "support/escape_asks.h"
#include "support/fake_links.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The longitude is fixed, so points made here differ in latitude alone and a trail of them runs
// straight north or south.
QJsonObject point(double lat, const char *at, const char *context = "ping")
{
    return {{u"latitude"_s, lat},
            {u"longitude"_s, 73.85},
            {u"recordedAt"_s, QString::fromLatin1(at)},
            {u"context"_s, QString::fromLatin1(context)}};
}

// This object is both the listed zone and the answer to a successful add. A test that adds
// "Warehouse" therefore gets "Shop" back and has to look at the request body to see what was sent.
const QJsonObject kShop {{u"id"_s, u"z1"_s},
                         {u"name"_s, u"Shop"_s},
                         {u"latitude"_s, 18.52},
                         {u"longitude"_s, 73.85},
                         {u"radiusM"_s, 1000}};

class TeamScreenTest : public ::testing::Test
{
protected:
    // These answers serve the tests that load zones or a summary without registering their own.
    // The 3.24 km is what the trail dialog later shows rounded as 3.2 km.
    TeamScreenTest()
    {
        rig.service.on("GET", u"/locations/geofences"_s, FakeAnswer::json(QJsonArray {kShop}));
        rig.service.on("GET", u"/locations/summary"_s,
                       FakeAnswer::json(QJsonObject {{u"distanceKm"_s, 3.24}, {u"visits"_s, QJsonArray {}}}));
    }

    // The zones as the page holds them, loaded.
    std::shared_ptr<ListCubit<Geofence>> loadedZones()
    {
        // The loader keeps a pointer to the rig's repository, so it must not run once the fixture
        // is gone. Running the load to its end here means a dialog built on the result starts with
        // the shop already listed.
        auto zones =
            std::make_shared<ListCubit<Geofence>>([repo = &rig.repository] { return repo->geofences(); });
        runTask(zones->load());
        return zones;
    }

    TrackingRig rig;
};

// --- the day trail ---

TEST_F(TeamScreenTest, ANewDayClearsTheOldPointsAndAnAnswerForAnotherDayIsDropped)
{
    // The delay makes the first day's answer come after the second day's, which is the overlap
    // under test. With answers in the order of the requests, a cubit that kept whatever came last
    // would pass as well.
    rig.service.on("GET", u"/locations/trail?userId=u1&date=2026-03-01"_s,
                   FakeAnswer::json(QJsonArray {point(18.5, "2026-03-01T09:00:00")}).after(300));
    rig.service.on("GET", u"/locations/trail?userId=u1&date=2026-03-02"_s,
                   FakeAnswer::json(
                       QJsonArray {point(18.6, "2026-03-02T09:00:00"), point(18.7, "2026-03-02T10:00:00")}));
    rig.service.on("GET", u"/locations/trail?userId=u1&date=2026-03-03"_s,
                   FakeAnswer::error(500, u"Trail broke"_s));
    auto cubit = std::make_shared<TrailCubit>(rig.repository, u"u1"_s, u"2026-02-28"_s);
    // The task is held but not awaited, so the next setDay starts while this one is still open.
    // The loading state can be checked at once because the coroutine runs up to its first
    // suspension inside the call.
    auto slow = cubit->setDay(u"2026-03-01"_s);
    EXPECT_EQ(cubit->state().status, LoadStatus::loading);
    runTask(cubit->setDay(u"2026-03-02"_s));
    ASSERT_TRUE(rig.service.settle()); // the first day's late answer arrives and is dropped
    EXPECT_EQ(cubit->state().date, u"2026-03-02"_s);
    // The count must stop the test on failure, since the next line reads the first point. A
    // latitude of 18.6 belongs to 2 March; 18.5 would mean that the late answer had replaced it.
    ASSERT_EQ(cubit->state().points.size(), 2);
    EXPECT_DOUBLE_EQ(cubit->state().points.first().latitude, 18.6);
    ASSERT_TRUE(cubit->state().summary);

    // A failed day shows its failure, not the day before.
    runTask(cubit->setDay(u"2026-03-03"_s));
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_TRUE(cubit->state().points.isEmpty());
    EXPECT_EQ(cubit->state().error, u"Trail broke"_s);
    cubit->close();
}

TEST_F(TeamScreenTest, TheTrailDialogShowsAFailureWithRetryOnItsFirstDayThenTheDay)
{
    // The first request fails and the second, sent by Retry, succeeds. The route has no query
    // because the dialog chooses its day itself; the test does not pass one.
    rig.service.onSequence("GET", u"/locations/trail"_s,
                           {FakeAnswer::error(500, u"Trail broke"_s),
                            FakeAnswer::json(QJsonArray {point(18.52, "2026-03-02T09:05:00"),
                                                         point(18.53, "2026-03-02T11:40:00", "sale")})});
    TeamMemberLocation member;
    member.userId = u"u1"_s;
    member.fullName = u"Ravi"_s;
    QWidget host;
    FakeUrlOpener links;
    auto *dialog = new TrailDialog({rig.repository, MapView::Options {}, links}, member, &host);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), u"Ravi's day"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog->shownView() == u"failure"_s; }));
    // The button is found by its text, and the assertion after the loop guards the click against a
    // null pointer when none matches.
    QPushButton *retry = nullptr;
    for (auto *b : dialog->findChildren<QPushButton *>())
        if (b->text() == u"Retry"_s)
            retry = b;
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->shownView() == u"day"_s; }));
    // The summary has a request of its own, so its line may still be unfilled when the view
    // changes to the day and needs a separate wait.
    EXPECT_TRUE(waitUntil([&] { return dialog->summaryLine()->text() == u"Travelled about 3.2 km"_s; }));
    EXPECT_TRUE(dialog->map()->drawsLine());
    EXPECT_EQ(dialog->map()->layers().markers.last().label, u"Last"_s);
    EXPECT_TRUE(dialog->map()->layers().markers.last().strong);
    EXPECT_EQ(dialog->pointsBox()->findChildren<QWidget *>(u"point"_s).size(), 2);
}

// --- zones ---

TEST_F(TeamScreenTest, AddingAZoneChecksThePlaceAndTheNameThenKeepsTheRadius)
{
    rig.service.on("POST", u"/locations/geofences"_s, FakeAnswer::json(kShop, 201));
    auto zones = loadedZones();
    QWidget host;
    auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
    host.show();
    dialog->show();
    EXPECT_EQ(dialog->zoneRows()->findChild<QLabel *>(u"subtitle"_s)->text(),
              u"1.0 km around 18.5200, 73.8500"_s);

    // A name is set but no place, so the notice shows that the place is checked first. The blank
    // name further down is tried with a place set, which leaves the name as the one thing to
    // refuse.
    dialog->nameField()->setText(u"Warehouse"_s);
    dialog->addButton()->click();
    EXPECT_EQ(currentNoticeText(dialog), u"Tap the map where the zone is."_s);

    QTest::mouseClick(dialog->map(), Qt::LeftButton, {}, dialog->map()->rect().center());
    ASSERT_TRUE(dialog->draft().state().placed());
    // Changing the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand. Index 3 is the 1 km entry, expected below as radiusM
    // 1000.
    dialog->radiusBox()->setCurrentIndex(3);
    Q_EMIT dialog->radiusBox()->activated(3);
    dialog->nameField()->setText(u"   "_s);
    dialog->addButton()->click();
    EXPECT_EQ(currentNoticeText(dialog), u"Give the zone a name."_s);
    // Both refusals must happen before the network. This also keeps the later count of one request
    // meaningful.
    EXPECT_TRUE(rig.service.requestsTo("POST", u"/locations/geofences"_s).isEmpty());

    dialog->nameField()->setText(u"  Warehouse "_s);
    dialog->addButton()->click();
    dialog->addButton()->click(); // busy: the second press does nothing
    ASSERT_TRUE(waitUntil([&] { return dialog->nameField()->text().isEmpty(); }));
    const auto posts = rig.service.requestsTo("POST", u"/locations/geofences"_s);
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().json().toObject();
    EXPECT_EQ(body.value(u"name"_s).toString(), u"Warehouse"_s);
    EXPECT_EQ(body.value(u"radiusM"_s).toInt(), 1000);
    // A successful add clears the place and the name but keeps the radius, so several zones of one
    // size can be entered in a row.
    EXPECT_FALSE(dialog->draft().state().placed());
    EXPECT_EQ(dialog->draft().state().radiusM, 1000);
    EXPECT_EQ(dialog->radiusBox()->currentText(), u"1 km"_s);
    zones->close();
}

// Enter in the name adds the zone once and leaves the dialog open for the next one, with and without the
// program's Enter navigation (which would move on to the radius instead).
TEST_F(TeamScreenTest, EnterInTheZoneNameAddsTheZoneAndKeepsTheDialog)
{
    rig.service.on("POST", u"/locations/geofences"_s, FakeAnswer::json(kShop, 201));
    auto zones = loadedZones();
    QWidget host;
    auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
    host.show();
    dialog->show();
    dialog->activateWindow();
    int posted = 0;
    // Both rounds use the same dialog, so the second also proves that it stayed usable after the
    // first add. The wait for focus then checks that the cursor is back in the name field.
    for (const bool enterNavigation : {true, false}) {
        SCOPED_TRACE(enterNavigation ? "with Enter navigation" : "without Enter navigation");
        ASSERT_TRUE(waitUntil([&] { return dialog->nameField()->hasFocus(); }));
        // The draft is placed anew in each round because an add clears it, and without a place
        // Enter would bring a notice instead of a request.
        dialog->placeDraft(18.5, 73.8);
        QTest::keyClicks(dialog->nameField(), u"Warehouse"_s);
        KeyboardShortcuts shortcuts;
        EnterKeyNavigation enter;
        shortcuts.setEnterNavigation(&enter);
        if (enterNavigation)
            shortcuts.install();
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        shortcuts.uninstall();
        ++posted;
        ASSERT_TRUE(waitUntil([&] { return dialog->nameField()->text().isEmpty(); }));
        const auto posts = rig.service.requestsTo("POST", u"/locations/geofences"_s);
        // The count is exact, not a minimum: one request after the first round and two after the
        // second. An Enter handled twice would already show as two in the first.
        ASSERT_EQ(posts.size(), posted);
        EXPECT_EQ(posts.last().json()[u"name"_s].toString(), u"Warehouse"_s);
        EXPECT_TRUE(dialog->isVisible());
    }
    zones->close();
}

TEST_F(TeamScreenTest, AFailedAddShowsTheMessageInRedAndKeepsTheNameAndDraft)
{
    rig.service.on("POST", u"/locations/geofences"_s, FakeAnswer::error(403, u"Only owners and admins"_s));
    auto zones = loadedZones();
    QWidget host;
    auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
    // The draft is set directly instead of by a click, so the dialog can stay hidden in this test.
    dialog->placeDraft(18.5, 73.8);
    dialog->nameField()->setText(u"Market"_s);
    dialog->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->errorLabel()->text() == u"Only owners and admins"_s; }));
    EXPECT_EQ(dialog->nameField()->text(), u"Market"_s);
    EXPECT_TRUE(dialog->draft().state().placed());
    zones->close();
}

TEST_F(TeamScreenTest, UseWhereIAmNowPlacesTheDraftOrSaysTheDeviceWillNotShare)
{
    // The zone list plays no part here, so the loader returns an empty task and the test does not
    // load it.
    auto zones = std::make_shared<ListCubit<Geofence>>([] { return QCoro::Task<QList<Geofence>>(); });
    QWidget host;
    auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
    host.show();
    dialog->hereButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->draft().state().placed(); }));
    EXPECT_DOUBLE_EQ(*dialog->draft().state().latitude, 18.52);
    // The permission changes between two presses. The draft from the first press is still placed,
    // so the second outcome is read from the notice and not from the draft.
    rig.location.permission = LocationPermission::deniedForever;
    dialog->hereButton()->click();
    EXPECT_TRUE(waitUntil(
        [&] { return currentNoticeText(dialog) == u"This device will not share its location."_s; }));
    zones->close();
}

// --- the page ---

TEST_F(TeamScreenTest, MembersWithoutAPositionAreListedWithoutTrailOrMarker)
{
    // The time is taken from the clock because the page measures age against it. 600 seconds read
    // "10 min ago", and rounding down leaves nearly a minute before a slow run would read 11.
    QJsonObject ravi {{u"userId"_s, u"u1"_s},
                      {u"fullName"_s, u"ravi"_s},
                      {u"role"_s, u"salesman"_s},
                      {u"latitude"_s, 18.52},
                      {u"longitude"_s, 73.85},
                      {u"recordedAt"_s, QDateTime::currentDateTime().addSecs(-600).toString(Qt::ISODate)},
                      {u"zone"_s, u"Shop"_s},
                      {u"distanceKmToday"_s, 4.26},
                      {u"salesToday"_s, 2},
                      {u"paymentsToday"_s, 1},
                      {u"pointsToday"_s, 9}};
    QJsonObject meera {{u"userId"_s, u"u2"_s}, {u"fullName"_s, u"Meera"_s}, {u"role"_s, u"cashier"_s}};
    rig.service.on("GET", u"/locations/latest"_s, FakeAnswer::json(QJsonArray {ravi, meera}));
    FakeUrlOpener links;
    // The opener records the address but reports failure, so one click checks both the link that
    // was built and the notice shown when it cannot be opened.
    links.accepts = false;
    const QList<QUrl> &opened = links.opened;
    TeamLocationsScreen screen({rig.repository, MapView::Options {}, links});
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<QWidget *>(u"member:u2"_s) != nullptr; }));
    // Zones and members come from separate requests, so the arrival of the member rows does not
    // mean the zone count is there yet.
    EXPECT_TRUE(waitUntil([&] { return screen.zonesButton()->text() == u"Zones (1)"_s; }));
    QWidget *withPlace = screen.findChild<QWidget *>(u"member:u1"_s);
    QWidget *without = screen.findChild<QWidget *>(u"member:u2"_s);
    EXPECT_TRUE(withPlace->findChild<QPushButton *>(u"trail"_s));
    EXPECT_FALSE(without->findChild<QPushButton *>(u"trail"_s));
    EXPECT_FALSE(without->findChild<QToolButton *>(u"openInMaps"_s));
    QStringList texts;
    for (auto *l : without->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(u"Meera · cashier"_s));
    EXPECT_TRUE(texts.contains(u"No location shared yet"_s));
    // Two members are listed but one marker is expected: Meera's entry has no coordinates, and she
    // must not appear at a default position. The single circle is the shop.
    ASSERT_EQ(screen.map()->layers().markers.size(), 1);
    EXPECT_EQ(screen.map()->layers().markers.first().label, u"ravi"_s);
    EXPECT_EQ(screen.map()->layers().circles.size(), 1);

    QStringList rowTexts;
    for (auto *l : withPlace->findChildren<QLabel *>())
        rowTexts << l->text();
    EXPECT_TRUE(rowTexts.contains(u"ravi · Salesman"_s));
    EXPECT_TRUE(rowTexts.contains(
        u"Last seen 10 min ago in Shop · 4.3 km today · 2 sales, 1 payments · 9 check-ins"_s));

    withPlace->findChild<QToolButton *>(u"openInMaps"_s)->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith(u"query=18.52,73.85"_s));
    EXPECT_EQ(currentNoticeText(&screen), u"Could not open the map."_s);
}

// Escape on a zone name typed but not added asks before dropping it; an untouched dialog, and one whose
// typed zone was added (at another radius), close at once.
TEST_F(TeamScreenTest, EscapeAsksOnlyWhileAZoneIsTypedButNotAdded)
{
    rig.service.on("POST", u"/locations/geofences"_s, FakeAnswer::json(kShop, 201));
    auto zones = loadedZones();
    QWidget host;
    host.show();
    const auto open = [&]() -> QDialog * {
        auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
        dialog->show();
        return dialog;
    };
    expectEscapeAsksOnlyAfterTyping(
        {open, [](QDialog *d) { return static_cast<ZonesDialog *>(d)->nameField(); }, u"Warehouse"_s});

    // The guarded pointer turns null if closing deletes the dialog. The final delete then does
    // nothing, and otherwise it removes a dialog that was merely hidden.
    QPointer<QDialog> opened = open();
    auto *dialog = static_cast<ZonesDialog *>(opened.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->map(), Qt::LeftButton, {}, dialog->map()->rect().center());
    // The radius is moved off its starting entry and survives the add, so the form differs from a
    // fresh one when Escape comes. That difference alone must not count as unsaved typing.
    dialog->radiusBox()->setCurrentIndex(3);
    Q_EMIT dialog->radiusBox()->activated(3);
    QTest::keyClicks(dialog->nameField(), u"Warehouse"_s);
    dialog->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->nameField()->text().isEmpty(); }));
    pressEscape(dialog);
    EXPECT_EQ(discardQuestion(dialog), nullptr) << "asked about a zone already added";
    EXPECT_TRUE(waitUntil([&] { return closed(opened); }));
    delete opened.data();
    zones->close();
}

// Escape while a typed zone is being added neither asks nor leaves; once the zone is stored the dialog
// clears its name as after any add.
TEST_F(TeamScreenTest, EscapeWhileAZoneIsAddedWaitsForTheAnswer)
{
    // The answer is held until the release step, which keeps the add in progress while the helper
    // presses Escape.
    rig.service.on("POST", u"/locations/geofences"_s, FakeAnswer::json(kShop, 201).heldBack());
    auto zones = loadedZones();
    QWidget host;
    host.show();
    expectEscapeWaitsForTheSave(
        {[&]() -> QDialog * {
             auto *dialog = new ZonesDialog({rig.repository, MapView::Options {}}, zones, &host);
             dialog->show();
             return dialog;
         },
         [](QDialog *d) { return static_cast<ZonesDialog *>(d)->nameField(); }, u"Warehouse"_s,
         [](QDialog *d) {
             // The click on the map is needed before the add, because a zone without a place is
             // refused and no request would be pending.
             auto *dialog = static_cast<ZonesDialog *>(d);
             QTest::mouseClick(dialog->map(), Qt::LeftButton, {}, dialog->map()->rect().center());
             dialog->addButton()->click();
         },
         [&] { return rig.service.release(); },
         [](const QPointer<QDialog> &d) {
             // The dialog is tested for being closed first, so the name field is not read through
             // a pointer that may be null.
             return !closed(d) && static_cast<ZonesDialog *>(d.data())->nameField()->text().isEmpty();
         }});
    // Exactly one request shows that Escape during the save did not send the zone again.
    EXPECT_EQ(rig.service.requestsTo("POST", u"/locations/geofences"_s).size(), 1);
    zones->close();
}

} // namespace
} // namespace orvane::test
