/*
 * Runs the parties screens against a fake loopback service and checks what they hold, draw, send
 * and open. Requests go from a bloc or screen through the PartiesRepository in PartiesBackend to
 * canned answers, and come back as state that the tests poll with waitUntil. So a test registers
 * its answers first, then starts the bloc or shows the screen, and waits for the state before it
 * asserts. Three fixtures split the work: the bloc alone, the whole parties screen and the party
 * groups screen, each with a backend of its own. A few plain tests cover pure rules such as
 * filtering, routes and the detail's facts without a service.
 */
#include "parties_backend.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/parties/parties_bloc.h"
#include "features/parties/parties_screen.h"
#include "features/parties/party_detail.h"
#include "features/parties/party_groups_screen.h"
#include "features/parties/party_txn_model.h"
#include "features/parties/party_txn_route.h"
#include "shared/confirm_delete.h"
#include "shared/elided_label.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/paged_list_pane.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog_base.h"
#include "shared/table_export.h"
#include "support/drawn_icon.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Stands in for the file dialogs so that no native window can block a test. Both overrides drop
// the Picked callback without calling it, so an open or save begun through this object never comes
// back with a file.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// Builds a party in memory for the tests that need no service. A phone or group left out stays
// std::nullopt, which is not the same as an empty string, and other fields keep their defaults.
Party partyWith(const QString &id, const QString &name, std::optional<QString> phone = {},
                std::optional<QString> group = {})
{
    Party p;
    p.id = id;
    p.name = name;
    p.phone = std::move(phone);
    p.groupId = std::move(group);
    return p;
}

// Makes the answer to GET /parties in the order given, which matters because the first party is
// the one selected by default. PartiesBackend::party fills in the remaining fields, so these
// parties have a balance of 0 and no phone or group. Ids and names are read as Latin-1.
QJsonArray partiesJson(std::initializer_list<std::pair<const char *, const char *>> idsAndNames)
{
    QJsonArray list;
    for (const auto &[id, name] : idsAndNames)
        list.append(PartiesBackend::party(QString::fromLatin1(id), QString::fromLatin1(name)));
    return list;
}

// Makes a statement of two rows: an opening row without an id, then a sale whose id is the label.
// Tests give each party its own label and read txns.value(1).id to tell whose rows were loaded.
// value(1) gives a default transaction while the list is still empty, so it can be polled before
// the answer arrives.
QJsonArray txnsFor(const QString &label)
{
    return QJsonArray {QJsonObject {{u"kind"_s, u"opening"_s},
                                    {u"type"_s, u"Opening Balance"_s},
                                    {u"date"_s, u"2025-04-01"_s},
                                    {u"total"_s, 0},
                                    {u"balance"_s, 0}},
                       QJsonObject {{u"id"_s, label},
                                    {u"kind"_s, u"sale"_s},
                                    {u"type"_s, u"Sale"_s},
                                    {u"date"_s, u"2025-04-02"_s},
                                    {u"total"_s, 100},
                                    {u"balance"_s, 100}}};
}

// Which parties are visible

TEST(PartiesStateVisible, GroupAndSearchNarrowTheListInOrder)
{
    PartiesState s;
    // The four parties are chosen to overlap. "98" starts one phone and ends another (98100 and
    // 22598), "abc" begins two names in different case, and g1 holds one party that matches "abc"
    // and one that does not.
    s.setParties({partyWith(u"1"_s, u"ABC Stores"_s, u"98100"_s, u"g1"_s),
                  partyWith(u"2"_s, u"Zed"_s, u"22598"_s),
                  partyWith(u"3"_s, u"abcd mart"_s, std::nullopt, u"g2"_s),
                  partyWith(u"4"_s, u"Other"_s, u"11111"_s, u"g1"_s)});
    struct Case
    {
        const char *name;
        QString search;
        std::optional<QString> group;
        QStringList ids;
    };
    // Each row gives the search, the group and the ids expected in list order. " ABC " must be
    // trimmed and compared without case to find 1 and 3. With g1 added, the search for "abc" loses
    // 3, which is in g2, and the group loses 4, whose name does not match, so 1 is left.
    const QList<Case> cases = {
        {"everything", u""_s, std::nullopt, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {"blanks are no search", u"   "_s, std::nullopt, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}},
        {"name in any case", u" ABC "_s, std::nullopt, {u"1"_s, u"3"_s}},
        {"phone", u"98"_s, std::nullopt, {u"1"_s, u"2"_s}},
        {"group", u""_s, u"g1"_s, {u"1"_s, u"4"_s}},
        {"group and search", u"abc"_s, u"g1"_s, {u"1"_s}},
        {"no match", u"xyz"_s, std::nullopt, {}},
    };
    // One state serves all the cases: the search and group are plain fields, and visible() must
    // work from their present values, with nothing left over from the case before.
    for (const Case &c : cases) {
        s.search = c.search;
        s.groupId = c.group;
        QStringList ids;
        for (const Party &p : s.visible())
            ids << p.id;
        // Comparing lists rather than sets also checks that filtering keeps the parties in their
        // original order.
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// The holder

class PartiesBlocTest : public testing::Test
{
protected:
    // Creates a bloc and asks for the list straight away, so the answers for the first load must
    // be registered before this is called. `open` is the id to select once the list is in; without
    // one the first party is taken.
    std::shared_ptr<PartiesBloc> start(std::optional<QString> open = std::nullopt)
    {
        auto bloc = std::make_shared<PartiesBloc>(backend.parties, &backend.bus, std::move(open));
        bloc->add(PartiesRequested {});
        return bloc;
    }

    // The list and the selected party's transactions come from two requests, so both must have
    // succeeded. This is already true before a reload begins, so a test that waits for a reload
    // must also wait for something that the reload changes.
    static bool settled(const PartiesBloc &bloc)
    {
        return bloc.state().status == LoadStatus::success && bloc.state().txnStatus == LoadStatus::success;
    }

    // The bloc works with this backend's repository and bus. Blocs are locals of the test body, so
    // they are gone before the fixture destroys the backend.
    PartiesBackend backend;
};

TEST_F(PartiesBlocTest, AnUnknownOpenIdFallsBackToTheFirstParty)
{
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)));
    // No id and an id that is not in the list must end the same way, on "a" with a's rows loaded.
    for (const std::optional<QString> &open : {std::optional<QString>(), std::optional<QString>(u"gone"_s)}) {
        auto bloc = start(open);
        ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
        EXPECT_EQ(bloc->state().selectedId, u"a"_s);
        EXPECT_EQ(bloc->state().txns.value(1).id, u"a1"_s);
    }
    // The counterpart: an id that is in the list is honoured, so the fallback above is not just a
    // bloc that picks the first party whatever it is asked.
    auto bloc = start(u"b"_s);
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    EXPECT_EQ(bloc->state().selectedId, u"b"_s);
}

