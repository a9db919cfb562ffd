/*
 * Checks PaymentsRepository: listing, numbering, saving and linking payments to an invoice. The
 * table covers the single exchanges, including which amounts survive into the link request. A
 * separate test runs one repository online and another offline over the same stores, to show when
 * a next number may come from the cache.
 */
#include "data/repositories/payments_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace payments_repository_cases {

using Repo = PaymentsRepository;
using PaymentsTable = RepoTable<Repo>;

const char *kPayment = R"({"id":"pay1","type":"in","number":"R-1","partyId":"p1","partyName":"Ravi",
    "paymentDate":"2024-04-02","amount":500,"paymentMode":"cash"})";
// The figures fit together: of the 500 paid, 300 is linked and 200 is free.
const char *kLinkable = R"({"due":300,"payments":[{"paymentId":"pay1","number":"R-1","date":"2024-04-02",
    "amount":500,"free":200,"linked":300}]})";
// A write must announce all four topics in exactly this order, since the recorded list is compared
// as a whole.
const QList<DataTopic> kPaymentTopics {DataTopic::payments, DataTopic::invoices, DataTopic::parties,
                                       DataTopic::accounts};

QJsonObject paymentBody()
{
    return parse(R"({"type":"in","partyId":"p1","amount":500})").toObject();
}

const std::vector<RepoCase<Repo>> kCases = {
    {"ListWithOpenEnd", "GET", "/payments", "type=out&from=2024-04-01&to", std::nullopt, listOf({kPayment}),
     [](Repo &r) {
         // An open end still appears in the query as a bare "to", with neither an equals sign nor
         // a value; leaving it out would fail the comparison.
         EXPECT_EQ(runTask(r.list(QStringLiteral("out"), QStringLiteral("2024-04-01"), std::nullopt)).size(),
                   1);
     }},
    {"Get", "GET", "/payments/pay1", "", std::nullopt, parse(kPayment),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get(QStringLiteral("pay1"))).amount, 500);
     }},
    {"NextNumber", "GET", "/payments/next-number", "type=in", std::nullopt, parse(R"({"number":"R-2"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.nextNumber(QStringLiteral("in"))), QStringLiteral("R-2"));
     }},
    {"SaveNewPosts", "POST", "/payments", "", paymentBody(), parse(kPayment),
     [](Repo &r) { runTask(r.save(std::nullopt, paymentBody())); }, kPaymentTopics},
    {"SaveChangedPuts", "PUT", "/payments/pay1", "", paymentBody(), parse(kPayment),
     [](Repo &r) { runTask(r.save(QStringLiteral("pay1"), paymentBody())); }, kPaymentTopics},
    {"Delete", "DELETE", "/payments/pay1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("pay1"))); }, kPaymentTopics},
    {"Linkable", "GET", "/payments/linkable", "invoiceId=i1", std::nullopt, parse(kLinkable),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.linkable(QStringLiteral("i1"))).payments.size(), 1);
     }},
    {"LinkKeepsOrderAndDropsZeroAmounts", "PUT", "/payments/invoice-links/i1", "",
     parse(R"({"links":[{"paymentId":"pay9","amount":50},{"paymentId":"pay1","amount":250}]})"),
     parse(kLinkable),
     [](Repo &r) {
         // Zero and negative amounts drop out and the rest keep their order: pay9 with 50, then
         // pay1 with 250. The ids are deliberately unsorted, so sorting them by id would fail the
         // row.
         const PaymentsRepository::LinkAmounts amounts {{QStringLiteral("pay9"), 50},
                                                        {QStringLiteral("pay5"), 0},
                                                        {QStringLiteral("pay1"), 250},
                                                        {QStringLiteral("pay3"), -10}};
         EXPECT_EQ(runTask(r.linkToInvoice(QStringLiteral("i1"), amounts)).due, 300);
     },
     kPaymentTopics},
    {"LinkWithEveryAmountZeroSendsAnEmptyList", "PUT", "/payments/invoice-links/i1", "",
     parse(R"({"links":[]})"), parse(kLinkable),
     [](Repo &r) {
         // Filtering leaves no links at all, yet the PUT must still go out with an empty list.
         runTask(r.linkToInvoice(QStringLiteral("i1"), {{QStringLiteral("pay1"), 0}}));
     },
     kPaymentTopics},
};

ORVANE_REPOSITORY_TABLE(PaymentsTable, kCases);

TEST(PaymentsRepositoryOffline, NextNumberComesFromTheCacheOnlyForATypeAskedBefore)
{
    Harness h;
    // Signing in comes before the first request, so the online and the offline call run for the
    // same signed-in user.
    h.signIn();
    h.service.on("GET", QStringLiteral("/payments/next-number"),
                 FakeAnswer::json(parse(R"({"number":"R-2"})")));
    PaymentsRepository online(h.api, h.bus);
    runTask(online.nextNumber(QStringLiteral("in")));
    // Going offline before the write has landed would make the test fail by chance. A count above
    // one signals the write only as long as no more than one key was there before it.
    ASSERT_TRUE(
        waitUntil([&] { return h.prefs.keys().size() > 1; })); // the cache write follows in the background
    // A new repository on the refused client holds nothing from the first one, so the number can
    // only come from the shared stores.
    PaymentsRepository offline(h.offline, h.bus);
    EXPECT_EQ(runTask(offline.nextNumber(QStringLiteral("in"))), QStringLiteral("R-2"));
    // Only "in" was asked online. The type is part of what is looked up, so "out" must fail and
    // not receive R-2.
    EXPECT_THROW(runTask(offline.nextNumber(QStringLiteral("out"))), ApiException);
}

} // namespace payments_repository_cases
} // namespace orvane::test
