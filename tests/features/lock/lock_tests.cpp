/*
 * Drives the PIN lock through its stored record, its state holder, the lock screen and the PIN
 * dialog, with an in-memory secure store and two clocks that move only when a test moves them. A
 * rig joins these parts: the holder reads the clocks through callbacks and reaches the store
 * through a passcode wrapper. A restart rebuilds wrapper and holder, so what survives it must have
 * come from the stored values and the wall clock. Holder tests run coroutines to their end with
 * runTask, while the widget tests send keys and clicks and then wait for the state to change.
 */
#include "core/secure_store.h"
#include "features/lock/lock_screen.h"
#include "features/lock/pin_dialog.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "support/escape_asks.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCoroTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

// A secure store in memory that can be told to fail or to answer slowly.
class FlakySecureStore : public SecureStore
{
public:
    // The key is taken by value because a coroutine can suspend, and a reference to a caller's
    // temporary could dangle by the time it resumes.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The delay comes before the count and the failure check, so a slow read is counted when
        // it resumes and follows the value failReads has at that moment.
        if (readDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(readDelayMs));
        // Counted before the failure check, so failed reads are included.
        ++reads;
        if (failReads)
            throw std::runtime_error("secure store locked");
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    // A refused write throws before touching the map, so the earlier value stays in place.
    QCoro::Task<> write(QString key, QString value) override
    {
        if (failWrites)
            throw std::runtime_error("secure store refused");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        if (failRemoves)
            throw std::runtime_error("secure store refused");
        values.remove(key);
        co_return;
    }

    // Public so that a test can inspect a record or plant a malformed one directly, past the
    // failure switches.
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    int readDelayMs = 0;
    int reads = 0;
};

// One device: its secure store survives "restarts", each of which makes a new store wrapper and holder.
struct LockRig
{
    // Members are destroyed in reverse order, so the holder goes first, then the wrapper it was
    // built on, and this store last.
    FlakySecureStore secrets;
    qint64 monotonic = 1000000;
    qint64 wall = 1700000000000;
    std::unique_ptr<PasscodeStore> store;
    std::shared_ptr<LockCubit> lock;

    // A new rig has no PIN, a loaded holder and a monotonic clock at 0.
    LockRig() { restart(); }

    // Simulates a new process: the wall clock and the secrets stay as they are, while the
    // monotonic clock jumps to bootOffset. The clock callbacks capture this rig and read its
    // fields when called, so a later pass() reaches the existing holder, and the rig must stay at
    // one address.
    void restart(qint64 bootOffset = 0)
    {
        monotonic = bootOffset; // a new process: the monotonic clock means nothing across it
        store = std::make_unique<PasscodeStore>(secrets);
        lock = std::make_shared<LockCubit>(
            *store, [this] { return monotonic; }, [this] { return wall; });
        test::runTask(lock->load());
    }
    // Writes the PIN through the wrapper, behind the holder's back, so the restart is needed for
    // the holder to load it. The holder then starts locked, and passing the current monotonic
    // value keeps that clock from jumping.
    void givenPin(const QString &pin)
    {
        test::runTask(store->setPin(pin));
        restart(monotonic);
    }
    // Moves both clocks together, as real time does. A test that needs them to disagree changes
    // one field directly or restarts.
    void pass(qint64 ms)
    {
        monotonic += ms;
        wall += ms;
    }
    void unlock(const char *pin) { test::runTask(lock->unlock(QString::fromLatin1(pin))); }
    // An absent message reads as an empty string, so comparisons need no check for a missing
    // value.
    QString message() const { return lock->state().message.value_or(QString()); }
};

// ---- the stored record ----

