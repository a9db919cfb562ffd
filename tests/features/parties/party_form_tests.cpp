/*
 * Checks the party form at three depths: the functions that turn a party into form state and form
 * state into a save body, the cubit against a fake backend, and the dialog through its widgets and
 * keys. A party fills a PartyFormState, the user's choices change that state, and
 * PartyFormCubit::body merges it with the dialog's field map into the JSON that a POST or PATCH
 * carries. The fixtures register the fake answers before the cubit is asked to load or save, then
 * read back the recorded requests, the published state or the visible widgets. Answers arrive
 * asynchronously, so tests either run the returned task to its end or wait on a condition.
 */
#include "parties_backend.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/parties/party_fields.h"
#include "features/parties/party_form_cubit.h"
#include "features/parties/party_form_dialog.h"
#include "shared/field_validator.h"
#include "shared/notices.h"
#include "support/escape_asks.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Passed in wherever the form needs the current day, so results don't depend on the clock. It
// differs from the 2025-04-01 expected for parties built by the backend helper, which lets a test
// tell a date read from the party from one that fell back to today.
const QString kToday = u"2026-04-01"_s;

Party partyFrom(const QJsonObject &json)
{
    return Party::fromJson(json);
}

// Without a party the cubit is in create mode and a save POSTs to /parties; with one, a save
// PATCHes that party's own path. The cubit works with the backend's own members, so the backend
// has to outlive it.
std::shared_ptr<PartyFormCubit> makeCubit(PartiesBackend &backend, std::optional<Party> party = std::nullopt)
{
    return std::make_shared<PartyFormCubit>(backend.parties, std::move(party), &backend.accounting,
                                            &backend.auth, kToday);
}

// Starting state from a party

TEST(PartyFormStateFrom, ReadsTheChoicesOfTheParty)
{
    // A row's JSON holds just the fields it is about; the helper supplies the rest of the party.
    // The five expected values are checked for each row, so a field that disturbs an unrelated
    // choice shows up too.
    struct Case
    {
        const char *name;
        QJsonObject party;
        bool toReceive;
        bool customLimit;
        bool shipping;
        QString gstType;
        QString asOf;
    };
    // The direction comes from the sign of the balance: -500 is to pay, while 0 counts as to
    // receive. For the credit limit it is presence that matters, not size, so a limit of 0 still
    // switches the custom limit on. A shipping address has to hold text to count.
    const QList<Case> cases = {
        {"owed by the firm",
         {{u"openingBalance"_s, -500}},
         false,
         false,
         false,
         u"unregistered"_s,
         u"2025-04-01"_s},
        {"zero is to receive",
         {{u"openingBalance"_s, 0}},
         true,
         false,
         false,
         u"unregistered"_s,
         u"2025-04-01"_s},
        {"a limit of 0 is a limit",
         {{u"creditLimit"_s, 0}},
         true,
         true,
         false,
         u"unregistered"_s,
         u"2025-04-01"_s},
        {"blank shipping is none",
         {{u"shippingAddress"_s, u""_s}},
         true,
         false,
         false,
         u"unregistered"_s,
         u"2025-04-01"_s},
        {"shipping kept",
         {{u"shippingAddress"_s, u"Dock 4"_s},
          {u"gstType"_s, u"composition"_s},
          {u"openingBalanceDate"_s, u"2024-10-01"_s}},
         true,
         false,
         true,
         u"composition"_s,
         u"2024-10-01"_s},
    };
    for (const Case &c : cases) {
        const PartyFormState s =
            PartyFormState::from(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s, c.party)), kToday);
        EXPECT_EQ(s.toReceive, c.toReceive) << c.name;
        EXPECT_EQ(s.customLimit, c.customLimit) << c.name;
        EXPECT_EQ(s.shippingEnabled, c.shipping) << c.name;
        EXPECT_EQ(s.gstType, c.gstType) << c.name;
        EXPECT_EQ(s.asOf, c.asOf) << c.name;
    }
    // Built directly instead of through the JSON helper, so the date and GST type are really unset
    // and the fallbacks are reached.
    Party undated;
    undated.openingBalance = -1;
    EXPECT_EQ(PartyFormState::from(undated, kToday).asOf, kToday) << "no date: today";
    EXPECT_EQ(PartyFormState::from(undated, kToday).gstType, u"unregistered"_s) << "no type: unregistered";
    const PartyFormState fresh = PartyFormState::from(std::nullopt, kToday);
    EXPECT_EQ(fresh.gstType, u"unregistered"_s);
    EXPECT_TRUE(fresh.toReceive);
    // The four optional choices must start unset, not as empty strings, because the save body
    // sends an unset choice as null.
    EXPECT_FALSE(fresh.stateCode || fresh.groupId || fresh.assignedUserId || fresh.currencyCode);
}

// The save body

