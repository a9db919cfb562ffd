#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class SecureStore;

// The app PIN of this device, kept salted and hashed in the secure store under "app_lock_pin" as
// salt ":" digest, and the count of wrong PINs with the wait they imposed under "app_lock_attempts", so that
// a restart resets neither. Every failure of the secure store itself is thrown to the caller.
class PasscodeStore
{
public:
    explicit PasscodeStore(SecureStore &store);

    static QString key(); // "app_lock_pin"
    static QString attemptsKey(); // "app_lock_attempts"

    // Whether a record is stored (a confirmed absence is false; an unreadable store throws).
    QCoro::Task<bool> hasPin();
    // True when no record is stored or `pin` is the stored PIN. A record without ":" matches no PIN.
    QCoro::Task<bool> check(QString pin);
    // The hex digest of SHA-256 over the UTF-8 of salt ":" pin.
    static QString hash(const QString &pin, const QString &salt);
    // Writes a new record for `pin` under a fresh salt.
    QCoro::Task<> setPin(QString pin);
    QCoro::Task<> clear();
    // False when the secure store keeps the record only until the program ends (the device has no
    // keychain): a PIN set then is gone at the next start.
    bool lasting() const;

    // Compares two digests in a time that does not depend on where they differ.
    static bool sameDigest(const QString &a, const QString &b);

    // Wrong PINs in a row and the wait the last one imposed: its length and its end on the wall clock
    // (milliseconds since the epoch).
    struct Attempts
    {
        int failed = 0;
        qint64 waitMs = 0;
        qint64 waitEndsAtMs = 0;

        bool operator==(const Attempts &) const = default;
    };
    QCoro::Task<Attempts> readAttempts();
    QCoro::Task<> writeAttempts(Attempts attempts);
    QCoro::Task<> clearAttempts();

private:
    SecureStore *m_store;
};

} // namespace orvane
