// The secure store against a real Secret Service: a private session bus with an unlocked keyring of its own,
// started around this program by the test's command (see CMakeLists.txt). Without one, the store would
// quietly keep secrets in memory, so each test first checks that it did not.
#include "platform/keychain_secure_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

const QString service = QStringLiteral("orvane-service-test");

TEST(KeychainSecretService, KeepsWhatIsWrittenAcrossStoresAndForgetsWhatIsRemoved)
{
    {
        KeychainSecureStore store(service);
        runTask(store.write(QStringLiteral("access_token"), QStringLiteral("tok-1")));
        runTask(store.write(QStringLiteral("pin"), QStringLiteral("4321")));
        runTask(store.write(QStringLiteral("pin"), QStringLiteral("1234"))); // a new PIN replaces the old
        ASSERT_FALSE(store.usingFallback()) << "no Secret Service answered";
        EXPECT_TRUE(store.keepsAcrossRestarts());
    }
    // A later start of the program reads what the earlier one kept.
    KeychainSecureStore again(service);
    EXPECT_EQ(runTask(again.read(QStringLiteral("pin"))), QStringLiteral("1234"));
    EXPECT_EQ(runTask(again.read(QStringLiteral("access_token"))), QStringLiteral("tok-1"));
    EXPECT_EQ(runTask(again.read(QStringLiteral("never-written"))), std::nullopt);

    runTask(again.remove(QStringLiteral("access_token")));
    runTask(again.remove(QStringLiteral("never-written"))); // removing nothing is no failure
    EXPECT_EQ(runTask(again.read(QStringLiteral("access_token"))), std::nullopt);
    EXPECT_EQ(runTask(again.read(QStringLiteral("pin"))), QStringLiteral("1234"));
    EXPECT_FALSE(again.usingFallback());
}

} // namespace
