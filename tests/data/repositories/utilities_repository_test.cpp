/*
 * Pins the requests of UtilitiesRepository: search, reminders, checks, closing of books, backups
 * and the Drive link. The table covers one call per row together with the topics it must announce.
 * The search tests share a fixture that serves a given answer and returns the hits, because one
 * answer with several lists is merged into a single list of SearchHit. The last test shows that a
 * fix whose answer can't be read announces nothing.
 */
#include "data/repositories/utilities_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace utilities_repository_cases {

using Repo = UtilitiesRepository;
using UtilitiesTable = RepoTable<Repo>;

const char *kBackup =
    R"({"id":"bk1","fileName":"a.json","size":10,"kind":"auto","createdAt":"2024-04-01T10:00:00Z"})";
const char *kCheck = R"({"id":"stock","title":"Stock","fixable":true,"issues":[]})";

// Both verify and fix answer an object whose checks key holds the list, and both calls return that
// list without the wrapper.
QJsonValue checks()
{
    QJsonObject answer;
    answer.insert(QStringLiteral("checks"), listOf({kCheck}));
    return answer;
}

// The optional last field of a row lists the topics the call must announce; rows without it expect
// none. So verify and fix share one answer, yet only fix names topics. Closing and reopening the
// books use the same path, and reopening sends the date key as null instead of leaving it out.
const std::vector<RepoCase<Repo>> kCases = {
    {"SearchWithOnlyTheRequiredLists", "GET", "/search", "q=ra%20vi", std::nullopt,
     parse(R"({"parties":[],"items":[],"invoices":[]})"),
     [](Repo &r) {
         // The space is expected as %20 in the query, not as a plus sign. Payments and expenses
         // are missing from this answer and count as empty, while parties, items and invoices are
         // required.
         EXPECT_TRUE(runTask(r.search(QStringLiteral("ra vi"))).isEmpty());
     }},
    {"PaymentReminders", "GET", "/reminders/payments", "", std::nullopt,
     listOf({R"({"partyId":"p1","name":"Ravi","balance":900,"overdueAmount":500,"invoices":2,
        "oldestDue":"2024-03-01","daysOverdue":40})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.paymentReminders()).first().daysOverdue, 40);
     }},
    {"ServiceReminders", "GET", "/reminders/services", "", std::nullopt,
     listOf(
         {R"({"id":"s1","itemName":"AC service","invoiceId":"i1","invoiceNumber":"S-1","soldOn":"2024-01-01",
        "partyName":"Ravi","dueDate":"2024-04-01","daysLeft":-3})"}),
     [](Repo &r) {
         // A negative number of days means the due date has passed; it must come through as it is,
         // not be clamped to zero.
         EXPECT_EQ(runTask(r.serviceReminders()).first().daysLeft, -3);
     }},
    {"MarkServiceDoneWithoutBody", "POST", "/reminders/services/s1/done", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.markServiceDone(QStringLiteral("s1")));
     }},
    {"Setup", "GET", "/utilities/setup", "", std::nullopt,
     parse(R"({"steps":[{"id":"firm","title":"Add your firm","hint":"","route":"/company","done":true}]})"),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.setup()).first().done);
     }},
    {"VerifyAnnouncesNothing", "GET", "/utilities/verify", "", std::nullopt, checks(),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.verify()).size(), 1);
     }},
    {"FixAnnouncesFourTopics",
     "POST",
     "/utilities/verify/fix",
     "",
     std::nullopt,
     checks(),
     [](Repo &r) { EXPECT_EQ(runTask(r.fix()).size(), 1); },
     {DataTopic::items, DataTopic::invoices, DataTopic::payments, DataTopic::parties}},
    {"CloseBooks",
     "POST",
     "/utilities/close-books",
     "",
     parse(R"({"date":"2024-03-31"})"),
     parse("{}"),
     [](Repo &r) { runTask(r.closeBooks(QStringLiteral("2024-03-31"))); },
     {DataTopic::firm}},
    {"ReopenBooksSendsNull",
     "POST",
     "/utilities/close-books",
     "",
     parse(R"({"date":null})"),
     parse("{}"),
     [](Repo &r) { runTask(r.closeBooks(std::nullopt)); },
     {DataTopic::firm}},
    {"StartNewYear", "POST", "/utilities/new-year", "",
     parse(R"({"name":"Asha 2025","startDate":"2025-04-01"})"), parse(R"({"id":"77","name":"Asha 2025"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.startNewYear(QStringLiteral("Asha 2025"), QStringLiteral("2025-04-01"))).id,
                   QStringLiteral("77"));
     }},
    {"Backup", "GET", "/backup", "", std::nullopt, parse(R"({"tables":{"parties":[]}})"),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.backup()).contains(QStringLiteral("tables")));
     }},
    {"RestoreSendsTheBackupUnchanged", "POST", "/firms/restore", "",
     parse(R"({"backup":{"tables":{"parties":[]}}})"), parse(R"({"id":"78","name":"Restored"})"),
     [](Repo &r) {
         // The caller hands over the bare backup, and the repository wraps it under the backup key
         // without changing its content.
         runTask(r.restore(parse(R"({"tables":{"parties":[]}})").toObject()));
     }},
    {"ServerBackups", "GET", "/backups", "", std::nullopt, listOf({kBackup}),
     [](Repo &r) {
         // The answer has no key about Drive at all, which has to read as not being there.
         EXPECT_FALSE(runTask(r.serverBackups()).first().onDrive);
     }},
    {"CreateServerBackupAnswersTheList", "POST", "/backups", "", std::nullopt, listOf({kBackup, kBackup}),
     [](Repo &r) {
         // Creating a backup returns the service's whole list, here two entries, not just the new
         // one.
         EXPECT_EQ(runTask(r.createServerBackup()).size(), 2);
     }},
    {"DeleteServerBackup", "DELETE", "/backups/bk1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.deleteServerBackup(QStringLiteral("bk1")));
     }},
    {"ReadServerBackupNameIsMadeSafe", "GET", "/backups/bk1", "", std::nullopt,
     parse(R"({"fileName":"/etc/cron.d/CON.json","backup":{"tables":{}}})"),
     [](Repo &r) {
         // The folders go first, leaving "CON.json". That is a reserved device name on Windows
         // even with an extension, so it also gets the underscore.
         const ServerBackupFile file = runTask(r.readServerBackup(QStringLiteral("bk1")));
         EXPECT_EQ(file.fileName, QStringLiteral("_CON.json"));
         EXPECT_TRUE(file.backup.contains(QStringLiteral("tables")));
     }},
    {"ReadServerBackupIsAlwaysAJsonFile", "GET", "/backups/bk2", "", std::nullopt,
     parse(R"({"fileName":"shop backup.zip..","backup":{}})"),
     [](Repo &r) {
         // The trailing dots are dropped, which leaves "shop backup.zip". As this doesn't end in
         // ".json", the extension is added after the old one instead of replacing it.
         EXPECT_EQ(runTask(r.readServerBackup(QStringLiteral("bk2"))).fileName,
                   QStringLiteral("shop backup.zip.json"));
     }},
    {"DriveStatusOfAnEmptyObject", "GET", "/backups/drive/status", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         // Missing keys in the status mean not connected, so an empty object is a valid answer and
         // must not throw.
         EXPECT_FALSE(runTask(r.driveStatus()).connected);
     }},
    {"DriveAuthUrl", "GET", "/backups/drive/auth-url", "", std::nullopt,
     parse(R"({"url":"https://accounts.example"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.driveAuthUrl()), QStringLiteral("https://accounts.example"));
     }},
    {"DriveDisconnect", "DELETE", "/backups/drive", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.driveDisconnect());
     }},
};

