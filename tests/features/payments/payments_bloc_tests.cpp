/*
 * Drives PaymentsBloc through its events against canned answers of the loopback service and checks
 * the state it settles in. Each test registers its answers before the first event, since adding
 * PaymentsRequested sets off the load, and then polls the state because answers arrive later
 * through the event loop. Blocs made by the fixture are also put in the rig's list, so the rig
 * closes them when the test ends.
 */
#include "features/payments/payments_bloc.h"
#include "payments_rig.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

class PaymentsBlocTest : public testing::Test
{
protected:
    std::shared_ptr<PaymentsBloc> make()
    {
        auto bloc = std::make_shared<PaymentsBloc>(rig.payments, rig.rig.bus, s("in"));
        rig.opened.append(bloc);
        return bloc;
    }

    test::PaymentsRig rig;
};

TEST_F(PaymentsBlocTest, OnlyTheAnswerForThePeriodFinallyChosenIsShown)
{
    const PeriodRange thisMonth = PeriodRange::of(Period::thisMonth);
    const PeriodRange lastMonth = PeriodRange::of(Period::lastMonth);
    const QString thisQuery = s("type=in&from=") + thisMonth.from + s("&to=") + thisMonth.to;
    // The two delays make the answers cross: last month's takes 400 against 250, so it comes in
    // after the answer that must stay on screen.
    rig.rig.service.on("GET", s("/payments?") + thisQuery,
                       FakeAnswer::json(QJsonArray {test::paymentJson({{s("id"), s("now")}})}).after(250));
    rig.rig.service.on("GET", s("/payments?type=in&from=") + lastMonth.from + s("&to=") + lastMonth.to,
                       FakeAnswer::json(QJsonArray {test::paymentJson({{s("id"), s("then")}})}).after(400));
    auto bloc = make();
    bloc->add(PaymentsRequested {});
    bloc->add(PaymentsPeriodChanged {lastMonth});
    bloc->add(PaymentsPeriodChanged {thisMonth});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    // Let the slower, older answer arrive too.
    ASSERT_TRUE(rig.rig.service.settle());
    ASSERT_EQ(bloc->state().payments.size(), 1);
    EXPECT_EQ(bloc->state().payments[0].id, s("now"));
    EXPECT_EQ(bloc->state().range, thisMonth);
}

TEST_F(PaymentsBlocTest, TotalCountsRupeesOfEveryPaymentAndSearchFiltersRows)
{
    rig.rig.service.on(
        "GET", s("/payments"),
        FakeAnswer::json(QJsonArray {
            test::paymentJson({{s("id"), s("usd")},
                               {s("partyName"), s("Sunrise Traders")},
                               {s("amount"), 100},
                               {s("currencyCode"), s("USD")},
                               {s("exchangeRate"), 83},
                               {s("baseAmount"), 8300}}),
            test::paymentJson({{s("id"), s("inr")}, {s("number"), s("rise-12")}, {s("amount"), 500.25}}),
            test::paymentJson({{s("id"), s("other")}, {s("number"), s("9")}, {s("amount"), 1}})}));
    auto bloc = make();
    bloc->add(PaymentsRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    // The dollar payment counts by its baseAmount, not its amount: 8300 + 500.25 + 1 = 8801.25.
    EXPECT_DOUBLE_EQ(bloc->state().total(), 8801.25);
    // Spaces around the text and letter case must not matter. "rise" is found in the party name
    // "Sunrise Traders" and in the number "rise-12"; the third payment has it in neither.
    bloc->add(PaymentsSearchChanged {s("  RISE ")});
    QStringList ids;
    for (const Payment &p : bloc->state().visible())
        ids << p.id;
    EXPECT_EQ(ids, (QStringList {s("usd"), s("inr")}));
    // The total covers the whole period, so hiding a row by search leaves it alone.
    EXPECT_DOUBLE_EQ(bloc->state().total(), 8801.25);
}

TEST_F(PaymentsBlocTest, FailedDeleteKeepsRowsAndSetsTheMessage)
{
    rig.rig.service.on("GET", s("/payments"), FakeAnswer::json(QJsonArray {test::paymentJson()}));
    // "pay1" is the id paymentJson() gives when none is passed, so this path names the one loaded
    // row.
    rig.rig.service.on("DELETE", s("/payments/pay1"), FakeAnswer::error(422, s("Linked to a closed year")));
    auto bloc = make();
    bloc->add(PaymentsRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    bloc->add(PaymentDeleted {s("pay1")});
    // The status stays success through a refused delete, so it cannot be waited on; errorRev
    // reaching 1 marks the first failure.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().errorRev == 1; }));
    EXPECT_EQ(bloc->state().error, s("Linked to a closed year"));
    EXPECT_EQ(bloc->state().payments.size(), 1);
    EXPECT_EQ(bloc->state().status, LoadStatus::success);
}

} // namespace
} // namespace orvane
