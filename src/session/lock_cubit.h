#pragma once

#include "core/state/cubit.h"
#include "session/app_lock_state.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class PasscodeStore;

// The lock's logic. Fails closed: when the secure store cannot be read the lock stays shut (only a record
// confirmed absent means "no PIN"). Wrong PINs, from the lock screen and from the PIN dialog alike, are
// counted in the secure store, and waits are measured on a monotonic clock.
class LockCubit : public Cubit<AppLockState>
{
    Q_OBJECT

public:
    // Milliseconds: the monotonic clock times waits and absences; the wall clock only carries a wait over
    // a restart.
    using Clock = std::function<qint64()>;

    static constexpr qint64 awayLimitMs = 60000;
    static constexpr int freeAttempts = 5;
    static constexpr qint64 waitStepMs = 30000;

    explicit LockCubit(PasscodeStore &store, Clock monotonic = {}, Clock wall = {},
                       QObject *parent = nullptr);

    QCoro::Task<> load();
    void away();
    void back();
    void lockNow();
    QCoro::Task<> unlock(QString pin);
    // The problem as a sentence, or none when the PIN was set.
    QCoro::Task<std::optional<QString>> setPin(QString newPin, QString currentPin);
    QCoro::Task<std::optional<QString>> removePin(QString currentPin);
    // Deletes the record and opens the lock; false when the store refused.
    QCoro::Task<bool> forgot();

    // Whether a PIN set now is still asked for after the program restarts (false without a keychain).
    bool pinLasts() const;

    // A PIN is being checked; a further check is refused until it ends.
    bool checking() const { return m_checking; }

    static QString storeFailureMessage();
    // "Too many wrong attempts. Try again in N seconds." while a wait runs, none otherwise.
    std::optional<QString> waitMessage() const;

private:
    enum class Check { right, wrong, waiting, failed };
    // Checks `pin` under the wait and counting rules; a wrong PIN is counted, stored and explained in the
    // state.
    QCoro::Task<Check> checkCounted(QString pin);
    // The answer of a PIN change whose current PIN did not pass `result` (not Check::right); `wrongText`
    // explains a wrong PIN that did not start a wait.
    std::optional<QString> refusal(Check result, const QString &wrongText) const;
    void publishOpen(bool hasPin);
    void publishLocked();

    PasscodeStore *m_store;
    Clock m_monotonic;
    Clock m_wall;
    std::optional<qint64> m_awaySince;
    bool m_checking = false;
};

} // namespace orvane
