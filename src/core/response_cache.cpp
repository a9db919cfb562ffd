/*
 * Keeps server answers in the preference store, each under a key built from scope, path and query,
 * beside an index that orders the keys by their last write. A write moves its key to the end of
 * the index and removes entries from the front when there are too many or the store refuses. Reads
 * go straight to the key and leave the index alone, so age counts from writing, not from use. The
 * token functions at the end read the firm and the user out of an access token's payload.
 */
#include "core/response_cache.h"

#include "core/json_text.h"
#include "core/prefs_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace orvane {

namespace {

const QString nextNumberPath = QStringLiteral("/invoices/next-number");

// An index that is absent, is not an array or holds anything but texts counts as empty, so a
// damaged one never stops a write; the next write stores a new index.
QStringList readIndex(const PrefsStore &prefs)
{
    QStringList index;
    const std::optional<QByteArray> text = prefs.readUtf8(ResponseCache::indexKey());
    if (!text)
        return index;
    const std::optional<QJsonValue> json = decodeJson(*text);
    if (!json || !json->isArray())
        return index;
    const QJsonArray list = json->toArray();
    for (const QJsonValue &v : list) {
        if (!v.isString())
            return {};
        index.append(v.toString());
    }
    return index;
}

QByteArray indexText(const QStringList &index)
{
    return QJsonDocument(QJsonArray::fromStringList(index)).toJson(QJsonDocument::Compact);
}

// The length of a UTF-8 text as a QString counts it (in UTF-16 code units), without converting it: one for
// every byte that starts a character, and one more for a character of four bytes.
qsizetype charactersOf(const QByteArray &utf8)
{
    qsizetype count = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and add nothing. "é" is two bytes and counts
        // 1; an emoji of four bytes starts with 0xF0 or above and counts 2, as its surrogate pair
        // does in a QString.
        count += (byte & 0xC0) != 0x80;
        count += byte >= 0xF0;
    }
    return count;
}

// Decodes the middle of the three dot-separated parts as base64url, then as UTF-8, then as a JSON
// object; a failure at any step gives none. The first and third parts are not read.
std::optional<QJsonObject> tokenPayload(const std::optional<QString> &token)
{
    if (!token)
        return std::nullopt;
    const QStringList parts = token->split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Without the abort flag Qt skips characters that are not base64 and decodes the rest, so a
    // damaged part could pass as a different text.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a character cut off at the end count as an error at once, instead of being
    // held back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Gives any JSON value a text form: scalarText's where it has one, "null" for null or missing, and
// compact use of encodeJson for the rest.
QString memberText(const QJsonValue &value)
{
    if (std::optional<QString> text = scalarText(value))
        return std::move(*text);
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default:
        return QString::fromUtf8(encodeJson(value));
    }
}

} // namespace

ResponseCache::ResponseCache(PrefsStore &prefs, int maxEntries, qsizetype maxChars)
    : m_prefs(&prefs)
    , m_maxEntries(maxEntries)
    , m_maxChars(maxChars)
{ }

QString ResponseCache::indexKey()
{
    return QStringLiteral("rc-index");
}

// Matches by plain prefix, so "/files" shuts out "/files/7" and also "/files-old". Both ways of
// storing ask here; reading does not.
bool ResponseCache::cacheable(const QString &path)
{
    static const QStringList never = {
        QStringLiteral("/auth"),
        QStringLiteral("/backup"),
        QStringLiteral("/integrations"),
        QStringLiteral("/files"),
        QStringLiteral("/messages"),
        QStringLiteral("/einvoice"),
        QStringLiteral("/tax-statements/statement"),
        QStringLiteral("/google-profile"),
        QStringLiteral("/online-payments"),
        QStringLiteral("/utilities/backup"),
        QStringLiteral("/imports"), // how far an import has come, asked again and again while it runs
    };
    return std::none_of(never.cbegin(), never.cend(),
                        [&](const QString &prefix) { return path.startsWith(prefix); });
}

QString ResponseCache::cacheKey(const QString &scope, const QString &path, const QueryMap &query)
{
    QueryMap present;
    for (const QueryParam &param : query) {
        if (param.second)
            present.append(param);
    }
    // Sorting by name lets the same parameters in another order find the same entry: b=2, a=1
    // under scope "s" and path "/items" gives "rc|s|/items?a=1&b=2". The sort is stable, so
    // repeated names keep their given order, which may matter to the server.
    std::stable_sort(present.begin(), present.end(),
                     [](const QueryParam &a, const QueryParam &b) { return a.first < b.first; });
    QString key = QStringLiteral("rc|") + scope + QLatin1Char('|') + path;
    for (qsizetype i = 0; i < present.size(); ++i) {
        key += (i == 0 ? QLatin1Char('?') : QLatin1Char('&'));
        key += present.at(i).first + QLatin1Char('=') + *present.at(i).second;
    }
    return key;
}

std::optional<QJsonValue> ResponseCache::get(const QString &scope, const QString &path,
                                             const QueryMap &query) const
{
    const std::optional<QByteArray> text = getText(scope, path, query);
    if (!text)
        return std::nullopt;
    return decodeJson(*text);
}

