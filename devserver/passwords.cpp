/*
 * Makes and checks salted password digests and generates random passwords. hashPassword() stores
 * the iteration count and salt beside the digest, and verifyPassword() derives again with those
 * stored values and compares in constant time.
 */
#include "passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace orvane::devserver {

namespace {

// Written into each stored text, so changing it leaves existing digests verifiable.
constexpr int kIterations = 120000;
constexpr int kDigestBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kDigestBytes);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Fills whole 4-byte words, so count must be a multiple of 4: 16 bytes are 4 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

QString hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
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
    // A stored digest that does not decode to 32 bytes fails on its length.
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

const QString &decoyDigest()
{
    // Made once, on the first call, at the same iteration count as a real digest, so checking
    // against it costs as much.
    static const QString digest = hashPassword(generatePassword());
    return digest;
}

QString generatePassword()
{
    // Leaves out look-alikes such as l, I, O, 0 and 1.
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
    // Gathers the differences of all bytes instead of stopping at the first.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace orvane::devserver
