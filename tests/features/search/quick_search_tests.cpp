/*
 * Checks quick search at three levels: the mapping from a hit to a page path, the cubit that
 * delays and sends searches, and the dialog driven by key events. Text goes from the dialog's box
 * through SearchCubit and UtilitiesRepository to a fake service, and the answer comes back as
 * cubit state that the dialog lists or turns into a message. The fixture's handler builds its
 * answer from the query text, so a test controls timing and failure by filling two lists before it
 * types. The keyboard tests record navigation in two lists, one for replacing the page and one for
 * pushing over it.
 */
#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/models/utilities.h"
#include "data/repositories/utilities_repository.h"
#include "features/search/quick_search.h"
#include "features/search/quick_search_dialog.h"
#include "features/search/search_cubit.h"
#include "features/search/search_hit_path.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::FakeRequest;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// ---- Where a hit leads -------------------------------------------------------------------------------

SearchHit hit(const char *kind, const char *id, std::optional<QString> type = std::nullopt)
{
    SearchHit h;
    h.kind = QString::fromLatin1(kind);
    h.id = QString::fromLatin1(id);
    h.type = std::move(type);
    return h;
}

// Missing types have defaults: an item opens as a product, a payment as payment-in and an invoice
// as a sale invoice. Parties and items open inside their list page through a query parameter and
// are not pushed; the receipt and edit pages are. The last row puts reserved characters in the id:
// a/b?c must become a%2Fb%3Fc, or the slash and question mark would be read as part of the path's
// own structure.
TEST(SearchHitPath, LeadsEachKindToItsPageAndPushesOnlyRecordsOpenedForWork)
{
    const struct
    {
        SearchHit hit;
        const char *path;
        bool pushes;
    } cases[] = {
        {hit("party", "p1"), "/parties?open=p1", false},
        {hit("item", "i1"), "/items?open=i1&type=product", false},
        {hit("item", "i2", u"service"_s), "/items?open=i2&type=service", false},
        {hit("payment", "m1", u"in"_s), "/payment-in/m1/receipt", true},
        {hit("payment", "m2", u"out"_s), "/payment-out/m2/receipt", true},
        {hit("payment", "m3"), "/payment-in/m3/receipt", true},
        {hit("expense", "e1"), "/expenses/e1/edit", true},
        {hit("invoice", "d1", u"credit_note"_s), "/credit-notes/d1/edit", true},
        {hit("invoice", "d2", u"purchase_order"_s), "/purchase-orders/d2/edit", true},
        {hit("invoice", "d3"), "/sale-invoices/d3/edit", true},
        {hit("party", "a/b?c"), "/parties?open=a%2Fb%3Fc", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(searchHitPath(c.hit), QString::fromLatin1(c.path));
        EXPECT_EQ(searchHitPushes(c.hit), c.pushes);
    }
}

// ---- The holder and the dialog against the service ---------------------------------------------------

class QuickSearch : public testing::Test, public test::SignedInRig
{
protected:
    QuickSearch()
        : SignedInRig(u"F"_s)
    {
        // Every text finds one party named after it; `slow` texts answer late, `broken` ones fail.
        service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
            // Returns no answer for other paths, so this handler decides nothing but the outcome
            // of searches.
            if (r.path != u"/search")
                return std::nullopt;
            // Decoded fully, so that the text compared with the two lists and echoed in the
            // party's name is the text as typed.
            const QString q = QUrlQuery(r.query).queryItemValue(u"q"_s, QUrl::FullyDecoded);
            // QStringList::contains compares whole entries, so listing "xy" as broken fails that
            // text but still lets "xyz" succeed.
            FakeAnswer answer = broken.contains(q)
                ? FakeAnswer::error(500, u"Search is down."_s)
                : FakeAnswer::json(
                    QJsonObject {{u"parties"_s,
                                  QJsonArray {QJsonObject {{u"id"_s, QString(u"p-"_s + q)}, {u"name"_s, q}}}},
                                 {u"items"_s, QJsonArray {}},
                                 {u"invoices"_s, QJsonArray {}}});
            // The delay is applied to whichever answer was built, so a text in both lists fails
            // late. At 300 it is far longer than the 20 ms wait given to the cubits, which leaves
            // time to type and search again before the old answer arrives.
            return slow.contains(q) ? answer.after(300) : answer;
        });
        page.resize(900, 600);
        page.show();
    }
    ~QuickSearch() override
    {
        // The destructor body runs before the members and the rig are destroyed, so each cubit is
        // closed while the repository and service it uses still exist.
        for (const auto &h : std::as_const(holders))
            h->close();
    }

    // Makes a cubit with a wait of 20 ms, short enough to keep the tests quick. The fixture holds
    // a second shared pointer, so the destructor can close the cubit even after the test has
    // dropped its own.
    std::shared_ptr<SearchCubit> holder()
    {
        auto made = std::make_shared<SearchCubit>(utilities, 20ms);
        holders.append(made);
        return made;
    }

    // Lists the texts that reached the service, read from its recorded requests. The cubit's state
    // could not show this, since it also changes for texts that are never sent.
    QStringList searched() const
    {
        QStringList out;
        for (const FakeRequest &r : service.requestsTo("GET", u"/search"_s))
            out.append(QUrlQuery(r.query).queryItemValue(u"q"_s, QUrl::FullyDecoded));
        return out;
    }

    // Built from the rig's api and bus, which are ready by now because base classes are
    // constructed before members.
    UtilitiesRepository utilities {api, bus};
    QWidget page;
    // The handler reads both lists when a request arrives, not when it is installed, so a test can
    // change them between searches.
    QStringList slow;
    QStringList broken;
    QList<std::shared_ptr<SearchCubit>> holders;
};