TEST(PartyFormBody, ChoicesAreAddedWithEveryKeyPresent)
{
    // A row feeds body() its two inputs separately: fields stands for what the dialog's boxes
    // hold, and choices changes the state that the cubit keeps.
    struct Case
    {
        const char *name;
        QJsonObject fields;
        std::function<void(PartyFormState &)> choices;
        QJsonObject expected; // entries the body must hold
    };
    // The two amounts are JSON values so that a row can pass null, which is how an empty box
    // arrives. The shipping text is the same in each row, so only the state decides whether it is
    // sent.
    const auto fields = [](QJsonValue opening, QJsonValue limit) {
        return QJsonObject {{u"name"_s, u"Asha"_s},
                            {u"shippingAddress"_s, u"Dock 4"_s},
                            {u"openingAmount"_s, opening},
                            {u"creditLimitAmount"_s, limit}};
    };
    // Looking up a missing key in a QJsonObject gives Undefined, which is not equal to Null. A row
    // expecting this value therefore also proves that the key is present.
    const QJsonValue null(QJsonValue::Null);
    // The amount typed carries no direction; the state adds it, so 500 goes out as 500 when to
    // receive and as -500 when to pay. A switched-off choice beats the text in its box: with
    // customLimit false a typed 2000 becomes null, while with it true a typed 0 stays 0.
    const QList<Case> cases = {
        {"to receive keeps the sign",
         fields(500, null),
         [](PartyFormState &) {},
         {{u"openingBalance"_s, 500}, {u"openingBalanceDate"_s, kToday}, {u"creditLimit"_s, null}}},
        {"to pay negates",
         fields(500, null),
         [](PartyFormState &s) { s.toReceive = false; },
         {{u"openingBalance"_s, -500}}},
        {"an empty amount is 0",
         fields(null, null),
         [](PartyFormState &s) { s.asOf = u"2025-01-31"_s; },
         {{u"openingBalance"_s, 0}, {u"openingBalanceDate"_s, u"2025-01-31"_s}}},
        {"no limit sends null whatever was typed",
         fields(0, 2000),
         [](PartyFormState &s) { s.customLimit = false; },
         {{u"creditLimit"_s, null}}},
        {"a custom limit of 0 is sent",
         fields(0, 0),
         [](PartyFormState &s) { s.customLimit = true; },
         {{u"creditLimit"_s, 0}}},
        {"shipping off sends it empty",
         fields(0, null),
         [](PartyFormState &s) { s.shippingEnabled = false; },
         {{u"shippingAddress"_s, u""_s}}},
        {"shipping on sends the box",
         fields(0, null),
         [](PartyFormState &s) { s.shippingEnabled = true; },
         {{u"shippingAddress"_s, u"Dock 4"_s}}},
        {"cleared choices are null",
         fields(0, null),
         [](PartyFormState &s) {
             s.stateCode.reset();
             s.groupId.reset();
             s.assignedUserId.reset();
             s.currencyCode.reset();
         },
         {{u"stateCode"_s, null},
          {u"groupId"_s, null},
          {u"assignedUserId"_s, null},
          {u"currencyCode"_s, null}}},
        {"chosen values are sent",
         fields(0, null),
         [](PartyFormState &s) {
             s.gstType = u"regular"_s;
             s.stateCode = u"27"_s;
             s.groupId = u"g1"_s;
             s.assignedUserId = u"u9"_s;
             s.currencyCode = u"USD"_s;
         },
         {{u"gstType"_s, u"regular"_s},
          {u"stateCode"_s, u"27"_s},
          {u"groupId"_s, u"g1"_s},
          {u"assignedUserId"_s, u"u9"_s},
          {u"currencyCode"_s, u"USD"_s}}},
    };
    // These keys have to be in the body whatever the choices are. A cleared choice travels as an
    // explicit null or empty text, which is different from leaving the key out.
    const QStringList alwaysSent = {
        u"gstType"_s,     u"stateCode"_s, u"shippingAddress"_s, u"openingBalance"_s, u"openingBalanceDate"_s,
        u"creditLimit"_s, u"groupId"_s,   u"assignedUserId"_s,  u"currencyCode"_s,   u"name"_s};
    // The state is rebuilt for each row, so the choices of one row don't leak into the next.
    for (const Case &c : cases) {
        PartyFormState state = PartyFormState::from(std::nullopt, kToday);
        c.choices(state);
        const QJsonObject body = PartyFormCubit::body(c.fields, state);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(body.value(it.key()), it.value()) << c.name << " " << it.key().toStdString();
        for (const QString &key : alwaysSent)
            EXPECT_TRUE(body.contains(key)) << c.name << " lacks " << key.toStdString();
        // These two names exist only between the dialog and body(), which turns them into
        // openingBalance and creditLimit. They must not reach the request.
        EXPECT_FALSE(body.contains(u"openingAmount"_s) || body.contains(u"creditLimitAmount"_s)) << c.name;
    }
}

// Loading the choice lists

class PartyFormCubitTest : public testing::Test
{
protected:
    // The users are picked to pin down the salesman filter: an owner, two with the role "salesman"
    // and one with "Salesman". u2 and u4 share an email address and both are expected in the
    // result, so the filter must not merge members by email.
    void givenLists()
    {
        backend.service.on(
            "GET", u"/party-groups"_s,
            FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"g1"_s}, {u"name"_s, u"Retail"_s}}}));
        backend.service.on("GET", u"/users"_s,
                           FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"u1"_s},
                                                                     {u"fullName"_s, u"Owner"_s},
                                                                     {u"role"_s, u"owner"_s},
                                                                     {u"email"_s, u"o@x.in"_s}},
                                                        QJsonObject {{u"id"_s, u"u2"_s},
                                                                     {u"fullName"_s, u"Ravi"_s},
                                                                     {u"role"_s, u"salesman"_s},
                                                                     {u"email"_s, u"s@x.in"_s}},
                                                        QJsonObject {{u"id"_s, u"u3"_s},
                                                                     {u"fullName"_s, u"Big S"_s},
                                                                     {u"role"_s, u"Salesman"_s},
                                                                     {u"email"_s, u"b@x.in"_s}},
                                                        QJsonObject {{u"id"_s, u"u4"_s},
                                                                     {u"fullName"_s, u"Meena"_s},
                                                                     {u"role"_s, u"salesman"_s},
                                                                     {u"email"_s, u"s@x.in"_s}}}));
        backend.service.on(
            "GET", u"/currencies"_s,
            FakeAnswer::json(QJsonArray {QJsonObject {
                {u"id"_s, u"c1"_s}, {u"code"_s, u"USD"_s}, {u"symbol"_s, u"$"_s}, {u"rate"_s, 83}}}));
    }

    PartiesBackend backend;
};

