#pragma once

#include "service/local_service.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// How a test's local service starts: the demo company with the documents' extra data, and the limits and
// test routes it answers.
struct ServiceSetup
{
    bool documentData = false;
    devserver::ServiceLimits limits;
};

// The local service in this process on a free port over a temporary database, with the demo company; and,
// for tests below the program, a client of their own over memory stores. E2eFixture adds the program.
class ServiceFixture : public testing::Test
{
protected:
    static inline const int kRigWait = test::waitBound(); // sign-ins wait for the slow password digests
    static inline const QString kDemoPassword = QStringLiteral("demo-password-1");
    static inline const QString kMasterPassword = QStringLiteral("master-password-1");

    using ServiceSetup = test::ServiceSetup;

    void TearDown() override;

    // Starts the local service with the demo company (passwords kDemoPassword and kMasterPassword).
    void startService(const ServiceSetup &setup = {});
    const devserver::SeedReport &seed() const { return m_service->seedReport(); }

    // Makes m_api, a client of the test's own against the service, and signs it in as the demo owner.
    void startClient(ApiClient::Timeouts timeouts);

    QTemporaryDir m_dir;
    std::unique_ptr<devserver::LocalService> m_service;
    ClientStores m_stores;
    std::unique_ptr<ApiClient> m_api;
};

} // namespace orvane::test