std::optional<QByteArray> ResponseCache::getText(const QString &scope, const QString &path,
                                                 const QueryMap &query) const
{
    return m_prefs->readUtf8(cacheKey(scope, path, query));
}

QCoro::Task<> ResponseCache::put(QString scope, QString path, QueryMap query, QJsonValue answer)
{
    if (!cacheable(path) || answer.isNull() || answer.isUndefined())
        co_return;
    co_await putText(std::move(scope), std::move(path), std::move(query), encodeJson(answer));
}

QCoro::Task<> ResponseCache::putText(QString scope, QString path, QueryMap query, QByteArray text)
{
    // A text of no more bytes than the limit has no more characters either.
    if (!cacheable(path) || (text.size() > m_maxChars && charactersOf(text) > m_maxChars))
        co_return;
    const QString key = cacheKey(scope, path, query);
    QStringList index = readIndex(*m_prefs);
    // Taking the key out before appending it keeps it in the index once and makes it the newest
    // entry.
    index.removeAll(key);
    index.append(key);
    bool stored = false;
    try {
        co_await writeOnce(index, key, text);
        // co_await is not allowed inside a catch handler, so the outcome is carried out in a flag
        // and the retry runs after the block.
        stored = true;
    } catch (...) { }
    if (stored)
        co_return;
    // The store refused: make room by dropping the oldest quarter, then try once more.
    index = readIndex(*m_prefs);
    // The index was read again because other writes may have finished while the first attempt was
    // suspended.
    index.removeAll(key);
    index.append(key);
    // A quarter rounded down, but at least one: 120 entries drop 30, and 3 entries drop 1.
    const qsizetype drop = std::max<qsizetype>(1, index.size() / 4);
    PrefsStore::Utf8Changes evictions;
    for (qsizetype i = 0; i < drop && !index.isEmpty(); ++i)
        evictions.append({index.takeFirst(), std::nullopt});
    // When the key was the only entry, the loop has just dropped it, so it goes back in for the
    // second attempt.
    if (!index.contains(key))
        index.append(key);
    try {
        // The removals are awaited in a call of their own, so they are finished before the new
        // text asks for room.
        co_await m_prefs->applyUtf8(std::move(evictions));
        co_await writeOnce(index, key, text);
    } catch (...) {
        // Given up quietly: a cache write never fails its caller.
    }
}

// Stores the text, the removal of entries beyond the limit and the new index in one apply, so a
// crash cannot leave the index out of step with them. The caller must have put the key last in the
// index: removal starts at the front, so with 121 keys and a limit of 120 only the oldest goes.
QCoro::Task<> ResponseCache::writeOnce(QStringList index, QString key, QByteArray text)
{
    PrefsStore::Utf8Changes changes;
    while (index.size() > m_maxEntries)
        changes.append({index.takeFirst(), std::nullopt});
    changes.append({key, text});
    changes.append({indexKey(), indexText(index)});
    co_await m_prefs->applyUtf8(std::move(changes));
}

std::optional<QString> ResponseCache::nextNumber(const QString &used)
{
    // The lazy prefix leaves the whole trailing run to the digits; a greedy one would leave just
    // the last digit. "\z" matches at the very end only, where "$" would also accept a final line
    // break.
    static const QRegularExpression pattern(QStringLiteral("^(.*?)([0-9]+)\\z"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(used);
    if (!match.hasMatch())
        return std::nullopt;
    const QString prefix = match.captured(1);
    QString digits = match.captured(2);
    // Add one to the digits as written, however long the run is.
    qsizetype i = digits.size() - 1;
    // Works as a carry on paper: in "INV-099" both nines turn to 0 and the 0 to 1, giving
    // "INV-100". Working on text avoids integer overflow.
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
    }
    // Every digit was a nine, so the run grows by one: "A99" gives "A100".
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return prefix + digits;
}

// Stores the following number as if the server had answered with it, replacing the kept answer for
// this scope and query. A used number that does not end in a digit leaves the cache as it was.
QCoro::Task<> ResponseCache::bumpNumber(QString scope, QueryMap query, QString usedNumber)
{
    const std::optional<QString> next = nextNumber(usedNumber);
    if (!next)
        co_return;
    QJsonObject answer;
    answer.insert(QStringLiteral("number"), *next);
    co_await put(std::move(scope), nextNumberPath, std::move(query), QJsonValue(answer));
}

std::optional<QString> scopeOfToken(const std::optional<QString> &token)
{
    const std::optional<QJsonObject> payload = tokenPayload(token);
    if (!payload)
        return std::nullopt;
    return memberText(payload->value(QStringLiteral("firmId")));
}

std::optional<QString> userOfToken(const std::optional<QString> &token)
{
    const std::optional<QJsonObject> payload = tokenPayload(token);
    if (!payload)
        return std::nullopt;
    // The first member that is neither missing nor null wins, so a null "userId" falls through to
    // "sub".
    for (const QString &member : {QStringLiteral("userId"), QStringLiteral("sub")}) {
        const QJsonValue value = payload->value(member);
        if (!value.isUndefined() && !value.isNull())
            return memberText(value);
    }
    return std::nullopt;
}

} // namespace orvane
