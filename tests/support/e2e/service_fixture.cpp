/*
 * Starts the local service over a database file in the test's temporary directory and, on request,
 * signs a separate client in to it. startService() has to come before startClient(), which needs
 * the service's address and seeded owner.
 */
#include "support/e2e/service_fixture.h"

#include "data/repositories/auth_repository.h"
#include "support/run_task.h"

namespace orvane::test {

void ServiceFixture::TearDown()
{
    // A test may end without having started the service.
    if (m_service)
        m_service->stop();
}

void ServiceFixture::startService(const ServiceSetup &setup)
{
    ASSERT_TRUE(m_dir.isValid());
    devserver::SeedOptions options;
    options.demoPassword = kDemoPassword;
    options.masterPassword = kMasterPassword;
    options.documentData = setup.documentData;
    m_service = std::make_unique<devserver::LocalService>(m_dir.filePath(QStringLiteral("service.sqlite")),
                                                          options, setup.limits);
    // A result of 0 counts as a failed start.
    ASSERT_NE(m_service->start(), 0);
}

void ServiceFixture::startClient(ApiClient::Timeouts timeouts)
{
    m_api = m_stores.ownedClientAt(QUrl(m_service->baseUrl()), timeouts);
    AuthRepository auth(*m_api, m_stores.prefs);
    runTask(auth.login(seed().ownerEmail, kDemoPassword), kRigWait);
}

} // namespace orvane::test
