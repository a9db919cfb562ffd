/*
 * Tests what lies behind the invoice list without a screen: the holder that loads and deletes
 * documents, the search and totals of its state, and the rules for menus, questions, sorting and
 * export. The holder tests queue events on a bloc, let the fake service answer, and wait until the
 * state shows the outcome. Where an answer must not change anything, they wait for the service to
 * settle before they look. The rule tests need no service: they build summaries from the same
 * sample JSON and compare the results directly.
 */
#include "core/unsure_write_watch.h"
#include "features/invoices/invoice_list_rules.h"
#include "features/invoices/invoices_bloc.h"
#include "features/invoices/invoices_model.h"
#include "invoices_backend.h"
#include "shared/sort_keys.h"
#include "shared/table_roles.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::InvoicesBackend;

// Goes through fromJson instead of setting fields, so a case is written with the JSON keys and
// covers their parsing as well.
InvoiceSummary summary(const QString &id, const QString &number, const QString &party, double total,
                       QJsonObject extra = {})
{
    return InvoiceSummary::fromJson(InvoicesBackend::doc(id, number, party, total, std::move(extra)));
}

// ---- the holder: overlapping loads, failures, deletes ----

class InvoicesBlocTest : public testing::Test
{
protected:
    // A new holder on the shared backend. The tests close it when they are done, which matters
    // most in the loops, where the next round makes another one on the same service.
    std::shared_ptr<InvoicesBloc> make(const QString &type = u"sale"_s)
    {
        return std::make_shared<InvoicesBloc>(backend.invoices, &backend.bus, type);
    }
    // Answers the list by its "from" date.
    void answerByPeriod(const QString &from, FakeAnswer answer)
    {
        // The handler looks into this map when a request comes in, so a second call for the same
        // date replaces the answer and calls for other dates add to it. Other paths and unknown
        // dates get nullopt, meaning no answer from here.
        answers.insert(from, std::move(answer));
        backend.service.setHandler([this](const test::FakeRequest &r) -> std::optional<FakeAnswer> {
            if (r.path != u"/invoices"_s)
                return std::nullopt;
            const QString asked = QUrlQuery(r.query).queryItemValue(u"from"_s);
            if (answers.contains(asked))
                return answers.value(asked);
            return std::nullopt;
        });
    }

    InvoicesBackend backend;
    QHash<QString, FakeAnswer> answers;
};

// The service answers the first period late and the second at once, so the answers arrive in the
// opposite order to the requests. The late one is tried both as a success and as a failure, since
// either could overwrite the state.
TEST_F(InvoicesBlocTest, ALateAnswerOrFailureForTheOldPeriodIsDropped)
{
    const PeriodRange thisMonth = PeriodRange::of(Period::thisMonth);
    const PeriodRange lastMonth = PeriodRange::of(Period::lastMonth);
    const FakeAnswer lateAnswers[] = {
        FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"1"_s, u"Now"_s, 10)}).after(300),
        FakeAnswer::error(500, u"Server down"_s).after(300),
    };
    for (const FakeAnswer &late : lateAnswers) {
        answerByPeriod(thisMonth.from, late);
        answerByPeriod(lastMonth.from,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"b"_s, u"2"_s, u"Then"_s, 20)}));
        auto bloc = make();
        // No wait between the two events: the period has to change while the first load is still
        // under way.
        bloc->add(InvoicesRequested {});
        bloc->add(InvoicesPeriodChanged {lastMonth});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
        // Wait past the slow answer: it must not replace last month's documents.
        ASSERT_TRUE(backend.service.settle());
        EXPECT_EQ(bloc->state().status, LoadStatus::success) << late.status;
        // Guards the failing round: a late 500 for the old period must leave no message on the new
        // one.
        EXPECT_EQ(bloc->state().error, std::nullopt) << late.status;
        ASSERT_EQ(bloc->state().invoices.size(), 1);
        EXPECT_EQ(bloc->state().invoices.first().id, u"b"_s);
        EXPECT_EQ(bloc->state().range, lastMonth);
        bloc->close();
    }
}

