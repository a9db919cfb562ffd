/*
 * Checks PartiesRepository for parties, their transactions and their groups. The table compares
 * each request, answer and set of announced topics, and repeats the call against a server error
 * and a refused connection. Changes to groups announce the same parties topic as changes to
 * parties. A separate test covers an answer that arrives but cannot be read.
 */
#include "data/repositories/parties_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace parties_repository_cases {

using Repo = PartiesRepository;
using PartiesTable = RepoTable<Repo>;

// The empty additionalFields list is needed: a party without that key is rejected, as the last
// test shows. The opening balance of 0 differs from the balance of 250, so mixing them up fails
// the List row.
const char *kParty = R"({"id":"p1","name":"Ravi Traders","gstType":"unregistered","openingBalance":0,
    "openingBalanceDate":"2024-04-01","additionalFields":[],"balance":250})";
const QList<DataTopic> kParties {DataTopic::parties};

// Serves as both the argument and the expected body, so the save rows prove that the fields go out
// unchanged.
QJsonObject partyBody()
{
    return parse(R"({"name":"Ravi Traders","phone":"98450"})").toObject();
}

// In both save pairs, a missing id gives a POST to the collection and a given id a PATCH to that
// entry. Saving a group returns the list the server answers, so posting one name yields two groups
// here, and an empty list is accepted too.
const std::vector<RepoCase<Repo>> kCases = {
    {"List", "GET", "/parties", "", std::nullopt, listOf({kParty}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.list()).first().balance, 250);
     }},
    {"Get", "GET", "/parties/p1", "", std::nullopt, parse(kParty),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get(QStringLiteral("p1"))).name, QStringLiteral("Ravi Traders"));
     }},
    {"SaveNewPosts", "POST", "/parties", "", partyBody(), parse(kParty),
     [](Repo &r) { runTask(r.save(std::nullopt, partyBody())); }, kParties},
    {"SaveChangedPatches", "PATCH", "/parties/p1", "", partyBody(), parse(kParty),
     [](Repo &r) { runTask(r.save(QStringLiteral("p1"), partyBody())); }, kParties},
    {"Delete", "DELETE", "/parties/p1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("p1"))); }, kParties},
    {"Transactions", "GET", "/parties/p1/transactions", "", std::nullopt,
     listOf({R"({"type":"sale","date":"2024-04-02","total":100,"balance":100})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.transactions(QStringLiteral("p1"))).size(), 1);
     }},
    {"Groups", "GET", "/party-groups", "", std::nullopt, listOf({R"({"id":"g1","name":"Retail"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.groups()).size(), 1);
     }},
    {"SaveGroupAnswersTheWholeList", "POST", "/party-groups", "", parse(R"({"name":"Retail"})"),
     listOf({R"({"id":"g1","name":"Retail"})", R"({"id":"g2","name":"Wholesale"})"}),
     [](Repo &r) { EXPECT_EQ(runTask(r.saveGroup(std::nullopt, QStringLiteral("Retail"))).size(), 2); },
     kParties},
    {"SaveGroupChangedPatches", "PATCH", "/party-groups/g1", "", parse(R"({"name":"Retail"})"), parse("[]"),
     [](Repo &r) { runTask(r.saveGroup(QStringLiteral("g1"), QStringLiteral("Retail"))); }, kParties},
    {"DeleteGroup", "DELETE", "/party-groups/g1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteGroup(QStringLiteral("g1"))); }, kParties},
};

ORVANE_REPOSITORY_TABLE(PartiesTable, kCases);

// One unreadable party makes list() throw; it is not skipped to return the rest.
TEST(PartiesRepositoryReads, PartyWithoutAdditionalFieldsFailsTheWholeList)
{
    Harness h;
    QJsonObject broken = parse(kParty).toObject();
    // Only this copy loses the key; kParty itself stays readable.
    broken.remove(QStringLiteral("additionalFields"));
    // The good party comes first, so the failure can only come from the second entry.
    h.service.on("GET", QStringLiteral("/parties"), FakeAnswer::json(QJsonArray {parse(kParty), broken}));
    PartiesRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.list()), JsonReadError);
}

} // namespace parties_repository_cases
} // namespace orvane::test
