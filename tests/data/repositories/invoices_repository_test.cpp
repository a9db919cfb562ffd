/*
 * Checks listing, reading, numbering, saving and deleting invoices, and the saving of bills that
 * may have to wait in an offline queue. The table covers the calls that get a server answer, and
 * the fixture tests look at the queue, the request header, the topics and bad answers. A bill
 * saved online announces its topics as soon as the server has answered, whereas one kept offline
 * announces nothing and signals that by throwing QueuedOffline.
 */
#include "data/repositories/invoices_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace invoices_repository_cases {

using Repo = InvoicesRepository;
using InvoicesTable = RepoTable<Repo>;

// A change to an invoice also touches stock, party balances, accounts and payments, so saves and
// deletes share this list. Lists compare element by element, so the order counts too.
const QList<DataTopic> kDocumentTopics {DataTopic::invoices, DataTopic::items, DataTopic::parties,
                                        DataTopic::accounts, DataTopic::payments};

// A list entry has no subtotal, round-off or lines; kInvoice below adds them for calls that read a
// whole invoice.
const char *kSummary = R"({"id":"i1","type":"sale","number":"S-1","invoiceDate":"2024-04-01","isCash":false,
    "partyName":"Ravi","total":100,"received":0,"balance":100,"paymentMode":"cash"})";
const char *kInvoice = R"({"id":"i1","type":"sale","number":"S-1","invoiceDate":"2024-04-01","isCash":false,
    "partyName":"Ravi","total":100,"received":0,"balance":100,"paymentMode":"cash","subtotal":100,"roundOff":0,
    "lines":[]})";

// The number S-7 matters: the offline test expects the next number to follow from it.
QJsonObject billBody()
{
    return parse(R"({"type":"sale","number":"S-7","partyId":"p1","lines":[]})").toObject();
}

const std::vector<RepoCase<Repo>> kCases = {
    {"ListWithOpenStart", "GET", "/invoices", "type=sale&from&to=2024-03-31", std::nullopt,
     listOf({kSummary}),
     [](Repo &r) {
         // A missing start date still sends the bare key "from" with no value, while the end date
         // is sent in full.
         const auto list =
             runTask(r.list(QStringLiteral("sale"), std::nullopt, QStringLiteral("2024-03-31")));
         // This stops the check before first(), which must not be called on an empty list.
         ASSERT_EQ(list.size(), 1);
         EXPECT_EQ(list.first().number, QStringLiteral("S-1"));
     }},
    {"UnpaidSendsTheTextTrue", "GET", "/invoices", "type=sale&partyId=p1&unpaid=true", std::nullopt,
     parse("[]"),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.unpaid(QStringLiteral("sale"), QStringLiteral("p1"))).isEmpty());
     }},
    {"Get", "GET", "/invoices/i1", "", std::nullopt, parse(kInvoice),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get(QStringLiteral("i1"))).id, QStringLiteral("i1"));
     }},
    {"NextNumber", "GET", "/invoices/next-number", "type=sale", std::nullopt, parse(R"({"number":"S-8"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.nextNumber(QStringLiteral("sale"))), QStringLiteral("S-8"));
     }},
    {"SaveNewPosts", "POST", "/invoices", "", billBody(), parse(kInvoice),
     [](Repo &r) { EXPECT_EQ(runTask(r.save(std::nullopt, billBody())).id, QStringLiteral("i1")); },
     kDocumentTopics},
    {"SaveChangedPuts", "PUT", "/invoices/i1", "", billBody(), parse(kInvoice),
     [](Repo &r) { runTask(r.save(QStringLiteral("i1"), billBody())); }, kDocumentTopics},
    {"SaveQueuedWhenTheServerAnswers", "POST", "/invoices", "", billBody(), parse(kInvoice),
     [](Repo &r) {
         // Offline, this call queues the bill and throws QueuedOffline, as a test below shows, so
         // the row sets offlineFails to false.
         EXPECT_EQ(runTask(r.saveQueued(billBody(), QStringLiteral("Bill S-7"))).id, QStringLiteral("i1"));
     },
     kDocumentTopics, /*offlineFails=*/false},
    {"Delete", "DELETE", "/invoices/i1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("i1"))); }, kDocumentTopics},
};