// After the failure the state mixes two periods on purpose: the range is already last month, while
// the one document still comes from this month's load.
TEST_F(InvoicesBlocTest, AFailedPeriodChangeKeepsTheDocumentsHeld)
{
    const PeriodRange lastMonth = PeriodRange::of(Period::lastMonth);
    answerByPeriod(PeriodRange::of(Period::thisMonth).from,
                   FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"1"_s, u"Now"_s, 10)}));
    answerByPeriod(lastMonth.from, FakeAnswer::error(500, u"Server down"_s));
    auto bloc = make();
    bloc->add(InvoicesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    bloc->add(InvoicesPeriodChanged {lastMonth});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().error, std::optional<QString>(u"Server down"_s));
    EXPECT_EQ(bloc->state().invoices.size(), 1);
    EXPECT_EQ(bloc->state().range, lastMonth);
    bloc->close();
}

// The first delete is accepted and must lead to another GET, the second is refused and must bring
// the server's own text into the state.
TEST_F(InvoicesBlocTest, ADeleteReloadsThroughTheNoticeAndAFailedOneReportsTheServer)
{
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"1"_s, u"Now"_s, 10)}));
    backend.service.on("DELETE", u"/invoices/a"_s, FakeAnswer::bare(204));
    backend.service.on("DELETE", u"/invoices/b"_s, FakeAnswer::error(409, u"Payments are linked"_s));
    auto bloc = make();
    bloc->add(InvoicesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    // Forgets the GET of the first load, so that a GET found below can come from nothing but the
    // reload after the delete.
    backend.service.clearRequests();
    bloc->add(InvoiceDeleted {u"a"_s});
    ASSERT_TRUE(
        test::waitUntil([&] { return !backend.service.requestsTo("GET", u"/invoices"_s).isEmpty(); }));
    bloc->add(InvoiceDeleted {u"b"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value(); }));
    EXPECT_EQ(*bloc->state().error, u"Payments are linked"_s);
    // The GET route still answers with document "a" after its delete, so the count shows that the
    // refused delete emptied nothing. It does not show that "a" was removed.
    EXPECT_EQ(bloc->state().invoices.size(), 1);
    bloc->close();
}

// A delete whose answer never came may have landed: the list reads again and shows what the server holds.
// One answered "not found" is gone already: its row goes at once, even when the reload fails.
TEST_F(InvoicesBlocTest, ADeleteOfUnknownOutcomeReloadsAndOneNotFoundDropsTheRow)
{
    struct Case
    {
        const char *name;
        FakeAnswer deleteAnswer;
        FakeAnswer reloadAnswer;
    };
    // With the lost connection the empty reload takes the row away. With "not found" the reload
    // fails with 500, so the row can vanish only if the 404 itself removes it.
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), FakeAnswer::json(QJsonArray {})},
        {"not found", FakeAnswer::error(404, u"That could not be found."_s),
         FakeAnswer::error(500, u"Server down"_s)},
    };
    for (const Case &c : cases) {
        // The routes of the round before are cleared so that this round starts with its own two
        // list answers, first the full list and then the reload.
        backend.service.clearRoutes();
        backend.service.onSequence(
            "GET", u"/invoices"_s,
            {FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"1"_s, u"Now"_s, 10),
                                          InvoicesBackend::doc(u"b"_s, u"2"_s, u"Then"_s, 20)}),
             c.reloadAnswer});
        backend.service.on("DELETE", u"/invoices/a"_s, c.deleteAnswer);
        auto bloc = make();
        bloc->add(InvoicesRequested {});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; })) << c.name;
        ASSERT_EQ(bloc->state().invoices.size(), 2) << c.name;
        backend.service.clearRequests();
        // Kept before the delete, because the wait below looks for a change of the count and not
        // for a certain value.
        const int told = bloc->state().errorRev;
        bloc->add(InvoiceDeleted {u"a"_s});
        // The reload that follows may clear the message before a wait sees it; the count stays.
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().errorRev != told; })) << c.name;
        ASSERT_TRUE(backend.service.settle()) << c.name;
        // The requests were cleared after the first load, so this one GET is the reload: it must
        // happen, and not twice.
        EXPECT_EQ(backend.service.requestsTo("GET", u"/invoices"_s).size(), 1) << c.name;
        const auto held = bloc->state().invoices;
        // Looks for "a" alone, since the rest differs by case: "b" is still held after the failed
        // reload but gone after the empty one.
        EXPECT_FALSE(std::any_of(held.begin(), held.end(), [](const InvoiceSummary &s) {
            return s.id == u"a"_s;
        })) << c.name;
        bloc->close();
    }
}

