/*
 * Runs AccountingRepository against a fake service and checks both directions of its traffic. A
 * table row pairs one repository call with the request it should send, the answer it gets and, for
 * journal and ledger account writes, the topics it should announce. A separate test covers an
 * answer of the wrong type.
 */
#include "data/repositories/accounting_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace accounting_repository_cases {

using Repo = AccountingRepository;
using AccountingTable = RepoTable<Repo>;

const char *kJournal = R"({"id":"j1","number":"JV-1","date":"2024-04-02","lines":[]})";
const char *kLedger = R"({"id":"la1","name":"Rent","type":"expense"})";
const char *kCurrency = R"({"id":"cur1","code":"USD","symbol":"$","rate":83.2})";
// Journal writes announce accounts as well as journals, so both kinds of listener hear of the
// change.
const QList<DataTopic> kJournalTopics {DataTopic::journals, DataTopic::accounts};
// Ledger account writes announce journals but not accounts.
const QList<DataTopic> kJournalsOnly {DataTopic::journals};

// An id of std::nullopt means a new record and sends POST to the collection; a given id sends PUT
// to that record's own path. The currency rows list no topics, even for writes.
const std::vector<RepoCase<Repo>> kCases = {
    {"Journals", "GET", "/journals", "", std::nullopt, listOf({kJournal}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.journals()).first().number, QStringLiteral("JV-1"));
     }},
    {"Journal", "GET", "/journals/j1", "", std::nullopt, parse(kJournal),
     [](Repo &r) {
         runTask(r.journal(QStringLiteral("j1")));
     }},
    {"NextJournalNumber", "GET", "/journals/next-number", "", std::nullopt, parse(R"({"number":"JV-2"})"),
     [](Repo &r) {
         // The number arrives wrapped in an object, and the caller gets just the text JV-2.
         EXPECT_EQ(runTask(r.nextJournalNumber()), QStringLiteral("JV-2"));
     }},
    {"SaveJournalNewPosts", "POST", "/journals", "", parse(R"({"number":"JV-2"})"), parse(kJournal),
     [](Repo &r) { runTask(r.saveJournal(std::nullopt, parse(R"({"number":"JV-2"})").toObject())); },
     kJournalTopics},
    {"SaveJournalChangedPuts", "PUT", "/journals/j1", "", parse(R"({"number":"JV-1"})"), parse(kJournal),
     [](Repo &r) { runTask(r.saveJournal(QStringLiteral("j1"), parse(R"({"number":"JV-1"})").toObject())); },
     kJournalTopics},
    {"DeleteJournal", "DELETE", "/journals/j1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteJournal(QStringLiteral("j1"))); }, kJournalTopics},
    {"LedgerAccounts", "GET", "/ledger-accounts", "", std::nullopt, listOf({kLedger}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.ledgerAccounts()).size(), 1);
     }},
    {"SaveLedgerAccountNewPosts", "POST", "/ledger-accounts", "",
     parse(R"({"name":"Rent","type":"expense"})"), listOf({kLedger}),
     [](Repo &r) {
         runTask(r.saveLedgerAccount(std::nullopt, QStringLiteral("Rent"), QStringLiteral("expense")));
     },
     kJournalsOnly},
    {"SaveLedgerAccountChangedAnswersTheWholeList", "PUT", "/ledger-accounts/la1", "",
     parse(R"({"name":"Rent","type":"expense"})"),
     listOf({kLedger, R"({"id":"la2","name":"Sales","type":"income"})"}),
     [](Repo &r) {
         // One account is saved but two come back: the result is the list from the answer, not the
         // saved record.
         EXPECT_EQ(runTask(r.saveLedgerAccount(QStringLiteral("la1"), QStringLiteral("Rent"),
                                               QStringLiteral("expense")))
                       .size(),
                   2);
     },
     kJournalsOnly},
    {"DeleteLedgerAccount", "DELETE", "/ledger-accounts/la1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteLedgerAccount(QStringLiteral("la1"))); }, kJournalsOnly},
    {"Currencies", "GET", "/currencies", "", std::nullopt, listOf({kCurrency}),
     [](Repo &r) {
         // Exact comparison works here because the JSON text 83.2 and the literal 83.2 give the
         // same double.
         EXPECT_EQ(runTask(r.currencies()).first().rate, 83.2);
     }},
    {"SaveCurrencyPutsTheCollection", "PUT", "/currencies", "",
     parse(R"({"code":"USD","symbol":"$","rate":83.2})"), listOf({kCurrency}),
     [](Repo &r) {
         // Saving takes no id: the PUT goes to /currencies and the code in the body names the
         // currency. Deleting does go by id, cur1 in the next row.
         EXPECT_EQ(runTask(r.saveCurrency(QStringLiteral("USD"), 83.2, QStringLiteral("$"))).size(), 1);
     }},
    {"DeleteCurrency", "DELETE", "/currencies/cur1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.deleteCurrency(QStringLiteral("cur1")));
     }},
};

ORVANE_REPOSITORY_TABLE(AccountingTable, kCases);

// A number where text is expected has to stop the read: 7 must not be turned into "7" and offered
// as the next journal number.
TEST(AccountingRepositoryReads, NextNumberThatIsNotATextFails)
{
    Harness h;
    h.service.on("GET", QStringLiteral("/journals/next-number"), FakeAnswer::json(parse(R"({"number":7})")));
    AccountingRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.nextJournalNumber()), JsonReadError);
}

} // namespace accounting_repository_cases
} // namespace orvane::test
