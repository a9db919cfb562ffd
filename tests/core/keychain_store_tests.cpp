#include "platform/keychain_secure_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QLocalServer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

// Without any keychain service (no session bus here), secrets stay in memory for the session, the user is
// told once, and nothing is written to a file.
TEST(KeychainSecureStore, FallsBackToMemoryWhenThereIsNoKeychainService)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
    const QString settingsDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QStringList before = QDir(settingsDir).entryList(QDir::Files);

    KeychainSecureStore store(QStringLiteral("orvane-test"));
    QSignalSpy notices(&store, &KeychainSecureStore::fallbackStarted);
    runTask(store.write(QStringLiteral("access_token"), QStringLiteral("t1")));
    EXPECT_TRUE(store.usingFallback());
    EXPECT_EQ(runTask(store.read(QStringLiteral("access_token"))), QStringLiteral("t1"));
    runTask(store.write(QStringLiteral("pin"), QStringLiteral("p")));
    runTask(store.remove(QStringLiteral("access_token")));
    EXPECT_EQ(runTask(store.read(QStringLiteral("access_token"))), std::nullopt);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(QDir(settingsDir).entryList(QDir::Files), before);
}

// A session bus that takes the connection and never answers leaves a keychain job waiting for ever. Closing
// the store ends such a wait with an error instead of leaving its caller (the app lock, at sign-in) suspended
// past the program's end.
TEST(KeychainSecureStore, ClosingEndsAWaitTheKeychainNeverAnswers)
{
    QTemporaryDir dir;
    QLocalServer silentBus;
    ASSERT_TRUE(silentBus.listen(dir.filePath(QStringLiteral("bus"))));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + silentBus.fullServerName().toUtf8());

    auto store = std::make_unique<KeychainSecureStore>(QStringLiteral("orvane-test"));
    orvane::test::detail::TaskOutcome<std::optional<QString>> outcome;
    auto waiting = orvane::test::detail::awaitInto(store->read(QStringLiteral("pin")), &outcome);
    // The keychain has reached the bus and what it put off is done: it waits for an answer that never comes.
    ASSERT_TRUE(orvane::test::waitUntil([&] { return silentBus.hasPendingConnections(); }));
    ASSERT_TRUE(orvane::test::waitForQueuedWork());
    ASSERT_FALSE(outcome.done); // the bus is silent: no answer, no fallback yet

    store.reset();
    ASSERT_TRUE(outcome.done);
    ASSERT_TRUE(outcome.error);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "The secure store was closed.");
    }
}