TEST_F(PartyFormCubitTest, EachFailingListIsEmptyAndTheOthersStand)
{
    // Each turn fails one of the three lists, with a new cubit, and expects the other two to be
    // filled.
    for (const QString &failing : {u"/party-groups"_s, u"/users"_s, u"/currencies"_s}) {
        // Registered again in each turn, so the path that failed last time answers normally before
        // the next one is overridden. The override has to come after this call.
        givenLists();
        backend.service.on("GET", failing, FakeAnswer::error(500, u"down"_s));
        auto cubit = makeCubit(backend);
        runTask(cubit->load());
        const PartyFormState &s = cubit->state();
        // Comparing emptiness with "is this the failing path" checks both directions in one line:
        // when /users fails, salesmen must be empty while groups and currencies must not be.
        EXPECT_EQ(s.groups.isEmpty(), failing == u"/party-groups"_s) << failing.toStdString();
        EXPECT_EQ(s.salesmen.isEmpty(), failing == u"/users"_s) << failing.toStdString();
        EXPECT_EQ(s.currencies.isEmpty(), failing == u"/currencies"_s) << failing.toStdString();
        // A list that can't be fetched is not reported as a form error, and the status stays idle,
        // so the form remains usable with fewer choices.
        EXPECT_FALSE(s.error.has_value());
        EXPECT_EQ(s.status, SubmitStatus::idle);
    }
}

// The role comparison is case-sensitive: u3 with "Salesman" is left out along with the owner. The
// expected ids also fix the order, which follows the server's answer.
TEST_F(PartyFormCubitTest, OnlyMembersWhoseRoleIsExactlySalesmanAreOffered)
{
    givenLists();
    auto cubit = makeCubit(backend);
    runTask(cubit->load());
    QStringList ids;
    for (const Member &m : cubit->state().salesmen)
        ids << m.id;
    EXPECT_EQ(ids, (QStringList {u"u2"_s, u"u4"_s}));
}

// The accounting and auth repositories may be null. Looking at the recorded requests as well as
// the lists shows that the fetch is skipped, and not merely that its result came out empty.
TEST_F(PartyFormCubitTest, WithoutTheOptionalRepositoriesOnlyGroupsAreFetched)
{
    givenLists();
    auto cubit = std::make_shared<PartyFormCubit>(backend.parties, std::nullopt, nullptr, nullptr, kToday);
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().groups.size(), 1);
    EXPECT_TRUE(cubit->state().salesmen.isEmpty());
    EXPECT_TRUE(backend.service.requestsTo("GET", u"/users"_s).isEmpty());
    EXPECT_TRUE(backend.service.requestsTo("GET", u"/currencies"_s).isEmpty());
}

TEST_F(PartyFormCubitTest, AClosedHolderPublishesNothing)
{
    givenLists();
    // Replaces the groups answer from givenLists() with a delayed one, so it is still outstanding
    // when the cubit is closed below.
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(QJsonArray {}).after(200));
    auto cubit = makeCubit(backend);
    QSignalSpy changes(cubit.get(), &HolderBase::changed);
    // The order matters: the load is under way before close(), and its task is finished
    // afterwards. Late answers and a direct call on the closed cubit must both leave the state
    // alone and emit no change.
    auto loading = cubit->load();
    cubit->close();
    runTask(std::move(loading));
    cubit->gstinRecognised(u"27"_s);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(cubit->state().groups.isEmpty());
}

// Saving and deleting

TEST_F(PartyFormCubitTest, ASecondSaveWhileOneRunsIsIgnored)
{
    // The delay keeps the first save in flight while the second is requested.
    backend.service.on("POST", u"/parties"_s,
                       FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha"_s)).after(150));
    auto cubit = makeCubit(backend);
    // Both saves are called before either task is run to its end, and the second is finished
    // first. This works only if save() starts its work at the call: then the second call finds a
    // save running and returns without sending. Were the work put off until the task is awaited,
    // the two would run one after the other and POST twice.
    auto first = cubit->save({{u"name"_s, u"Asha"_s}}, false);
    auto second = cubit->save({{u"name"_s, u"Asha again"_s}}, false);
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(backend.service.requestsTo("POST", u"/parties"_s).size(), 1);
    EXPECT_EQ(cubit->state().result, PartyFormResult::saved);
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
}

// After a save with the "and new" flag the choices go back to those of a new party, but the lists
// already loaded stay, so no second load is needed before the next entry.
TEST_F(PartyFormCubitTest, SaveAndNewStartsAFreshPartyAndKeepsTheLists)
{
    givenLists();
    backend.service.on("POST", u"/parties"_s, FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha"_s)));
    auto cubit = makeCubit(backend);
    runTask(cubit->load());
    // Recognising the GSTIN sets two choices at once: state code 27 and, as the party was
    // unregistered, the type regular. With the group and the direction changed too, the reset
    // after the save has something to undo in each.
    cubit->gstinRecognised(u"27"_s);
    cubit->groupChanged(u"g1"_s);
    cubit->balanceDirectionChanged(false);
    runTask(cubit->save({{u"name"_s, u"Asha"_s}, {u"openingAmount"_s, 10}}, true));

    const PartyFormState &s = cubit->state();
    EXPECT_EQ(s.result, PartyFormResult::savedAndNew);
    EXPECT_EQ(s.gstType, u"unregistered"_s);
    EXPECT_FALSE(s.stateCode || s.groupId);
    EXPECT_TRUE(s.toReceive);
    EXPECT_EQ(s.groups.size(), 1);
    EXPECT_EQ(s.salesmen.size(), 2);
    EXPECT_EQ(s.currencies.size(), 1);
    // The body was built before the reset, so it must still carry the old choices: an amount of 10
    // marked as to pay is sent as -10.
    const QJsonObject sent = backend.lastBody("POST", u"/parties"_s);
    EXPECT_EQ(sent.value(u"stateCode"_s), u"27"_s);
    EXPECT_EQ(sent.value(u"gstType"_s), u"regular"_s);
    EXPECT_EQ(sent.value(u"openingBalance"_s), -10);
    // Still no party: the next save creates another.
    runTask(cubit->save({{u"name"_s, u"Bina"_s}}, true));
    EXPECT_EQ(backend.service.requestsTo("POST", u"/parties"_s).size(), 2);
}

// The title's two halves share one save: the cubit holds a party, so it PATCHes that party's path,
// and the error answer must leave what the user chose in place for another try.
TEST_F(PartyFormCubitTest, AnEditPatchesTheParty_AndAFailureKeepsTheChoices)
{
    const Party party = partyFrom(PartiesBackend::party(
        u"p7"_s, u"Asha"_s, {{u"assignedUserId"_s, u"u2"_s}, {u"gstType"_s, u"composition"_s}}));
    backend.service.on("PATCH", u"/parties/p7"_s, FakeAnswer::error(400, u"Name is taken"_s));
    auto cubit = makeCubit(backend, party);
    // A recognised GSTIN changes the state code even on a composition party, but the type moves to
    // regular only where there is no such choice to protect.
    cubit->gstinRecognised(u"24"_s);
    runTask(cubit->save({{u"name"_s, u"Asha"_s}}, false));
    const PartyFormState &s = cubit->state();
    EXPECT_EQ(s.status, SubmitStatus::failure);
    EXPECT_EQ(s.result, PartyFormResult::none);
    EXPECT_EQ(s.error, u"Name is taken"_s);
    EXPECT_EQ(s.gstType, u"composition"_s) << "a composition party keeps its type";
    EXPECT_EQ(s.stateCode, u"24"_s);
    const QJsonObject sent = backend.lastBody("PATCH", u"/parties/p7"_s);
    // load() was not called here, so the list of salesmen is empty. The assigned id must still go
    // back as it came, since an edit would otherwise clear it whenever the list is unavailable.
    EXPECT_EQ(sent.value(u"assignedUserId"_s), u"u2"_s) << "the salesman the party had";
}

TEST_F(PartyFormCubitTest, DeletingReportsTheResultOrTheMessage)
{
    const Party party = partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s));
    // The answers are handed out in turn: the first delete is refused and the second accepted.
    // Using one cubit for both shows that a failure doesn't block a retry.
    backend.service.onSequence(
        "DELETE", u"/parties/p1"_s,
        {FakeAnswer::error(409, u"It has invoices"_s), FakeAnswer::json(QJsonObject {})});
    auto cubit = makeCubit(backend, party);
    runTask(cubit->remove());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, u"It has invoices"_s);
    runTask(cubit->remove());
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
    EXPECT_EQ(cubit->state().result, PartyFormResult::deleted);
}

