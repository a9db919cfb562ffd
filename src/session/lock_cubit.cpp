/*
 * Runs the app lock: every operation goes to the PasscodeStore and then publishes a fresh
 * AppLockState through emit. unlock, removePin and, when a PIN exists, setPin pass through
 * checkCounted, the one place that refuses guesses during a wait, counts wrong ones and starts
 * waits. A running wait lives in the state as a deadline on the monotonic clock, while the store
 * keeps its wall-clock end, from which load rebuilds the deadline after a restart. away and back
 * work as a pair that locks after a long absence.
 */
#include "session/lock_cubit.h"

#include "core/api_result.h"
#include "session/passcode_store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace orvane {

namespace {

qint64 steadyNow()
{
    // The initialiser runs once, on the first call, so later calls all count from that moment. The
    // values mean nothing to another run of the program.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

qint64 wallNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// An empty Clock is replaced by the real one, so both members can be called without a test.
// Passing clocks lets a caller control time.
LockCubit::LockCubit(PasscodeStore &store, Clock monotonic, Clock wall, QObject *parent)
    : Cubit(AppLockState {}, parent)
    , m_store(&store)
    , m_monotonic(monotonic ? std::move(monotonic) : Clock(steadyNow))
    , m_wall(wall ? std::move(wall) : Clock(wallNow))
{ }

bool LockCubit::pinLasts() const
{
    return m_store->lasting();
}

QString LockCubit::storeFailureMessage()
{
    return QStringLiteral("The PIN could not be read from this device's secure store. Try again.");
}

QCoro::Task<> LockCubit::load()
{
    auto self = selfAs<LockCubit>();
    bool hasPin = false;
    PasscodeStore::Attempts attempts;
    bool failed = false;
    // Both reads share one try: even when hasPin has answered, an unreadable attempts record ends
    // in the locked failure state below.
    try {
        hasPin = co_await m_store->hasPin();
        if (hasPin)
            attempts = co_await m_store->readAttempts();
    } catch (...) {
        failed = true;
    }
    AppLockState s;
    s.loaded = true;
    if (failed) {
        // Fail closed: nothing tells us there is no PIN.
        s.hasPin = true;
        s.locked = true;
        s.message = storeFailureMessage();
        emit(std::move(s));
        co_return;
    }
    s.hasPin = hasPin;
    s.locked = hasPin;
    if (hasPin) {
        s.failedAttempts = attempts.failed;
        if (attempts.waitMs > 0) {
            // A wait carried over a restart: what is left of it on the wall clock, never more than its
            // full length (a clock set back does not lengthen it).
            const qint64 left = qBound<qint64>(0, attempts.waitEndsAtMs - m_wall(), attempts.waitMs);
            // With waitMs 30000 and a stored end of 100000, a wall clock at 90000 leaves 10000;
            // one set back to 50000 would leave 50000 and is cut to 30000; one at 110000 gives 0
            // and no wait is set.
            if (left > 0)
                s.lockedUntil = m_monotonic() + left;
        }
    }
    emit(std::move(s));
}

void LockCubit::away()
{
    // A second away() without a back() keeps the first moment, so the absence is measured from its
    // start.
    if (!m_awaySince)
        m_awaySince = m_monotonic();
}

void LockCubit::back()
{
    const std::optional<qint64> since = m_awaySince;
    // The mark is used up before the early returns, so an old absence cannot be counted again by a
    // later back().
    m_awaySince.reset();
    if (!since || !state().hasPin || state().locked)
        return;
    // The limit itself locks: 59999 ms leaves the app open, 60000 ms does not.
    if (m_monotonic() - *since < awayLimitMs)
        return;
    publishLocked();
}

void LockCubit::lockNow()
{
    if (!state().hasPin)
        return;
    publishLocked();
}

void LockCubit::publishLocked()
{
    auto s = state();
    s.loaded = true;
    s.hasPin = true;
    s.locked = true;
    s.message.reset();
    s.revision += 1;
    // A wait still running stays; the count of wrong PINs is kept until a right PIN.
    emit(std::move(s));
}

void LockCubit::publishOpen(bool hasPin)
{
    // Starts from a default state, so the wrong count, the wait and the message are dropped; only
    // the revision is carried on from the current state.
    AppLockState s;
    s.loaded = true;
    s.hasPin = hasPin;
    s.locked = false;
    s.revision = state().revision + 1;
    emit(std::move(s));
}

std::optional<QString> LockCubit::waitMessage() const
{
    const auto &until = state().lockedUntil;
    const qint64 now = m_monotonic();
    // The deadline itself already counts as over. Before it, 29999 ms left reads as 30 seconds and
    // 1 ms as 1 second.
    if (!until || now >= *until)
        return std::nullopt;
    // Whole seconds left, rounded down, plus one: never 0 while the wait lasts.
    const qint64 seconds = (*until - now) / 1000 + 1;
    return QStringLiteral("Too many wrong attempts. Try again in ") + QString::number(seconds)
        + QStringLiteral(" seconds.");
}

std::optional<QString> LockCubit::refusal(Check result, const QString &wrongText) const
{
    switch (result) {
    case Check::waiting:
        return waitMessage();
    case Check::failed:
        return storeFailureMessage();
    case Check::wrong:
        // checkCounted clears lockedUntil for a wrong PIN that is still free, so a value here
        // means this one started a wait, and the state's message already names its length.
        if (state().lockedUntil)
            return state().message;
        return wrongText;
    case Check::right:
        break;
    }
    return std::nullopt;
}

QCoro::Task<LockCubit::Check> LockCubit::checkCounted(QString pin)
{
    // Tested before the store is asked: during a wait even the right PIN is turned away, and no
    // guess is counted.
    if (waitMessage())
        co_return Check::waiting;
    // The flag covers the time the store is working. The public methods turn away a second check
    // meanwhile, so several guesses cannot pass the wait test above before the first one is
    // counted.
    m_checking = true;
    const ApiResult<bool> right = co_await attempt(m_store->check(pin));
    m_checking = false;
    if (!right)
        co_return Check::failed;
    if (right.value()) {
        // A count that cannot be cleared only makes the next wrong PIN wait sooner.
        if (state().failedAttempts > 0) {
            const ApiResult<void> cleared = co_await attempt(m_store->clearAttempts());
            Q_UNUSED(cleared);
        }
        co_return Check::right;
    }

    const int k = state().failedAttempts + 1;
    auto s = state();
    s.failedAttempts = k;
    s.revision += 1;
    PasscodeStore::Attempts record;
    record.failed = k;
    // With freeAttempts 5, the first wrong PIN leaves 4 attempts and the fourth leaves 1. The
    // record keeps waitMs 0 here, so load restores the count without a wait.
    if (k < freeAttempts) {
        s.lockedUntil.reset();
        s.message = QStringLiteral("Wrong PIN. ") + QString::number(freeAttempts - k)
            + QStringLiteral(" attempts left before a wait.");
    } else {
        // The fifth wrong PIN gives (5 - 4) * 30000, a wait of 30 seconds, the sixth 60 seconds,
        // and so on without an upper limit.
        const qint64 wait = (k - (freeAttempts - 1)) * waitStepMs;
        s.lockedUntil = m_monotonic() + wait;
        s.message = QStringLiteral("Wrong PIN. Wait ") + QString::number(wait / 1000)
            + QStringLiteral(" seconds before trying again.");
        record.waitMs = wait;
        // The same end is noted on both clocks: the monotonic value serves this run, the
        // wall-clock one can still be read by the next.
        record.waitEndsAtMs = m_wall() + wait;
    }
    // Published before the write is awaited, so the new count and wait already hold while the
    // store is busy.
    emit(std::move(s));
    // A count that cannot be written still holds for this run.
    const ApiResult<void> written = co_await attempt(m_store->writeAttempts(record));
    Q_UNUSED(written);
    co_return Check::wrong;
}

QCoro::Task<> LockCubit::unlock(QString pin)
{
    auto self = selfAs<LockCubit>();
    if (m_checking)
        co_return;
    const Check result = co_await checkCounted(pin);
    switch (result) {
    case Check::right:
        publishOpen(true);
        break;
    case Check::wrong: {
        // checkCounted has already published the count and the message; this only makes sure the
        // lock is shut.
        auto s = state();
        s.locked = true;
        emit(std::move(s));
        break;
    }
    case Check::waiting:
    case Check::failed: {
        auto s = state();
        // For these two results checkCounted publishes nothing, so the explanation is put into the
        // state here.
        s.message = result == Check::waiting ? waitMessage() : std::optional<QString>(storeFailureMessage());
        s.revision += 1;
        emit(std::move(s));
        break;
    }
    }
}

QCoro::Task<std::optional<QString>> LockCubit::setPin(QString newPin, QString currentPin)
{
    auto self = selfAs<LockCubit>();
    static const QRegularExpression pinPattern(QStringLiteral("^[0-9]{4,6}$"));
    // The form of the new PIN is tested first, so a malformed one costs no attempt on the current
    // PIN.
    if (!pinPattern.match(newPin).hasMatch())
        co_return QStringLiteral("Use 4 to 6 digits.");
    if (m_checking)
        co_return QStringLiteral("A PIN is being checked. Try again in a moment.");
    // Without a PIN, currentPin is ignored. After a failed load hasPin is true, so the check
    // applies then too.
    if (state().hasPin) {
        const Check result = co_await checkCounted(currentPin);
        if (result != Check::right)
            co_return refusal(result, QStringLiteral("The current PIN is wrong."));
    }
    try {
        co_await m_store->setPin(newPin);
        co_await m_store->clearAttempts();
    } catch (...) {
        co_return QStringLiteral("The PIN could not be saved in this device's secure store.");
    }
    publishOpen(true);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LockCubit::removePin(QString currentPin)
{
    auto self = selfAs<LockCubit>();
    if (m_checking)
        co_return QStringLiteral("A PIN is being checked. Try again in a moment.");
    const Check result = co_await checkCounted(currentPin);
    if (result != Check::right)
        co_return refusal(result, QStringLiteral("The PIN is wrong."));
    try {
        co_await m_store->clear();
        co_await m_store->clearAttempts();
    } catch (...) {
        co_return QStringLiteral("The PIN could not be removed from this device's secure store.");
    }
    publishOpen(false);
    co_return std::nullopt;
}

// Asks for no PIN and does not look at a running wait. When the store throws, the published state
// stays as it was.
QCoro::Task<bool> LockCubit::forgot()
{
    auto self = selfAs<LockCubit>();
    try {
        co_await m_store->clear();
        co_await m_store->clearAttempts();
    } catch (...) {
        co_return false;
    }
    publishOpen(false);
    co_return true;
}

} // namespace orvane

#include "moc_lock_cubit.cpp"