TEST(PasscodeStoreTest, RecordsAreSaltedAndVerify)
{
    FlakySecureStore secrets;
    PasscodeStore store(secrets);
    EXPECT_TRUE(test::runTask(store.check(QStringLiteral("9999")))) << "no record: every PIN passes";

    test::runTask(store.setPin(QStringLiteral("1234")));
    const QString first = secrets.values.value(PasscodeStore::key());
    test::runTask(store.setPin(QStringLiteral("1234")));
    const QString second = secrets.values.value(PasscodeStore::key());

    // 24 characters of salt, one colon and 64 characters of hash make 89.
    EXPECT_EQ(first.size(), 89);
    EXPECT_EQ(first.indexOf(QLatin1Char(':')), 24);
    EXPECT_TRUE(first.left(24).endsWith(QStringLiteral("==")));
    EXPECT_NE(first, second);
    // Compares the hash parts alone: the whole records would differ through their salts even if
    // the salt never entered the hash.
    EXPECT_NE(first.mid(25), second.mid(25));
    // The hash takes the salt in its stored text form, so the first 24 characters are passed on
    // undecoded.
    EXPECT_EQ(PasscodeStore::hash(QStringLiteral("1234"), second.left(24)), second.mid(25));
    EXPECT_TRUE(test::runTask(store.check(QStringLiteral("1234"))));
    EXPECT_FALSE(test::runTask(store.check(QStringLiteral("1235"))));

    // A record that exists but has no separator rejects the PIN, whereas a missing record accepts
    // one. Mixing up the two cases would let a damaged record open the lock.
    secrets.values.insert(PasscodeStore::key(), QStringLiteral("no-colon-here"));
    EXPECT_FALSE(test::runTask(store.check(QStringLiteral("1234"))));
    EXPECT_TRUE(PasscodeStore::sameDigest(QStringLiteral("ab"), QStringLiteral("ab")));
    EXPECT_FALSE(PasscodeStore::sameDigest(QStringLiteral("ab"), QStringLiteral("ac")));
    // The longer digest begins with the shorter one, so a comparison that stopped at the shorter
    // length would wrongly match.
    EXPECT_FALSE(PasscodeStore::sameDigest(QStringLiteral("ab"), QStringLiteral("abc")));
}

// ---- loading and failing closed ----

TEST(LockCubitTest, StartsLockedOnlyWithAPin)
{
    LockRig rig;
    EXPECT_TRUE(rig.lock->state().loaded);
    EXPECT_FALSE(rig.lock->state().locked);
    // Tries both ways to lock: on demand, and by an absence of 120 s, twice the 60 s limit.
    rig.lock->lockNow();
    rig.lock->away();
    rig.pass(120000);
    rig.lock->back();
    EXPECT_FALSE(rig.lock->state().locked) << "no PIN: nothing locks";

    rig.givenPin(QStringLiteral("2468"));
    EXPECT_TRUE(rig.lock->state().hasPin);
    EXPECT_TRUE(rig.lock->state().locked);
}

TEST(LockCubitTest, AnUnreadableStoreKeepsTheLockShut)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    // Set before the restart so that load() itself fails. The holder cannot learn whether a PIN
    // exists and must assume that one does.
    rig.secrets.failReads = true;
    rig.restart();
    EXPECT_TRUE(rig.lock->state().locked);
    EXPECT_TRUE(rig.lock->state().hasPin);
    EXPECT_EQ(rig.message(), LockCubit::storeFailureMessage());

    rig.unlock("2468");
    EXPECT_TRUE(rig.lock->state().locked) << "the PIN cannot be checked, so the lock stays";
    EXPECT_EQ(rig.lock->state().failedAttempts, 0) << "a store failure is not a wrong PIN";

    // The same holder recovers once reads work again; no restart is needed.
    rig.secrets.failReads = false;
    rig.unlock("2468");
    EXPECT_FALSE(rig.lock->state().locked);
}

// ---- absence ----

TEST(LockCubitTest, LocksAfterSixtySecondsAwayMeasuredFromTheFirstAbsence)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    rig.unlock("2468");
    ASSERT_FALSE(rig.lock->state().locked);

    // One millisecond short of the limit. The second absence below totals exactly 60000 ms, so the
    // two together pin the boundary: 59999 stays open and 60000 locks.
    rig.lock->away();
    rig.pass(59999);
    rig.lock->back();
    EXPECT_FALSE(rig.lock->state().locked) << "59.999 s away";

    rig.lock->away(); // inactive
    rig.pass(30000);
    // Were the start moved by this second call, back() would see only 30 s and leave the app open.
    rig.lock->away(); // then hidden: still measured from the first
    rig.pass(30000);
    rig.lock->back();
    EXPECT_TRUE(rig.lock->state().locked) << "60 s away";
}

// ---- wrong PINs, waits and restarts ----