// GSTIN recognition and the custom-field slots (no widgets)

TEST(PartyFields, GstinRecognition)
{
    struct Case
    {
        QString typed;
        std::optional<QString> code;
    };
    // Case and surrounding spaces are forgiven, the shape is not: "27AAACA1234C1Z" is one
    // character short of 15. Matching the pattern is also not enough, since the first two digits
    // must be a known state code before they are returned.
    const QList<Case> cases = {
        {u"27aaaca1234c1z5"_s, u"27"_s},
        {u"  24AAACA1234C1Z5 "_s, u"24"_s},
        {u"25AAACA1234C1Z5"_s, std::nullopt}, // matches the pattern, not a state
        {u"27AAACA1234C1Z"_s, std::nullopt},
        {u"27AAACA1234C0Z5"_s, std::nullopt}, // entity code 0
        {u""_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recognisedStateCode(c.typed), c.code) << c.typed.toStdString();
}

// Entries come in the firm's order first, then whatever the party holds beyond that. The two flags
// in an entry say, in turn, whether the firm defines the field and whether the party holds a value
// for it: Route is true/false, Area true/true and Licence false/true.
TEST(PartyFields, SlotsFollowTheFirmThenTheParty_AndNothingHeldIsDropped)
{
    const QList<PartyFieldDef> firm = {{u"Route"_s, false}, {u"Area"_s, false}};
    Party party;
    party.additionalFields = {{u"Area"_s, u"North"_s}, {u"Licence"_s, u"L-9"_s}};
    const QList<CustomFieldEntry> entries = customFieldEntries(firm, party);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0), (CustomFieldEntry {u"Route"_s, u""_s, true, false}));
    EXPECT_EQ(entries.at(1), (CustomFieldEntry {u"Area"_s, u"North"_s, true, true}));
    EXPECT_EQ(entries.at(2), (CustomFieldEntry {u"Licence"_s, u"L-9"_s, false, true}));

    // Gives the firm F1 to F5 and the party F1 to F6 with values v1 to v6, so there are more
    // entries than slots and the last is known to the party alone.
    QList<PartyFieldDef> five;
    Party six;
    for (int i = 1; i <= 6; ++i) {
        if (i <= 5)
            five.append({u"F"_s + QString::number(i), false});
        six.additionalFields.append({u"F"_s + QString::number(i), u"v"_s + QString::number(i)});
    }
    const QList<CustomFieldEntry> all = customFieldEntries(five, six);
    ASSERT_EQ(all.size(), 6);
    // The first argument is what the slots show and the second what didn't fit. Entries past the
    // slots are passed through, so v6 is sent although no slot displays it.
    const QJsonArray sent = additionalFieldsToSend(all.mid(0, kCustomFieldSlots), all.mid(kCustomFieldSlots));
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent.at(5).toObject().value(u"value"_s), u"v6"_s);
    // A fifth field the firm defines but the party holds no value of is not invented.
    Party four;
    four.additionalFields = six.additionalFields.mid(0, 4);
    // F5 has an entry here because the firm defines it, but it lies past the slots and the party
    // has no value for it. Only F1 to F4 are sent, so saving doesn't add an empty field the user
    // could not see.
    const QList<CustomFieldEntry> some = customFieldEntries(five, four);
    EXPECT_EQ(additionalFieldsToSend(some.mid(0, kCustomFieldSlots), some.mid(kCustomFieldSlots)).size(), 4);
    // A slot without a name is not sent, whatever its value.
    EXPECT_TRUE(additionalFieldsToSend({{u"  "_s, u"x"_s, false, false}}, {}).isEmpty());
}

