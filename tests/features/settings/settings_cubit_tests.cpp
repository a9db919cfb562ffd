/*
 * Runs SettingsCubit against a fake HTTP service and checks how it loads, edits, discards and
 * saves the settings of a firm. A test sets the answers to GET and PATCH on /firm, lets the cubit
 * work, then compares its state with the requests the service recorded. The state keeps two copies
 * of the settings: change() touches the draft alone, while a load, a discard or a stored save also
 * brings in the saved copy. `rev` goes up when the boxes have to be filled anew, so it is checked
 * beside the values.
 */
#include "features/auth/session_rig.h"
#include "features/settings/settings_cubit.h"
#include "settings_rig.h"
#include "support/run_task.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

// gtest builds a new fixture for each test, so answers and recorded requests do not carry over
// from one test to the next.
class SettingsCubitTest : public testing::Test
{
protected:
    // A loaded cubit over a firm whose settings are `settings`.
    std::shared_ptr<SettingsCubit> loaded(const QJsonObject &settings = {})
    {
        // The answer has to be in place before load(), which is run to its end here. After it rev
        // is 1 and the draft equals the saved copy.
        rig.service.on("GET", u"/firm"_s, FakeAnswer::json(test::firmWith(settings)));
        auto cubit = std::make_shared<SettingsCubit>(*rig.firms);
        test::runTask(cubit->load());
        return cubit;
    }
    // The server stores what it is sent and answers with it.
    void givenTheServerAnswers(const QJsonObject &settings, int afterMs = 0)
    {
        rig.service.on("PATCH", u"/firm"_s, FakeAnswer::json(test::firmWith(settings)).after(afterMs));
    }
    // `index` counts the PATCH requests from 0 in the order they were made. It is not checked
    // here, so a test has to know that the request is out before it asks for it.
    QJsonObject sentSettings(int index) const
    {
        return rig.service.requestsTo("PATCH", u"/firm"_s)
            .at(index)
            .json()
            .toObject()
            .value(u"settings"_s)
            .toObject();
    }

    test::SessionRig rig;
};

// ---- loading ----

TEST_F(SettingsCubitTest, AFirmWithoutSettingsShowsTheDefaultsAndAFailedLoadCanBeRetried)
{
    // The first GET fails and the second succeeds, so one cubit goes through both outcomes.
    // std::nullopt gives a firm with no "settings" key at all, which has to load as the defaults.
    rig.service.onSequence(
        "GET", u"/firm"_s,
        {FakeAnswer::error(500, u"Server down"_s), FakeAnswer::json(test::firmWith(std::nullopt))});
    auto cubit = std::make_shared<SettingsCubit>(*rig.firms);
    // A new cubit already reports loading, before load() is called.
    EXPECT_EQ(cubit->state().loadStatus, LoadStatus::loading);

    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Server down"_s);
    // A failed load brings nothing to show, so rev stays at 0; the retry below takes it to 1.
    EXPECT_EQ(cubit->state().rev, 0);

    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().loadStatus, LoadStatus::success);
    EXPECT_EQ(cubit->state().saved, FirmSettings::defaults());
    EXPECT_EQ(cubit->state().draft, FirmSettings::defaults());
    EXPECT_EQ(cubit->state().rev, 1);
    EXPECT_FALSE(cubit->dirty());
}

// ---- editing the draft ----

TEST_F(SettingsCubitTest, ASwitchTurnedOnAndOffAgainIsNotDirtyAndDiscardRenewsTheBoxes)
{
    auto cubit = loaded({{u"gstEnabled"_s, true}});
    // Builds a change that sets the switch to `on`. The settings handed in are const, so
    // copyWith() edits a copy and returns it.
    const auto gst = [](bool on) {
        return [on](const FirmSettings &s) {
            return s.copyWith([on](FirmSettings &c) { c.gstEnabled = on; });
        };
    };
    cubit->change(gst(false));
    EXPECT_TRUE(cubit->dirty());
    cubit->change(gst(true));
    // Dirty means that the draft differs from the saved copy, not that something was touched:
    // true, false, true ends where it began.
    EXPECT_FALSE(cubit->dirty());
    EXPECT_EQ(cubit->state().rev, 1) << "a change never renews the boxes";

    cubit->change(gst(false));
    cubit->discard();
    EXPECT_FALSE(cubit->dirty());
    EXPECT_TRUE(cubit->state().draft.gstEnabled);
    // Unlike a change, a discard does renew the boxes: they may still show what was dropped, so
    // rev goes from 1 to 2.
    EXPECT_EQ(cubit->state().rev, 2);

    // Nothing changed: a save sends nothing.
    test::runTask(cubit->save());
    EXPECT_TRUE(rig.service.requestsTo("PATCH", u"/firm"_s).isEmpty());
}

// ---- saving ----

