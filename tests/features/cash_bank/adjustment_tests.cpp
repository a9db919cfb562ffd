/*
 * Tests cash and bank adjustments at three levels: the form cubit alone, its static title rule,
 * and the dialog worked by clicks and keys. The fixture scripts a list of two accounts and an
 * accepted save, and a test replaces an answer by scripting the same path again before it is
 * needed. A cubit or dialog loads the accounts, then takes the kind, accounts and amount, and
 * checks them before it sends anything. So tests wait for the load, act, and then compare the
 * cubit's state and the notice shown with the requests that reached the service.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/cash_bank/adjustment_dialog.h"
#include "features/cash_bank/adjustment_form_cubit.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "money_backend.h"
#include "shared/design/app_colors.h"
#include "shared/design/theme_follow.h"
#include "shared/notices.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

// Account `a` must stay first: the transfer made from the keys alone takes the first entry of the
// list and expects it to be `a`.
QJsonArray twoAccounts()
{
    return QJsonArray {MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"), 1000),
                       MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI"), 50)};
}

class AdjustmentTest : public testing::Test
{
protected:
    // These are defaults. Scripting the same method and path again in a test takes their place, as
    // the load failure and the refused save do.
    AdjustmentTest()
    {
        backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(twoAccounts()));
        backend.service.on("POST", QStringLiteral("/fund-adjustments"),
                           FakeAnswer::json(QJsonObject {}, 201));
    }

    // Runs the load to its end, so the accounts are there when a test starts choosing. The cubit
    // is also kept in `cubits`, to be closed when the fixture goes.
    std::shared_ptr<AdjustmentFormCubit> loadedCubit(QStringList kinds)
    {
        auto cubit = std::make_shared<AdjustmentFormCubit>(backend.cashBank, std::move(kinds));
        test::runTask(cubit->load());
        cubits << cubit;
        return cubit;
    }
    // Closing here also covers a test that a failed ASSERT ends early, and it happens while the
    // backend is still alive.
    ~AdjustmentTest() override
    {
        for (auto &c : cubits)
            c->close();
    }

    // Declared before `cubits` and so destroyed after it, because the cubits were built on its
    // cashBank.
    MoneyBackend backend;
    QList<std::shared_ptr<AdjustmentFormCubit>> cubits;
};

// ---- the account checks, first failing one wins, nothing sent ----

struct CheckCase
{
    const char *name;
    // nullopt stands for an account that has not been chosen.
    std::optional<QString> from;
    std::optional<QString> to;
    QString message;
};

class TransferChecks : public AdjustmentTest, public testing::WithParamInterface<CheckCase>
{ };

TEST_P(TransferChecks, RefuseBeforeSending)
{
    auto cubit = loadedCubit({QStringLiteral("bank_to_bank")});
    cubit->bankAccountChanged(GetParam().from);
    cubit->toBankAccountChanged(GetParam().to);
    // The amount is a good one, so a refusal can come only from the accounts.
    test::runTask(cubit->submit(100, QString()));
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, GetParam().message);
    // The message alone could also come from a server's answer; the missing request shows that the
    // cubit refused by itself.
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty());
}

// The rows fix the order of the checks. With neither account chosen the message is about the
// destination, so that comes first; with `b` as destination it is about the source; only with both
// chosen are they compared.
INSTANTIATE_TEST_SUITE_P(Cases, TransferChecks,
                         testing::Values(CheckCase {"NoAccounts", std::nullopt, std::nullopt,
                                                    QStringLiteral("Select the account to transfer to.")},
                                         CheckCase {"OnlyTo", std::nullopt, QStringLiteral("b"),
                                                    QStringLiteral("Select a bank account.")},
                                         CheckCase {"SameTwice", QStringLiteral("a"), QStringLiteral("a"),
                                                    QStringLiteral("Choose two different accounts.")}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the body sends only the accounts the kind needs ----

struct AdjustmentBodyCase
{
    const char *name;
    QStringList kinds; // the last one is chosen when sending
    // Null here means that the key is sent with a null value. A key left out would read as
    // undefined, which is not equal to null, so the test tells the two apart.
    QJsonValue bank;
    QJsonValue to;
};

class AdjustmentBody : public AdjustmentTest, public testing::WithParamInterface<AdjustmentBodyCase>
{ };

TEST_P(AdjustmentBody, NullsWhatTheKindDoesNotUse)
{
    auto cubit = loadedCubit(allAdjustmentKinds());
    // Accounts chosen under an earlier kind stay in the state.
    cubit->kindChanged(QStringLiteral("bank_to_bank"));
    cubit->bankAccountChanged(QStringLiteral("a"));
    cubit->toBankAccountChanged(QStringLiteral("b"));
    // The state holds `a` and `b` at this point. For cash_add both must go out as null, for
    // bank_add `a` is sent and the destination is null, and for bank_to_bank both are sent.
    for (const QString &kind : GetParam().kinds)
        cubit->kindChanged(kind);
    test::runTask(cubit->submit(1500, QStringLiteral("  till  ")));
    ASSERT_EQ(cubit->state().status, SubmitStatus::success);
    const auto sent = backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().json().toObject();
    EXPECT_EQ(body.value(QStringLiteral("kind")).toString(), GetParam().kinds.last());
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")), GetParam().bank);
    EXPECT_EQ(body.value(QStringLiteral("toBankAccountId")), GetParam().to);
    EXPECT_EQ(body.value(QStringLiteral("amount")).toDouble(), 1500);
    // The spaces around the typed text are cut off before sending.
    EXPECT_EQ(body.value(QStringLiteral("description")).toString(), QStringLiteral("till"));
    // The five keys read above and one more. The count makes the test fail when a field is added
    // to the body or dropped from it.
    EXPECT_EQ(body.keys().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustmentBody,
    testing::Values(
        AdjustmentBodyCase {"CashAdd", {QStringLiteral("cash_add")}, QJsonValue::Null, QJsonValue::Null},
        AdjustmentBodyCase {
            "TransferThenIncrease", {QStringLiteral("bank_add")}, QStringLiteral("a"), QJsonValue::Null},
        AdjustmentBodyCase {
            "Transfer", {QStringLiteral("bank_to_bank")}, QStringLiteral("a"), QStringLiteral("b")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdjustmentTest, EditingLoadsTheStoredAdjustmentAndPuts)
{
    backend.service.on(
        "GET", QStringLiteral("/fund-adjustments/x1"),
        FakeAnswer::json(QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_to_bank")},
                                      {QStringLiteral("date"), QStringLiteral("2026-05-02")},
                                      {QStringLiteral("amount"), 12.5},
                                      {QStringLiteral("bankAccountId"), QStringLiteral("b")}}));
    backend.service.on("PUT", QStringLiteral("/fund-adjustments/x1"), FakeAnswer::json(QJsonObject {}));
    // The id given last makes this an edit: load() fetches that adjustment as well, and submit()
    // sends a PUT to its path instead of a POST.
    auto cubit = std::make_shared<AdjustmentFormCubit>(backend.cashBank, allAdjustmentKinds(), std::nullopt,
                                                       QStringLiteral("x1"));
    // Not made by loadedCubit(), which takes no id, so it is added by hand for the destructor to
    // close.
    cubits << cubit;
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().kind, QStringLiteral("cash_to_bank"));
    EXPECT_EQ(cubit->state().bankAccountId, QStringLiteral("b"));
    EXPECT_EQ(cubit->state().initialAmount, 12.5);
    // The stored adjustment above has no description, and that must read as empty text.
    EXPECT_EQ(cubit->state().initialDescription, QString());
    // No account is chosen here: the `b` that came with the load has to be enough for the save.
    test::runTask(cubit->submit(20, QString()));
    EXPECT_EQ(backend.service.requestsTo("PUT", QStringLiteral("/fund-adjustments/x1")).size(), 1);
}

// ---- the title ----

struct TitleCase
{
    const char *name;
    QStringList kinds;
    bool editing;
    QString kind;
    QString title;
};

// title() is static and needs neither a backend nor a cubit, so this does not build on
// AdjustmentTest.
class AdjustmentTitle : public testing::TestWithParam<TitleCase>
{ };

TEST_P(AdjustmentTitle, FollowsTheOfferAndTheKind)
{
    EXPECT_EQ(AdjustmentFormCubit::title(GetParam().kinds, GetParam().editing, GetParam().kind),
              GetParam().title);
}

// For a new adjustment the title follows the kinds on offer: adding cash_to_bank to the offer
// gives the general title, though cash_add is still the chosen kind. When editing it follows the
// kind itself, and a kind it does not know, such as `odd`, gets the plain "Edit Adjustment".
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustmentTitle,
    testing::Values(TitleCase {"CashOnly", cashAdjustmentKinds(), false, QStringLiteral("cash_add"),
                               QStringLiteral("Adjust Cash")},
                    TitleCase {"CashToBankIsNotCashOnly",
                               {QStringLiteral("cash_add"), QStringLiteral("cash_to_bank")},
                               false,
                               QStringLiteral("cash_add"),
                               QStringLiteral("Deposit / Withdraw / Transfer")},
                    TitleCase {"BankMenu", bankAdjustmentKinds(), false, QStringLiteral("bank_add"),
                               QStringLiteral("Deposit / Withdraw / Transfer")},
                    TitleCase {"EditFollowsKind", allAdjustmentKinds(), true, QStringLiteral("bank_reduce"),
                               QStringLiteral("Edit Reduce Bank Balance")},
                    TitleCase {"EditUnknownKind", allAdjustmentKinds(), true, QStringLiteral("odd"),
                               QStringLiteral("Edit Adjustment")}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the dialog ----

TEST_F(AdjustmentTest, ALoadFailureKeepsSaveOff)
{
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       FakeAnswer::error(500, QStringLiteral("Down")));
    QWidget page;
    page.resize(1200, 800);
    page.show();
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, cashAdjustmentKinds());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::failure; }));
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // A valid amount rules out the amount check as the reason why nothing is sent.
    dialog->amountBox()->setText(QStringLiteral("100"));
    // Called directly because a disabled button ignores clicks: save() itself must also refuse
    // while the accounts are not loaded.
    dialog->save();
    // Lets requests under way finish first, so that a POST still on its way is not missed by the
    // next check.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty());
}

TEST_F(AdjustmentTest, TheInitialKindCountsBeforeTheLoadAndThePassedAccountShowsAfterIt)
{
    // The delay makes the loading state last long enough to be looked at.
    backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(twoAccounts()).after(200));
    QWidget page;
    page.show();
    AdjustmentDialogOptions options;
    options.initialKind = QStringLiteral("cash_to_bank");
    options.bankAccountId = QStringLiteral("b");
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, bankAdjustmentKinds(), options);
    EXPECT_EQ(dialog->holder().state().loadStatus, LoadStatus::loading);
    EXPECT_EQ(dialog->holder().state().kind, QStringLiteral("cash_to_bank"));
    EXPECT_EQ(dialog->kindBox()->currentText(), QStringLiteral("Cash to Bank Transfer"));
    // In a cash_to_bank transfer the bank account receives the money, so its box is named as the
    // destination, although its value is sent as bankAccountId.
    EXPECT_EQ(dialog->accountBox()->accessibleName(), QStringLiteral("To Account"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::success; }));
    EXPECT_EQ(dialog->holder().state().kind, QStringLiteral("cash_to_bank"));
    EXPECT_EQ(dialog->accountBox()->currentData().toString(), QStringLiteral("b"));
    // Just the start is compared, up to the opening bracket, so the test does not depend on what
    // the bracket holds.
    EXPECT_TRUE(dialog->accountBox()->currentText().startsWith(QStringLiteral("SBI  (")));
    // Amount check: 0 is refused with its message, "₹1,500" goes out as 1500.
    dialog->amountBox()->setText(QStringLiteral("0"));
    dialog->save();
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty());
    dialog->amountBox()->setText(QStringLiteral("₹1,500"));
    dialog->save();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty(); }));
    const QJsonObject body =
        backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).first().json().toObject();
    EXPECT_EQ(body.value(QStringLiteral("amount")).toDouble(), 1500);
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")).toString(), QStringLiteral("b"));
}

// A transfer to the account it comes from, chosen from the keyboard, is refused in words.
TEST_F(AdjustmentTest, ATransferToItsOwnAccountSaysWhyItIsNotSaved)
{
    QWidget page;
    page.resize(1200, 800);
    page.show();
    AdjustmentDialogOptions options;
    options.initialKind = QStringLiteral("bank_to_bank");
    options.bankAccountId = QStringLiteral("a");
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, bankAdjustmentKinds(), options);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::success; }));
    QComboBox *to = dialog->toAccountBox();
    to->setFocus();
    // The bound on the index ends the loop when `a` is not in the list; the ASSERT below then
    // reports it.
    while (to->currentData().toString() != QStringLiteral("a") && to->currentIndex() < to->count() - 1)
        QTest::keyClick(to, Qt::Key_Down);
    ASSERT_EQ(to->currentData().toString(), QStringLiteral("a"));
    dialog->amountBox()->setFocus();
    QTest::keyClicks(dialog->amountBox(), QStringLiteral("2000"));
    dialog->saveButton()->click();
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(dialog->holder().state().error.value_or(QString()),
              QStringLiteral("Choose two different accounts."));
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Choose two different accounts."));
    // The dialog has to stay open so that the user can pick another account.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty());
}

// A save the service refuses (a date inside closed books) says the service's reason until the user acts, and
// keeps the dialog open.
TEST_F(AdjustmentTest, AServiceRefusalOfTheSaveShowsItsMessage)
{
    const QString closed = QStringLiteral("The books are closed up to 31/03/2026. Re-open them under Close "
                                          "Financial Year to change anything dated on or before it.");
    backend.service.on("POST", QStringLiteral("/fund-adjustments"),
                       FakeAnswer::error(400, closed, QStringLiteral("books_closed")));
    test::ProgramKeys keys;
    QWidget page;
    page.resize(1200, 800);
    page.show();
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, cashAdjustmentKinds());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::success; }));
    QApplication::setActiveWindow(dialog);
    // The shortcut below is sent to the focused widget, and there is none until a window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->amountBox()->setFocus();
    QTest::keyClicks(dialog->amountBox(), QStringLiteral("100"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().status == SubmitStatus::failure; }));
    // Unlike the account checks, this refusal comes from the service, so exactly one request must
    // have gone out.
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).size(), 1);
    EXPECT_EQ(dialog->holder().state().error.value_or(QString()), closed);
    EXPECT_EQ(currentNoticeText(dialog), closed);
    EXPECT_TRUE(dialog->isVisible());
    // Save must be available again after the failure, or the user could not retry with another
    // date.
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // The reason stays for as long as the user takes to look up (past the time a success notice shown with
    // it is gone), through a lone modifier, and goes at the next key.
    QWidget other;
    other.resize(400, 300);
    other.show();
    // This notice in a second window serves as a clock: the refusal must outlast it, and no fixed
    // time has to be written into the test.
    showSuccess(&other, QStringLiteral("Saved"));
    ASSERT_EQ(currentNoticeText(&other), QStringLiteral("Saved"));
    ASSERT_TRUE(test::waitUntil([&] {
        // Carries out pending deleteLater() calls, so that a notice already on its way out is not
        // read as still shown. The check after Backspace needs the same.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return currentNoticeText(&other).isEmpty();
    }));
    QTest::keyClick(dialog->amountBox(), Qt::Key_Shift);
    EXPECT_EQ(currentNoticeText(dialog), closed);
    QTest::keyClick(dialog->amountBox(), Qt::Key_Backspace);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(currentNoticeText(dialog).isEmpty());
    keys.shortcuts.uninstall();
}

// The same refusal from the keys alone: the list picked with Alt+Down and Enter, saved with Ctrl+S.
TEST_F(AdjustmentTest, ATransferToItsOwnAccountSavedFromTheKeysSaysWhy)
{
    test::ProgramKeys keys;
    QWidget page;
    page.resize(1200, 800);
    page.show();
    AdjustmentDialogOptions options;
    options.initialKind = QStringLiteral("bank_to_bank");
    options.bankAccountId = QStringLiteral("a");
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, bankAdjustmentKinds(), options);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::success; }));
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // No setFocus() comes first: the amount goes to whatever the dialog focuses when it opens, as
    // it would for a user who starts typing.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4000"));
    QComboBox *to = dialog->toAccountBox();
    // The reason tells the box that it was reached with Shift+Tab, as from the keyboard, and not
    // by a call from code.
    to->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(to, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return to->view()->isVisible(); }));
    // The key goes to the open list and not to the box, since the list is what takes the keys
    // while it is open.
    QTest::keyClick(to->view(), Qt::Key_Return); // the first entry, the account the money comes from
    ASSERT_TRUE(test::waitUntil([&] { return !to->view()->isVisible(); }));
    // Checks the cubit and not just the box: had the choice not arrived there, the refusal would
    // be about a missing destination instead of two equal accounts.
    ASSERT_EQ(dialog->holder().state().toBankAccountId, QStringLiteral("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Choose two different accounts."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/fund-adjustments")).isEmpty());
    // Takes the shortcuts out again while the dialog and its page still exist, as they are
    // destroyed only when the test returns.
    keys.shortcuts.uninstall();
}

// The Add / Reduce Cash toggle shows which side is chosen, and follows a change of side.
TEST_F(AdjustmentTest, TheCashToggleShowsTheChosenSide)
{
    backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(twoAccounts()));
    QWidget page;
    page.resize(1200, 800);
    page.show();
    AdjustmentDialog *dialog = showAdjustmentDialog(&page, backend.cashBank, cashAdjustmentKinds());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().loadStatus == LoadStatus::success; }));
    QPushButton *add = dialog->kindButton(0);
    QPushButton *reduce = dialog->kindButton(1);
    ASSERT_TRUE(add && reduce);
    // Reads one pixel, 4 in from the left edge at half the height, to get the button's background.
    // For a button 36 high that is the point (4, 18).
    const auto fill = [](QPushButton *b) {
        return b->grab().toImage().pixelColor(4, b->height() / 2);
    };
    // Adding is the side chosen on opening, before anything is clicked.
    ASSERT_TRUE(add->isChecked());
    EXPECT_NE(fill(add), fill(reduce));
    // Kept from before the click, so that the colour can be seen to move from one button to the
    // other.
    const QColor chosen = fill(add);
    reduce->click();
    ASSERT_TRUE(reduce->isChecked());
    EXPECT_EQ(fill(reduce), chosen);
    EXPECT_NE(fill(add), chosen);

    // A new accent reaches the chosen side at once.
    AppColors::applyAccent(QColor(0x0F, 0x76, 0x6E));
    // The new accent is set in AppColors first, and this call then tells the widgets to take it
    // up.
    notifyThemeChanged();
    EXPECT_EQ(fill(reduce), AppColors::primarySoft());
    // Being equal to primarySoft() would not show a change if that colour had stayed as it was, so
    // it is compared with the old one too.
    EXPECT_NE(fill(reduce), chosen);
    // The accent is shared by the whole process, so it is put back for the tests that run after
    // this one.
    AppColors::applyAccent(AppColors::defaultAccent());
    notifyThemeChanged();
}

} // namespace
} // namespace orvane