// The dialog

class PartyDialogTest : public testing::Test
{
protected:
    // Opens the dialog over a shown host window with empty choice lists. A test that calls this
    // more than once deletes the previous dialog first, because the pointer is simply overwritten
    // and the old dialog would live on as a child of the host.
    PartyFormDialog *open(std::optional<Party> party = std::nullopt, FirmSettings settings = {})
    {
        backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(QJsonArray {}));
        backend.service.on("GET", u"/users"_s, FakeAnswer::json(QJsonArray {}));
        backend.service.on("GET", u"/currencies"_s, FakeAnswer::json(QJsonArray {}));
        auto cubit = makeCubit(backend, std::move(party));
        // The load is started but not waited for; its answers arrive when the test lets the event
        // loop run.
        auto loading = cubit->load();
        Q_UNUSED(loading);
        host.resize(1200, 800);
        host.show();
        dialog = new PartyFormDialog(cubit, std::move(settings), &host);
        // Makes closing the same as deleting, so a test can tell that the dialog has closed by its
        // QPointer turning null.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }

    // Finds a box by its accessible name, which includes the star of a required label such as
    // "Party Name *". Returns null when there is no match, so a renamed label breaks the tests
    // that look it up.
    QLineEdit *box(const QString &label) const
    {
        for (auto *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == label)
                return edit;
        }
        return nullptr;
    }

    // The same lookup for the combo boxes, again by accessible name and null when nothing matches.
    QComboBox *choice(const QString &label) const
    {
        for (auto *combo : dialog->findChildren<QComboBox *>()) {
            if (combo->accessibleName() == label)
                return combo;
        }
        return nullptr;
    }

    // Runs the validator attached to the box and returns its message, or nullopt when the text is
    // accepted. A box with no validator gives a marker text instead, so a forgotten validator
    // can't pass for valid input.
    std::optional<QString> check(QLineEdit *input)
    {
        for (auto *v : dialog->findChildren<FieldValidator *>()) {
            if (v->input() == input)
                return v->validate();
        }
        return u"(not checked)"_s;
    }

    void TearDown() override
    {
        // The dialog may already be gone because the test closed or deleted it; the QPointer is
        // then null and there is nothing to delete.
        if (dialog)
            delete dialog.data();
    }

    PartiesBackend backend;
    // Declared after the backend, so it is destroyed before it and takes any remaining child
    // dialog along while the backend still exists.
    QWidget host;
    QPointer<PartyFormDialog> dialog;
};

TEST_F(PartyDialogTest, EveryBoxChecksItsText)
{
    FirmSettings settings;
    settings.tdsEnabled = settings.tcsEnabled = settings.loyaltyEnabled = true;
    open(std::nullopt, settings);
    struct Case
    {
        QString box;
        QString text;
        std::optional<QString> message;
    };
    // Each row replaces the text of one box and runs its validator afresh, so several rows can
    // share a box. Spaces alone count as a missing name. An amount may have grouping commas, as in
    // 1,250.50. Loyalty points go through two checks: "x" fails as a number, while 2.5 is a number
    // but fails as a whole one.
    const QList<Case> cases = {
        {u"Party Name *"_s, u"  "_s, u"Party name is required"_s},
        {u"Party Name *"_s, u"Asha"_s, std::nullopt},
        {u"GSTIN"_s, u"27aaaca1234c1z5"_s, std::nullopt},
        {u"GSTIN"_s, u"27AAACA1234C1Z"_s, u"GSTIN must be 15 characters, like 27AAACA1234C1Z5"_s},
        {u"Phone Number"_s, u"+91 98-765"_s, std::nullopt},
        {u"Phone Number"_s, u"98x765"_s,
         u"Phone number must be 6 to 20 digits (digits, +, - and spaces only)"_s},
        {u"Email ID"_s, u"a@b"_s, u"Email must be a valid address, like name@example.com"_s},
        {u"Pincode"_s, u"012345"_s, u"Pincode must be 6 digits and not start with 0"_s},
        {u"PAN"_s, u"ABCDE1234"_s, u"PAN must be 5 letters, 4 digits and a letter, like ABCDE1234F"_s},
        {u"TDS section code"_s, u"2031"_s, u"TDS section code must be 4 digits starting with 1, like 1031"_s},
        {u"TCS collection code"_s, u"10733"_s,
         u"TCS collection code must be 4 digits starting with 1, like 1073"_s},
        {u"Opening Balance"_s, u"12a"_s, u"Opening balance must be a number"_s},
        {u"Opening Balance"_s, u"1,250.50"_s, std::nullopt},
        {u"Opening loyalty points"_s, u"2.5"_s, u"Opening points must be a whole number"_s},
        {u"Opening loyalty points"_s, u"x"_s, u"Opening points must be a number"_s},
    };
    for (const Case &c : cases) {
        QLineEdit *input = box(c.box);
        ASSERT_NE(input, nullptr) << c.box.toStdString();
        input->setText(c.text);
        EXPECT_EQ(check(input), c.message) << c.box.toStdString() << " <- " << c.text.toStdString();
    }
    // The credit limit is checked only while a limit is set.
    QLineEdit *limit = box(u"Credit Limit"_s);
    limit->clear();
    EXPECT_EQ(check(limit), std::nullopt);
    // Set through the cubit, not by a click. The box is as empty as before, yet the result changes
    // from accepted to required, so the validator has to read the current state each time it runs.
    dialog->holder().creditLimitToggled(true);
    EXPECT_EQ(check(limit), u"Credit limit is required"_s);
    limit->setText(u"lots"_s);
    EXPECT_EQ(check(limit), u"Credit limit must be a number"_s);
}