TEST_F(PartiesBlocTest, OnlyTheLastSelectionsTransactionsAreApplied)
{
    // Asha is selected by the first load, so only her transactions are needed before the test
    // picks the others.
    backend.service.on("GET", u"/parties"_s,
                       FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}, {"c", "Chand"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto bloc = start();
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));

    // B answers late; C, picked before B's answer, answers at once.
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)).after(200));
    backend.service.on("GET", u"/parties/c/transactions"_s, FakeAnswer::json(txnsFor(u"c1"_s)));
    bloc->add(PartySelected {u"b"_s});
    // Checked without waiting: selecting a party sets the loading state and clears the old rows
    // within add(), so the previous party's rows do not stand under the new party's name.
    EXPECT_EQ(bloc->state().txnStatus, LoadStatus::loading);
    EXPECT_TRUE(bloc->state().txns.isEmpty());
    bloc->add(PartySelected {u"c"_s});
    // C's answer is what settles the bloc here, while B's is still held back by its 200 ms delay.
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    ASSERT_TRUE(backend.service.settle()); // the late answer came and went
    EXPECT_EQ(bloc->state().selectedId, u"c"_s);
    EXPECT_EQ(bloc->state().txns.value(1).id, u"c1"_s) << "B's late answer is dropped";
    // B's request did go out once, so the checks above really cover an answer that arrived and was
    // ignored, not a request that was never made.
    EXPECT_EQ(backend.service.requestsTo("GET", u"/parties/b/transactions"_s).size(), 1);

    // Selecting the party already shown with its rows loaded asks nothing.
    bloc->add(PartySelected {u"c"_s});
    // A new request would have shown as loading at once, as it did for B above; the count of
    // requests to C confirms that none was sent.
    EXPECT_EQ(bloc->state().txnStatus, LoadStatus::success);
    EXPECT_EQ(backend.service.requestsTo("GET", u"/parties/c/transactions"_s).size(), 1);
}

TEST_F(PartiesBlocTest, AFailureForAPartyNoLongerSelectedIsDropped)
{
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto bloc = start();
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    // The failure is held back for 200 ms so that it arrives after the selection has gone back to
    // "a".
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::error(500, u"boom"_s).after(200));
    bloc->add(PartySelected {u"b"_s});
    // Going to B cleared Asha's rows, so coming back has to load them again; the answer registered
    // for her above serves this second request too.
    bloc->add(PartySelected {u"a"_s});
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    ASSERT_TRUE(backend.service.settle()); // the late answer came and went
    EXPECT_EQ(bloc->state().selectedId, u"a"_s);
    EXPECT_EQ(bloc->state().txnStatus, LoadStatus::success);
    // Both the status and the error matter: a late failure that set either one would report
    // trouble on a party whose own rows had loaded.
    EXPECT_FALSE(bloc->state().error.has_value());
    EXPECT_EQ(bloc->state().txns.value(1).id, u"a1"_s);
}

TEST_F(PartiesBlocTest, ADeletedSelectionMovesToTheFirstPartyOnTheBusReload)
{
    // The first GET finds both parties and the second finds only Asha, as if Bina had been deleted
    // between the two.
    backend.service.onSequence("GET", u"/parties"_s,
                               {FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}})),
                                FakeAnswer::json(partiesJson({{"a", "Asha"}}))});
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)));
    auto bloc = start(u"b"_s);
    // Waits for b1 as well, so that the deletion is tried on a party whose rows are really on
    // show.
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc) && bloc->state().txns.value(1).id == u"b1"_s; }));
    // The topic is payments, not parties: the list must reload for that as well.
    backend.bus.publish(DataTopic::payments);
    // The bloc is still settled at the moment of publishing, so settled() alone could pass before
    // the reload had begun. The change of selectedId shows that the second list was applied, and
    // settled() then waits for Asha's rows.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().selectedId == u"a"_s && settled(*bloc); }));
    EXPECT_EQ(bloc->state().parties.size(), 1);
    EXPECT_EQ(bloc->state().txns.value(1).id, u"a1"_s);
}

