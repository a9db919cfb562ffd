/*
 * Runs the response cache over an in-memory preference store and checks what it keeps, under which
 * key and what it drops. Answers go in through put or putText and come back through get; beside
 * them the store holds an index, a JSON array of entry keys with the oldest write first, which
 * decides what is evicted. Tests reach into the store directly to damage entries, refuse writes or
 * confirm that an evicted text is really gone. The last tests cover reading scope and user from a
 * token, and moving a cached invoice number on by one.
 */
#include "core/json_text.h"
#include "core/response_cache.h"
#include "fixtures.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class ResponseCacheTest : public ::testing::Test
{
protected:
    // Waits for the write to end, so an error from the cache would be thrown here; tests rely on
    // that when they expect a refused write to stay quiet.
    void put(const QString &scope, const QString &path, const QueryMap &query, const QJsonValue &answer)
    {
        runTask(cache.put(scope, path, query, answer));
    }
    // Reads the index from the store itself rather than through the cache. A missing or unreadable
    // index gives an empty list.
    QStringList index() const
    {
        QStringList out;
        const auto text = prefs.read(ResponseCache::indexKey());
        if (!text)
            return out;
        for (const QJsonValue &v : QJsonDocument::fromJson(text->toUtf8()).array())
            out.append(v.toString());
        return out;
    }

    // Declared before the cache, which is built on it.
    MemoryPrefsStore prefs;
    ResponseCache cache {prefs};
};

QJsonValue answer(int n)
{
    return QJsonObject {{QStringLiteral("n"), n}};
}

} // namespace

TEST_F(ResponseCacheTest, KeyHasSortedQueryWithoutNoneValues)
{
    const QueryMap a {{QStringLiteral("page"), QStringLiteral("2")},
                      {QStringLiteral("kind"), QStringLiteral("all")}};
    const QueryMap b {{QStringLiteral("kind"), QStringLiteral("all")},
                      {QStringLiteral("page"), QStringLiteral("2")}};
    EXPECT_EQ(ResponseCache::cacheKey(QStringLiteral("42"), QStringLiteral("/items"), a),
              QStringLiteral("rc|42|/items?kind=all&page=2"));
    EXPECT_EQ(ResponseCache::cacheKey(QStringLiteral("42"), QStringLiteral("/items"), a),
              ResponseCache::cacheKey(QStringLiteral("42"), QStringLiteral("/items"), b));
    // A pair without a value is left out of the key, and when no pair remains the "?" goes too, as
    // in "rc|42|/x" below.
    const QueryMap withNone {{QStringLiteral("type"), QStringLiteral("sale")},
                             {QStringLiteral("search"), std::nullopt}};
    EXPECT_EQ(
        ResponseCache::cacheKey(QStringLiteral("42"), QStringLiteral("/invoices/next-number"), withNone),
        QStringLiteral("rc|42|/invoices/next-number?type=sale"));
    EXPECT_EQ(ResponseCache::cacheKey(QStringLiteral("42"), QStringLiteral("/x"),
                                      {{QStringLiteral("a"), std::nullopt}}),
              QStringLiteral("rc|42|/x"));
}

TEST_F(ResponseCacheTest, NeverCachedPrefixes)
{
    // The first path segment alone does not decide: "/tax-statements" is kept but
    // "/tax-statements/statement" is not, and "/utilities/verify" is kept but
    // "/utilities/backup/list" is not.
    const struct
    {
        const char *path;
        bool cacheable;
    } rows[] = {
        {"/auth/me", false},
        {"/backups", false},
        {"/backup", false},
        {"/integrations/x", false},
        {"/files/1", false},
        {"/messages", false},
        {"/einvoice/7", false},
        {"/tax-statements/statement?q", false},
        {"/google-profile", false},
        {"/online-payments/1", false},
        {"/utilities/backup/list", false},
        {"/tax-statements", true},
        {"/utilities/verify", true},
        {"/items", true},
        {"/invoices/next-number", true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ResponseCache::cacheable(QString::fromLatin1(row.path)), row.cacheable) << row.path;
        // Putting a refused path is no error; it just leaves nothing to read back.
        put(QStringLiteral("1"), QString::fromLatin1(row.path), {}, answer(1));
        EXPECT_EQ(cache.get(QStringLiteral("1"), QString::fromLatin1(row.path)).has_value(), row.cacheable)
            << row.path;
    }
}

