/*
 * Checks PlatformRepository, which handles tenants, their users and the audit trail. The table
 * compares the exact query and body of each request and repeats the call against a server error
 * and a refused connection. No row lists topics, so even the writes must leave the change bus
 * silent. A separate test covers a password reset whose answer lacks the password.
 */
#include "data/repositories/platform_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace platform_repository_cases {

using Repo = PlatformRepository;
using PlatformTable = RepoTable<Repo>;

const char *kTenant = R"({"id":"42","name":"Asha Stores"})";
// Disabled is true here so that the Users check cannot pass on a field left at false.
const char *kLogin =
    R"({"id":"u2","email":"vik@shop.in","fullName":"Vik","role":"salesman","disabled":true})";

const std::vector<RepoCase<Repo>> kCases = {
    {"TenantsWithoutSearch", "GET", "/platform/tenants", "", std::nullopt, listOf({kTenant}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.tenants()).size(), 1);
     }},
    {"TenantsSearchOfSpacesSendsNoQuery", "GET", "/platform/tenants", "", std::nullopt, parse("[]"),
     [](Repo &r) {
         // Three spaces trim to nothing, and then q must be left out entirely, not sent empty.
         runTask(r.tenants(QStringLiteral("   ")));
     }},
    {"TenantsSearchIsTrimmed", "GET", "/platform/tenants", "q=asha", std::nullopt, parse("[]"),
     [](Repo &r) {
         // The outer spaces go before the query is built, so "  asha " is sent as q=asha.
         runTask(r.tenants(QStringLiteral("  asha ")));
     }},
    {"Create", "POST", "/platform/tenants", "", parse(R"({"firmName":"Asha Stores","ownerEmail":"a@b.in"})"),
     parse(kTenant),
     [](Repo &r) {
         runTask(r.create(parse(R"({"firmName":"Asha Stores","ownerEmail":"a@b.in"})").toObject()));
     }},
    {"Users", "GET", "/platform/tenants/42/users", "", std::nullopt, listOf({kLogin}),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.users(QStringLiteral("42"))).first().disabled);
     }},
    {"SetOwner", "POST", "/platform/tenants/42/owner", "", parse(R"({"userId":"u2"})"), listOf({kLogin}),
     [](Repo &r) {
         // Changing the owner answers the list of users, not a single user.
         EXPECT_EQ(runTask(r.setOwner(QStringLiteral("42"), QStringLiteral("u2"))).size(), 1);
     }},
    {"SetDisabledSendsABoolean", "PATCH", "/platform/tenants/42/users/u2", "", parse(R"({"disabled":true})"),
     listOf({kLogin}),
     [](Repo &r) {
         // JSON comparison is strict about types, so the text "true" or the number 1 would fail
         // here.
         runTask(r.setDisabled(QStringLiteral("42"), QStringLiteral("u2"), true));
     }},
    {"ResetPasswordWithoutBody", "POST", "/platform/tenants/42/users/u2/reset-password", "", std::nullopt,
     parse(R"({"password":"Xy7-kq"})"),
     [](Repo &r) {
         // No body is listed, so the request must be truly empty; even "{}" would fail.
         EXPECT_EQ(runTask(r.resetPassword(QStringLiteral("42"), QStringLiteral("u2"))),
                   QStringLiteral("Xy7-kq"));
     }},
    {"AuditOfAllBusinesses", "GET", "/platform/audit", "firmId&limit=500", std::nullopt,
     listOf({R"({"id":7,"at":"2024-04-01T10:00:00Z","actor":"root","action":"master.login"})"}),
     [](Repo &r) {
         // Without a business, firmId is sent as a bare name. The limit of 500 comes from the
         // repository, as the caller passes none. The numeric id 7 has to be read as the text "7".
         EXPECT_EQ(runTask(r.audit(std::nullopt)).first().id, QStringLiteral("7"));
     }},
    {"AuditOfOneBusiness", "GET", "/platform/audit", "firmId=42&limit=500", std::nullopt, parse("[]"),
     [](Repo &r) {
         runTask(r.audit(QStringLiteral("42")));
     }},
};

ORVANE_REPOSITORY_TABLE(PlatformTable, kCases);

// The exchange itself goes through, so the error must come from reading the answer. A missing
// password throws and is not handed on as an empty string.
TEST(PlatformRepositoryReads, ResetPasswordAnswerWithoutPasswordFails)
{
    Harness h;
    h.service.on("POST", QStringLiteral("/platform/tenants/42/users/u2/reset-password"),
                 FakeAnswer::json(parse("{}")));
    PlatformRepository repo(h.api);
    EXPECT_THROW(runTask(repo.resetPassword(QStringLiteral("42"), QStringLiteral("u2"))), JsonReadError);
}

} // namespace platform_repository_cases
} // namespace orvane::test