TEST_F(PartiesBlocTest, AFailedReloadKeepsTheList)
{
    // The first load succeeds and the second, asked for by hand below, fails with the message
    // "down".
    backend.service.onSequence(
        "GET", u"/parties"_s,
        {FakeAnswer::json(partiesJson({{"a", "Asha"}})), FakeAnswer::error(500, u"down"_s)});
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto bloc = start();
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    bloc->add(PartiesRequested {});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    // The failure changes the status and carries the service's message, but the parties already
    // loaded stay, so the user does not lose the list to one failed reload.
    EXPECT_EQ(bloc->state().parties.size(), 1);
    EXPECT_EQ(bloc->state().error, u"down"_s);
}

// Where a transaction row leads

TEST(PartyTxnRoute, DocumentsOpenTheirEditorAndOtherRowsNothing)
{
    // `kind` is a plain C string because it serves twice, as the transaction's kind and as the
    // label printed when a case fails.
    struct Case
    {
        const char *kind;
        std::optional<QString> id;
        std::optional<QString> route;
    };
    // A route needs both a kind that has an editor and an id. The id is percent-encoded so that it
    // stays one path segment: "po/2 x" becomes "po%2F2%20x", where a bare slash would split the
    // route. A sale without an id leads nowhere, and payments have no route even with an id,
    // because the screen opens them in a dialog instead.
    const QList<Case> cases = {
        {"sale", u"i1"_s, u"/sale-invoices/i1/edit"_s},
        {"credit_note", u"c9"_s, u"/credit-notes/c9/edit"_s},
        {"purchase_order", u"po/2 x"_s, u"/purchase-orders/po%2F2%20x/edit"_s},
        {"debit_note", u"d1"_s, u"/debit-notes/d1/edit"_s},
        {"opening", std::nullopt, std::nullopt},
        {"sale", std::nullopt, std::nullopt},
        {"payment_in", u"p1"_s, std::nullopt},
        {"refund", u"r1"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        PartyTxn txn;
        txn.kind = QString::fromLatin1(c.kind);
        txn.id = c.id;
        EXPECT_EQ(documentRouteOf(txn), c.route) << c.kind;
    }
}

// Party detail

TEST(PartyDetailFacts, PairsFollowWhatThePartyHolds)
{
    // The party has no phone, email or billing address, yet those labels are still expected; an
    // unset phone reads "-".
    Party p = partyWith(u"1"_s, u"Asha"_s);
    // A negative balance is money the firm owes: the sign moves into the label, "To Pay", and the
    // amount is shown as ₹ 300.00 without a minus.
    p.balance = -300;
    p.stateCode = u"27"_s;
    p.currencyCode = u"USD"_s;
    // The foreign balance follows the same sign rule, but its label names the currency ("In USD"),
    // so the direction goes into the value: -12.5 reads "To pay 12.50".
    p.fxBalance = -12.5;
    // An additional field keeps its label even when its value is blank, and the value then reads
    // "-".
    p.additionalFields = {{u"Route"_s, u""_s}};
    const auto facts = PartyDetail::facts(p);
    QStringList labels;
    for (const auto &[label, value] : facts)
        labels << label;
    EXPECT_EQ(labels,
              (QStringList {u"Phone Number"_s, u"Email"_s, u"Billing Address"_s, u"State"_s, u"To Pay"_s,
                            u"In USD"_s, u"Route"_s}));
    EXPECT_EQ(facts.at(0).second, u"-"_s);
    EXPECT_EQ(facts.at(3).second, u"Maharashtra"_s);
    EXPECT_EQ(facts.at(4).second, u"₹ 300.00"_s);
    EXPECT_EQ(facts.at(5).second, u"To pay 12.50"_s);
    EXPECT_EQ(facts.at(6).second, u"-"_s);
}

// The screen

class PartiesScreenTest : public testing::Test
{
protected:
    // Shows a screen at 1280 × 720, wide enough for the list and the detail to stand side by side.
    // The payment callback is left unset, so tests about payments build their own Services. As in
    // the bloc tests, answers must be registered before this call.
    std::unique_ptr<PartiesScreen> show(std::optional<QString> open = std::nullopt)
    {
        auto screen = std::make_unique<PartiesScreen>(
            PartiesScreen::Services {PartyDialogServices {backend.parties, nullptr, nullptr, nullptr},
                                     &backend.bus, files, [] { return u"Firm"_s; },
                                     [this](const QString &to) {
                                         // Routes are recorded instead of followed. The callback
                                         // holds the fixture's `this`, so the screen must not
                                         // outlive the fixture; the tests keep it as a local.
                                         pushed << to;
                                     }},
            std::move(open));
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    PartiesBackend backend;
    NoFileDialogs files;
    // The routes the screen asked to open, in order. An empty list means that nothing was opened.
    QStringList pushed;
};

TEST_F(PartiesScreenTest, SearchGroupAndExportFollowTheVisibleParties)
{
    QJsonArray list = partiesJson({{"a", "Asha"}, {"b", "Bina"}});
    // QJsonArray::at() returns a copy, so the changed object has to be put back with replace()
    // below.
    QJsonObject grouped = list.at(1).toObject();
    grouped.insert(u"groupId"_s, u"g1"_s);
    grouped.insert(u"groupName"_s, u"Retail"_s);
    grouped.insert(u"balance"_s, -300);
    list.replace(1, grouped);
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(list));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto screen = show();
    ASSERT_TRUE(
        waitUntil([&] { return screen->listPane() && screen->listPane()->shownIndexes().size() == 2; }));
    EXPECT_TRUE(screen->groupBox()->isVisibleTo(screen.get()));
    // Group names start at index 1 of the box. "Retail" comes from the party's own groupName, as
    // this test registers no answer for /party-groups.
    EXPECT_EQ(screen->groupBox()->itemText(1), u"Retail"_s);

    // Upper case on purpose: "BIN" must still find "Bina".
    QTest::keyClicks(screen->searchBox(), u"BIN"_s);
    ASSERT_TRUE(waitUntil([&] { return screen->listPane()->shownIndexes().size() == 1; }));
    const TableExport rows = screen->exportRows();
    ASSERT_EQ(rows.rows.size(), 1);
    // The export holds the one party left by the search, not the whole list. Details the party
    // lacks come out as empty text, and the balance as a signed number rather than as the "To Pay"
    // wording of the detail.
    EXPECT_EQ(rows.rows.at(0), (QVariantList {u"Bina"_s, u""_s, u""_s, u""_s, u"Retail"_s, -300.0}));
    EXPECT_EQ(screen->holder().state().selectedId, u"a"_s) << "a search leaves the detail shown";
    EXPECT_TRUE(screen->detail()->isVisibleTo(screen.get()));
}

// On a 1600 × 900 screen (the page beside the sidebar) the list shows whole names and the detail the whole
// billing address, every line of it.
TEST_F(PartiesScreenTest, AtSixteenHundredWideNamesAndTheBillingAddressShowWhole)
{
    // The line break is part of the data, so the address needs at least two lines however wide the
    // label is.
    const QString address = u"12 MG Road, Indiranagar, HAL 2nd Stage,\nBengaluru, Karnataka 560038"_s;
    backend.service.on("GET", u"/parties"_s,
                       FakeAnswer::json(QJsonArray {
                           PartiesBackend::party(u"a"_s, u"Sharma General Store"_s,
                                                 {{u"balance"_s, 1374400},
                                                  {u"billingAddress"_s, address},
                                                  {u"email"_s, u"accounts@sharmageneralstore.in"_s},
                                                  {u"phone"_s, u"9876543210"_s},
                                                  {u"gstin"_s, u"29AABCU9603R1ZM"_s}}),
                           PartiesBackend::party(u"b"_s, u"Bengaluru Traders"_s, {{u"balance"_s, -3174}}),
                       }));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto screen = show();
    // Takes the sidebar and the margins off a 1600 × 900 screen, which leaves the page 1336 × 740.
    screen->resize(1600 - 232 - 32, 900 - 160);
    ASSERT_TRUE(
        waitUntil([&] { return screen->listPane() && screen->listPane()->shownIndexes().size() == 2; }));
    QLabel *shown = nullptr;
    // The label is looked for by its entire text, so one that held a shortened address would not
    // be found and the wait would fail.
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel *label : screen->detail()->findChildren<QLabel *>())
            shown = label->text() == address ? label : shown;
        return shown && shown->isVisible();
    }));
    ASSERT_TRUE(test::waitForQueuedWork()); // the layouts settle

    QStringList cut;
    // Collects the full names of the visible labels that are cut, so that a failure prints which
    // names did not fit.
    for (ElidedLabel *name : screen->listPane()->findChildren<ElidedLabel *>()) {
        if (name->isVisible() && name->isElided())
            cut << name->fullText();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u", "_s).toStdString();
    // Compares the height the label was given with the height its text needs at its present width,
    // which also counts lines made by wrapping.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "the address is cut";
    EXPECT_GE(shown->height(), 2 * shown->fontMetrics().lineSpacing()) << "only its first line shows";
}