// The four calls run without a turn of the event loop between them, so no wait can end before
// "ravi" replaces the earlier texts. The loading flag is already set while the text is still
// waiting, so waiting for it to clear covers both the delay and the request.
TEST_F(QuickSearch, AQuickBurstSendsOneRequestForTheLastText)
{
    auto cubit = holder();
    for (const char *typed : {"r", "ra", "rav", "ravi"})
        cubit->queryChanged(QString::fromLatin1(typed));
    EXPECT_TRUE(cubit->state().loading);
    ASSERT_TRUE(test::waitUntil([&] { return !cubit->state().loading; }));
    EXPECT_EQ(searched(), QStringList({u"ravi"_s}));
    ASSERT_EQ(cubit->state().hits.size(), 1);
    EXPECT_EQ(cubit->state().hits[0].id, u"p-ravi");
}

// Runs the same race twice, once with the late answer for "ra" carrying hits and once carrying an
// error. In both passes the state must hold the query, the hit and the absence of an error that
// belong to "rav".
TEST_F(QuickSearch, AnAnswerForAnOlderTextIsDroppedAsHitsAndAsError)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "error" : "hits");
        // The first pass leaves two searches recorded, "ra" and "rav". Without clearing them the
        // second pass would wait for a count of 1 that it could not reach.
        service.clearRequests();
        slow = {u"ra"_s};
        broken = failing ? QStringList {u"ra"_s} : QStringList {};
        auto cubit = holder();
        cubit->queryChanged(u"ra"_s);
        // "ra" must really be on its way before "rav" is typed. Otherwise the new text would just
        // replace the waiting one, and there would be no older answer to drop.
        ASSERT_TRUE(test::waitUntil([&] { return searched().size() == 1; }));
        cubit->queryChanged(u"rav"_s);
        // Loading ends with the answer for "rav", which is not in the slow list and so overtakes
        // the one for "ra".
        ASSERT_TRUE(test::waitUntil([&] { return !cubit->state().loading; }));
        ASSERT_TRUE(service.settle()); // the answer for "ra" arrives now
        EXPECT_EQ(cubit->state().query, u"rav");
        EXPECT_EQ(cubit->state().error, std::nullopt);
        ASSERT_EQ(cubit->state().hits.size(), 1);
        EXPECT_EQ(cubit->state().hits[0].id, u"p-rav");
    }
}