TEST(LockCubitTest, WrongPinsCountDownThenWaitAndSurviveARestart)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    // The fifth wrong PIN starts the wait, so the first four report 4, 3, 2 and 1 attempts left.
    for (int left : {4, 3, 2, 1}) {
        rig.unlock("1111");
        EXPECT_EQ(rig.message(),
                  QStringLiteral("Wrong PIN. ") + QString::number(left)
                      + QStringLiteral(" attempts left before a wait."));
    }
    rig.unlock("1111");
    EXPECT_EQ(rig.message(), QStringLiteral("Wrong PIN. Wait 30 seconds before trying again."));

    rig.pass(10000);
    rig.unlock("2468");
    EXPECT_TRUE(rig.lock->state().locked) << "even the right PIN waits";
    // 20 000 ms left: the whole seconds left rounded down, plus one.
    EXPECT_EQ(rig.message(), QStringLiteral("Too many wrong attempts. Try again in 21 seconds."));

    // Quitting and starting again neither resets the count nor ends the wait.
    rig.restart(5);
    // The monotonic clock fell from 10000 to 5 while the wall clock stood still, so the 20 s still
    // to wait can only come from what was stored. The count is still 5, which also shows that the
    // right PIN refused during the wait was not counted as a wrong one.
    EXPECT_EQ(rig.lock->state().failedAttempts, 5);
    rig.unlock("2468");
    EXPECT_TRUE(rig.lock->state().locked);
    EXPECT_EQ(rig.message(), QStringLiteral("Too many wrong attempts. Try again in 21 seconds."));

    // Uses up exactly the remaining 20000 ms, so the next PIN is really checked. It is the sixth
    // wrong one, and the wait grows from 30 to 60 seconds.
    rig.pass(20000);
    rig.unlock("1111");
    EXPECT_EQ(rig.message(), QStringLiteral("Wrong PIN. Wait 60 seconds before trying again."));
    rig.pass(60000);
    rig.unlock("2468");
    EXPECT_FALSE(rig.lock->state().locked);
    EXPECT_EQ(rig.lock->state().failedAttempts, 0);
    // Success also deletes the stored attempts; otherwise a restart could bring the old count
    // back.
    EXPECT_FALSE(rig.secrets.values.contains(PasscodeStore::attemptsKey()));
}

TEST(LockCubitTest, TheWaitFigureIsTheWholeSecondsLeftRoundedDownPlusOne)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    for (int i = 0; i < 5; ++i)
        rig.unlock("1111");
    // Pairs of milliseconds since the wait began and the figure shown. At 1000 ms, 29000 are left,
    // giving 29 + 1 = 30; at 1001 ms, 28999 are left, giving 28 + 1 = 29. At 29999 ms the last
    // millisecond still shows 1, never 0.
    const QList<std::pair<qint64, int>> cases = {{1, 30}, {1000, 30}, {1001, 29}, {29001, 1}, {29999, 1}};
    qint64 passed = 0;
    for (const auto &[at, figure] : cases) {
        // The offsets count from the start of the wait while pass() adds to the clocks, so only
        // the difference is passed.
        rig.pass(at - passed);
        passed = at;
        EXPECT_EQ(rig.lock->waitMessage(),
                  QStringLiteral("Too many wrong attempts. Try again in ") + QString::number(figure)
                      + QStringLiteral(" seconds."))
            << at << " ms into the wait";
    }
    rig.pass(30000 - passed);
    EXPECT_EQ(rig.lock->waitMessage(), std::nullopt) << "the wait is over";
}

