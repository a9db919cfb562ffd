/*
 * Sends real requests from the client to a scripted fake service and checks both ends: what the
 * service recorded, and the value or ApiException the call ended with. A test sets routes on
 * `service`, runs the client's coroutine with runTask, then reads the recorded requests or the
 * rig's cache, preferences and queue. The offline tests move the client to another address with
 * pointAt, while what the rig has cached or queued stays readable. Cache writes and online signals
 * may land after the call has returned, so tests wait for them with waitUntil before comparing or
 * counting.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/json_text.h"
#include "core/state/request_scope.h"
#include "fixtures.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// GoogleTest makes a new fixture object for each TEST_F, so routes, cached answers, queued bills
// and the online flag do not carry over from one test to the next.
class ApiClientTest : public ::testing::Test
{
protected:
    // The sign-in comes before the test body, so requests start out with a token and the cache
    // scope is "42|u1" (firm, then user). A test that needs another scope signs in again.
    ApiClientTest() { rig.signIn(42, QStringLiteral("u1")); }

    // Runs `task` and returns the ApiException it failed with (fails the test when it succeeded).
    template<typename T>
    ApiException failureOf(QCoro::Task<T> task)
    {
        // Handlers are tried in order: an ApiException goes back to the caller for its checks,
        // another std::exception fails the test with its text, and anything else leaves this
        // function.
        try {
            runTask(std::move(task));
        } catch (const ApiException &e) {
            return e;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not an ApiException: " << e.what();
            return ApiException(QString());
        }
        // ADD_FAILURE records the failure and goes on. FAIL would return without a value, which a
        // function with a return type cannot do, so the empty exception is there to give the
        // caller something to inspect.
        ADD_FAILURE() << "the call succeeded";
        return ApiException(QString());
    }

    // Puts an answer straight into the cache without a request, so a test can also store an entry
    // for a path whose answers the client itself does not keep.
    void cacheFor(const QString &scope, const QString &path, const QueryMap &query, const QJsonValue &answer)
    {
        runTask(rig.cache.put(scope, path, query, answer));
    }

    // Must stay above `rig`: members are initialised in the order they are declared, and the rig
    // needs the address of a running service. They are destroyed in reverse, so the client goes
    // before the service it talks to.
    FakeService service;
    ClientRig rig {service.base()};
};

// The query is part of the cache key, so an entry stored with this map is found only by a request
// that passes the same one.
const QueryMap saleQuery {{QStringLiteral("type"), QStringLiteral("sale")}};

} // namespace

// --- Requests as they go on the wire

TEST_F(ApiClientTest, AddsTheBearerTokenOnlyWhenThereIsOne)
{
    service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {}));
    runTask(rig.client->get(QStringLiteral("/items")));
    // Only the stored values are emptied; the client stays the same object. The second request
    // going out without the header shows that the first token is not held on to.
    rig.secure.values.clear();
    runTask(rig.client->get(QStringLiteral("/items")));
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests().at(0).header("Authorization"),
              "Bearer " + tokenFor(42, QStringLiteral("u1")).toUtf8());
    EXPECT_FALSE(service.requests().at(1).hasHeader("Authorization"));
}

TEST_F(ApiClientTest, WritesQueryInCallerOrderWithBareNames)
{
    service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {}));
    runTask(rig.client->get(QStringLiteral("/items"),
                            {{QStringLiteral("b"), QStringLiteral("2")},
                             {QStringLiteral("a"), std::nullopt},
                             {QStringLiteral("c"), QStringLiteral("x y&z=1")}}));
    ASSERT_EQ(service.requests().size(), 1);
    // The order b, a, c is the caller's, not sorted. A name without a value is written bare, as
    // "a" and not "a=". In the last value the space becomes %20, and "&" and "=" become %26 and
    // %3D, so they cannot be read as separators.
    EXPECT_EQ(service.requests().first().query, QStringLiteral("b=2&a&c=x%20y%26z%3D1"));
}

TEST_F(ApiClientTest, SendsEachVerbWithItsJsonBody)
{
    const QJsonObject body {{QStringLiteral("name"), QStringLiteral("Asha")}};
    service.on("POST", QStringLiteral("/parties"),
               FakeAnswer::json(QJsonObject {{QStringLiteral("id"), 1}}, 201));
    service.on("PUT", QStringLiteral("/parties/1"), FakeAnswer::json(true));
    service.on("PATCH", QStringLiteral("/parties/1"), FakeAnswer::json(QJsonObject {}));
    service.on("DELETE", QStringLiteral("/parties/1"), FakeAnswer::bare(204));
    service.on("DELETE", QStringLiteral("/parties"), FakeAnswer::json(QJsonObject {}));

    EXPECT_EQ(asObject(runTask(rig.client->post(QStringLiteral("/parties"), QJsonValue(body))))
                  .value(QStringLiteral("id")),
              QJsonValue(1));
    EXPECT_EQ(runTask(rig.client->put(QStringLiteral("/parties/1"), QJsonValue(body))), QJsonValue(true));
    // Called without a body argument; the recorded request must then have an empty body, not a
    // JSON null.
    runTask(rig.client->patch(QStringLiteral("/parties/1")));
    // A 204 has no body to decode, and the call ends in a null value instead of a failure.
    EXPECT_TRUE(runTask(rig.client->del(QStringLiteral("/parties/1"))).isNull());
    runTask(rig.client->deleteWithBody(QStringLiteral("/parties"),
                                       QJsonObject {{QStringLiteral("ids"), QJsonArray {1}}}));

    // The calls ran one after another, so the indexes follow their order: 0 POST, 1 PUT, 2 PATCH,
    // 3 DELETE without a body, 4 DELETE with one.
    const auto &r = service.requests();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.at(0).json(), QJsonValue(body));
    EXPECT_EQ(r.at(0).header("Content-Type"), "application/json");
    EXPECT_EQ(r.at(1).method, "PUT");
    EXPECT_TRUE(r.at(2).body.isEmpty());
    EXPECT_EQ(r.at(3).method, "DELETE");
    EXPECT_TRUE(r.at(3).body.isEmpty());
    EXPECT_EQ(r.at(4).json(), QJsonValue(QJsonObject {{QStringLiteral("ids"), QJsonArray {1}}}));
}

TEST_F(ApiClientTest, ShapeHelpersThrowApiExceptions)
{
    EXPECT_THROW(asObject(QJsonArray {}), ApiException);
    EXPECT_THROW(asList(QJsonObject {}), ApiException);
    // Null is refused like an object is, so a missing list is not mistaken for an empty one.
    EXPECT_THROW(asList(QJsonValue()), ApiException);
    EXPECT_EQ(asList(QJsonArray {1, 2}).size(), 2);
}

// --- Failures and their messages

TEST_F(ApiClientTest, ServerFailuresBecomeTheirMessages)
{
    // Each row pairs an answer with the message and code it must turn into. The service's own text
    // wins where there is one, and of a list its first entry is taken. An HTML 502 gives a general
    // sentence with the status in it, and a 200 whose body is not whole JSON is a failure too. An
    // empty `code` means that none is expected.
    const struct
    {
        const char *name;
        FakeAnswer answer;
        QString message;
        std::optional<QString> code;
    } rows[] = {
        {"401", FakeAnswer::bare(401), QStringLiteral("Your session has expired. Please sign in again."), {}},
        {"message text",
         FakeAnswer::error(422, QStringLiteral("GSTIN is invalid"), QStringLiteral("E_GSTIN")),
         QStringLiteral("GSTIN is invalid"), QStringLiteral("E_GSTIN")},
        {"message list",
         FakeAnswer::error(400, QJsonArray {QStringLiteral("Name is required"), QStringLiteral("x")}),
         QStringLiteral("Name is required"),
         {}},
        {"html 502",
         FakeAnswer::raw("<html>bad gateway</html>", 502, "text/html"),
         QStringLiteral("The server had a problem (error 502). Please try again in a moment."),
         {}},
        {"non-JSON 200",
         FakeAnswer::raw("<html>portal</html>", 200, "text/html"),
         QStringLiteral("The server sent an answer that could not be read."),
         {}},
        {"truncated JSON 200",
         FakeAnswer::raw("{\"items\": [1, 2", 200, "application/json"),
         QStringLiteral("The server sent an answer that could not be read."),
         {}},
    };
    for (const auto &row : rows) {
        // The rows share one path, so the routes of the row before are removed first.
        service.clearRoutes();
        service.on("GET", QStringLiteral("/parties"), row.answer);
        service.on("POST", QStringLiteral("/parties"), row.answer);
        // Runs the row once as a GET and once as a POST: the message must not depend on the verb.
        for (int verb = 0; verb < 2; ++verb) {
            const ApiException e = verb == 0 ? failureOf(rig.client->get(QStringLiteral("/parties")))
                                             : failureOf(rig.client->post(QStringLiteral("/parties")));
            EXPECT_EQ(e.message(), row.message) << row.name;
            EXPECT_EQ(e.code(), row.code) << row.name;
            EXPECT_FALSE(e.offline()) << row.name;
        }
    }
    // The service answered each of these calls, if badly, so none of them counts as a lost
    // connection, not even the 502.
    EXPECT_TRUE(rig.client->online());
}

TEST_F(ApiClientTest, AnswersScalarsAndEmptyBodies)
{
    service.on("GET", QStringLiteral("/n"), FakeAnswer::json(7));
    service.on("GET", QStringLiteral("/empty"), FakeAnswer::bare(200));
    EXPECT_EQ(runTask(rig.client->get(QStringLiteral("/n"))), QJsonValue(7));
    // An empty body under status 200 reads as null, unlike the broken JSON under 200 in the table
    // above, which is a failure.
    EXPECT_TRUE(runTask(rig.client->get(QStringLiteral("/empty"))).isNull());
}

// --- Offline: connection failures, the cache and the online flag

TEST_F(ApiClientTest, SuccessfulGetIsCachedForFirmUserPathAndQuery)
{
    const QJsonValue items = QJsonArray {QJsonObject {{QStringLiteral("id"), 1}}};
    service.on("GET", QStringLiteral("/items"), FakeAnswer::json(items));
    EXPECT_EQ(runTask(rig.client->get(QStringLiteral("/items"), saleQuery)), items);
    // The answer reaches the caller before it is sure to be stored, so the test waits for the
    // entry before it dereferences the optional.
    ASSERT_TRUE(waitUntil(
        [&] { return rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery); }));
    EXPECT_EQ(*rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery), items);
}

// The answer is kept as the text the server sent, not decoded and written out again on the UI loop; a
// null answer or a never-cached path stores nothing.
TEST_F(ApiClientTest, CachedAnswerIsTheTextAsReceived)
{
    // Decoding this and writing it out again would change it: QJsonObject sorts "a" before "b",
    // the extra spaces would go, and 2.50 would become 2.5. The rupee sign checks that the text
    // passes through as UTF-8.
    const QByteArray body = R"({ "b": 1,   "a": ["₹ 5", 2.50] })";
    service.on("GET", QStringLiteral("/items"), FakeAnswer::raw(body, 200, "application/json"));
    service.on("GET", QStringLiteral("/backup/list"), FakeAnswer::raw(body, 200, "application/json"));
    service.on("GET", QStringLiteral("/nothing"), FakeAnswer::raw("null", 200, "application/json"));
    const QJsonValue decoded = runTask(rig.client->get(QStringLiteral("/items"), saleQuery));
    runTask(rig.client->get(QStringLiteral("/backup/list")));
    runTask(rig.client->get(QStringLiteral("/nothing")));
    const QString key = ResponseCache::cacheKey(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery);
    ASSERT_TRUE(waitUntil([&] { return rig.prefs.read(key).has_value(); }));
    EXPECT_EQ(rig.prefs.read(key), QString::fromUtf8(body));
    EXPECT_EQ(*rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery), decoded);
    // Lets writes that are still waiting in the event loop run, so that the count below would show
    // a second one.
    QCoreApplication::processEvents();
    // Three reads were answered but only "/items" was written.
    EXPECT_EQ(rig.prefs.writes, 1);
    EXPECT_EQ(rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/nothing")), std::nullopt);
}

// An answer handed on undecoded is the text as sent; it is cached only once it reads as a value, and offline
// the cached answer comes back as text.
TEST_F(ApiClientTest, UndecodedAnswerIsTheTextAndOnlyJsonIsCached)
{
    const QByteArray body = R"([ {"b": 1, "a": "₹ 5"} ])";
    service.on("GET", QStringLiteral("/items"), FakeAnswer::raw(body, 200, "application/json"));
    service.on("GET", QStringLiteral("/parties"), FakeAnswer::raw("[1, 2", 200, "application/json"));
    service.on("GET", QStringLiteral("/empty"), FakeAnswer::bare(200));
    EXPECT_EQ(runTask(rig.client->getUndecoded(QStringLiteral("/items"), saleQuery)), body);
    // The broken text is handed on without an exception, where get() throws for the same kind of
    // body; finding the fault is left to whoever decodes it.
    EXPECT_EQ(runTask(rig.client->getUndecoded(QStringLiteral("/parties"))), QByteArray("[1, 2"));
    // An empty body becomes the text "null", so a caller that decodes the result gets the same
    // null that get() returns.
    EXPECT_EQ(runTask(rig.client->getUndecoded(QStringLiteral("/empty"))), QByteArray("null"));
    const QString key = ResponseCache::cacheKey(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery);
    ASSERT_TRUE(waitUntil([&] { return rig.prefs.read(key).has_value(); }));
    EXPECT_EQ(rig.prefs.read(key), QString::fromUtf8(body));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.prefs.read(ResponseCache::cacheKey(QStringLiteral("42|u1"), QStringLiteral("/parties"), {})),
              std::nullopt);

    rig.pointAt(service.refusedBase());
    // Compared as decoded values, so the check holds for the content and not for the spacing of
    // the cached text.
    EXPECT_EQ(decodeJson(runTask(rig.client->getUndecoded(QStringLiteral("/items"), saleQuery))),
              decodeJson(body));
    // The broken answer was not stored, so there is nothing to fall back on and the connection
    // failure comes through.
    EXPECT_TRUE(failureOf(rig.client->getUndecoded(QStringLiteral("/parties"))).offline());
}

// The head of a long list is read from its first elements' bytes alone; anything else is left to the
// whole decode.
TEST(JsonText, LeadingElementsOfALongList)
{
    // A head is expected only when the list goes on past `count` elements: " [1, 2, 3]" with 2
    // gives [1, 2], while "[1, 2]" gives none. Commas and brackets inside strings or nested lists
    // must not count as separators, so "[1, [2, 3]]" has two elements, not three. A cut-off list,
    // an object and an empty text give none either.
    const struct
    {
        QByteArray text;
        qsizetype count;
        std::optional<QJsonArray> head;
    } cases[] = {
        {" [1, 2, 3]", 2, QJsonArray {1, 2}},
        {R"([{"a": [1, {"b": "x,]}"}]}, "q\"],", 7])", 2,
         QJsonArray {QJsonObject {{QStringLiteral("a"), QJsonArray {1, QJsonObject {{QStringLiteral("b"), QStringLiteral("x,]}")}}}}},
                     QStringLiteral("q\"],")}},
        {"[1, 2]", 2, std::nullopt}, // no more than the head
        {"[1, [2, 3]]", 2, std::nullopt},
        {"[1, 2", 2, std::nullopt},
        {"[1, x, 3]", 2, std::nullopt}, // the head's bytes are not JSON
        {R"({"a": 1, "b": 2})", 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeLeadingElements(c.text, c.count), c.head) << c.text.constData();
}

TEST_F(ApiClientTest, ConnectTimeoutIsOfflineAndAnswersFromThatCacheEntryOnly)
{
    const QJsonValue cached = QJsonArray {QStringLiteral("cached")};
    cacheFor(QStringLiteral("42|u1"), QStringLiteral("/items"), saleQuery, cached);
    cacheFor(QStringLiteral("42|u1"), QStringLiteral("/auth/me"), {},
             cached); // stored by hand; never read back
    rig.pointAt(service.stalledBase());
    // Made after pointAt, so it listens to the client the rig holds from then on.
    QSignalSpy announced(rig.client.get(), &ApiClient::onlineChanged);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runTask(rig.client->get(QStringLiteral("/items"), saleQuery)), cached);
    EXPECT_GE(clock.elapsed(), 350); // ended by the connect time-out (400 ms), not refused
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(rig.client->online());

    // Another query, another user, another firm or a never-cached path: the offline error.
    const ApiException otherQuery = failureOf(rig.client->get(QStringLiteral("/items")));
    // The stored entry has type=sale and this request has no query, so the two keys differ and the
    // cache gives no answer.
    EXPECT_TRUE(otherQuery.offline());
    EXPECT_EQ(otherQuery.message(), offlineText);
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/auth/me"))).offline());
    // From here one part of the scope changes at a time: first "42|u2", then "43|u1". Neither may
    // see what was cached for "42|u1".
    rig.signIn(42, QStringLiteral("u2"));
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/items"), saleQuery)).offline());
    rig.signIn(43, QStringLiteral("u1"));
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/items"), saleQuery)).offline());

    ASSERT_TRUE(waitUntil([&] { return announced.size() >= 1; }));
    QCoreApplication::processEvents();
    // Five reads failed to connect, counting the one answered from the cache, but only the first
    // changed the flag from true to false.
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().first().toBool(), false);
}

TEST_F(ApiClientTest, RefusedAndDroppedConnectionsAreOffline)
{
    // Here the service takes the request and closes the connection without answering; below, the
    // connection is not accepted at all. With nothing cached, both end as the offline error.
    service.on("GET", QStringLiteral("/items"), FakeAnswer::drop());
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/items"))).offline());
    rig.pointAt(FakeService::refusedBase());
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/items"))).offline());
}

TEST_F(ApiClientTest, ReceiveTimeoutIsNotOfflineAndNotAnsweredFromCache)
{
    // This entry matches the request exactly. If a receive time-out fell back on the cache, the
    // call would succeed and failureOf would fail the test.
    cacheFor(QStringLiteral("42|u1"), QStringLiteral("/items"), {}, QJsonArray {1});
    service.on("GET", QStringLiteral("/items"), FakeAnswer::never());
    const ApiException e = failureOf(rig.client->get(QStringLiteral("/items")));
    EXPECT_FALSE(e.offline());
    EXPECT_EQ(e.message(), QStringLiteral("The server took too long to answer. Please try again."));
    // The service took the connection and was merely slow, so the flag stays true, unlike after a
    // connect time-out.
    EXPECT_TRUE(rig.client->online());
}

TEST_F(ApiClientTest, OnlineFlagIsAnnouncedOncePerChange)
{
    service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {}));
    QSignalSpy announced(rig.client.get(), &ApiClient::onlineChanged);
    runTask(rig.client->get(QStringLiteral("/items")));
    runTask(rig.client->get(QStringLiteral("/items")));
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.size(), 0); // true from the start

    const QUrl live = service.base();
    rig.pointAt(FakeService::refusedBase());
    QSignalSpy announcedNow(rig.client.get(), &ApiClient::onlineChanged);
    // Writes never touch the flag.
    EXPECT_TRUE(failureOf(rig.client->post(QStringLiteral("/items"))).offline());
    EXPECT_TRUE(rig.client->online());
    // Two reads fail in a row, so that the single announcement below shows that the second, which
    // leaves the flag at false, is not announced.
    failureOf(rig.client->get(QStringLiteral("/parties")));
    failureOf(rig.client->get(QStringLiteral("/parties")));
    EXPECT_FALSE(rig.client->online());
    ASSERT_TRUE(waitUntil([&] { return announcedNow.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(announcedNow.size(), 1);
    EXPECT_FALSE(announcedNow.at(0).at(0).toBool());
}

TEST_F(ApiClientTest, AnOlderAnswerArrivingLateDoesNotUndoANewerConnectionFailure)
{
    // A read sent before the connection went answers after a later read found it gone: the later read
    // is the newer news, and the client stays offline.
    service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {}).after(400));
    service.on("GET", QStringLiteral("/parties"), FakeAnswer::drop());
    QCoro::Task<QJsonValue> slow = rig.client->get(QStringLiteral("/items"));
    // Makes sure the slow read has gone out before the second one starts; the test depends on that
    // order of sending.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    EXPECT_TRUE(failureOf(rig.client->get(QStringLiteral("/parties"))).offline());
    EXPECT_FALSE(rig.client->online());
    // The late answer still reaches its own caller; only its effect on the online flag is dropped.
    EXPECT_EQ(runTask(std::move(slow)), QJsonValue(QJsonArray {}));
    EXPECT_FALSE(rig.client->online());

    // A read sent after the failure that is answered brings the client back.
    runTask(rig.client->get(QStringLiteral("/items")));
    EXPECT_TRUE(rig.client->online());
}

TEST_F(ApiClientTest, CacheScopeIsTheOneTheRequestWentOutWith)
{
    service.on("GET", QStringLiteral("/items"),
               FakeAnswer::json(QJsonArray {QStringLiteral("firm 42")}).after(200));
    auto task = rig.client->get(QStringLiteral("/items"));
    // The request must have left under firm 42 before the sign-in changes. Without this wait the
    // test could switch too early and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    rig.signIn(7, QStringLiteral("u9")); // company switched while the answer is on its way
    runTask(std::move(task));
    ASSERT_TRUE(waitUntil(
        [&] { return rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/items")).has_value(); }));
    // Checked only after the entry for "42|u1" has appeared, so the answer is known to have been
    // stored by now.
    EXPECT_FALSE(rig.cache.get(QStringLiteral("7|u9"), QStringLiteral("/items")).has_value());
}

// --- Point-of-sale bills kept on the device

TEST_F(ApiClientTest, OfflineBillIsKeptWithItsKeyThenQueuedOfflineIsThrown)
{
    service.on("POST", QStringLiteral("/invoices"), FakeAnswer::drop());
    try {
        runTask(rig.client->postQueueable(bill(QStringLiteral("S-0009")), QStringLiteral("Bill S-0009"),
                                          QStringLiteral("S-0009"), saleQuery));
        FAIL() << "expected QueuedOffline";
    } catch (const QueuedOffline &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No connection: Bill S-0009 is kept on this device and goes to the "
                                 "server at the next sync."));
        // The connection failed, yet offline() is false: the bill has been kept, so code that
        // handles offline failures must not take this for a lost save.
        EXPECT_FALSE(e.offline());
    }
    // Unlike a plain post(), which leaves the flag alone, a queueable one that finds no connection
    // turns it to false.
    EXPECT_FALSE(rig.client->online());
    const QList<PendingSave> kept = rig.queue.all();
    ASSERT_EQ(kept.size(), 1);
    const PendingSave &entry = kept.first();
    ASSERT_FALSE(service.requests().isEmpty());
    // The queue entry's id is the very key the failed attempt carried. When the bill is replayed
    // under it, the service can tell that both attempts are the same bill.
    EXPECT_EQ(entry.id.toUtf8(), service.requests().first().header("Idempotency-Key"));
    EXPECT_EQ(entry.id.size(), 16);
    // The queue is scoped by firm alone, "42", while the cache adds the user, "42|u1".
    EXPECT_EQ(entry.scope, QStringLiteral("42"));
    EXPECT_EQ(entry.method, QStringLiteral("POST"));
    EXPECT_EQ(entry.path, QStringLiteral("/invoices"));
    EXPECT_EQ(entry.body, QJsonValue(bill(QStringLiteral("S-0009"))));
    EXPECT_EQ(entry.attempts, 0);
    EXPECT_FALSE(entry.error.has_value());
    // The next offline question for the next sale number gets the bumped one.
    rig.pointAt(FakeService::refusedBase());
    // Nothing answers at this address, so the number comes from the device: "S-0009" was used, and
    // the next is "S-0010", with the width of the digits kept.
    const QJsonValue next = runTask(rig.client->get(QStringLiteral("/invoices/next-number"), saleQuery));
    EXPECT_EQ(next.toObject().value(QStringLiteral("number")).toString(), QStringLiteral("S-0010"));
}

TEST_F(ApiClientTest, BillWithoutNumberIsKeptAndBumpsNothing)
{
    rig.pointAt(FakeService::refusedBase());
    EXPECT_THROW(
        runTask(rig.client->postQueueable(QJsonObject {}, QStringLiteral("Bill"), std::nullopt, saleQuery)),
        QueuedOffline);
    EXPECT_EQ(rig.queue.all().size(), 1);
    // With no number given there is nothing to count up from, so no next number is stored, though
    // the bill itself is queued.
    EXPECT_FALSE(rig.cache.get(QStringLiteral("42|u1"), QStringLiteral("/invoices/next-number"), saleQuery));
}

TEST_F(ApiClientTest, BillIsNotKeptWhenTheServerAnsweredOrTheStoreRefused)
{
    // The first POST gets the 422 and the second gets no answer. In both cases the connection was
    // there, so neither bill may go into the queue.
    service.onSequence("POST", QStringLiteral("/invoices"),
                       {FakeAnswer::error(422, QStringLiteral("Rate is missing")), FakeAnswer::never()});
    ApiException refused = failureOf(rig.client->postQueueable(
        bill(QStringLiteral("S-1")), QStringLiteral("B"), QStringLiteral("S-1"), saleQuery));
    EXPECT_EQ(refused.message(), QStringLiteral("Rate is missing"));
    ApiException slow = failureOf(rig.client->postQueueable(bill(QStringLiteral("S-1")), QStringLiteral("B"),
                                                            QStringLiteral("S-1"), saleQuery));
    EXPECT_EQ(slow.message(), QStringLiteral("The server took too long to answer. Please try again."));
    EXPECT_TRUE(rig.queue.all().isEmpty());

    // "Kept on this device" only once stored: a refused store write gives no QueuedOffline.
    rig.pointAt(FakeService::refusedBase());
    rig.prefs.refuseWrites = 1;
    bool saidKept = false;
    // QueuedOffline has its own handler ahead of the ApiException one, so a false claim that the
    // bill was kept is told apart from the plain offline error expected here.
    try {
        runTask(rig.client->postQueueable(bill(QStringLiteral("S-2")), QStringLiteral("B"),
                                          QStringLiteral("S-2"), saleQuery));
        ADD_FAILURE() << "the call succeeded";
    } catch (const QueuedOffline &) {
        saidKept = true;
    } catch (const ApiException &e) {
        EXPECT_TRUE(e.offline());
    }
    EXPECT_FALSE(saidKept);
    EXPECT_TRUE(rig.queue.all().isEmpty());
}

// One owner's POSTs to a path: a retry after a failure is the same record, a POST sent alongside one under
// way is another record, and a stored one frees the key for the next record.
TEST_F(ApiClientTest, AnOwnersPostKeepsItsKeyUntilStored)
{
    // The first POST fails with 502; the later ones succeed after 150 ms, which keeps "retry"
    // under way while "alongside" is sent.
    service.onSequence("POST", QStringLiteral("/files"),
                       {FakeAnswer::bare(502), FakeAnswer::json(QJsonObject {}, 201).after(150)});
    RequestScope owner;
    const auto post = [&](const char *name) {
        // The owner is entered only while the call is started. `in` is gone once the lambda
        // returns, before the task has finished, so the request has to pick up its owner at the
        // start.
        RequestScope::Enter in(&owner);
        return rig.client->post(QStringLiteral("/files"),
                                QJsonObject {{QStringLiteral("name"), QLatin1String(name)}});
    };
    EXPECT_FALSE(failureOf(post("first")).message().isEmpty());
    auto retry = post("retry");
    auto alongside = post("alongside");
    runTask(std::move(retry));
    runTask(std::move(alongside));
    runTask(post("next"));
    // Keyed by the name in the body, because "retry" and "alongside" overlap and their order of
    // arrival is not what is being tested.
    QHash<QString, QByteArray> keys;
    for (const FakeRequest &r : service.requestsTo("POST", QStringLiteral("/files")))
        keys.insert(r.json().toObject().value(QStringLiteral("name")).toString(),
                    r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[QStringLiteral("first")].size(), 16);
    // "first" failed and left its key free, so "retry" takes it over. "alongside" starts while
    // that key is in use and gets a new one, and "next" comes after both were stored and gets
    // another.
    EXPECT_EQ(keys[QStringLiteral("retry")], keys[QStringLiteral("first")]);
    EXPECT_NE(keys[QStringLiteral("alongside")], keys[QStringLiteral("first")]);
    EXPECT_NE(keys[QStringLiteral("next")], keys[QStringLiteral("first")]) << "the retry was stored";
    EXPECT_NE(keys[QStringLiteral("next")], keys[QStringLiteral("alongside")]);
}

TEST_F(ApiClientTest, ReplaySendsTheStoredKeyEveryTime)
{
    service.on("POST", QStringLiteral("/invoices"), FakeAnswer::json(QJsonObject {}, 201));
    const PendingSave entry =
        makePending(QStringLiteral("0123456789abcdef"), QStringLiteral("42"), bill(QStringLiteral("S-5")));
    runTask(rig.client->replay(entry));
    runTask(rig.client->replay(entry));
    const auto sent = service.requestsTo("POST", QStringLiteral("/invoices"));
    ASSERT_EQ(sent.size(), 2);
    for (const FakeRequest &r : sent) {
        // Both replays carry the entry's own id, even though the first was already answered with
        // 201. Sending an entry again is then harmless to a service that honours the key.
        EXPECT_EQ(r.header("Idempotency-Key"), "0123456789abcdef");
        EXPECT_EQ(r.json(), QJsonValue(bill(QStringLiteral("S-5"))));
    }
}

TEST_F(ApiClientTest, ReplayRefusesOtherRequestsAndOtherFirms)
{
    service.on("DELETE", QStringLiteral("/parties/1"), FakeAnswer::bare(204));
    // Starts as an ordinary pending bill of the signed-in firm and is then turned into a DELETE,
    // so only the method and path can be the reason it is turned down.
    PendingSave tampered = makePending(QStringLiteral("k"), QStringLiteral("42"));
    tampered.method = QStringLiteral("DELETE");
    tampered.path = QStringLiteral("/parties/1");
    const ApiException notABill = failureOf(rig.client->replay(tampered));
    EXPECT_TRUE(notABill.refusal());

    const ApiException otherFirm =
        failureOf(rig.client->replay(makePending(QStringLiteral("k"), QStringLiteral("7"))));
    // refusal() separates the two cases: an entry that is not a bill is refused as such, while a
    // bill of firm 7 merely cannot be sent while firm 42 is signed in.
    EXPECT_FALSE(otherFirm.refusal());
    EXPECT_FALSE(otherFirm.offline());
    // Both entries were turned down before anything was sent, even though a route for the DELETE
    // was ready.
    EXPECT_TRUE(service.requests().isEmpty());
}

// A delete that reached a server which then stood still (the connection taken, no answer) may have been
// carried out when the server goes on: whichever time-out ends it, the client holds it in doubt.
TEST_F(ApiClientTest, ADeleteToAServerThatTookItButNeverAnsweredIsInDoubt)
{
    // Nothing here accepts or reads the connection. The system completes the handshake for a
    // listening socket, so the client connects and then waits in vain.
    QTcpServer stillServer;
    ASSERT_TRUE(stillServer.listen(QHostAddress::LocalHost));
    rig.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(stillServer.serverPort())));
    ASSERT_FALSE(rig.client->inDoubt());
    const ApiException e = failureOf(rig.client->del(QStringLiteral("/invoices/i1")));
    // Guards the check below: had the connection not been taken, the delete would have been a
    // plain connection failure and not the case this test is about.
    EXPECT_TRUE(stillServer.hasPendingConnections()) << "the connection was not taken";
    EXPECT_TRUE(rig.client->inDoubt()) << e.message().toStdString();
}