TEST_F(QuickSearch, DeletingBackToOneCharacterKeepsTheHintAndTypingClearsAnError)
{
    // A slow "ra" is still unanswered when the box goes back to one character, so its late hit has
    // to be ignored for the hint to stay.
    slow = {u"ra"_s};
    auto cubit = holder();
    auto dialog = std::make_unique<QuickSearchDialog>(cubit, &page);
    EXPECT_EQ(dialog->message(), u"Type at least 2 letters or digits.");
    dialog->box()->setText(u"ra"_s);
    ASSERT_TRUE(test::waitUntil([&] { return searched().size() == 1; }));
    dialog->box()->setText(u" r "_s); // one character once trimmed
    ASSERT_TRUE(service.settle());
    EXPECT_EQ(dialog->message(), u"Type at least 2 letters or digits.");
    EXPECT_TRUE(cubit->state().hits.isEmpty());
    // The count is still 1, the earlier "ra", so a single character sent no request.
    EXPECT_EQ(searched().size(), 1);

    broken = {u"xy"_s};
    dialog->box()->setText(u"xy"_s);
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().error.has_value(); }));
    EXPECT_EQ(dialog->message(), u"Search is down.");
    dialog->box()->setText(u"xyz"_s);
    // Checked without waiting: the error goes with the keystroke itself, not with the next answer.
    EXPECT_EQ(cubit->state().error, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !cubit->state().loading; }));
    EXPECT_EQ(dialog->list()->count(), 1);
    EXPECT_EQ(dialog->message(), QString());

    broken.clear();
    dialog->box()->setText(u"none"_s);
    // Swapped in straight after the text is set. The event loop has not run in between, so the
    // search for "none" is still waiting and will meet this empty answer instead of the party the
    // fixture would return.
    service.setHandler([](const FakeRequest &) {
        return FakeAnswer::json(QJsonObject {
            {u"parties"_s, QJsonArray {}}, {u"items"_s, QJsonArray {}}, {u"invoices"_s, QJsonArray {}}});
    });
    ASSERT_TRUE(test::waitUntil([&] { return !cubit->state().loading; }));
    EXPECT_EQ(dialog->message(), u"Nothing found for \u201Cnone\u201D.");
}

// waiting() is true between a change of text and its request. Closing in that gap must cancel the
// request, so nothing is recorded even after the service has settled.
TEST_F(QuickSearch, ClosingDropsTheWaitingSearch)
{
    auto cubit = holder();
    cubit->queryChanged(u"ravi"_s);
    EXPECT_TRUE(cubit->waiting());
    cubit->close();
    EXPECT_FALSE(cubit->waiting());
    ASSERT_TRUE(service.settle());
    EXPECT_TRUE(searched().isEmpty());
}

// ---- Opening a hit from the keyboard -----------------------------------------------------------------