TEST_F(PartiesScreenTest, TransactionRowsOpenDocumentsByRoute)
{
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    // The id has a space in it to show that the route reaches the callback encoded, as i%201.
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"i 1"_s)));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().txns.size() == 2; }));
    // Both rows are opened, the opening row included. Since `pushed` must hold exactly one route,
    // this also proves that the opening row leads nowhere.
    for (const PartyTxn &txn : screen->holder().state().txns)
        screen->openTransaction(txn);
    EXPECT_EQ(pushed, QStringList {u"/sale-invoices/i%201/edit"_s});
}

TEST_F(PartiesScreenTest, NewestFirstTransactionsReadAsTheRunningBalanceWasKept)
{
    // The opening row is dated the day the party was made, after the documents entered for earlier days;
    // two entries of one day stand in the order they were written.
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    // Builds one row. A null id makes it the opening row, without an "id" key; a row with an id
    // gets the kind "sale", even the payment, because this test reads only the type text, the date
    // and the balance.
    const auto txn = [](const char *id, const char *type, const char *date, double balance) {
        QJsonObject row {{u"kind"_s, id ? u"sale"_s : u"opening"_s},
                         {u"type"_s, QString::fromLatin1(type)},
                         {u"date"_s, QString::fromLatin1(date)},
                         {u"total"_s, 100},
                         {u"balance"_s, balance}};
        if (id)
            row.insert(u"id"_s, QString::fromLatin1(id));
        return row;
    };
    // The balances run 500, 600, 550, 650 in the service's order, while the opening row has the
    // latest date. Sorting by the date alone would put the opening row on top and break the run.
    backend.service.on("GET", u"/parties/a/transactions"_s,
                       FakeAnswer::json(QJsonArray {txn(nullptr, "Opening Balance", "2025-06-01", 500),
                                                    txn("s1", "Sale", "2025-04-02", 600),
                                                    txn("p1", "Payment-In", "2025-04-02", 550),
                                                    txn("s2", "Sale", "2025-04-05", 650)}));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().txns.size() == 4; }));
    const TableExport shown = screen->detail()->transactionsTable()->exportRows(u"t"_s);
    QStringList order;
    // Joins the type (column 0) and the running balance (column 4), so that one comparison checks
    // both the order and that each balance stayed with its row.
    for (const QVariantList &row : shown.rows)
        order << row.at(0).toString() + u" "_s + row.at(4).toString();
    // Exactly the service's order reversed: the opening row is last in spite of its June date, and
    // of the two rows of 2 April the later written stands first.
    EXPECT_EQ(order,
              (QStringList {u"Sale 650"_s, u"Payment-In 550"_s, u"Sale 600"_s, u"Opening Balance 500"_s}));
    // The Date heading's arrow says the same: newest first.
    test::ProgramLook look;
    QTableView *view = screen->detail()->transactionsTable()->tableView();
    ASSERT_EQ(view->horizontalHeader()->sortIndicatorSection(), PartyTxnModel::date);
    // Reads the arrow as it is painted, not just the header's sort setting, so a style that drew
    // it the wrong way round would fail here.
    EXPECT_EQ(test::drawnSortArrow(view->horizontalHeader(), PartyTxnModel::date), Qt::DownArrow);
}