// The tab to show is the first one holding an invalid box that needs it. An invalid form must also
// send nothing.
TEST_F(PartyDialogTest, AFailedSaveShowsTheTabThatNeedsAttention)
{
    struct Case
    {
        const char *name;
        QString email;
        QString opening;
        QString pincode;
        int fromTab;
        int expectedTab;
    };
    // The first two rows start on a tab other than the expected one, so staying put would fail
    // them. In the first, the opening balance on the starting tab is wrong as well, but the email
    // on tab 0 comes earlier and wins.
    const QList<Case> cases = {
        {"email and opening: the first tab", u"bad"_s, u"x"_s, u""_s, 1, 0},
        {"opening alone: the second tab", u""_s, u"x"_s, u""_s, 0, 1},
        {"pincode alone: stays", u""_s, u""_s, u"1"_s, 2, 2},
    };
    for (const Case &c : cases) {
        open();
        box(u"Party Name *"_s)->setText(u"Asha"_s);
        box(u"Email ID"_s)->setText(c.email);
        box(u"Opening Balance"_s)->setText(c.opening);
        box(u"Pincode"_s)->setText(c.pincode);
        dialog->tabs()->setCurrentIndex(c.fromTab);
        dialog->save(false);
        EXPECT_EQ(dialog->tabs()->currentIndex(), c.expectedTab) << c.name;
        EXPECT_TRUE(backend.service.requestsTo("POST", u"/parties"_s).isEmpty()) << c.name;
        // Clears the way for the next open(), so each row starts from an untouched form.
        delete dialog.data();
    }
}

TEST_F(PartyDialogTest, ATypedGstinSetsTheStateAndTheRegularType)
{
    open();
    QLineEdit *gstin = box(u"GSTIN"_s);
    // Typed key by key, not set in one go, so the capitals and the recognition have to work while
    // the text grows. The state code can be recognised only once the fifteenth character is in.
    QTest::keyClicks(gstin, u"27aaaca1234c1z5"_s);
    EXPECT_EQ(gstin->text(), u"27AAACA1234C1Z5"_s) << "capitals as typed";
    EXPECT_EQ(choice(u"State"_s)->currentData().toString(), u"27"_s);
    EXPECT_EQ(choice(u"GST Type"_s)->currentText(), u"Registered Business - Regular"_s);

    delete dialog.data();
    open();
    // 25 fits the pattern but is not an accepted state code, so neither choice may move: no state
    // is selected and the type stays unregistered.
    QTest::keyClicks(box(u"GSTIN"_s), u"25AAACA1234C1Z5"_s);
    EXPECT_EQ(choice(u"State"_s)->currentIndex(), -1);
    EXPECT_EQ(choice(u"GST Type"_s)->currentData().toString(), u"unregistered"_s);

    delete dialog.data();
    // For a composition party the state follows the GSTIN to 24 while the type is kept.
    open(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s, {{u"gstType"_s, u"composition"_s}})));
    QTest::keyClicks(box(u"GSTIN"_s), u"24AAACA1234C1Z5"_s);
    EXPECT_EQ(choice(u"State"_s)->currentData().toString(), u"24"_s);
    EXPECT_EQ(choice(u"GST Type"_s)->currentData().toString(), u"composition"_s);
}

TEST_F(PartyDialogTest, SlotsAreFilledByTheRuleAndHiddenValuesGoBack)
{
    FirmSettings settings;
    settings.partyFields = {{u"Route"_s, false}, {u"Area"_s, false}};
    QJsonArray held {QJsonObject {{u"name"_s, u"Area"_s}, {u"value"_s, u"North"_s}},
                     QJsonObject {{u"name"_s, u"Licence"_s}, {u"value"_s, u"L-9"_s}}};
    open(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s, {{u"additionalFields"_s, held}})), settings);
    // The slots fill in order: the firm's Route and Area, then the party's own Licence, and the
    // last is left blank for a new field. Names the firm defines are read-only; the other two can
    // be edited.
    const QStringList names = {dialog->slotName(0)->text(), dialog->slotName(1)->text(),
                               dialog->slotName(2)->text(), dialog->slotName(3)->text()};
    EXPECT_EQ(names, (QStringList {u"Route"_s, u"Area"_s, u"Licence"_s, u""_s}));
    EXPECT_EQ(dialog->slotValue(1)->text(), u"North"_s);
    EXPECT_TRUE(dialog->slotName(0)->isReadOnly() && dialog->slotName(1)->isReadOnly());
    EXPECT_FALSE(dialog->slotName(2)->isReadOnly() || dialog->slotName(3)->isReadOnly());
    delete dialog.data();

    // Five fields defined, six held: the two beyond the slots survive an edit of the shown ones.
    FirmSettings five;
    QJsonArray six;
    for (int i = 1; i <= 6; ++i) {
        if (i <= 5)
            five.partyFields.append({u"F"_s + QString::number(i), false});
        six.append(QJsonObject {{u"name"_s, QString(u"F"_s + QString::number(i))},
                                {u"value"_s, QString(u"v"_s + QString::number(i))}});
    }
    open(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s, {{u"additionalFields"_s, six}})), five);
    // Only the first slot is edited, with spaces around the text to show that values are trimmed
    // on the way out.
    dialog->slotValue(0)->setText(u"  changed "_s);
    const QJsonArray sent = dialog->fieldMap().value(u"additionalFields"_s).toArray();
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent.at(0).toObject().value(u"value"_s), u"changed"_s);
    // F5 and F6 have no slot, so the field map has to add them back from what the party held. If
    // they were missing from the array, saving an unrelated change would drop them.
    EXPECT_EQ(sent.at(4).toObject(), six.at(4).toObject());
    EXPECT_EQ(sent.at(5).toObject(), six.at(5).toObject());
}