ORVANE_REPOSITORY_TABLE(InvoicesTable, kCases);

// GoogleTest builds a new fixture for each test, so requests, topics and the queue do not carry
// over from one to the next.
class InvoicesRepositoryTest : public ::testing::Test
{
protected:
    Harness h;
};

TEST_F(InvoicesRepositoryTest, QueuedBillIsPostedWithAnIdempotencyKey)
{
    h.service.on("POST", QStringLiteral("/invoices"), FakeAnswer::json(parse(kInvoice)));
    Repo repo(h.api, h.bus);
    runTask(repo.saveQueued(billBody(), QStringLiteral("Bill S-7")));
    ASSERT_EQ(h.service.requests().size(), 1);
    // Each queued bill needs a key so that a repeated send can be recognised as the same bill;
    // here it is 16 bytes long.
    EXPECT_EQ(h.service.requests().first().header("Idempotency-Key").size(), 16);
}

TEST_F(InvoicesRepositoryTest, BillKeptOfflineAnnouncesNothingAndMovesTheNextNumberOn)
{
    // This is the only test here that signs in, and the only one that leaves a bill in the queue.
    h.signIn();
    Repo repo(h.offline, h.bus);
    EXPECT_THROW(runTask(repo.saveQueued(billBody(), QStringLiteral("Bill S-7"))), QueuedOffline);
    EXPECT_TRUE(h.topics.isEmpty());
    ASSERT_EQ(h.queue.all().size(), 1);
    EXPECT_EQ(h.queue.all().first().label, QStringLiteral("Bill S-7"));
    // There is no server to ask, so the number comes from the queued bill: S-7 is waiting, which
    // makes S-8 the next one.
    EXPECT_EQ(runTask(repo.nextNumber(QStringLiteral("sale"))), QStringLiteral("S-8"));
}

// The missing type is noticed before anything leaves or is stored, so neither the server nor the
// queue ends up holding a bill without one.
TEST_F(InvoicesRepositoryTest, QueuedBodyWithoutTypeFailsBeforeSending)
{
    Repo repo(h.api, h.bus);
    QJsonObject body = billBody();
    body.remove(QStringLiteral("type"));
    EXPECT_ANY_THROW(runTask(repo.saveQueued(body, QStringLiteral("Bill"))));
    EXPECT_TRUE(h.service.requests().isEmpty());
    EXPECT_TRUE(h.queue.all().isEmpty());
}

// Without lines the answer cannot be read as an invoice and save throws, but the topics were
// already sent. An exception from save therefore does not mean that the bill was not stored.
TEST_F(InvoicesRepositoryTest, UnreadableSaveAnswerFailsAfterTheTopicsWentOut)
{
    QJsonObject noLines = parse(kInvoice).toObject();
    noLines.remove(QStringLiteral("lines"));
    h.service.on("POST", QStringLiteral("/invoices"), FakeAnswer::json(noLines));
    Repo repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.save(std::nullopt, billBody())), JsonReadError);
    EXPECT_EQ(h.topics, kDocumentTopics);
}

TEST_F(InvoicesRepositoryTest, ListAnswerOfTheWrongShapeFails)
{
    h.service.on("GET", QStringLiteral("/invoices"), FakeAnswer::json(parse(kSummary)));
    Repo repo(h.api, h.bus);
    // A plain EXPECT_THROW would not do, since the message is built from std::current_exception,
    // which holds the error only inside the catch block.
    try {
        runTask(repo.list(QStringLiteral("sale"), std::nullopt, std::nullopt));
        ADD_FAILURE() << "an object was read as a list";
    } catch (...) {
        EXPECT_FALSE(ApiException::from(std::current_exception()).message().isEmpty());
    }
}

} // namespace invoices_repository_cases
} // namespace orvane::test