// A statement of 40 rows over 20 days, as the service keeps it (oldest first): newest first, the rows of one
// day stand in the reverse of the service's order too, so the running balance follows the rows.
TEST_F(PartiesScreenTest, TheRowsOfOneDayKeepTheirOrderInALongStatement)
{
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    QJsonArray rows;
    // Dividing i by 2 puts two rows on each day: 0 and 1 on 1 April, up to 38 and 39 on 20 April.
    // The balance grows by 10 a row, from 10 to 400.
    for (int i = 0; i < 40; ++i)
        rows.append(QJsonObject {{u"id"_s, u"s%1"_s.arg(i)},
                                 {u"kind"_s, u"sale"_s},
                                 {u"type"_s, u"Sale %1"_s.arg(i)},
                                 {u"date"_s, QDate(2025, 4, 1).addDays(i / 2).toString(Qt::ISODate)},
                                 {u"total"_s, 10},
                                 {u"balance"_s, 10 * (i + 1)}});
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(rows));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->detail() && screen->holder().state().txns.size() == 40; }));
    // Every page's rows, in the order the pages show them.
    QStringList order;
    for (const QVariantList &row : screen->detail()->transactionsTable()->exportRows(u"t"_s).rows)
        order << row.at(PartyTxnModel::type).toString();
    QStringList newestFirst;
    // Counts down from 39 without a break. A sort by date alone that left equal dates as they came
    // would give 38, 39, 36, 37 and so on, and fail.
    for (int i = 39; i >= 0; --i)
        newestFirst << u"Sale %1"_s.arg(i);
    EXPECT_EQ(order, newestFirst);
}

TEST_F(PartiesScreenTest, PaymentButtonsAndPaymentRowsOpenThePaymentDialog)
{
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    QJsonArray txns = txnsFor(u"i1"_s);
    // A third row, of a kind that has no document route, so that opening it must go to the payment
    // callback.
    txns.append(QJsonObject {{u"id"_s, u"pay7"_s},
                             {u"kind"_s, u"payment_in"_s},
                             {u"type"_s, u"Payment-In"_s},
                             {u"date"_s, u"2025-04-03"_s},
                             {u"total"_s, 50},
                             {u"balance"_s, 50}});
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txns));
    QStringList opened;
    // Built by hand rather than by show(), because the payment callback has to be set before the
    // services are moved into the screen. Routes are thrown away here, as only payments are
    // counted.
    PartiesScreen::Services services {PartyDialogServices {backend.parties, nullptr, nullptr, nullptr},
                                      &backend.bus, files, [] { return u"Firm"_s; },
                                      [](const QString &) {
                                      }};
    // Writes each call down as type|party|payment, with "-" for an id that was not given.
    services.payment = [&opened](QWidget *, QString type, std::optional<QString> partyId,
                                 std::optional<QString> paymentId) {
        opened << (type + u"|"_s + partyId.value_or(u"-"_s) + u"|"_s + paymentId.value_or(u"-"_s));
    };
    PartiesScreen screen(std::move(services), std::nullopt);
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.holder().state().txns.size() == 3; }));
    QToolButton *paymentIn = nullptr;
    for (QToolButton *b : screen.detail()->findChildren<QToolButton *>())
        if (b->text() == u"Payment-In"_s)
            paymentIn = b;
    ASSERT_NE(paymentIn, nullptr);
    // The edit button stands beside the name, before the payment buttons, and Tab meets them as drawn.
    QToolButton *edit = nullptr;
    for (QToolButton *b : screen.detail()->findChildren<QToolButton *>())
        if (b->accessibleName() == u"Edit party"_s)
            edit = b;
    ASSERT_NE(edit, nullptr);
    // Both positions are mapped to the screen, since the buttons may have different parents and
    // their own x() values could not be compared.
    EXPECT_LT(edit->mapTo(&screen, QPoint()).x(), paymentIn->mapTo(&screen, QPoint()).x());
    // QApplication::focusWidget() reports a widget only while one of the program's windows is
    // active, so the window is made active before the focus is tested.
    QApplication::setActiveWindow(&screen);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), paymentIn);
    paymentIn->click();
    // Opens all three rows: the opening row does nothing, the sale goes to the route callback, and
    // the payment row is the one that adds to `opened`.
    for (const PartyTxn &txn : screen.holder().state().txns)
        screen.openTransaction(txn);
    // The button starts a new payment: type "in", the selected party and no payment id. The row
    // opens an existing one and passes its id alone, with the type blank and no party.
    EXPECT_EQ(opened, (QStringList {u"in|a|-"_s, u"|-|pay7"_s}));
}