// Amounts are split when shown and joined again when saved. An opening balance of -1250.5 appears
// as 1250.5, with its sign kept in toReceive, so the field map reports a positive amount and
// body() restores the direction.
TEST_F(PartyDialogTest, FillRuleForAmountsAndTheFieldMap)
{
    open(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s,
                                         {{u"openingBalance"_s, -1250.5},
                                          {u"creditLimit"_s, 0},
                                          {u"tdsSection"_s, u"1094"_s},
                                          {u"loyaltyOpening"_s, 0}})));
    EXPECT_EQ(box(u"Opening Balance"_s)->text(), u"1250.5"_s);
    // A zero is shown or hidden depending on its meaning: a credit limit of 0 is a real limit and
    // appears as "0", whereas 0 loyalty points leave the box empty. The empty loyalty box still
    // goes back as 0 in the field map.
    EXPECT_EQ(box(u"Credit Limit"_s)->text(), u"0"_s);
    EXPECT_TRUE(box(u"Opening loyalty points"_s)->text().isEmpty());
    EXPECT_FALSE(dialog->holder().state().toReceive);
    // Set with spaces and small letters, and the limit below with a rupee sign and a comma, to
    // show that the field map cleans up what the boxes hold: the limit becomes the number 1500.
    box(u"GSTIN"_s)->setText(u" 27aaaca1234c1z5 "_s);
    box(u"Credit Limit"_s)->setText(u"₹1,500"_s);
    const QJsonObject map = dialog->fieldMap();
    EXPECT_EQ(map.value(u"gstin"_s), u"27AAACA1234C1Z5"_s);
    EXPECT_EQ(map.value(u"openingAmount"_s), 1250.5);
    EXPECT_EQ(map.value(u"creditLimitAmount"_s), 1500);
    EXPECT_EQ(map.value(u"loyaltyOpening"_s), 0);
    EXPECT_EQ(map.value(u"tdsSection"_s), u"1094"_s) << "a hidden box is sent as it stands";
}

TEST_F(PartyDialogTest, SaveAndNewEmptiesTheFormAndSaysSo)
{
    backend.service.on("POST", u"/parties"_s, FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha"_s)));
    FirmSettings settings;
    settings.partyFields = {{u"Route"_s, false}};
    open(std::nullopt, settings);
    box(u"Party Name *"_s)->setText(u"Asha"_s);
    dialog->slotValue(0)->setText(u"R1"_s);
    // Leaves the first tab on purpose, so the later check for tab 0 proves that the reset went
    // back to it.
    dialog->tabs()->setCurrentIndex(2);
    // The second button is Save & New. The answer comes later, so the checks wait for the success
    // status before looking at the emptied form.
    dialog->secondButton()->click();
    ASSERT_TRUE(waitUntil([this] { return dialog->holder().state().status == SubmitStatus::success; }));
    // The notice is looked up on the dialog because it stays open here; after a plain save the
    // dialog is gone and the notice appears on the host instead.
    EXPECT_EQ(currentNoticeText(dialog), u"Party saved"_s);
    EXPECT_TRUE(box(u"Party Name *"_s)->text().isEmpty());
    // The name belongs to the firm's settings and stays for the next party; only the value is
    // cleared.
    EXPECT_EQ(dialog->slotName(0)->text(), u"Route"_s);
    EXPECT_TRUE(dialog->slotValue(0)->text().isEmpty());
    EXPECT_EQ(dialog->tabs()->currentIndex(), 0);
    EXPECT_TRUE(dialog->isVisible());
    const QJsonArray fields = backend.lastBody("POST", u"/parties"_s).value(u"additionalFields"_s).toArray();
    EXPECT_EQ(fields, (QJsonArray {QJsonObject {{u"name"_s, u"Route"_s}, {u"value"_s, u"R1"_s}}}));
}

TEST_F(PartyDialogTest, TheShippingColumnFollowsTheSettingAndTheParty)
{
    struct Case
    {
        const char *name;
        bool settingOn;
        std::optional<QString> shipping;
        bool columnShown;
        bool boxShown;
    };
    // The setting decides only for a party without an address. One that already has an address
    // shows it even with the setting off, so the user can still see and change what is stored.
    const QList<Case> cases = {
        {"setting on, new party: the button", true, std::nullopt, true, false},
        {"setting off, new party: nothing", false, std::nullopt, false, false},
        {"setting off, a party with an address: kept", false, u"Dock 4"_s, true, true},
    };
    for (const Case &c : cases) {
        FirmSettings settings;
        settings.shippingAddressEnabled = c.settingOn;
        QJsonObject more;
        if (c.shipping)
            more.insert(u"shippingAddress"_s, *c.shipping);
        open(c.shipping ? std::optional<Party>(partyFrom(PartiesBackend::party(u"p1"_s, u"Asha"_s, more)))
                        : std::nullopt,
             settings);
        QPushButton *enable = nullptr;
        for (auto *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == u"Enable Shipping Address"_s)
                enable = button;
        }
        ASSERT_NE(enable, nullptr) << c.name;
        // The button's parent is the whole shipping column. Within a shown column the button and
        // the address box take turns, so a hidden button there means that the box is in use.
        const bool columnShown = enable->parentWidget()->isVisibleTo(dialog);
        EXPECT_EQ(columnShown, c.columnShown) << c.name;
        EXPECT_EQ(columnShown && !enable->isVisibleTo(dialog), c.boxShown) << c.name;
        if (c.boxShown) {
            // Removing it keeps the text in the box but sends it empty.
            dialog->holder().shippingToggled(false);
            // Joins the two halves as a save does: the field map still holds "Dock 4", and the
            // switched-off state makes body() send empty text in its place.
            EXPECT_EQ(PartyFormCubit::body(dialog->fieldMap(), dialog->holder().state())
                          .value(u"shippingAddress"_s),
                      u""_s);
        }
        delete dialog.data();
    }
}