// A save whose answer never came may have been stored: Discard then reads the settings again, so the boxes show
// what the server holds rather than the copy from before the save. A refused save was not stored: Discard puts
// the copy back and asks nothing.
TEST_F(SettingsCubitTest, DiscardAfterASaveWithNoAnswerShowsWhatTheServerHolds)
{
    const auto gst = [](bool on) {
        return [on](const FirmSettings &s) {
            return s.copyWith([on](FirmSettings &c) { c.gstEnabled = on; });
        };
    };
    auto cubit = loaded({{u"gstEnabled"_s, false}});
    // drop() ends the request without an answer, so a failed status alone does not tell whether
    // the settings were stored.
    rig.service.on("PATCH", u"/firm"_s, FakeAnswer::drop());
    cubit->change(gst(true));
    test::runTask(cubit->save());
    ASSERT_EQ(cubit->state().status, SubmitStatus::failure);
    // The server stored it after all.
    rig.service.on("GET", u"/firm"_s, FakeAnswer::json(test::firmWith(QJsonObject {{u"gstEnabled"_s, true}})));
    // The new GET answer is set first because this call reads it. The read ends later, hence the
    // wait; the copy from before the save holds false, so only the server's true can end it.
    cubit->discard();
    EXPECT_TRUE(test::waitUntil([&] { return cubit->state().draft.gstEnabled; }))
        << "the boxes show the copy from before a save the server may have stored";
    EXPECT_FALSE(cubit->dirty());

    // Counted after the read above, so one more GET from the next discard would show as a
    // difference.
    const qsizetype reads = rig.service.requestsTo("GET", u"/firm"_s).size();
    rig.service.on("PATCH", u"/firm"_s, FakeAnswer::error(422, u"Not allowed"_s));
    cubit->change(gst(false));
    test::runTask(cubit->save());
    ASSERT_EQ(cubit->state().status, SubmitStatus::failure);
    // The 422 is an answer, so the saved copy still holds: the draft is back to true at once, with
    // no wait.
    cubit->discard();
    EXPECT_TRUE(cubit->state().draft.gstEnabled);
    EXPECT_EQ(rig.service.requestsTo("GET", u"/firm"_s).size(), reads) << "a refused save was not stored";
}

TEST_F(SettingsCubitTest, ASaveSendsEveryKeyDropsBlankChargeNamesAndTakesTheServersAnswer)
{
    auto cubit = loaded();
    // The answer carries tdsEnabled, which the draft below never sets, so the test can tell the
    // server's settings from the cubit's own.
    givenTheServerAnswers(
        {{u"chargeNames"_s, QJsonArray {u"Shipping"_s, u"Packaging"_s}}, {u"tdsEnabled"_s, true}});
    cubit->change([](const FirmSettings &s) {
        return s.copyWith([](FirmSettings &c) {
            c.chargeNames = {u"Shipping"_s, QString(), u"Packaging"_s};
        });
    });
    test::runTask(cubit->save());

    const QJsonObject sent = sentSettings(0);
    // Counts the top-level keys of the settings object. All of them are sent although only
    // chargeNames was changed, so a key added to the request or taken out of it changes this
    // number.
    EXPECT_EQ(sent.size(), 53);
    // The keys reach the server in the settings' own order, the prefixes' too, not sorted.
    const QByteArray wire = rig.service.requestsTo("PATCH", u"/firm"_s).at(0).body;
    // Finds a key in the raw body, or gives -1. The quotes and the colon keep "sale" from matching
    // inside a longer key. The parsed object is no use here, since QJsonObject keeps its keys
    // sorted.
    const auto at = [&wire](const char *key) {
        return wire.indexOf(QByteArray(QByteArray("\"") + key + "\":"));
    };
    const char *order[] = {"settings",
                           "gstEnabled",
                           "invoicePrefix",
                           "prefixes",
                           "sale",
                           "estimate",
                           "payment_out",
                           "defaultRoundOff",
                           "shippingAddressEnabled",
                           "partyFields",
                           "paymentReminderDays",
                           "stockMaintenance",
                           "partyGroupsEnabled",
                           "chargeNames",
                           "loyaltyEarnPer",
                           "itemImagesOnInvoice"};
    // Comparing neighbours puts the whole list in order. A missing right-hand key fails too, as
    // its -1 is not greater than the place of the left one.
    for (size_t i = 1; i < std::size(order); ++i) {
        EXPECT_GT(at(order[i - 1]), -1) << order[i - 1];
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    }
    EXPECT_EQ(sent.value(u"chargeNames"_s).toArray(), (QJsonArray {u"Shipping"_s, u"Packaging"_s}));
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
    EXPECT_EQ(cubit->state().rev, 2);
    EXPECT_TRUE(cubit->state().draft.tdsEnabled) << "the form shows what the server stored";
    EXPECT_FALSE(cubit->dirty());
}