TEST_F(PartiesScreenTest, NoPartiesShowsTheEmptyState)
{
    // No transactions are registered, as there is no party to select.
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(QJsonArray {}));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    bool found = false;
    // The button must be visible as well as present, since a hidden one would also be found by
    // findChildren.
    for (auto *button : screen->findChildren<QPushButton *>())
        found = found || (button->text() == u"Add Your First Party"_s && button->isVisibleTo(screen.get()));
    EXPECT_TRUE(found);
}

TEST_F(PartiesScreenTest, TheNewRecordKeyOpensThePartyDialog)
{
    // Puts the program's shortcuts in place for this test. They are uninstalled at its end so that
    // they do not act on the key presses of later tests.
    test::ProgramKeys keys;
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(QJsonArray {}));
    auto screen = show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(waitUntil([&] { return screen->searchBox() != nullptr; }));
    // The key is pressed with the focus in a text field, to show that the shortcut works while the
    // user is typing a search.
    screen->searchBox()->setFocus();
    QTest::keyClick(screen->searchBox(), Qt::Key_N, Qt::ControlModifier);
    PartyFormDialog *dialog = nullptr;
    // The assignment inside the condition keeps the dialog found by the last poll. EXPECT is used
    // rather than ASSERT so that a failure here still reaches the uninstall below.
    EXPECT_TRUE(waitUntil([&] { return (dialog = screen->findChild<PartyFormDialog *>()) != nullptr; }));
    if (dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Add Party"_s);
        dialog->reject();
    }
    keys.shortcuts.uninstall();
}

// Ctrl+E and F2, the edit keys, open the chosen party to edit, as the party's edit button does.
TEST_F(PartiesScreenTest, TheEditKeysOpenTheChosenParty)
{
    test::ProgramKeys keys;
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)));
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(QJsonArray {}));
    auto screen = show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().selected().has_value(); }));
    // Moves off the party selected by default, so that finding Bina in the dialog proves the key
    // follows the choice rather than the first row.
    screen->holder().add(PartySelected {u"b"_s});
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().selected()->id == u"b"_s; }));
    for (const auto &[key, held] :
         {std::pair {Qt::Key_E, Qt::ControlModifier}, std::pair {Qt::Key_F2, Qt::NoModifier}}) {
        SCOPED_TRACE(key == Qt::Key_E ? "Ctrl+E" : "F2");
        // Put back on each turn, as the dialog of the turn before had taken the focus.
        screen->searchBox()->setFocus();
        QTest::keyClick(screen->searchBox(), key, held);
        QPointer<PartyFormDialog> dialog;
        ASSERT_TRUE(waitUntil([&] {
            dialog = screen->findChild<PartyFormDialog *>();
            return dialog && dialog->isVisible();
        })) << "no party opened";
        EXPECT_EQ(dialog->windowTitle(), u"Edit Party"_s);
        EXPECT_EQ(dialog->fieldMap().value(u"name"_s).toString(), u"Bina"_s);
        // Deleted at once instead of closed, so that the next turn's findChild cannot pick up this
        // dialog and pass without F2 having done anything.
        delete dialog.data();
    }
    keys.shortcuts.uninstall();
}

// The payment key records a payment with the chosen party, as it does on the other lists: money to come in
// from a party that owes, to go out to one that is owed. With no party chosen it opens nothing.
TEST_F(PartiesScreenTest, ThePaymentKeyRecordsAPaymentWithTheChosenParty)
{
    test::ProgramKeys keys;
    // Asha's 500 is money owed to the firm and Bina's -300 is money the firm owes, so the same key
    // must give "in" for one and "out" for the other.
    backend.service.on(
        "GET", u"/parties"_s,
        FakeAnswer::json(QJsonArray {PartiesBackend::party(u"a"_s, u"Asha"_s, {{u"balance"_s, 500}}),
                                     PartiesBackend::party(u"b"_s, u"Bina"_s, {{u"balance"_s, -300}})}));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)));
    QStringList opened;
    PartiesScreen::Services services {PartyDialogServices {backend.parties, nullptr, nullptr, nullptr},
                                      &backend.bus, files, [] { return u"Firm"_s; },
                                      [](const QString &) {
                                      }};
    services.payment = [&opened](QWidget *, QString type, std::optional<QString> partyId,
                                 std::optional<QString> paymentId) {
        opened << (type + u"|"_s + partyId.value_or(u"-"_s) + u"|"_s + paymentId.value_or(u"-"_s));
    };
    PartiesScreen screen(std::move(services), std::nullopt);
    screen.resize(1280, 720);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_TRUE(waitUntil([&] { return screen.holder().state().selected().has_value(); }));
    screen.searchBox()->setFocus();
    QTest::keyClick(screen.searchBox(), Qt::Key_F8);
    screen.holder().add(PartySelected {u"b"_s});
    // The selection must have moved before F8 is pressed again, or the second payment could be
    // taken for Asha.
    ASSERT_TRUE(waitUntil([&] { return screen.holder().state().selected()->id == u"b"_s; }));
    QTest::keyClick(screen.searchBox(), Qt::Key_F8);
    // One call for each key press, with the party filled in and no payment id, which makes both of
    // them new payments.
    EXPECT_EQ(opened, (QStringList {u"in|a|-"_s, u"out|b|-"_s}));
    keys.shortcuts.uninstall();
}