TEST(LockScreenTest, TheWaitCountsDownWhileShownAndEntryReopensWhenItEnds)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    LockScreen screen(rig.lock, {});
    screen.show();
    // Keyboard focus needs an active window, and the focus check further down depends on it.
    QApplication::setActiveWindow(&screen);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClicks(screen.pinBox(), QStringLiteral("1111"));
        QTest::keyClick(screen.pinBox(), Qt::Key_Return);
        // The holder refuses a second unlock while a check runs, so each round must finish before
        // the next PIN is typed.
        ASSERT_TRUE(QTest::qWaitFor([&rig] { return !rig.lock->checking(); }, test::waitBound()));
    }
    EXPECT_FALSE(screen.pinBox()->isEnabled()) << "no entry while the wait runs";
    // Leaves 17500 ms, shown as 17 + 1 = 18. Nothing tells the screen that the clock moved, so it
    // has to read the time again by itself, hence the wait.
    rig.pass(12500);
    EXPECT_TRUE(QTest::qWaitFor(
        [&screen] {
            return screen.messageLabel()->text()
                == QStringLiteral("Too many wrong attempts. Try again in 18 seconds.");
        },
        test::waitBound()))
        << screen.messageLabel()->text().toStdString();
    rig.pass(17500);
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return screen.pinBox()->isEnabled(); }, test::waitBound()));
    EXPECT_TRUE(screen.messageLabel()->text().isEmpty());
    // Focus must return by itself, so that the user can type again without clicking the box.
    EXPECT_TRUE(QTest::qWaitFor([&screen] { return screen.pinBox()->hasFocus(); }, test::waitBound()));
    QTest::keyClicks(screen.pinBox(), QStringLiteral("2468"));
    QTest::keyClick(screen.pinBox(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&rig] { return !rig.lock->state().locked; }, test::waitBound()));
}

// Enter or "Unlock" with the box still empty checks nothing: a stray key is no wrong PIN brought nearer a
// wait.
TEST(LockScreenTest, AnEmptyBoxIsNoWrongPin)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    LockScreen screen(rig.lock, {});
    screen.show();
    QApplication::setActiveWindow(&screen);
    QTest::keyClick(screen.pinBox(), Qt::Key_Return);
    screen.findChild<QPushButton *>(QStringLiteral("unlockButton"))->click();
    QTest::keyClicks(screen.pinBox(), QStringLiteral("1111"));
    QTest::keyClick(screen.pinBox(), Qt::Key_Return);
    // Waiting for checking() to be false alone could succeed before the check had begun, so a
    // counted attempt is required too. Had the two empty submissions counted, the total would be 3
    // and the message would say 2 attempts left.
    ASSERT_TRUE(QTest::qWaitFor(
        [&rig] { return rig.lock->state().failedAttempts > 0 && !rig.lock->checking(); }, test::waitBound()));
    EXPECT_EQ(rig.lock->state().failedAttempts, 1);
    EXPECT_EQ(screen.messageLabel()->text(), QStringLiteral("Wrong PIN. 4 attempts left before a wait."));
}

TEST(LockCubitTest, AWallClockSetBackDoesNotLengthenTheWait)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    for (int i = 0; i < 5; ++i)
        rig.unlock("1111");
    // An hour back on the wall clock alone. Trusting the stored wall time as it stands would leave
    // 3630000 ms to wait; the holder must come out at the full 30000 instead. The deadline is
    // compared with the monotonic clock because lockedUntil is kept on that scale.
    rig.wall -= 3600000;
    rig.restart();
    EXPECT_EQ(*rig.lock->state().lockedUntil - rig.monotonic, 30000);
}

TEST(LockCubitTest, RefusesASecondUnlockWhileOneCheckRuns)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    // The delay holds the first check open at its read, leaving time for the second call to
    // arrive.
    rig.secrets.readDelayMs = 50;
    // Loading the holder has already read the store, so only the difference counts.
    const int readsBefore = rig.secrets.reads;
    // The task starts running when called and suspends in the delayed read, so checking() is
    // already true on the next line.
    auto first = rig.lock->unlock(QStringLiteral("1111"));
    EXPECT_TRUE(rig.lock->checking());
    test::runTask(rig.lock->unlock(QStringLiteral("1111")));
    test::runTask(std::move(first));
    EXPECT_EQ(rig.secrets.reads - readsBefore, 1);
    EXPECT_EQ(rig.lock->state().failedAttempts, 1);
}

// ---- the PIN dialog's operations ----

