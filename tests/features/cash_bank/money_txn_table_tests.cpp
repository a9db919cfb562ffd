/*
 * Checks how money transaction rows are offered, drawn, exported and opened. A row is built as the
 * JSON a server would send and parsed, then handed to the table, to the export or to openMoneyTxn.
 * The opening tests pass in callbacks that record what was opened, with a fake backend answering
 * the payment requests. Expected paths and ids follow from the ids that the row helper makes, so a
 * change there reaches most of the expectations.
 */
#include "data/models/invoice_kind.h"
#include "features/cash_bank/money_txn_export.h"
#include "features/cash_bank/money_txn_model.h"
#include "features/cash_bank/money_txn_table.h"
#include "features/cash_bank/open_money_txn.h"
#include "money_backend.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"
#include "support/drawn_icon.h"
#include "support/run_task.h"

#include <QColor>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

// The id is the source with "-1" added, so row("sale") has the id "sale-1". The paths expected
// below, such as "/sale-invoices/sale-1/edit", rely on it.
MoneyTxn row(const QString &source, double amount = 100, const QString &date = QStringLiteral("2026-05-01"))
{
    return MoneyTxn::fromJson(
        MoneyBackend::txn(source, QString(source + QStringLiteral("-1")), amount, date));
}

// ---- what a row of each source offers ----

struct SourceCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold no
    // spaces or punctuation.
    const char *name;
    QString source;
    // Whether the table is given a delete callback. It decides between Edit with Delete and no
    // actions at all for an adjustment.
    bool withDelete;
    QStringList actions;
    // Empty for a row that has no editor path of its own, even if it offers Open, as a payment
    // does.
    QString location;
};

class RowActions : public testing::TestWithParam<SourceCase>
{ };

TEST_P(RowActions, FollowTheSource)
{
    // Declared before the table, so the table is destroyed first and the window never deletes a
    // child that lives on the stack.
    QWidget window;
    window.resize(1400, 800);
    // The table starts without rows because actionsOf is handed the row to judge. The callback
    // does nothing: its presence is what counts.
    MoneyTxnTable table({}, MoneyTxnLinks {},
                        GetParam().withDelete ? MoneyTxnTable::DeleteAdjustment([](const MoneyTxn &) {})
                                              : MoneyTxnTable::DeleteAdjustment(),
                        std::nullopt, &window);
    const MoneyTxn txn = row(GetParam().source);
    EXPECT_EQ(table.actionsOf(txn), GetParam().actions);
    EXPECT_EQ(moneyTxnLocation(txn), GetParam().location);
}

// The two adjustment cases differ in the callback alone: with it the row offers Edit and Delete,
// without it nothing. The opening case has the callback and still expects no actions.
std::vector<SourceCase> sourceCases()
{
    std::vector<SourceCase> cases {
        {"Sale",
         QStringLiteral("sale"),
         false,
         {QStringLiteral("Open")},
         QStringLiteral("/sale-invoices/sale-1/edit")},
        {"Expense",
         QStringLiteral("expense"),
         false,
         {QStringLiteral("Open")},
         QStringLiteral("/expenses/expense-1/edit")},
        {"PaymentIn", QStringLiteral("payment_in"), true, {QStringLiteral("Open")}, QString()},
        {"PaymentOut", QStringLiteral("payment_out"), false, {QStringLiteral("Open")}, QString()},
        {"AdjustmentOnCash",
         QStringLiteral("adjustment"),
         true,
         {QStringLiteral("Edit"), QStringLiteral("Delete")},
         QString()},
        {"AdjustmentOnCheques", QStringLiteral("adjustment"), false, {}, QString()},
        {"Opening", QStringLiteral("opening"), true, {}, QString()},
        {"Loan", QStringLiteral("loan"), true, {QStringLiteral("Open")}, QString()},
        {"Journal", QStringLiteral("journal"), false, {QStringLiteral("Open")}, QString()},
    };
    return cases;
}

// Names the cases by their text instead of their index, as in
// Cases/RowActions.FollowTheSource/Sale.
INSTANTIATE_TEST_SUITE_P(Cases, RowActions, testing::ValuesIn(sourceCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RowActionsOfDocuments, EveryDocumentKindOpensItsEditor)
{
    // The kind's type serves as the row's source, and its route as the start of the expected path.
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        const MoneyTxn txn = row(kind.type);
        EXPECT_TRUE(canOpenMoneyTxn(txn)) << kind.type.toStdString();
        EXPECT_EQ(moneyTxnLocation(txn),
                  QString(kind.route + QStringLiteral("/") + txn.id + QStringLiteral("/edit")));
    }
    // Keeps the loop above from passing on an empty or shortened list. Adding a kind means raising
    // this number.
    EXPECT_EQ(InvoiceKind::all().size(), 9);
}