// A delete whose answer never came can land after the reread that followed it failed (the service was away)
// or was answered first: once the service answers again, the list reads once more (and again a moment later)
// and its rows and totals are what the server holds. Then the watch rests: nothing more is read.
TEST_F(InvoicesBlocTest, AfterADeleteOfUnknownOutcomeTheListReadsAgainOnceTheServiceAnswers)
{
    UnsureWriteWatch watch(backend.api, backend.bus, std::chrono::milliseconds(50));
    const QJsonObject a = InvoicesBackend::doc(u"a"_s, u"1"_s, u"Now"_s, 10);
    const QJsonObject b = InvoicesBackend::doc(u"b"_s, u"2"_s, u"Then"_s, 20);
    // The first read fills the list, the second is cut off, the third still holds "a" and the
    // fourth no longer does. The delete is thus seen to land late, after the service is already
    // answering again.
    backend.service.onSequence("GET", u"/invoices"_s,
                               {FakeAnswer::json(QJsonArray {a, b}),
                                FakeAnswer::drop(), // the reread at once: the service is away
                                FakeAnswer::json(QJsonArray {a, b}), // back, before the delete landed
                                FakeAnswer::json(QJsonArray {b})});
    backend.service.on("DELETE", u"/invoices/a"_s, FakeAnswer::drop());
    auto bloc = make();
    bloc->add(InvoicesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    ASSERT_EQ(bloc->state().invoices.size(), 2);
    bloc->add(InvoiceDeleted {u"a"_s});
    // The first three reads leave two rows, the cut-off one because a failed load keeps what is
    // held. One row therefore means that the fourth answer has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().invoices.size() == 1; }));
    EXPECT_EQ(bloc->state().invoices.first().id, u"b"_s);
    // 20 is the total of "b" alone; with "a" still counted it would be 30.
    EXPECT_DOUBLE_EQ(bloc->state().total(), 20);
    // Once more a moment after the service answered, for a delete it carries out after that answer.
    ASSERT_TRUE(
        test::waitUntil([&] { return backend.service.requestsTo("GET", u"/invoices"_s).size() == 5; }));
    ASSERT_TRUE(backend.service.settle());
    const qsizetype reads = backend.service.requestsTo("GET", u"/invoices"_s).size();
    EXPECT_EQ(reads, 5);
    EXPECT_EQ(bloc->state().invoices.size(), 1);
    // 300 ms is six times the 50 ms given to the watch, long enough for another read at that pace
    // to show up in the count.
    QTest::qWait(300);
    EXPECT_EQ(backend.service.requestsTo("GET", u"/invoices"_s).size(), reads);
    bloc->close();
}

// The search is trimmed and ignores case: "inv" finds the party "Invent Traders" and the number
// "INV-7", but not "Gupta". The sums still cover all three documents: total 100 + 50 + 30 = 180,
// received 40 + 5 + 0 = 45, balance 60 + 45 + 30 = 135. The open total is 30, from "c", the one
// document with status open.
TEST(InvoicesStateTest, SearchMatchesPartyOrNumberButTheTotalsCountEveryDocument)
{
    InvoicesState s;
    s.invoices = {
        summary(u"a"_s, u"12"_s, u"Invent Traders"_s, 100, {{u"received"_s, 40}, {u"balance"_s, 60}}),
        summary(u"b"_s, u"INV-7"_s, u"Mehta"_s, 50, {{u"linkedAmount"_s, 5}, {u"balance"_s, 45}}),
        summary(u"c"_s, u"3"_s, u"Gupta"_s, 30, {{u"status"_s, u"open"_s}})};
    s.search = u"  inv "_s;
    const QList<InvoiceSummary> shown = s.visible();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0).id, u"a"_s);
    EXPECT_EQ(shown.at(1).id, u"b"_s);
    EXPECT_DOUBLE_EQ(s.total(), 180);
    EXPECT_DOUBLE_EQ(s.openTotal(), 30);
    EXPECT_DOUBLE_EQ(s.received(), 45); // paid with the document and linked later
    EXPECT_DOUBLE_EQ(s.balance(), 135);
}

// ---- the row menu per kind ----