ORVANE_REPOSITORY_TABLE(UtilitiesTable, kCases);

class UtilitiesSearchTest : public ::testing::Test
{
protected:
    // The answer has to be registered before the search runs, since the fake service replies from
    // its handlers.
    QList<SearchHit> searchFor(const char *answer)
    {
        h.service.on("GET", QStringLiteral("/search"), FakeAnswer::json(parse(answer)));
        return runTask(repo.search(QStringLiteral("ra")));
    }

    // The harness must stay declared before the repository: members are built in the order of
    // declaration and destroyed in reverse, and the repository is constructed from the harness's
    // api and bus.
    Harness h;
    UtilitiesRepository repo {h.api, h.bus};
};

TEST_F(UtilitiesSearchTest, EveryKindBecomesAHitInOrder)
{
    // The lists are written in the reverse of the expected order, so the hits have to follow the
    // fixed order party, item, invoice, payment, expense and not the order of the answer.
    const QList<SearchHit> hits = searchFor(R"({
        "expenses":[{"id":"e1","number":"7","category":"Travel","date":"2024-04-03","total":250,"description":"Taxi"},
                    {"id":"e2","number":null,"category":"Travel","date":"2024-04-03","total":null,"description":""}],
        "payments":[{"id":"pay1","type":"out","number":" P-3 ","partyName":"Vik","date":"2024-04-02","amount":500}],
        "invoices":[{"id":"i1","type":"purchase","number":" B-9 ","partyName":"Vik","date":"2024-04-01","total":1200},
                    {"id":"i2","type":"mystery","number":"X-1","partyName":"Ravi","date":"2024-04-01","total":10}],
        "items":[{"id":"it1","name":"Soap","salePrice":1200,"stockQty":12},{"id":"it2","name":"Repair","salePrice":500},
                 {"id":"it3","name":"Gift","stockQty":null}],
        "parties":[{"id":"p1","name":"Ravi","phone":"98450"},{"id":"p2","name":"Vik","phone":null}]})");
    // Only kind, id and type are set here. Since whole hits are compared later, a field that a
    // block below doesn't set is also checked to be left at its default.
    const auto hit = [](const char *kind, const char *id, std::optional<QString> type) {
        SearchHit h;
        h.kind = QString::fromUtf8(kind);
        h.id = QString::fromUtf8(id);
        h.type = std::move(type);
        return h;
    };
    QList<SearchHit> expected;
    SearchHit h = hit("party", "p1", std::nullopt);
    h.name = QStringLiteral("Ravi");
    h.phone = QStringLiteral("98450");
    expected << h;
    // A phone of null leaves the field unset, the same as a hit that never had one.
    h = hit("party", "p2", std::nullopt);
    h.name = QStringLiteral("Vik");
    expected << h;
    // The answer gives items no type; it is derived from the stock. Soap has a stockQty of 12 and
    // becomes a product, Repair has no such key and becomes a service.
    h = hit("item", "it1", QStringLiteral("product"));
    h.name = QStringLiteral("Soap");
    h.amount = 1200;
    h.stock = 12;
    expected << h;
    h = hit("item", "it2", QStringLiteral("service"));
    h.name = QStringLiteral("Repair");
    h.amount = 500;
    expected << h;
    // A stockQty of null counts as no stock, so Gift is a service too. It also has no salePrice,
    // which leaves the amount unset instead of zero.
    h = hit("item", "it3", QStringLiteral("service"));
    h.name = QStringLiteral("Gift");
    expected << h;
    h = hit("invoice", "i1", QStringLiteral("purchase"));
    // The spaces around the number are kept: search results show it as the service wrote it.
    h.number = QStringLiteral(" B-9 ");
    h.partyName = QStringLiteral("Vik");
    h.date = QDate(2024, 4, 1);
    h.amount = 1200;
    expected << h;
    // A type the client doesn't know is passed on as it stands, so one strange invoice doesn't
    // make the whole search fail.
    h = hit("invoice", "i2", QStringLiteral("mystery"));
    h.number = QStringLiteral("X-1");
    h.partyName = QStringLiteral("Ravi");
    h.date = QDate(2024, 4, 1);
    h.amount = 10;
    expected << h;
    h = hit("payment", "pay1", QStringLiteral("out"));
    h.number = QStringLiteral(" P-3 ");
    h.partyName = QStringLiteral("Vik");
    h.date = QDate(2024, 4, 2);
    h.amount = 500;
    expected << h;
    h = hit("expense", "e1", std::nullopt);
    h.number = QStringLiteral("7");
    h.category = QStringLiteral("Travel");
    h.date = QDate(2024, 4, 3);
    h.amount = 250;
    h.description = QStringLiteral("Taxi");
    expected << h;
    // The null number, the null total and the empty description must all compare equal to fields
    // that were never set.
    h = hit("expense", "e2", std::nullopt);
    h.category = QStringLiteral("Travel");
    h.date = QDate(2024, 4, 3);
    expected << h;
    // The sizes are asserted first because the loop uses the index of one list to read the other,
    // and a shorter expected list would be read past its end.
    ASSERT_EQ(hits.size(), expected.size());
    for (qsizetype i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits.at(i), expected.at(i)) << i << ": " << hits.at(i).id.toStdString();
}