// ---- the wide table ----

TEST(MoneyTable, ShowsMoneyWithoutSignInColourAndSortsBySignedAmount)
{
    QWidget window;
    window.resize(1400, 800);
    // The amounts are chosen to tell two orders apart: by sign they run -250, 0, 40, but by size
    // 0, 40, 250. The expense comes first only if the sign counts.
    MoneyTxnTable table({row(QStringLiteral("sale"), 0, QStringLiteral("2026-05-03")),
                         row(QStringLiteral("expense"), -250, QStringLiteral("2026-05-01")),
                         row(QStringLiteral("payment_in"), 40, QStringLiteral("2026-05-02"))},
                        MoneyTxnLinks {}, {}, std::nullopt, &window);
    ASSERT_NE(table.table(), nullptr);
    TableRowsModel *shown = table.table()->model();
    // Newest first at the start.
    EXPECT_EQ(shown->index(0, MoneyTxnModel::date).data().toString(), QStringLiteral("03/05/2026"));
    table.table()->viewState().sort(MoneyTxnModel::amount);
    // Polls for the sorted row, so the colours below are read after the new order has reached the
    // model.
    ASSERT_TRUE(test::waitUntil([&] {
        return shown->index(0, MoneyTxnModel::amount).data().toString() == QStringLiteral("₹ 250.00");
    }));
    // Red is the sole mark of money going out, as the text has no minus. The second row is the
    // sale of 0, which is drawn in green like money coming in.
    EXPECT_EQ(shown->index(0, MoneyTxnModel::amount).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0xC92A2A));
    EXPECT_EQ(shown->index(1, MoneyTxnModel::amount).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0x2B8A3E));
}

// Measured as drawn in a 1280 by 720 window beside the sidebar, with the program's style sheet.
TEST(MoneyTable, HandMadeRowsDrawTheirActionsAsLargeAsTheOpenAction)
{
    const test::ProgramLook look;
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    // The left margin takes the sidebar's place and leaves the table 1280 - 270 - 8 = 1002 pixels.
    layout->setContentsMargins(270, 0, 8, 0);
    // The sale brings the Open button, and the adjustment with a delete callback brings Edit and
    // Delete, so one table shows all three.
    auto *table = new MoneyTxnTable(
        {row(QStringLiteral("sale")), row(QStringLiteral("adjustment"))}, MoneyTxnLinks {},
        [](const MoneyTxn &) {}, std::nullopt, &window);
    layout->addWidget(table);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Gives the shorter side of the button's drawn size, or 0 if there is no button with that
    // object name.
    const auto drawn = [&](const char *name) {
        auto *button = window.findChild<QToolButton *>(QString::fromLatin1(name));
        if (!button)
            return 0;
        const QSize size = test::shownSize(button);
        return std::min(size.width(), size.height());
    };
    const int open = drawn("Open");
    const int edit = drawn("Edit");
    const int remove = drawn("Delete");
    // Needed before the comparisons: with Open missing, open would be 0 and any size would pass
    // them.
    ASSERT_GE(open, 12);
    // Whole-number arithmetic: an Open of 16 pixels asks for at least 16 * 3 / 4 = 12.
    EXPECT_GE(edit, open * 3 / 4);
    EXPECT_GE(remove, open * 3 / 4);
}

TEST(MoneyTable, ExportKeepsTheListOrderAndSigns)
{
    QList<MoneyTxn> txns {row(QStringLiteral("sale"), 0, QStringLiteral("2026-05-03")),
                          row(QStringLiteral("expense"), -250, QStringLiteral("2026-05-01"))};
    // Gives the Number column, index 3, a known value to look for.
    txns[1].number = QStringLiteral("EX-7");
    const TableExport out = moneyTxnExport(QStringLiteral("HDFC / Main transactions"), txns);
    EXPECT_EQ(out.headers,
              (QStringList {QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Name"),
                            QStringLiteral("Number"), QStringLiteral("Mode"), QStringLiteral("Amount")}));
    ASSERT_EQ(out.rows.size(), 2);
    EXPECT_EQ(out.rows[0][0].toString(), QStringLiteral("03/05/2026"));
    EXPECT_EQ(out.rows[1][3].toString(), QStringLiteral("EX-7"));
    // The export keeps the signed number, whereas the table shows the same kind of amount as "₹
    // 250.00" in red.
    EXPECT_EQ(out.rows[1][5].toDouble(), -250);
    // The file is named from a safe stem: a "/" in an account's name cannot reach another folder.
    EXPECT_EQ(out.fileBase(), QStringLiteral("hdfc-main-transactions"));
}