TEST_F(ResponseCacheTest, EvictsOldestBeyondLimitAndRewriteMovesToEnd)
{
    for (int i = 0; i < 120; ++i)
        put(QStringLiteral("1"), QStringLiteral("/p") + QString::number(i), {}, answer(i));
    ASSERT_EQ(index().size(), 120);
    // Rewriting an existing key moves it to the end without evicting.
    put(QStringLiteral("1"), QStringLiteral("/p0"), {}, answer(1000));
    EXPECT_EQ(index().size(), 120);
    EXPECT_EQ(index().last(), QStringLiteral("rc|1|/p0"));
    // This read must not count as use: /p1 is still the first to go below, because the order
    // follows writes only.
    EXPECT_TRUE(cache.get(QStringLiteral("1"), QStringLiteral("/p1")).has_value());
    // The 121st distinct key evicts the oldest write, which is now /p1.
    put(QStringLiteral("1"), QStringLiteral("/new"), {}, answer(1));
    EXPECT_EQ(index().size(), 120);
    EXPECT_FALSE(cache.get(QStringLiteral("1"), QStringLiteral("/p1")).has_value());
    // The entry's text has to leave the store along with its index line, or evicted answers would
    // pile up there.
    EXPECT_FALSE(prefs.values.contains(QStringLiteral("rc|1|/p1")));
    EXPECT_EQ(cache.get(QStringLiteral("1"), QStringLiteral("/p0")), QJsonValue(answer(1000)));
}

TEST_F(ResponseCacheTest, AnswerSizeLimitIsInclusive)
{
    // The last argument limits an answer's encoded text to 20 characters; exactly 20 is still
    // kept.
    ResponseCache small(prefs, 120, 20);
    // "[\"" + 16 characters + "\"]" is 20 characters.
    const QJsonValue exact = QJsonArray {QString(16, QLatin1Char('x'))};
    const QJsonValue over = QJsonArray {QString(17, QLatin1Char('x'))};
    runTask(small.put(QStringLiteral("1"), QStringLiteral("/a"), {}, exact));
    runTask(small.put(QStringLiteral("1"), QStringLiteral("/b"), {}, over));
    EXPECT_TRUE(small.get(QStringLiteral("1"), QStringLiteral("/a")).has_value());
    EXPECT_FALSE(small.get(QStringLiteral("1"), QStringLiteral("/b")).has_value());
    // Too large an answer leaves an older one under the same key in place.
    runTask(small.put(QStringLiteral("1"), QStringLiteral("/a"), {}, over));
    EXPECT_EQ(small.get(QStringLiteral("1"), QStringLiteral("/a")), exact);

    // The limit counts characters as a QString does, not the bytes of the UTF-8 text: one for "é" and
    // "₹", two for a character outside the basic plane.
    const QString rupee = QStringLiteral("\u20B9");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Brackets and quotes take 4 of the 20 characters, leaving 16 for the text. Sixteen "₹" fit
    // although they are 48 bytes in UTF-8; eight smiles are 16 QString characters and fit, and one
    // more "x" makes 21 in all.
    const struct
    {
        QString text;
        bool kept;
    } rows[] = {
        {rupee.repeated(16), true},
        {rupee.repeated(17), false},
        {QString(15, QLatin1Char('x')) + QStringLiteral("\u00E9"), true},
        {smile.repeated(8), true},
        {smile.repeated(8) + QLatin1Char('x'), false},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        // A path of its own for each row, so a refused answer cannot be mistaken for one kept by
        // an earlier row.
        const QString path = QStringLiteral("/t") + QString::number(++n);
        runTask(small.putText(QStringLiteral("1"), path, {}, encodeJson(QJsonArray {row.text})));
        EXPECT_EQ(small.get(QStringLiteral("1"), path), row.kept ? std::optional(QJsonValue(QJsonArray {row.text}))
                                                                  : std::nullopt);
    }
}

TEST_F(ResponseCacheTest, ScopesAreSeparate)
{
    put(QStringLiteral("1|u1"), QStringLiteral("/items"), {}, answer(1));
    put(QStringLiteral("2|u1"), QStringLiteral("/items"), {}, answer(2));
    EXPECT_EQ(cache.get(QStringLiteral("1|u1"), QStringLiteral("/items")), QJsonValue(answer(1)));
    EXPECT_EQ(cache.get(QStringLiteral("2|u1"), QStringLiteral("/items")), QJsonValue(answer(2)));
    // The whole scope text counts: the same "1" with another user part finds nothing.
    EXPECT_FALSE(cache.get(QStringLiteral("1|u2"), QStringLiteral("/items")).has_value());
}