struct MenuCase
{
    const char *name;
    QString type;
    // Laid over the plain document; a key with a null value is taken out of it instead of being
    // set.
    QJsonObject doc;
    bool einvoice;
    // Names as nameOf gives them, in menu order, because the comparison is between whole lists.
    QStringList values;
};

class RowMenu : public testing::TestWithParam<MenuCase>
{ };

// An entry as the cases name it: a convert by its target kind.
QString nameOf(const InvoiceMenuEntry &e)
{
    // There is no default, so a compiler that warns about switches can point out an action added
    // later. Until it gets a case here it falls through to the empty name, which matches none of
    // the expected lists.
    switch (e.action) {
    case InvoiceAction::convert:
        // An open estimate has two convert entries with the same action, and just the target,
        // "sale" or "sale_order", tells them apart.
        return e.target;
    case InvoiceAction::openConverted:
        return u"converted"_s;
    case InvoiceAction::edit:
        return u"edit"_s;
    case InvoiceAction::preview:
        return u"preview"_s;
    case InvoiceAction::linkPayments:
        return u"link"_s;
    case InvoiceAction::send:
        return u"send"_s;
    case InvoiceAction::einvoice:
        return u"einvoice"_s;
    case InvoiceAction::paymentLink:
        return u"paylink"_s;
    case InvoiceAction::remove:
        return u"delete"_s;
    }
    return {};
}

