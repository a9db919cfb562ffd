#pragma once

#include "core/query_map.h"

#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class PrefsStore;

// Answers of recent GET requests kept on the device for reading while the server cannot be reached. Each
// answer is a preference under "rc|", the scope, "|", the path and the sorted query; "rc-index" lists the
// kept keys, oldest write first. The scope names the firm and the user (see ApiClient), so that nothing
// one login cached is read by another.
class ResponseCache
{
public:
    static constexpr int defaultMaxEntries = 120;
    static constexpr qsizetype defaultMaxChars = 1500000;

    explicit ResponseCache(PrefsStore &prefs, int maxEntries = defaultMaxEntries,
                           qsizetype maxChars = defaultMaxChars);

    std::optional<QJsonValue> get(const QString &scope, const QString &path,
                                  const QueryMap &query = {}) const;
    // The stored answer's text as the server wrote it (its objects' keys in their order).
    std::optional<QByteArray> getText(const QString &scope, const QString &path,
                                      const QueryMap &query = {}) const;
    QCoro::Task<> put(QString scope, QString path, QueryMap query, QJsonValue answer);
    // The same with the answer's JSON text (UTF-8) as it came from the server, so that nothing is encoded
    // or converted again. The text must decode to a value other than null.
    QCoro::Task<> putText(QString scope, QString path, QueryMap query, QByteArray text);
    QCoro::Task<> bumpNumber(QString scope, QueryMap query, QString usedNumber);

    // The longest answer text kept, in characters.
    qsizetype maxChars() const { return m_maxChars; }

    static bool cacheable(const QString &path);
    static QString cacheKey(const QString &scope, const QString &path, const QueryMap &query);
    static QString indexKey();
    // The number after `used`: the trailing run of digits plus one, keeping its width; none when `used`
    // does not end in a digit.
    static std::optional<QString> nextNumber(const QString &used);

private:
    QCoro::Task<> writeOnce(QStringList index, QString key, QByteArray text);

    PrefsStore *m_prefs;
    int m_maxEntries;
    qsizetype m_maxChars;
};

// The firm id carried in an access token's payload, or none for a token that cannot be read.
std::optional<QString> scopeOfToken(const std::optional<QString> &token);
// The user id carried in an access token's payload ("userId", else "sub"), or none.
std::optional<QString> userOfToken(const std::optional<QString> &token);

} // namespace orvane