TEST_F(ResponseCacheTest, RefusedWriteEvictsOldestQuarterThenRetries)
{
    for (int i = 0; i < 7; ++i)
        put(QStringLiteral("1"), QStringLiteral("/p") + QString::number(i), {}, answer(i));
    // The store refuses the next write only, so the cache's second try succeeds.
    prefs.refuseWrites = 1;
    put(QStringLiteral("1"), QStringLiteral("/p7"), {}, answer(7));
    // 8 keys with the new one: the 2 oldest go before the retry.
    const QStringList keys = index();
    // A quarter of 8 is 2, so /p0 and /p1 go and /p2 to /p7 stay.
    EXPECT_EQ(keys.size(), 6);
    EXPECT_FALSE(prefs.values.contains(QStringLiteral("rc|1|/p0")));
    EXPECT_FALSE(prefs.values.contains(QStringLiteral("rc|1|/p1")));
    EXPECT_EQ(cache.get(QStringLiteral("1"), QStringLiteral("/p7")), QJsonValue(answer(7)));

    // Two refusals: given up quietly.
    prefs.refuseWrites = 2;
    EXPECT_NO_THROW(put(QStringLiteral("1"), QStringLiteral("/p8"), {}, answer(8)));
    EXPECT_FALSE(cache.get(QStringLiteral("1"), QStringLiteral("/p8")).has_value());
}

TEST_F(ResponseCacheTest, UnreadableEntriesAndIndex)
{
    // A text that is not JSON reads as a miss, not as an error.
    prefs.values.insert(QStringLiteral("rc|1|/bad"), QStringLiteral("{not json"));
    EXPECT_FALSE(cache.get(QStringLiteral("1"), QStringLiteral("/bad")).has_value());
    prefs.values.insert(ResponseCache::indexKey(), QStringLiteral("garbage"));
    put(QStringLiteral("1"), QStringLiteral("/ok"), {}, answer(1));
    // A broken index counts as empty and is written anew with the next put. The "/bad" entry,
    // still in the store, is not taken back into it.
    EXPECT_EQ(index(), QStringList {QStringLiteral("rc|1|/ok")});
}

TEST(ScopeOfToken, ReadsFirmId)
{
    // Builds a token of three parts with only the middle one real, in base64url without padding.
    // The first and last are dummies, so reading the scope cannot depend on them.
    const auto payload = [](const QByteArray &json) -> QString {
        return QStringLiteral("h.")
            + QString::fromLatin1(
                   json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".s");
    };
    EXPECT_EQ(scopeOfToken(std::nullopt), std::nullopt);
    EXPECT_EQ(scopeOfToken(payload("{\"firmId\":42}")), QStringLiteral("42"));
    EXPECT_EQ(scopeOfToken(payload("{\"firmId\":\"f-9\"}")), QStringLiteral("f-9"));
    // A readable object without a firmId gives the text "null", unlike the unreadable tokens
    // below, which give no scope at all.
    EXPECT_EQ(scopeOfToken(payload("{\"other\":1}")), QStringLiteral("null"));
    EXPECT_EQ(scopeOfToken(QStringLiteral("a.b")), std::nullopt);
    EXPECT_EQ(scopeOfToken(QStringLiteral("a.%%%.c")), std::nullopt);
    EXPECT_EQ(scopeOfToken(payload("[1,2]")), std::nullopt);
    EXPECT_EQ(scopeOfToken(payload("\xff\xfe")), std::nullopt);
    // The user is found under userId or, where that is missing, under sub.
    EXPECT_EQ(userOfToken(payload("{\"firmId\":1,\"userId\":7}")), QStringLiteral("7"));
    EXPECT_EQ(userOfToken(payload("{\"firmId\":1,\"sub\":\"u-3\"}")), QStringLiteral("u-3"));
}

TEST_F(ResponseCacheTest, BumpNumber)
{
    // Only the digits at the end move on, and their leading zeros keep the width: "0009" becomes
    // "0010", while "99" grows to "100". In "X/2026/1" the year stays. Without digits at the end
    // there is no next number.
    const struct
    {
        const char *used;
        const char *next; // nullptr: nothing stored
    } rows[] = {
        {"A-0009", "A-0010"},  {"12", "13"},  {"INV-099", "INV-100"},
        {"INV-99", "INV-100"}, {"7", "8"},    {"X/2026/1", "X/2026/2"},
        {"INV-", nullptr},     {"", nullptr},
    };
    const QueryMap query {{QStringLiteral("type"), QStringLiteral("sale")}};
    for (const auto &row : rows) {
        // Otherwise the number stored for the row before would still be found where nothing should
        // be.
        prefs.values.clear();
        runTask(cache.bumpNumber(QStringLiteral("1"), query, QString::fromLatin1(row.used)));
        // The new number is stored as the answer to this path and query, so an ordinary cache read
        // finds it.
        const auto stored = cache.get(QStringLiteral("1"), QStringLiteral("/invoices/next-number"), query);
        if (!row.next) {
            EXPECT_FALSE(stored.has_value()) << row.used;
            continue;
        }
        ASSERT_TRUE(stored.has_value()) << row.used;
        EXPECT_EQ(stored->toObject().value(QStringLiteral("number")).toString(),
                  QString::fromLatin1(row.next));
    }
}
