/*
 * Checks how repository paths are built from a caller's values, first through repo::path and
 * repo::segment alone, then through InvoicesRepository::del against the harness's fake service. A
 * value has to stay one path segment whatever it contains. An empty value has to throw before a
 * request or a topic goes out.
 */
#include "data/repositories/invoices_repository.h"
#include "data/repositories/repository_support.h"

#include "repository_harness.h"

namespace orvane::test {
namespace {

TEST(RepositoryPaths, ValuesBecomeSingleEncodedSegments)
{
    EXPECT_EQ(repo::path(QStringLiteral("/invoices"), {QStringLiteral("i-1_a.b~c")}),
              QStringLiteral("/invoices/i-1_a.b~c"));
    EXPECT_EQ(repo::segment(QStringLiteral("../auth/me")), QStringLiteral("..%2Fauth%2Fme"));
    EXPECT_EQ(repo::segment(QStringLiteral("a?b#c d")), QStringLiteral("a%3Fb%23c%20d"));
    // Percent-encoding normally leaves dots alone, as "i-1_a.b~c" above shows, but "." and ".."
    // have a meaning of their own in a path, so a segment that is nothing else gets its dots
    // encoded.
    EXPECT_EQ(repo::segment(QStringLiteral("..")), QStringLiteral("%2E%2E"));
    EXPECT_EQ(repo::segment(QStringLiteral(".")), QStringLiteral("%2E"));
    EXPECT_THROW(repo::segment(QString()), FormatError);
}

TEST(RepositoryPaths, AnIdCannotReachAnotherEndpoint)
{
    Harness h;
    h.service.setHandler([](const FakeRequest &) { return FakeAnswer::json(parse("{}")); });
    InvoicesRepository repo(h.api, h.bus);
    runTask(repo.del(QStringLiteral("../parties/p1")));
    ASSERT_EQ(h.service.requests().size(), 1);
    // The service decodes the path once; the id must still be one segment below /invoices.
    const QString path = h.service.requests().first().path;
    EXPECT_TRUE(path.startsWith(QStringLiteral("/invoices/"))) << path.toStdString();
    EXPECT_FALSE(path.contains(QStringLiteral("/../"))) << path.toStdString();
}

TEST(RepositoryPaths, AnEmptyIdSendsNothing)
{
    Harness h;
    InvoicesRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.del(QString())), FormatError);
    EXPECT_TRUE(h.service.requests().isEmpty());
    EXPECT_TRUE(h.topics.isEmpty());
}

} // namespace
} // namespace orvane::test