// ---- opening a payment's row ----

TEST(OpenMoneyTxn, ADeletedPaymentShowsTheNotFoundMessage)
{
    MoneyBackend backend;
    backend.service.on("GET", QStringLiteral("/payments/payment_in-1"), FakeAnswer::bare(404));
    QWidget screen;
    screen.show();
    bool opened = false;
    MoneyTxnLinks links;
    links.payments = &backend.payments;
    links.openPayment = [&](QWidget *, const Payment &) {
        opened = true;
    };
    // Runs the task to its end, so the notice is already on the screen when it is read.
    test::runTask(openMoneyTxn(QPointer<QWidget>(&screen), row(QStringLiteral("payment_in")), links));
    EXPECT_FALSE(opened);
    EXPECT_EQ(currentNoticeText(&screen),
              QStringLiteral("That could not be found. It may have been deleted."));
}

TEST(OpenMoneyTxn, AClosedScreenOpensNothing)
{
    MoneyBackend backend;
    // The answer comes after 200 ms, which keeps the payment from arriving before the screen is
    // destroyed below.
    backend.service.on(
        "GET", QStringLiteral("/payments/payment_out-1"),
        FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("payment_out-1")},
                                      {QStringLiteral("type"), QStringLiteral("out")},
                                      {QStringLiteral("number"), QStringLiteral("PO-1")},
                                      {QStringLiteral("partyId"), QStringLiteral("p")},
                                      {QStringLiteral("partyName"), QStringLiteral("Patel")},
                                      {QStringLiteral("paymentDate"), QStringLiteral("2026-05-01")},
                                      {QStringLiteral("amount"), 10},
                                      {QStringLiteral("paymentMode"), QStringLiteral("cash")}})
            .after(200));
    auto screen = std::make_unique<QWidget>();
    bool opened = false;
    MoneyTxnLinks links;
    links.payments = &backend.payments;
    links.openPayment = [&](QWidget *, const Payment &) {
        opened = true;
    };
    auto task = openMoneyTxn(QPointer<QWidget>(screen.get()), row(QStringLiteral("payment_out")), links);
    // The screen goes while the task is still held. The QPointer turns null with it, and that is
    // how the task can tell.
    screen.reset();
    test::runTask(std::move(task));
    EXPECT_FALSE(opened);

    // The same row and answer with a living screen do open the payment, which shows that the
    // closed screen was what stopped the first attempt.
    QWidget shown;
    test::runTask(openMoneyTxn(QPointer<QWidget>(&shown), row(QStringLiteral("payment_out")), links));
    EXPECT_TRUE(opened);
}

// A journal's row opens its entry; a loan's row, its own or a repayment's, opens the loan it belongs to.
TEST(OpenMoneyTxn, JournalAndLoanRowsOpenTheirRecord)
{
    QWidget screen;
    // Both callbacks write to this one list, so it records which of them was used as well as the
    // order.
    QStringList opened;
    MoneyTxnLinks links;
    links.push = [&](const QString &location) {
        opened << location;
    };
    links.openJournal = [&](QWidget *, const QString &id) {
        opened << QStringLiteral("journal ") + id;
    };
    // The repayment's own id, "t/9", differs from its loan's, so the expected path shows which of
    // the two was used.
    QJsonObject repayment = MoneyBackend::txn(QStringLiteral("loan"), QStringLiteral("t/9"), -500);
    // The space must be encoded in the query: "L 1" becomes "open=L%201".
    repayment.insert(QStringLiteral("loanAccountId"), QStringLiteral("L 1"));
    const MoneyTxn rows[] = {row(QStringLiteral("journal")), row(QStringLiteral("loan")),
                             MoneyTxn::fromJson(repayment)};
    for (const MoneyTxn &txn : rows)
        test::runTask(openMoneyTxn(QPointer<QWidget>(&screen), txn, links));
    // The plain loan row names no loan account here and is opened by its own id, "loan-1".
    EXPECT_EQ(opened,
              (QStringList {QStringLiteral("journal journal-1"), QStringLiteral("/loan-accounts?open=loan-1"),
                            QStringLiteral("/loan-accounts?open=L%201")}));
}

} // namespace
} // namespace orvane