TEST_F(UtilitiesSearchTest, AnswersOfTheWrongShapeFail)
{
    // In turn: the required invoices list is missing, an id is a number, a date is written day
    // first, and a date has the right form but doesn't exist, since February 2024 has 29 days.
    // Only the throw is checked, not its type.
    for (const char *answer :
         {R"({"parties":[],"items":[]})", R"({"parties":[{"id":7,"name":"A"}],"items":[],"invoices":[]})",
          R"({"parties":[],"items":[],"invoices":[{"id":"i","type":"sale","date":"01-04-2024"}]})",
          R"({"parties":[],"items":[],"invoices":[{"id":"i","type":"sale","date":"2024-02-30"}]})"}) {
        EXPECT_ANY_THROW(searchFor(answer)) << answer;
    }
}

TEST(UtilitiesRepositoryReads, FixWithoutChecksAnnouncesNothing)
{
    Harness h;
    // The request itself succeeds but the answer has no checks. The topics must stay empty, so fix
    // has to read the answer before it announces anything.
    h.service.on("POST", QStringLiteral("/utilities/verify/fix"), FakeAnswer::json(parse("{}")));
    UtilitiesRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.fix()), JsonReadError);
    EXPECT_TRUE(h.topics.isEmpty());
}

} // namespace utilities_repository_cases
} // namespace orvane::test