TEST_P(RowMenu, OffersTheKindsEntries)
{
    const MenuCase &c = GetParam();
    QJsonObject base = InvoicesBackend::doc(u"d"_s, u"5"_s, u"Party"_s, 100);
    // Unlike the extra keys of doc, a null here removes the key. That is how a sale without
    // "partyId" is made.
    for (auto it = c.doc.begin(); it != c.doc.end(); ++it) {
        if (it.value().isNull())
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    QStringList values;
    for (const InvoiceMenuEntry &e :
         invoice_list::menuOf(InvoiceKind::of(c.type), InvoiceSummary::fromJson(base), c.einvoice))
        values << nameOf(e);
    EXPECT_EQ(values, c.values);
}

// The plain document carries no status, so the cases about converting add this one.
const QJsonObject kOpen {{u"status"_s, u"open"_s}};

// The sales show which conditions drop an entry. Linking payments is missing without a party and
// for a dollar document, even one that still owes. The payment link is missing without a party and
// at balance 0, but stays for a dollar document that owes. The e-invoice flag adds its entry to
// the sale and the credit note, and leaves the purchase, the estimate and the debit note as they
// are. Convert entries, or the one that opens the converted document, come before "edit".
INSTANTIATE_TEST_SUITE_P(
    Kinds, RowMenu,
    testing::Values(
        MenuCase {"SaleWithParty",
                  u"sale"_s,
                  {},
                  false,
                  {u"edit"_s, u"preview"_s, u"link"_s, u"send"_s, u"paylink"_s, u"delete"_s}},
        MenuCase {"SaleWithoutParty",
                  u"sale"_s,
                  {{u"partyId"_s, QJsonValue::Null}},
                  false,
                  {u"edit"_s, u"preview"_s, u"send"_s, u"delete"_s}},
        MenuCase {"SaleInDollarsPaidUp",
                  u"sale"_s,
                  {{u"currencyCode"_s, u"USD"_s}, {u"balance"_s, 0}},
                  false,
                  {u"edit"_s, u"preview"_s, u"send"_s, u"delete"_s}},
        MenuCase {"SaleInDollarsOwing",
                  u"sale"_s,
                  {{u"currencyCode"_s, u"USD"_s}},
                  false,
                  {u"edit"_s, u"preview"_s, u"send"_s, u"paylink"_s, u"delete"_s}},
        MenuCase {"SaleWithEinvoice",
                  u"sale"_s,
                  {{u"balance"_s, 0}},
                  true,
                  {u"edit"_s, u"preview"_s, u"link"_s, u"send"_s, u"einvoice"_s, u"delete"_s}},
        MenuCase {"PurchaseIgnoresEinvoice",
                  u"purchase"_s,
                  {},
                  true,
                  {u"edit"_s, u"preview"_s, u"link"_s, u"delete"_s}},
        MenuCase {"CreditNoteWithEinvoice",
                  u"credit_note"_s,
                  {},
                  true,
                  {u"edit"_s, u"preview"_s, u"link"_s, u"einvoice"_s, u"delete"_s}},
        MenuCase {"OpenEstimate",
                  u"estimate"_s,
                  kOpen,
                  true,
                  {u"sale"_s, u"sale_order"_s, u"edit"_s, u"preview"_s, u"delete"_s}},
        MenuCase {"ConvertedEstimate",
                  u"estimate"_s,
                  {{u"status"_s, u"converted"_s},
                   {u"convertedInvoiceId"_s, u"s1"_s},
                   {u"convertedType"_s, u"sale_order"_s}},
                  false,
                  {u"converted"_s, u"edit"_s, u"preview"_s, u"delete"_s}},
        MenuCase {"OpenChallan",
                  u"delivery_challan"_s,
                  kOpen,
                  false,
                  {u"sale"_s, u"edit"_s, u"preview"_s, u"delete"_s}},
        MenuCase {"OpenPurchaseOrder",
                  u"purchase_order"_s,
                  kOpen,
                  false,
                  {u"purchase"_s, u"edit"_s, u"preview"_s, u"delete"_s}},
        MenuCase {"DebitNote", u"debit_note"_s, {}, true, {u"edit"_s, u"preview"_s, u"link"_s, u"delete"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// Checks the wording that the cases above leave out, by position: a convert entry in second place
// and the e-invoice entry just before the last one, "delete". With a generated e-invoice that
// entry carries a check mark.
TEST(RowMenuTexts, NameTheTargetsAndTheConvertedKind)
{
    InvoiceSummary converted = summary(u"e"_s, u"4"_s, u"P"_s, 1, {{u"convertedInvoiceId"_s, u"x9"_s}});
    const auto entries = invoice_list::menuOf(InvoiceKind::of(u"estimate"_s), converted, false);
    EXPECT_EQ(entries.first(),
              (InvoiceMenuEntry {u"Open Sale"_s, InvoiceAction::openConverted})); // no type: a sale
    EXPECT_EQ(invoice_list::convertedRoute(converted), u"/sale-invoices/x9/edit"_s);
    InvoiceSummary open = summary(u"e"_s, u"4"_s, u"P"_s, 1, kOpen);
    EXPECT_EQ(invoice_list::menuOf(InvoiceKind::of(u"estimate"_s), open, false).at(1).text,
              u"Convert to Sale Order"_s);
    InvoiceSummary generated = summary(u"s"_s, u"4"_s, u"P"_s, 1, {{u"einvoiceStatus"_s, u"generated"_s}});
    const auto sale = invoice_list::menuOf(InvoiceKind::of(u"sale"_s), generated, true);
    EXPECT_EQ(sale.at(sale.size() - 2).text, u"E-invoice / e-way bill ✓"_s);
}

// The question is put together from what the document has. Without a number it says "this delivery
// challan", and without a party the "for" part is left out. The sentence about stock and balance
// appears for the sale and not for the delivery challan.
TEST(DeleteQuestion, MentionsRestoringOnlyForPostingKinds)
{
    const InvoiceSummary numbered = summary(u"a"_s, u"INV-3"_s, u"Mehta"_s, 1);
    const InvoiceSummary bare = summary(u"a"_s, QString(), u"Mehta"_s, 1);
    EXPECT_EQ(invoice_list::deleteQuestion(InvoiceKind::of(u"sale"_s), numbered),
              u"Delete sale INV-3 for Mehta? Stock and party balance will be restored."_s);
    EXPECT_EQ(invoice_list::deleteQuestion(InvoiceKind::of(u"delivery_challan"_s), bare),
              u"Delete this delivery challan for Mehta?"_s);
    const InvoiceSummary counterBill = summary(u"a"_s, u"16"_s, QString(), 1);
    EXPECT_EQ(invoice_list::deleteQuestion(InvoiceKind::of(u"sale"_s), counterBill),
              u"Delete sale 16? Stock and party balance will be restored."_s);
    EXPECT_EQ(invoice_list::deleteTitle(InvoiceKind::of(u"delivery_challan"_s)),
              u"Delete delivery challan"_s);
}

// ---- the wide table's number column ----

TEST(InvoicesModelTest, WholeNumbersSortAsNumbersAndOthersAsText)
{
    // Sorts row numbers and not documents: record n is made from numbers[n], so the sorted rows
    // can be turned back into the numbers they came from. The column's sort role supplies the
    // values to compare.
    const auto orderOf = [](const QStringList &numbers) {
        InvoicesModel model(InvoiceKind::of(u"sale"_s));
        QList<InvoiceSummary> docs;
        for (const QString &n : numbers)
            docs << summary(n, n, u"P"_s, 1);
        model.setRecords(docs);
        SortKeys keys(model.rowCount(), [&](int row) {
            return model.index(row, InvoicesModel::number).data(TableRoles::sort);
        });
        std::vector<int> rows(static_cast<size_t>(model.rowCount()));
        // Starts with the rows in their given order 0, 1, 2, which the sort then rearranges.
        std::iota(rows.begin(), rows.end(), 0);
        keys.sort(rows, true);
        QStringList out;
        for (int row : rows)
            out << numbers.at(row);
        return out;
    };
    // As text these would come out as 10, 100, 9. Numbers with letters do compare as text, so
    // "A-10" stands before "A-9" because "1" is less than "9".
    EXPECT_EQ(orderOf({u"100"_s, u"9"_s, u"10"_s}), (QStringList {u"9"_s, u"10"_s, u"100"_s}));
    EXPECT_EQ(orderOf({u"B-2"_s, u"A-10"_s, u"A-9"_s}), (QStringList {u"A-10"_s, u"A-9"_s, u"B-2"_s}));
}

TEST(InvoicesModelTest, AmountsSortByValueAndTextColumnsAsTheyRead)
{
    const InvoiceSummary doc =
        summary(u"a"_s, u"7"_s, u"Mehta"_s, 1250, {{u"balance"_s, 400}, {u"status"_s, u"open"_s}});
    // The same column number means different things by kind: column 3 is the kind's label for a
    // sale but the total for a delivery challan, which has its status in column 4. The actions
    // column has no sort value, expected here as an empty QVariant.
    const struct
    {
        QString kind;
        int column;
        QVariant sortValue;
    } cases[] = {
        {u"sale"_s, InvoicesModel::party, u"Mehta"_s},
        {u"sale"_s, 3, InvoiceKind::of(u"sale"_s).label},
        {u"sale"_s, 5, 1250.0},
        {u"sale"_s, 6, 400.0},
        {u"sale"_s, 7, QVariant()}, // the actions
        {u"delivery_challan"_s, InvoicesModel::party, u"Mehta"_s},
        {u"delivery_challan"_s, 3, 1250.0},
        {u"delivery_challan"_s, 4, u"Open"_s},
        {u"delivery_challan"_s, 5, QVariant()}, // the actions
    };
    for (const auto &c : cases) {
        InvoicesModel model(InvoiceKind::of(c.kind));
        model.setRecords({doc});
        EXPECT_EQ(model.index(0, c.column).data(TableRoles::sort), c.sortValue)
            << qPrintable(c.kind) << " column " << c.column;
    }
}

// Paid is 30 received with the document plus 20 linked later, which is 50, and with 50 unpaid it
// makes up the total of 100. Dates are turned from year first to day first, so "2026-05-04" in the
// sample document reads "04/05/2026".
TEST(InvoicesExport, TakesTheVisibleRowsWithAllThatWasPaid)
{
    const PeriodRange range {Period::custom, u"2026-05-01"_s, u"2026-05-31"_s};
    const TableExport out =
        invoice_list::exportOf(InvoiceKind::of(u"purchase"_s), range,
                               {summary(u"a"_s, u"7"_s, u"Mehta"_s, 100,
                                        {{u"received"_s, 30}, {u"linkedAmount"_s, 20}, {u"balance"_s, 50}})});
    EXPECT_EQ(out.title, u"Purchase Bills"_s);
    EXPECT_EQ(out.subtitle, std::optional<QString>(u"01/05/2026 to 31/05/2026"_s));
    // Skips date, number, party and total to reach the two headers whose wording for a purchase is
    // checked here.
    EXPECT_EQ(out.headers.mid(4), (QStringList {u"Paid"_s, u"Unpaid"_s}));
    ASSERT_EQ(out.rows.size(), 1);
    EXPECT_EQ(out.rows.first(), (QVariantList {u"04/05/2026"_s, u"7"_s, u"Mehta"_s, 100.0, 50.0, 50.0}));
}

} // namespace
} // namespace orvane