// The dialog from the keyboard alone

class PartyDialogKeysTest : public PartyDialogTest
{
protected:
    // Enter navigation is handed over before the shortcuts are installed, so both work from the
    // first key press.
    void SetUp() override
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }
    // The base class removes the dialog first, while the shortcuts are still installed. They are
    // then uninstalled here, before the two members they depend on are destroyed.
    void TearDown() override
    {
        PartyDialogTest::TearDown();
        shortcuts.uninstall();
    }

    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
};

TEST_F(PartyDialogKeysTest, EnterWalksTheFieldsAndTheSaveKeySaves)
{
    backend.service.on("POST", u"/parties"_s, FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha"_s)));
    open();
    // Focus is reported only for the active window, and the keys below go to whichever widget has
    // focus. The two waits make sure that this is the name box before anything is typed.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == box(u"Party Name *"_s); }));
    QTest::keyClicks(QApplication::focusWidget(), u"Asha Traders"_s);
    // Enter moves on from the name to the GSTIN, and below from there to the phone number, without
    // pressing a default button. The text that follows is typed wherever the focus landed, so a
    // wrong step would also show in the body sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box(u"GSTIN"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"27aaaca1234c1z5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box(u"Phone Number"_s));
    QTest::keyClicks(QApplication::focusWidget(), u"9876543210"_s);
    // The save key is pressed with the focus still in the phone box, so its text must be included
    // without leaving the box first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // The request is recorded before its answer has been dealt with, so the closing of the dialog
    // needs a wait of its own further down.
    ASSERT_TRUE(waitUntil([this] { return !backend.service.requestsTo("POST", u"/parties"_s).isEmpty(); }));
    const QJsonObject sent = backend.lastBody("POST", u"/parties"_s);
    EXPECT_EQ(sent.value(u"name"_s), u"Asha Traders"_s);
    EXPECT_EQ(sent.value(u"gstin"_s), u"27AAACA1234C1Z5"_s);
    EXPECT_EQ(sent.value(u"stateCode"_s), u"27"_s);
    EXPECT_EQ(sent.value(u"phone"_s), u"9876543210"_s);
    EXPECT_TRUE(waitUntil([this] { return !dialog; })) << "a plain save closes the dialog";
    EXPECT_EQ(currentNoticeText(&host), u"Party saved"_s);
}

// Escape on a party typed in asks before the entry is lost; Keep Editing keeps it, Discard closes. An
// untouched form, and the fresh one after Save & New, close at once.
TEST_F(PartyDialogKeysTest, EscapeOnATypedPartyAsksBeforeDiscarding)
{
    backend.service.on("POST", u"/parties"_s, FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha"_s)));
    // Finds the confirmation anywhere below the host, since the search goes through nested
    // children. Only a visible one counts, so a question that was already dismissed is not
    // mistaken for an open one.
    const auto question = [this]() -> QDialog * {
        for (auto *confirm : host.findChildren<QDialog *>(u"confirmDialog"_s)) {
            if (confirm->isVisible())
                return confirm;
        }
        return nullptr;
    };
    open();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == box(u"Party Name *"_s); }));
    QTest::keyClicks(box(u"Party Name *"_s), u"NoWM Party"_s);
    // The test carries on as soon as the key is handled, so the question has to open without
    // blocking in an event loop of its own.
    QTest::keyClick(box(u"Party Name *"_s), Qt::Key_Escape);
    QDialog *confirm = question();
    ASSERT_NE(confirm, nullptr) << "Escape dropped the typed party without asking";
    EXPECT_EQ(confirm->windowTitle(), u"Discard changes?"_s);
    // The cancel button is the one that keeps editing. Afterwards the dialog must still exist, be
    // visible and hold the typed text.
    confirm->findChild<QPushButton *>(u"cancelButton"_s)->click();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(box(u"Party Name *"_s)->text(), u"NoWM Party"_s);

    dialog->secondButton()->click(); // Save & New
    ASSERT_TRUE(waitUntil([this] { return dialog->holder().state().status == SubmitStatus::success; }));
    // Text was typed into this dialog earlier, but the save reset it. What counts as unsaved must
    // be measured from the fresh form, so this Escape finds nothing to lose.
    QTest::keyClick(box(u"Party Name *"_s), Qt::Key_Escape);
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(waitUntil([this] { return !dialog; })) << "the fresh form closes at once";
}

// Escape while the party is being saved neither asks nor leaves; once the answer lands the form closes as
// after any save, with the one party sent.
TEST_F(PartyDialogKeysTest, EscapeWhileThePartySavesWaitsForTheAnswer)
{
    // The answer is held until release() is called, so Escape is pressed at a moment when the save
    // is certainly unfinished, with no timing involved.
    backend.service.on("POST", u"/parties"_s,
                       FakeAnswer::json(PartiesBackend::party(u"p1"_s, u"Asha Traders"_s)).heldBack());
    // The shared check is given the steps in the order it needs them: open the form, find the box
    // to type in, the text, start the save, let the answer through, and the condition that shows a
    // normal finish.
    expectEscapeWaitsForTheSave({[this]() -> QDialog * { return open(); },
                                 [this](QDialog *) { return box(u"Party Name *"_s); }, u"Asha Traders"_s,
                                 [](QDialog *d) { static_cast<PartyFormDialog *>(d)->mainButton()->click(); },
                                 [this] { return backend.service.release(); },
                                 [this](const QPointer<QDialog> &d) {
                                     // Both parts are needed: the dialog has closed and the host
                                     // shows the saved notice, which tells a completed save from a
                                     // form that was merely dismissed.
                                     return closed(d) && currentNoticeText(&host) == u"Party saved"_s;
                                 }});
    // Pressing Escape during the save must not lead to the party being sent again.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/parties"_s).size(), 1);
}

} // namespace
} // namespace orvane::test