TEST_F(PartiesScreenTest, FromTheSearchTheDownKeyReachesTheRowsAndSpaceSelects)
{
    backend.service.on("GET", u"/parties"_s,
                       FakeAnswer::json(partiesJson({{"a", "Asha"}, {"k", "Kolhapur"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/k/transactions"_s, FakeAnswer::json(txnsFor(u"k1"_s)));
    auto screen = show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(
        waitUntil([&] { return screen->listPane() && screen->listPane()->shownIndexes().size() == 2; }));
    screen->searchBox()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->searchBox(); }))
        << "nothing outside the screen took the window's activation";
    QTest::keyClicks(screen->searchBox(), u"kol"_s);
    // Rows carry the object name "party:" and the id, which is how the tests find them. The wait
    // covers both the filtering and the row being on show, so that Down has somewhere to go.
    ASSERT_TRUE(waitUntil([&] {
        auto *row = screen->listPane()->findChild<QPushButton *>(u"party:k"_s);
        return screen->listPane()->shownIndexes().size() == 1 && row && row->isVisible();
    }));
    // Asha is still the selected party but the search has hidden her, so Down must land on the one
    // row left.
    QTest::keyClick(screen->searchBox(), Qt::Key_Down);
    QWidget *row = QApplication::focusWidget();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), u"party:k"_s);
    // Space presses the focused row as it would any button, and the selection then moves from "a"
    // to "k".
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return screen->holder().state().selectedId == u"k"_s; }));
}

// The focus ring and the chosen party never disagree: Down from the search lands on the chosen party, not
// on the first, and the arrows walk the choice (and the detail) with the ring, row by row.
TEST_F(PartiesScreenTest, TheArrowsWalkTheChosenPartyWithTheFocusRing)
{
    test::ProgramKeys keys;
    backend.service.on("GET", u"/parties"_s,
                       FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}, {"c", "Chand"}})));
    for (const char *id : {"a", "b", "c"})
        backend.service.on("GET", u"/parties/%1/transactions"_s.arg(QLatin1StringView(id)),
                           FakeAnswer::json(txnsFor(QLatin1StringView(id) + u"1"_s)));
    auto screen = show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(
        waitUntil([&] { return screen->listPane() && screen->listPane()->shownIndexes().size() == 3; }));
    // Finds the row afresh at each use, so the test holds no pointer to a row across changes of
    // the list.
    const auto row = [&](const QString &id) {
        return screen->listPane()->findChild<QPushButton *>(u"party:"_s + id);
    };
    // Chooses the middle party, so that landing on the chosen row can be told from landing on the
    // first, and there is a row to walk to on either side.
    row(u"b"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().selectedId == u"b"_s; }));
    screen->searchBox()->setFocus();
    // The find key, pressed in the search box itself, must leave the focus there.
    QTest::keyClick(screen->searchBox(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), screen->searchBox());

    QTest::keyClick(screen->searchBox(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), row(u"b"_s)) << "the ring on the chosen party";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), row(u"c"_s));
    EXPECT_TRUE(waitUntil([&] { return screen->holder().state().selectedId == u"c"_s; }))
        << "the choice follows the ring";
    // Asked again after the selection has changed, because an update of the list that followed
    // could have taken the focus away from the row.
    EXPECT_EQ(QApplication::focusWidget(), row(u"c"_s)) << "and the ring stays where it is";
    // Two steps up, from "c" through "b" to "a". Each press goes to the widget that has the focus
    // at that moment, so the second one starts from b's row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), row(u"a"_s));
    EXPECT_TRUE(waitUntil([&] { return screen->holder().state().selectedId == u"a"_s; }));
    keys.shortcuts.uninstall();
}

// A party's transactions are re-sorted from the keyboard: Tab from their search reaches the headings, on
// the sorted one ("Date", newest first), and Space or Enter sorts by it the other way, opening nothing.
TEST_F(PartiesScreenTest, ThePartysTransactionsAreReSortedFromTheKeyboard)
{
    test::ProgramKeys keys;
    backend.service.on("GET", u"/parties"_s, FakeAnswer::json(partiesJson({{"a", "Asha"}})));
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    auto screen = show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().txns.size() == 2; }));
    PagedDataTable *table = screen->detail()->transactionsTable();
    // Reads the first row from the view's own model, which is the order on show and not the
    // service's.
    const auto firstType = [&] {
        return table->tableView()->model()->index(0, PartyTxnModel::type).data().toString();
    };
    ASSERT_EQ(firstType(), u"Sale"_s) << "newest first";

    table->searchBox()->setFocus();
    QTest::keyClick(table->searchBox(), Qt::Key_Tab);
    QHeaderView *header = table->tableView()->horizontalHeader();
    ASSERT_EQ(QApplication::focusWidget(), header);
    // The heading is already sorted, so the first press turns it round: the opening row of 1 April
    // comes before the sale of 2 April. Enter below turns it back.
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_EQ(firstType(), u"Opening Balance"_s) << "oldest first";
    EXPECT_EQ(header->sortIndicatorSection(), PartyTxnModel::date);
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_EQ(firstType(), u"Sale"_s) << "newest first again";
    EXPECT_TRUE(pushed.isEmpty()) << "Enter on a heading opens no transaction";
    EXPECT_EQ(QApplication::focusWidget(), header);
    keys.shortcuts.uninstall();
}

