#include "core/api_exception.h"
#include "shared/badge_tone.h"
#include "shared/bank_account_field.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/error_retry.h"
#include "shared/is_wide.h"
#include "shared/notices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// --- notices

TEST(Notices, ANewNoticeReplacesTheShownOne)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    showError(&window, QStringLiteral("First"));
    showError(&window, QStringLiteral("Second"));
    EXPECT_EQ(window.findChildren<QLabel *>(QStringLiteral("orvaneNotice")).size(), 1);
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Second"));

    showError(&window,
              ApiException(QStringLiteral("Invoice number already used"), QStringLiteral("conflict")));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Invoice number already used"));
    showError(&window, std::make_exception_ptr(ApiException(QStringLiteral("Server says no"))));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Server says no"));
    const QString unexpected =
        ApiException::from(std::make_exception_ptr(std::logic_error("boom"))).message();
    showError(&window, std::make_exception_ptr(std::logic_error("boom")));
    EXPECT_EQ(currentNoticeText(&window), unexpected);
    showSuccess(&window, QStringLiteral("Party saved"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Party saved"));
}

// --- confirmation

// Runs `act` on the dialog that opens next.
void onNextDialog(std::function<void(QDialog *)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(ConfirmDelete, EscapeCancelAndConfirm)
{
    onNextDialog([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(
        confirmDelete(nullptr, QStringLiteral("Delete this party?"), QStringLiteral("Delete party")));

    onNextDialog([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click(); });
    EXPECT_FALSE(
        confirmDelete(nullptr, QStringLiteral("Delete this party?"), QStringLiteral("Delete party")));

    QString label;
    onNextDialog([&label](QDialog *d) {
        auto *confirm = d->findChild<QPushButton *>(QStringLiteral("confirmButton"));
        label = confirm->text();
        confirm->click();
    });
    EXPECT_TRUE(confirmDelete(nullptr, QStringLiteral("Send to all customers?"), QStringLiteral("Send"),
                              QStringLiteral("Send")));
    EXPECT_EQ(label, QStringLiteral("Send"));
}

// --- common views and fields

TEST(CommonControls, ErrorRetryAndEmptyState)
{
    int retried = 0;
    ErrorRetry view(QStringLiteral("Could not load"), [&retried] { ++retried; });
    EXPECT_EQ(view.title(), QStringLiteral("Could not load"));
    EXPECT_EQ(view.message(), QStringLiteral("Could not load"));
    view.actionButton()->click();
    EXPECT_EQ(retried, 1);
    ErrorRetry fromError(std::make_exception_ptr(ApiException(QStringLiteral("Session expired"))), {});
    EXPECT_EQ(fromError.message(), QStringLiteral("Session expired"));

    EmptyState bare(QIcon(), QStringLiteral("No parties yet"));
    EXPECT_EQ(bare.message(), QString());
    EXPECT_EQ(bare.actionButton(), nullptr);
}

TEST(CommonControls, BankAccountFieldSelection)
{
    BankAccountField none({}, std::nullopt, {});
    EXPECT_EQ(none.comboBox(), nullptr);
    EXPECT_EQ(none.findChild<QLabel *>()->text(),
              QStringLiteral("Add a bank account under Cash & Bank to track this money."));

    QString chosen;
    BankAccountField field(
        {{QStringLiteral("b1"), QStringLiteral("HDFC")}, {QStringLiteral("b2"), QStringLiteral("SBI")}},
        QStringLiteral("gone"), [&chosen](const QString &id) { chosen = id; });
    ASSERT_NE(field.comboBox(), nullptr);
    EXPECT_EQ(field.selectedId(), std::nullopt) << "an id no longer listed selects nothing";
    Q_EMIT field.comboBox()->activated(1);
    EXPECT_EQ(chosen, QStringLiteral("b2"));
    field.update(
        {{QStringLiteral("b1"), QStringLiteral("HDFC")}, {QStringLiteral("b2"), QStringLiteral("SBI")}},
        QStringLiteral("b1"));
    EXPECT_EQ(field.selectedId(), QStringLiteral("b1"));
}

TEST(CommonControls, DateFieldCancelledPickKeepsTheValue)
{
    int calls = 0;
    DateField field(QStringLiteral("Date"), QStringLiteral("2025-03-05"),
                    [&calls](const QString &) { ++calls; });
    EXPECT_EQ(field.editor()->text(), QStringLiteral("05/03/2025"));
    DateField::setPickerForTests([](QWidget *, const QDate &) { return std::optional<QDate>(); });
    field.openPicker();
    EXPECT_EQ(calls, 0);
    DateField::setPickerForTests(
        [](QWidget *, const QDate &start) { return std::optional<QDate>(start.addDays(1)); });
    field.openPicker();
    DateField::setPickerForTests({});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(field.value(), QStringLiteral("2025-03-06"));
}

TEST(CommonControls, BalanceColourAndWideLayout)
{
    EXPECT_EQ(balanceColor(0.0), QColor(0x6B, 0x72, 0x80));
    EXPECT_EQ(balanceColor(-0.0), QColor(0x6B, 0x72, 0x80));
    EXPECT_EQ(balanceColor(-1), QColor(0xC9, 0x2A, 0x2A));
    EXPECT_EQ(balanceColor(0.01), QColor(0x2B, 0x8A, 0x3E));
    QWidget window;
    window.resize(1000, 500);
    EXPECT_TRUE(isWide(&window));
    window.resize(999, 500);
    EXPECT_FALSE(isWide(&window));
}

} // namespace

#include "shared/list_row.h"

namespace {

TEST(CommonControls, ListRowWrapsActionsOnlyWhenNarrow)
{
    EXPECT_FALSE(ListRow::wrapsAt(720, true));
    EXPECT_TRUE(ListRow::wrapsAt(719, true));
    EXPECT_FALSE(ListRow::wrapsAt(719, false));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row =
        new ListRow(new QLabel(QStringLiteral("A")), QStringLiteral("Asha Traders"), QStringLiteral("Pune"),
                    new QLabel(QStringLiteral("\u20B9 10.00")), {new QPushButton(QStringLiteral("Call"))});
    layout->addWidget(row);
    window.resize(719, 200);
    window.show();
    EXPECT_TRUE(row->wrapped());
    window.resize(720, 200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->wrapped());
}

} // namespace
