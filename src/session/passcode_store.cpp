/*
 * Translates between the lock's PIN and attempt data and two text records in the SecureStore.
 * setPin writes a salt and a digest, and check hashes the offered PIN with the stored salt and
 * compares the results; the attempts travel separately as a small JSON object. Nothing is cached
 * here, so each call reads or writes the store anew.
 */
#include "session/passcode_store.h"

#include "core/secure_store.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace orvane {

PasscodeStore::PasscodeStore(SecureStore &store)
    : m_store(&store)
{ }

QString PasscodeStore::key()
{
    return QStringLiteral("app_lock_pin");
}

QString PasscodeStore::attemptsKey()
{
    return QStringLiteral("app_lock_attempts");
}

bool PasscodeStore::lasting() const
{
    return m_store->keepsAcrossRestarts();
}

QCoro::Task<bool> PasscodeStore::hasPin()
{
    const std::optional<QString> record = co_await m_store->read(key());
    co_return record.has_value();
}

QCoro::Task<bool> PasscodeStore::check(QString pin)
{
    const std::optional<QString> record = co_await m_store->read(key());
    if (!record)
        co_return true;
    // The first colon ends the salt. The salt's URL-safe Base64 alphabet has no colon, so the
    // split is unambiguous.
    const qsizetype colon = record->indexOf(QLatin1Char(':'));
    if (colon < 0)
        co_return false;
    const QString salt = record->left(colon);
    const QString digest = record->mid(colon + 1);
    co_return sameDigest(hash(pin, salt), digest);
}

QString PasscodeStore::hash(const QString &pin, const QString &salt)
{
    const QByteArray text = QString(salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> PasscodeStore::setPin(QString pin)
{
    // The 16 random bytes become 24 characters of Base64. That text, not the raw bytes, goes into
    // the hash, so check can use the part before the colon as it stands.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : salt)
        byte = static_cast<char>(random->bounded(256));
    const QString saltText = QString::fromLatin1(salt.toBase64(QByteArray::Base64UrlEncoding));
    co_await m_store->write(key(), saltText + QLatin1Char(':') + hash(pin, saltText));
}

QCoro::Task<> PasscodeStore::clear()
{
    co_await m_store->remove(key());
}

bool PasscodeStore::sameDigest(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Digests have a fixed length, so the length gives nothing away.
    if (x.size() != y.size())
        return false;
    // Collects the differing bits of every byte pair and has no early exit; one mismatch anywhere
    // leaves diff non-zero.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

QCoro::Task<PasscodeStore::Attempts> PasscodeStore::readAttempts()
{
    const std::optional<QString> text = co_await m_store->read(attemptsKey());
    Attempts attempts;
    if (!text)
        co_return attempts;
    // Text that is not a JSON object gives an empty one, so each field falls back to 0. Negative
    // counts and lengths are raised to 0; the end time is taken as it is.
    const QJsonObject json = QJsonDocument::fromJson(text->toUtf8()).object();
    attempts.failed = qMax(0, json.value(QStringLiteral("failed")).toInt());
    attempts.waitMs = qMax<qint64>(0, json.value(QStringLiteral("waitMs")).toInteger());
    attempts.waitEndsAtMs = json.value(QStringLiteral("waitEndsAt")).toInteger();
    co_return attempts;
}

QCoro::Task<> PasscodeStore::writeAttempts(Attempts attempts)
{
    // The names must match those in readAttempts, which reads a missing name as 0.
    QJsonObject json;
    json.insert(QStringLiteral("failed"), attempts.failed);
    json.insert(QStringLiteral("waitMs"), attempts.waitMs);
    json.insert(QStringLiteral("waitEndsAt"), attempts.waitEndsAtMs);
    co_await m_store->write(attemptsKey(),
                            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> PasscodeStore::clearAttempts()
{
    co_await m_store->remove(attemptsKey());
}

} // namespace orvane
