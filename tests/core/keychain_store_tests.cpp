#include "platform/keychain_secure_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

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
