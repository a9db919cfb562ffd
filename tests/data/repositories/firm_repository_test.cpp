/*
 * Checks that the firm is read from its answer and that an update sends the given fields and
 * announces the firm topic. The separate test covers an update whose answer is unusable.
 */
#include "data/repositories/firm_repository.h"

#include "repository_harness.h"

#include <nlohmann/json.hpp>

namespace orvane::test {
namespace firm_repository_cases {

using Repo = FirmRepository;
using FirmTable = RepoTable<Repo>;

const char *kFirm = R"({"id":"42","name":"Asha Stores","booksStartDate":"2024-04-01","settings":{}})";

const std::vector<RepoCase<Repo>> kCases = {
    {"Get", "GET", "/firm", "", std::nullopt, parse(kFirm),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get()).name, QStringLiteral("Asha Stores"));
     }},
    {"UpdateAnnouncesFirmOnce",
     "PATCH",
     "/firm",
     "",
     parse(R"({"name":"Asha Stores"})"),
     parse(kFirm),
     [](Repo &r) { runTask(r.update(orderedJsonOf(parse(R"({"name":"Asha Stores"})")))); },
     {DataTopic::firm}},
};

ORVANE_REPOSITORY_TABLE(FirmTable, kCases);

// The answer holds only an id, so reading it throws. Nothing is announced because the firm is read
// first, the reverse of the order that invoice saves and e-invoice writes follow.
TEST(FirmRepositoryUpdate, AnswerThatCannotBeReadAnnouncesNothing)
{
    Harness h;
    h.service.on("PATCH", QStringLiteral("/firm"), FakeAnswer::json(parse(R"({"id":"42"})")));
    FirmRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.update(OrderedJson::object())), JsonReadError);
    EXPECT_TRUE(h.topics.isEmpty());
}

} // namespace firm_repository_cases
} // namespace orvane::test