TEST_F(SettingsCubitTest, AFailedSaveKeepsTheDraftAndTheNextSaveSendsItAgain)
{
    auto cubit = loaded();
    // The same draft meets a refusal first and a good answer second.
    rig.service.onSequence("PATCH", u"/firm"_s,
                           {FakeAnswer::error(422, u"Prefix too long"_s),
                            FakeAnswer::json(test::firmWith(QJsonObject {{u"upiId"_s, u"a@b"_s}}))});
    cubit->change(
        [](const FirmSettings &s) { return s.copyWith([](FirmSettings &c) { c.upiId = u"a@b"_s; }); });
    test::runTask(cubit->save());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Prefix too long"_s);
    EXPECT_TRUE(cubit->dirty());
    EXPECT_EQ(cubit->state().draft.upiId, u"a@b"_s);

    test::runTask(cubit->save());
    // Asserted, because sentSettings(1) needs a second request to read.
    ASSERT_EQ(rig.service.requestsTo("PATCH", u"/firm"_s).size(), 2);
    // Equal bodies show that the refusal neither changed the draft nor cut down what is sent.
    EXPECT_EQ(sentSettings(0), sentSettings(1));
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
}

TEST_F(SettingsCubitTest, ChangesMadeWhileASaveIsOutAreKeptAndASecondSaveWaitsForTheFirst)
{
    auto cubit = loaded();
    // The delay of 300 ms keeps the first save out while the test makes another change and saves
    // again.
    givenTheServerAnswers({{u"upiId"_s, u"first@upi"_s}}, 300);
    cubit->change(
        [](const FirmSettings &s) { return s.copyWith([](FirmSettings &c) { c.upiId = u"first@upi"_s; }); });
    // The task is kept and not run to its end, so the test goes on while the request is out.
    auto first = cubit->save();
    ASSERT_TRUE(test::waitUntil([&] { return rig.service.requestsTo("PATCH", u"/firm"_s).size() == 1; }));
    EXPECT_EQ(cubit->state().status, SubmitStatus::submitting);

    // Typed while the save is out, then saved again before the answer.
    cubit->change(
        [](const FirmSettings &s) { return s.copyWith([](FirmSettings &c) { c.mrpEnabled = true; }); });
    test::runTask(cubit->save());
    EXPECT_EQ(rig.service.requestsTo("PATCH", u"/firm"_s).size(), 1) << "the second save waits";

    // Meant for the second PATCH, which the cubit sends by itself once the first save is through;
    // the test does not call save() again.
    givenTheServerAnswers({{u"upiId"_s, u"first@upi"_s}, {u"mrpEnabled"_s, true}});
    ASSERT_TRUE(test::waitUntil([&] { return rig.service.requestsTo("PATCH", u"/firm"_s).size() == 2; }));
    EXPECT_TRUE(sentSettings(1).value(u"mrpEnabled"_s).toBool()) << "the change went with the second save";
    EXPECT_EQ(sentSettings(1).value(u"upiId"_s), u"first@upi"_s);
    // Success alone could belong to the first save. That the draft is no longer dirty shows
    // mrpEnabled was stored as well.
    ASSERT_TRUE(
        test::waitUntil([&] { return cubit->state().status == SubmitStatus::success && !cubit->dirty(); }));
    EXPECT_TRUE(cubit->state().draft.mrpEnabled);
}

TEST_F(SettingsCubitTest, AChangeDuringASaveStaysDirtyOnTopOfTheAnswer)
{
    auto cubit = loaded();
    // The server answers with another upiId than the one typed, which shows whose value ends up in
    // the draft.
    givenTheServerAnswers({{u"upiId"_s, u"stored@upi"_s}}, 200);
    cubit->change(
        [](const FirmSettings &s) { return s.copyWith([](FirmSettings &c) { c.upiId = u"typed@upi"_s; }); });
    auto saving = cubit->save();
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().status == SubmitStatus::submitting; }));
    cubit->change(
        [](const FirmSettings &s) { return s.copyWith([](FirmSettings &c) { c.cessEnabled = true; }); });
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().status == SubmitStatus::success; }));

    // The answer becomes the saved copy and only what changed during the save is laid over it.
    // upiId was typed before the save, so stored@upi replaces typed@upi; cessEnabled was switched
    // on after it, so it stays and keeps the draft dirty.
    EXPECT_EQ(cubit->state().saved->upiId, u"stored@upi"_s);
    EXPECT_EQ(cubit->state().draft.upiId, u"stored@upi"_s);
    EXPECT_TRUE(cubit->state().draft.cessEnabled);
    EXPECT_TRUE(cubit->dirty());
    EXPECT_EQ(rig.service.requestsTo("PATCH", u"/firm"_s).size(), 1) << "nothing was saved twice on its own";
}

} // namespace
} // namespace orvane
