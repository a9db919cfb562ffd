/*
 * Turns passwords into self-describing digest texts and checks passwords against them. Hashing
 * draws a new salt, derives a key and joins scheme, iteration count, salt and key with "$";
 * verifying splits that text, repeats the derivation with the stored salt and count, and compares
 * the keys in constant time.
 */
#include "store/passwords.h"

#include <QRandomGenerator>
#include <QStringList>

#include <nettle/pbkdf2.h>

namespace orvane::devserver {

namespace {

constexpr int kIterations = 120000;
constexpr int kDigestBytes = 32;

// PBKDF2-HMAC-SHA256 by nettle, which works in place: a derivation that allocates in each of the 120,000
// rounds costs seconds wherever allocations are checked (the sanitized test build), for the same bytes.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kDigestBytes, Qt::Uninitialized);
    pbkdf2_hmac_sha256(size_t(secret.size()), reinterpret_cast<const uint8_t *>(secret.constData()),
                       unsigned(iterations), size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()),
                       size_t(kDigestBytes), reinterpret_cast<uint8_t *>(key.data()));
    return key;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so `count` must be a multiple of four: 16 bytes are
    // four words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

QString hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    // The count travels with the digest, so digests already stored still verify after kIterations
    // changes.
    return QStringLiteral("pbkdf2-sha256$") + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, kIterations).toBase64());
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The derived key has kDigestBytes bytes, so a stored digest that decodes to another length
    // never matches.
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

const QString &decoyDigest()
{
    // A static local is initialised once even when threads race; the first call pays for one extra
    // derivation.
    static const QString digest = hashPassword(generatePassword());
    return digest;
}

QString generatePassword()
{
    // Leaves out characters easily misread for one another, such as "l", "I" and "1", or "O" and
    // "0".
    static const QLatin1String alphabet("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password.append(alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))]);
    return password;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences pile up in `diff` rather than ending the loop, so each byte is visited.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace orvane::devserver