class Opening : public QuickSearch
{
protected:
    // Goes through showQuickSearch with the repository itself, so holder() is not involved. The
    // dialog is then found as a child of the page, and the caller does not own the returned
    // pointer.
    QuickSearchDialog *open()
    {
        showQuickSearch(
            &page, utilities, [this](const QString &p) { went.append(p); },
            [this](const QString &p) { pushed.append(p); });
        QuickSearchDialog *dialog = page.findChild<QuickSearchDialog *>();
        // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void typeAndWait(QuickSearchDialog *dialog, const char *text)
    {
        // Sends one key event per character, so "ra" reaches the search first as "r" and then as
        // "ra".
        QTest::keyClicks(dialog->box(), QString::fromLatin1(text));
        ASSERT_TRUE(
            test::waitUntil([&] { return dialog->list()->count() > 0 && dialog->message().isEmpty(); }));
    }
    // The first list takes paths that replace the page and the second takes paths pushed over it.
    // Checking both shows that a hit used one callback and not the other.
    QStringList went;
    QStringList pushed;
};

TEST_F(Opening, EnterInTheBoxOpensTheFirstHitInPlaceOfThePage)
{
    QuickSearchDialog *dialog = open();
    // If the window is not active, Qt reports no focus widget at all, and the test accepts that as
    // well as focus in the box.
    ASSERT_TRUE(dialog->box()->hasFocus() || QApplication::focusWidget() == nullptr);
    QTest::keyClick(dialog->box(), Qt::Key_Return); // nothing to open yet
    EXPECT_TRUE(dialog->isVisible());
    typeAndWait(dialog, "ra");
    QTest::keyClick(dialog->box(), Qt::Key_Return);
    EXPECT_EQ(went, QStringList({u"/parties?open=p-ra"_s}));
    EXPECT_TRUE(pushed.isEmpty());
}

TEST_F(Opening, DownWalksIntoTheHitsAndEnterOpensTheFocusedDocumentOverThePage)
{
    // Replaces the fixture's handler and ignores the query, so "ra" finds both a party and a
    // credit note.
    service.setHandler([](const FakeRequest &) {
        return FakeAnswer::json(QJsonObject {
            {u"parties"_s, QJsonArray {QJsonObject {{u"id"_s, u"p1"_s}, {u"name"_s, u"Ravi"_s}}}},
            {u"items"_s, QJsonArray {}},
            {u"invoices"_s,
             QJsonArray {QJsonObject {{u"id"_s, u"d1"_s},
                                      {u"type"_s, u"credit_note"_s},
                                      {u"number"_s, u"CN-1"_s},
                                      {u"partyName"_s, u"Ravi"_s},
                                      {u"date"_s, u"2026-04-01"_s},
                                      {u"total"_s, 10}}}}});
    });
    QuickSearchDialog *dialog = open();
    typeAndWait(dialog, "ra");
    ASSERT_EQ(dialog->list()->count(), 2);
    // The first Down goes to the box and the second to the list, so Return has to open the row
    // reached in the list, the credit note. Its type leads to a path that is pushed.
    QTest::keyClick(dialog->box(), Qt::Key_Down);
    QTest::keyClick(dialog->list(), Qt::Key_Down);
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    EXPECT_EQ(pushed, QStringList({u"/credit-notes/d1/edit"_s}));
    EXPECT_TRUE(went.isEmpty());
}

// Over a 1600 × 900 window the hits fill a useful list, not two rows, and the dialog stays on the window.
TEST_F(Opening, TheListShowsEightHitsAndMoreWithinTheWindow)
{
    // Twelve hits are more than the eight that must fit, so the list's height is not limited by
    // having too few rows.
    service.setHandler([](const FakeRequest &) {
        QJsonArray parties;
        for (int i = 0; i < 12; ++i)
            parties.append(QJsonObject {{u"id"_s, u"p%1"_s.arg(i)}, {u"name"_s, u"Ravi %1"_s.arg(i)}});
        return FakeAnswer::json(QJsonObject {
            {u"parties"_s, parties}, {u"items"_s, QJsonArray {}}, {u"invoices"_s, QJsonArray {}}});
    });
    // Set before the dialog opens, so that it is placed over this window and not over the
    // fixture's 900 by 600 one.
    page.setGeometry(0, 0, 1600, 900);
    QuickSearchDialog *dialog = open();
    typeAndWait(dialog, "ra");
    ASSERT_EQ(dialog->list()->count(), 12);
    QListWidget *list = dialog->list();
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    // A height of zero would make the next check compare with 8 × 0 and pass whatever the size of
    // the list.
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(list->viewport()->height(), 8 * rowHeight);
    // From the top to the bottom it stays on the window and on its screen.
    const QRect room = page.screen()->availableGeometry().intersected(page.geometry());
    // The frame geometry includes the window frame, so a title bar counts too. The room is the
    // overlap of page and screen, so on a screen lower than 900 the screen sets the limit.
    EXPECT_GE(dialog->frameGeometry().top(), room.top());
    EXPECT_LE(dialog->frameGeometry().bottom(), room.bottom());
}

TEST_F(Opening, EscapeNavigatesNowhere)
{
    QuickSearchDialog *dialog = open();
    typeAndWait(dialog, "ra");
    QTest::keyClick(dialog->box(), Qt::Key_Escape);
    // The dialog must be gone, not just hidden, because findChild would still return a hidden one.
    // Queued work has to run first so that a deferred deletion can take place.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_TRUE(went.isEmpty());
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_EQ(page.findChild<QuickSearchDialog *>(), nullptr);
}

} // namespace
} // namespace orvane