TEST_F(PartiesScreenTest, NarrowWindowsShowAPartyOnItsOwnPageWhichClosesWhenThePartyGoes)
{
    // The reload finds Asha alone, which is how Bina's deletion elsewhere looks to this screen.
    backend.service.onSequence("GET", u"/parties"_s,
                               {FakeAnswer::json(partiesJson({{"a", "Asha"}, {"b", "Bina"}})),
                                FakeAnswer::json(partiesJson({{"a", "Asha"}}))});
    backend.service.on("GET", u"/parties/a/transactions"_s, FakeAnswer::json(txnsFor(u"a1"_s)));
    backend.service.on("GET", u"/parties/b/transactions"_s, FakeAnswer::json(txnsFor(u"b1"_s)));
    auto screen = show();
    // Narrows the window after show() has opened it wide, so the change from two panes to one is
    // covered as well.
    screen->resize(800, 700);
    ASSERT_TRUE(
        waitUntil([&] { return screen->listPane() && screen->listPane()->shownIndexes().size() == 2; }));
    EXPECT_FALSE(screen->detail()->isVisible()) << "the list alone";
    QPushButton *row = screen->listPane()->findChild<QPushButton *>(u"party:b"_s);
    ASSERT_NE(row, nullptr);
    row->click();
    // Not waited for: the page opens with the click itself, under the party's name, while the
    // transactions are still to be fetched.
    EXPECT_TRUE(screen->showsPartyPage());
    EXPECT_EQ(screen->partyPageTitle(), u"Bina"_s);
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().txns.value(1).id == u"b1"_s; }));
    EXPECT_TRUE(screen->detail()->isVisible());

    backend.bus.publish(DataTopic::parties); // Bina was deleted elsewhere
    EXPECT_TRUE(waitUntil([&] { return !screen->showsPartyPage(); }));
    // The selection falls back to Asha as it does in the bloc, but her page is not opened in place
    // of Bina's; the user is returned to the list.
    EXPECT_EQ(screen->holder().state().selectedId, u"a"_s);
}

// Party groups

class PartyGroupsTest : public testing::Test
{
protected:
    std::unique_ptr<PartyGroupsScreen> show()
    {
        auto screen = std::make_unique<PartyGroupsScreen>(backend.parties, backend.bus, files,
                                                          [] { return u"Firm"_s; });
        screen->resize(1000, 700);
        screen->show();
        return screen;
    }

    // Gives Retail the count asked for and leaves partyCount out for Bulk, so the tests also cover
    // a group that comes without one, which reads as 0.
    static QJsonArray groups(int retailCount)
    {
        return QJsonArray {
            QJsonObject {{u"id"_s, u"g1"_s}, {u"name"_s, u"Retail"_s}, {u"partyCount"_s, retailCount}},
            QJsonObject {{u"id"_s, u"g2"_s}, {u"name"_s, u"Bulk"_s}}};
    }

    PartiesBackend backend;
    NoFileDialogs files;
};

TEST_F(PartyGroupsTest, RowsCountTheirParties)
{
    EXPECT_EQ(PartyGroupsScreen::countText(1), u"1 party"_s);
    EXPECT_EQ(PartyGroupsScreen::countText(0), u"0 parties"_s);
    EXPECT_EQ(PartyGroupsScreen::countText(12), u"12 parties"_s);
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(groups(1)));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    QStringList texts;
    // Gathers the text of the labels on the screen, so the check does not depend on how a row is
    // laid out.
    for (auto *label : screen->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"1 party"_s));
    // This is Bulk, whose answer had no count.
    EXPECT_TRUE(texts.contains(u"0 parties"_s));
    const TableExport data = screen->exportRows();
    EXPECT_EQ(data.headers, (QStringList {u"Group"_s, u"Parties"_s}));
    // The export holds the count as a number, not the "1 party" text drawn in the row.
    EXPECT_EQ(data.rows.at(0), (QVariantList {u"Retail"_s, qint64(1)}));
}

TEST_F(PartyGroupsTest, ABlankNameIsRefusedAndATrimmedOneSent)
{
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(groups(0)));
    backend.service.on("POST", u"/party-groups"_s, FakeAnswer::json(groups(0)));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    // Passing no group asks for a new one, which the window title below confirms.
    screen->showGroupDialog(std::nullopt);
    auto *dialog = screen->findChild<SubmitDialogBase *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Party Group"_s);
    auto *name = dialog->findChild<QLineEdit *>();
    name->setText(u"   "_s);
    dialog->submit();
    EXPECT_EQ(currentNoticeText(dialog), u"Name is required"_s);
    // The blank name is stopped in the dialog: the notice appears there and nothing reaches the
    // service.
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/party-groups"_s).isEmpty());
    name->setText(u"  Wholesale "_s);
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return !backend.service.requestsTo("POST", u"/party-groups"_s).isEmpty(); }));
    // Compares the whole body, so the name must be trimmed and nothing else may be sent with it.
    // The wait above matters because lastBody() gives an empty object while no request has been
    // made.
    EXPECT_EQ(backend.lastBody("POST", u"/party-groups"_s), (QJsonObject {{u"name"_s, u"Wholesale"_s}}));
}

TEST_F(PartyGroupsTest, AFailedDeleteKeepsTheListAndSaysWhy)
{
    backend.service.on("GET", u"/party-groups"_s, FakeAnswer::json(groups(3)));
    backend.service.on("DELETE", u"/party-groups/g1"_s, FakeAnswer::error(409, u"Group is in use"_s));
    auto screen = show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    // Hands the delete straight to the screen's holder, so the test covers what follows a failed
    // action without going through any confirmation.
    ListCubit<PartyGroup>::Action action = [this] {
        return backend.parties.deleteGroup(u"g1"_s);
    };
    // run() reports the refusal as false. The two groups must still be listed, and the screen must
    // show the service's own words as its notice.
    EXPECT_FALSE(runTask(screen->holder().run(std::move(action))));
    EXPECT_EQ(screen->holder().state().items.size(), 2);
    EXPECT_EQ(currentNoticeText(screen.get()), u"Group is in use"_s);
}

} // namespace
} // namespace orvane::test