TEST(LockCubitTest, SetAndRemovePinCountWrongCurrentPins)
{
    LockRig rig;
    // setPin takes the new PIN and then the current one, which is empty while none is set. The
    // answer is an error text, or no value on success.
    EXPECT_EQ(test::runTask(rig.lock->setPin(QStringLiteral("123"), QString())),
              QStringLiteral("Use 4 to 6 digits."));
    EXPECT_EQ(test::runTask(rig.lock->setPin(QStringLiteral("1234"), QString())), std::nullopt);
    EXPECT_TRUE(rig.lock->state().hasPin);
    EXPECT_FALSE(rig.lock->state().locked);

    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(test::runTask(rig.lock->setPin(QStringLiteral("5678"), QStringLiteral("0000"))),
                  QStringLiteral("The current PIN is wrong."));
    }
    // The fifth wrong PIN arrives through removePin after four through setPin, so both must share
    // one count for the wait to begin here.
    EXPECT_EQ(test::runTask(rig.lock->removePin(QStringLiteral("0000"))),
              QStringLiteral("Wrong PIN. Wait 30 seconds before trying again."));
    // With 29999 ms left the figure is 29 + 1 = 30; without this step it would be 31.
    rig.pass(1);
    EXPECT_EQ(test::runTask(rig.lock->removePin(QStringLiteral("1234"))),
              QStringLiteral("Too many wrong attempts. Try again in 30 seconds."));
    EXPECT_TRUE(rig.lock->state().hasPin);
    EXPECT_FALSE(rig.lock->state().locked) << "the dialog's wrong PINs do not lock the open app";

    rig.pass(30000);
    EXPECT_EQ(test::runTask(rig.lock->removePin(QStringLiteral("1234"))), std::nullopt);
    EXPECT_FALSE(rig.lock->state().hasPin);
    EXPECT_FALSE(rig.secrets.values.contains(PasscodeStore::key()));
}

TEST(LockCubitTest, ForgotClearsOnlyWhenTheStoreAgrees)
{
    LockRig rig;
    rig.givenPin(QStringLiteral("2468"));
    rig.secrets.failRemoves = true;
    // A PIN that could not be removed must keep the app locked, or the holder and the store would
    // disagree after a restart.
    EXPECT_FALSE(test::runTask(rig.lock->forgot()));
    EXPECT_TRUE(rig.lock->state().locked);
    rig.secrets.failRemoves = false;
    EXPECT_TRUE(test::runTask(rig.lock->forgot()));
    EXPECT_FALSE(rig.lock->state().locked);
    EXPECT_FALSE(rig.lock->state().hasPin);
}

TEST(PinDialogTest, ChecksTheConfirmationThenSetsThePin)
{
    LockRig rig;
    PinDialog *dialog = showPinDialog(nullptr, rig.lock, false, false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Set PIN"));
    EXPECT_EQ(dialog->currentBox(), nullptr);
    QTest::keyClicks(dialog->newBox(), QStringLiteral("1357"));
    QTest::keyClicks(dialog->confirmBox(), QStringLiteral("1358"));
    dialog->mainButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("The two PINs do not match."));
    EXPECT_FALSE(rig.lock->state().hasPin);

    dialog->confirmBox()->setText(QStringLiteral("1357"));
    // The dialog may be deleted once it closes. The guard turns null in that case, so the wait
    // below accepts either a deleted or a hidden dialog.
    QPointer<PinDialog> guard(dialog);
    dialog->mainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return rig.lock->state().hasPin; }));
    EXPECT_TRUE(test::waitUntil([&] { return !guard || !guard->isVisible(); }));
    // A store without a record accepts every PIN, so this check means something only because
    // hasPin was awaited first.
    EXPECT_TRUE(test::runTask(rig.store->check(QStringLiteral("1357"))));
}

// Escape on digits typed into the PIN dialog asks before dropping them, as every form does; an untouched
// dialog closes at once.
TEST(PinDialogTest, EscapeAsksOnlyAfterTyping)
{
    LockRig rig;
    QWidget host;
    host.show();
    // The flag alone picks the form of the dialog; the rig has no PIN in either round, so hasPin
    // can be checked once after both.
    for (const bool pinIsSet : {false, true}) {
        SCOPED_TRACE(pinIsSet ? "Change PIN" : "Set PIN");
        test::expectEscapeAsksOnlyAfterTyping(
            {[&]() -> QDialog * { return showPinDialog(&host, rig.lock, pinIsSet, false); },
             [](QDialog *d) { return static_cast<PinDialog *>(d)->newBox(); }, QStringLiteral("1234")});
    }
    EXPECT_FALSE(rig.lock->state().hasPin) << "a dropped PIN was set";
}

} // namespace
} // namespace orvane
