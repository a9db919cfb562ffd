/*
 * Checks how payments with money left over are linked to one document, first through
 * LinkPaymentsCubit alone and then through the dialog that shows its state. A test scripts the
 * fake service's answers, loads, changes the amounts by typing or by filling, and then reads the
 * state or the PUT request back. The answers have to be registered before the load or save that
 * asks for them. In the state an amount is text keyed by payment id, while the request carries it
 * as a number.
 */
#include "features/payments/link_payments_cubit.h"
#include "features/payments/link_payments_dialog.h"
#include "payments_rig.h"
#include "support/escape_asks.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// The amount is built as free plus linked, so linkable("r1", 300, 250) is a payment of 550. The
// number is the id in capitals, which is why the messages below speak of "R1" and "R2".
QJsonObject linkable(const QString &id, double free, double linked = 0)
{
    return {{s("paymentId"), id},         {s("number"), id.toUpper()}, {s("date"), s("2026-05-01")},
            {s("amount"), free + linked}, {s("free"), free},           {s("linked"), linked}};
}

class LinkPaymentsTest : public testing::Test
{
protected:
    // Runs the load to its end, so the caller gets a cubit whose amounts are already in place. The
    // status is checked with EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    std::shared_ptr<LinkPaymentsCubit> loaded(double due, const QJsonArray &payments)
    {
        rig.rig.service.on("GET", s("/payments/linkable"),
                           FakeAnswer::json(QJsonObject {{s("due"), due}, {s("payments"), payments}}));
        // The answer to a save is the same whatever was sent, so tests of a save look at the
        // request instead.
        rig.rig.service.on("PUT", s("/payments/invoice-links/d1"),
                           FakeAnswer::json(QJsonObject {{s("due"), 0}, {s("payments"), QJsonArray()}}));
        auto cubit = std::make_shared<LinkPaymentsCubit>(rig.payments, s("d1"));
        rig.opened.append(cubit);
        test::runTask(cubit->load());
        EXPECT_EQ(cubit->state().status, LoadStatus::success);
        return cubit;
    }

    // gtest builds a new fixture for each test and each parameter case, so every one starts with
    // its own rig.
    test::PaymentsRig rig;
};

struct FillCase
{
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // letters and digits.
    const char *name;
    double due;
    // The first entry becomes payment r1, the second r2.
    QList<double> free;
    // A payment that gets nothing is absent from the map, not present with "0".
    QMap<QString, QString> expected;
};

class Fill : public LinkPaymentsTest, public testing::WithParamInterface<FillCase>
{ };

TEST_P(Fill, CoversTheDueInListOrder)
{
    QJsonArray payments;
    // The second payment starts with 50 linked, so fill() has an earlier amount to replace and not
    // just empty entries.
    for (int i = 0; i < GetParam().free.size(); ++i)
        payments.append(linkable(s("r") + QString::number(i + 1), GetParam().free[i], i == 1 ? 50 : 0));
    auto cubit = loaded(GetParam().due, payments);
    // Only r2 has an entry after the load: a linked amount of 0 gives none.
    EXPECT_EQ(cubit->state().amounts, (QMap<QString, QString> {{s("r2"), s("50")}}));
    cubit->fill();
    EXPECT_EQ(cubit->state().amounts, GetParam().expected);
}

// With 1000 due, r1 gives its whole 600 and r2 the remaining 400 of its 700. With 300 due, r1
// covers it all and the 50 on r2 goes away. Fractions of a paisa are cut before the rest is worked
// out: 33.333 counts as 33.33, and 100.5 less 33.33 leaves 67.17.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fill,
    testing::Values(FillCase {"TwoPayments", 1000, {600, 700}, {{s("r1"), s("600")}, {s("r2"), s("400")}}},
                    FillCase {"FirstIsEnough", 300, {500, 200}, {{s("r1"), s("300")}}},
                    FillCase {"Paise", 100.5, {33.333, 100}, {{s("r1"), s("33.33")}, {s("r2"), s("67.17")}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProblemCase
{
    const char *name;
    QString first;
    QString second;
    // No value means that saving is allowed, so this also decides whether a PUT is expected.
    std::optional<QString> problem;
};

class Problem : public LinkPaymentsTest, public testing::WithParamInterface<ProblemCase>
{ };

// Due 1,000; R1 has 1,200 free, R2 600.
TEST_P(Problem, BlocksSaving)
{
    auto cubit = loaded(1000, {linkable(s("r1"), 1200), linkable(s("r2"), 600)});
    cubit->amountChanged(s("r1"), GetParam().first);
    cubit->amountChanged(s("r2"), GetParam().second);
    EXPECT_EQ(cubit->state().problem(), GetParam().problem);
    // Called even when there is a problem, to show that save() itself holds the request back and
    // does not rely on a disabled button.
    test::runTask(cubit->save());
    EXPECT_EQ(rig.rig.service.requestsTo("PUT", s("/payments/invoice-links/d1")).size(),
              GetParam().problem ? 0 : 1);
}

// "Fine" adds up to exactly 1000 once the spaces are ignored. 1,100 and -200 total 900, below the
// due, so only the check of each entry can catch them. 300.004 counts as 300.00 and still fits,
// while 300.01 brings the total to 1000.01. 100 and 700 stay within the due, but R2 has just 600
// free.
INSTANTIATE_TEST_SUITE_P(
    Cases, Problem,
    testing::Values(
        ProblemCase {"Fine", s("400"), s(" 600 "), std::nullopt},
        ProblemCase {"NegativeHidesExcess", s("1,100"), s("-200"), s("Receipt R2: enter a valid amount.")},
        ProblemCase {"NotANumber", s("abc"), QString(), s("Receipt R1: enter a valid amount.")},
        ProblemCase {"MoreThanDue", s("700"), s("300.004"), std::nullopt},
        ProblemCase {"Excess", s("700"), s("300.01"), s("That is ₹ 0.01 more than is left to pay.")},
        ProblemCase {"AboveFree", s("100"), s("700"), s("Receipt R2 only has ₹ 600.00 free.")}),
    [](const auto &info) { return std::string(info.param.name); });

// A blank entry and a "0" are both left out of the request. r1 came from the load with 250 linked,
// so clearing it shows up only as its absence from the set.
TEST_F(LinkPaymentsTest, SaveSendsTheCompleteSetAndLeavesClearedOnesOut)
{
    auto cubit = loaded(1000, {linkable(s("r1"), 300, 250), linkable(s("r2"), 600), linkable(s("r3"), 100)});
    cubit->amountChanged(s("r1"), QString());
    cubit->amountChanged(s("r2"), s("33.333"));
    cubit->amountChanged(s("r3"), s("0"));
    test::runTask(cubit->save());
    EXPECT_TRUE(cubit->state().saved);
    const auto sent = rig.rig.service.requestsTo("PUT", s("/payments/invoice-links/d1"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json().toObject().value(s("links")).toArray(),
              (QJsonArray {QJsonObject {{s("paymentId"), s("r2")}, {s("amount"), 33.33}}}));
}

TEST_F(LinkPaymentsTest, LoadFailureShowsTheMessage)
{
    // The cubit is built by hand here because loaded() scripts a good answer and expects success.
    rig.rig.service.on("GET", s("/payments/linkable"), FakeAnswer::error(404, s("No such document")));
    auto cubit = std::make_shared<LinkPaymentsCubit>(rig.payments, s("d1"));
    rig.opened.append(cubit);
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, s("No such document"));
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// Adds nothing to the fixture, but gives the dialog tests a suite name of their own.
class LinkPaymentsDialogTest : public LinkPaymentsTest
{ };

TEST_F(LinkPaymentsDialogTest, FillThenSaveClosesAndABadEntryDisablesSave)
{
    rig.rig.service.on(
        "GET", s("/payments/linkable"),
        FakeAnswer::json(QJsonObject {
            {s("due"), 1000}, {s("payments"), QJsonArray {linkable(s("r1"), 600), linkable(s("r2"), 700)}}}));
    rig.rig.service.on("PUT", s("/payments/invoice-links/d1"),
                       FakeAnswer::json(QJsonObject {{s("due"), 0}, {s("payments"), QJsonArray()}}));
    QWidget page;
    page.show();
    // A QPointer turns null if the dialog is deleted on closing, so the wait at the end can ask
    // about it either way.
    QPointer<LinkPaymentsDialog> dialog =
        showLinkPaymentsDialog(&page, rig.payments, s("d1"), s("Link payments"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->cubit().state().status == LoadStatus::success; }));
    QTest::keyClicks(dialog->linkBox(s("r1")), s("abc"));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->problemLabel()->text(), s("Receipt R1: enter a valid amount."));
    // Filling replaces the bad text too: r1 gets 600 and r2 the other 400 of the 1000 due, which
    // leaves 0.00.
    dialog->fillButton()->click();
    EXPECT_EQ(dialog->linkBox(s("r1"))->text(), s("600"));
    EXPECT_EQ(dialog->linkBox(s("r2"))->text(), s("400"));
    EXPECT_TRUE(dialog->summary()->text().endsWith(s("Left: ₹ 0.00")));
    // A disabled button ignores click(), so without this check a failure would show only as a wait
    // that runs out.
    ASSERT_TRUE(dialog->saveButton()->isEnabled());
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_EQ(rig.rig.service.requestsTo("PUT", s("/payments/invoice-links/d1")).size(), 1);
}

// Escape on amounts typed against the payments asks before dropping them; an untouched dialog closes at once.
TEST_F(LinkPaymentsDialogTest, EscapeAsksOnlyAfterAnAmountWasTyped)
{
    rig.rig.service.on("GET", s("/payments/linkable"),
                       FakeAnswer::json(QJsonObject {{s("due"), 1000},
                                                     {s("payments"), QJsonArray {linkable(s("r1"), 600)}}}));
    QWidget page;
    page.show();
    // The helper is given a way to open a loaded dialog, the box to type into and the text to
    // type.
    test::expectEscapeAsksOnlyAfterTyping(
        {[&]() -> QDialog * {
             auto *dialog = showLinkPaymentsDialog(&page, rig.payments, s("d1"), s("Link payments"));
             EXPECT_TRUE(
                 test::waitUntil([&] { return dialog->cubit().state().status == LoadStatus::success; }));
             return dialog;
         },
         [](QDialog *d) { return static_cast<LinkPaymentsDialog *>(d)->linkBox(s("r1")); }, s("250")});
}

// A key pressed while the payments load is no change: the amounts already linked that the load shows are
// what the dialog starts from, and Escape closes it at once.
TEST_F(LinkPaymentsDialogTest, AKeyWhileLoadingIsNoChangeToAskAbout)
{
    // The answer stays with the service until release(), which keeps the dialog loading while the
    // key is pressed.
    rig.rig.service.on(
        "GET", s("/payments/linkable"),
        FakeAnswer::json(
            QJsonObject {{s("due"), 1000}, {s("payments"), QJsonArray {linkable(s("r1"), 600, 300)}}})
            .heldBack());
    QWidget page;
    page.show();
    QPointer<LinkPaymentsDialog> dialog =
        showLinkPaymentsDialog(&page, rig.payments, s("d1"), s("Link payments"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Tab);
    ASSERT_TRUE(rig.rig.service.release());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->cubit().state().status == LoadStatus::success; }));
    // The load itself puts 300 into the box, and that must not count as typing.
    ASSERT_EQ(dialog->linkBox(s("r1"))->text(), s("300"));
    test::pressEscape(dialog);
    EXPECT_EQ(test::discardQuestion(dialog), nullptr) << "asked about amounts the user did not change";
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
}

} // namespace
} // namespace orvane
