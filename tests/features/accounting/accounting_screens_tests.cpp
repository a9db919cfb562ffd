/*
 * Drives the ledger account, currency and journal screens through their real widgets and checks
 * both sides of each action: what the user sees and the JSON the fake service received. Each
 * fixture builds a screen or page over one AccountingBackend, and a test may register further
 * answers before the step that asks for them. Requests finish later than the click or key that
 * starts them, so checks on answers wait with waitUntil, while field checks that refuse a form are
 * read at once. The journal tests also need an active window and the installed keyboard layer,
 * because they follow the focus from box to box.
 */
#include "accounting_backend.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/accounting/accounting_row.h"
#include "features/accounting/currencies_screen.h"
#include "features/accounting/journal_dialog.h"
#include "features/accounting/journal_form_cubit.h"
#include "features/accounting/journals_screen.h"
#include "features/accounting/ledger_account_types.h"
#include "features/accounting/ledger_accounts_screen.h"
#include "shared/date_field.h"
#include "shared/field_highlight.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "support/program_keys.h"
#include "support/run_task.h"
#include "support/wheel_guarded.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Drop-downs take keys here as in the program.
const auto *const guarded = testing::AddGlobalTestEnvironment(new WheelGuarded);

// Gathers the message of each validator under the dialog that has one just now. Comparing the
// result with a one-element list therefore checks two things: the expected message is there, and
// no other field complains.
QStringList validatorErrors(QWidget *dialog)
{
    QStringList errors;
    for (FieldValidator *validator : dialog->findChildren<FieldValidator *>()) {
        if (validator->error())
            errors << *validator->error();
    }
    return errors;
}

// ---- ledger accounts ----------------------------------------------------------------------------------

TEST(LedgerAccountTexts, BalancesReadAsDebitOrCreditAndUnknownTypesStandAsTheyAre)
{
    struct Case
    {
        double balance;
        QString text;
    };
    // The sign turns into a suffix and is dropped from the figure, so -2500 reads "₹ 2,500.00 Cr"
    // and 1200.5 reads "₹ 1,200.50 Dr". Zero is neither side and gets plain money text.
    const QList<Case> cases {{-2500, u"₹ 2,500.00 Cr"_s}, {0, money(0.0)}, {1200.5, u"₹ 1,200.50 Dr"_s}};
    for (const Case &c : cases)
        EXPECT_EQ(ledgerBalanceText(c.balance), c.text) << c.balance;
    EXPECT_EQ(ledgerTypeLabel(u"equity"_s), u"Equity / Capital"_s);
    // A type without a label comes back unchanged, so an account of an unknown type still shows
    // something.
    EXPECT_EQ(ledgerTypeLabel(u"reserve"_s), u"reserve"_s);
}

// Shows the screen over three accounts and hands over to the test once the list has loaded. The
// accounts cover a credit, a zero and a debit balance, and the third has a type without a label of
// its own.
class LedgerAccountsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Takes the place of the backend's single default account, so it has to be registered
        // before the screen asks for its list.
        backend.service.on("GET", u"/ledger-accounts"_s,
                           FakeAnswer::json(QJsonArray {
                               AccountingBackend::ledger(u"l1"_s, u"Capital"_s, u"equity"_s, -2500),
                               AccountingBackend::ledger(u"l2"_s, u"Furniture"_s, u"asset"_s, 0),
                               AccountingBackend::ledger(u"l3"_s, u"Reserve"_s, u"reserve"_s, 1200)}));
        screen = std::make_unique<LedgerAccountsScreen>(backend.accounting, backend.bus, backend.dialogs,
                                                        [] { return u"Firm A"_s; });
        screen->resize(900, 700);
        screen->show();
        ASSERT_TRUE(waitUntil([this] { return screen->holder().state().status == LoadStatus::success; }));
    }

    // Rows are found by object name, "account:" followed by the id, so a test does not depend on
    // their order on the screen.
    AccountingRow *row(const QString &id) { return screen->findChild<AccountingRow *>(u"account:"_s + id); }

    // Declared before the screen: members are destroyed in reverse order, so the screen goes while
    // the repositories, bus and dialogs it was built with still exist.
    AccountingBackend backend;
    std::unique_ptr<LedgerAccountsScreen> screen;
};

TEST_F(LedgerAccountsTest, RowsAndExportShowTypeLabelsAndBalances)
{
    ASSERT_TRUE(row(u"l1"_s) && row(u"l2"_s) && row(u"l3"_s));
    EXPECT_EQ(row(u"l1"_s)->subtitle(), u"Equity / Capital"_s);
    EXPECT_EQ(row(u"l1"_s)->figure(), u"₹ 2,500.00 Cr"_s);
    EXPECT_EQ(row(u"l2"_s)->figure(), money(0.0));
    EXPECT_EQ(row(u"l3"_s)->subtitle(), u"reserve"_s);

    const TableExport data = screen->exportRows();
    EXPECT_EQ(data.title, u"Accounts"_s);
    EXPECT_EQ(data.headers, (QStringList {u"Account"_s, u"Type"_s, u"Balance"_s}));
    ASSERT_EQ(data.rows.size(), 3);
    // The export carries the balance as a signed number, -2500.0, where the row shows "₹ 2,500.00
    // Cr". The type goes out as its label, as on the row.
    EXPECT_EQ(data.rows.at(0), (QVariantList {u"Capital"_s, u"Equity / Capital"_s, -2500.0}));
    EXPECT_EQ(data.rows.at(2), (QVariantList {u"Reserve"_s, u"reserve"_s, 1200.0}));
}

TEST_F(LedgerAccountsTest, ANewAccountStartsAsAnExpenseAndIsSentTrimmed)
{
    test::ProgramKeys keys;
    backend.service.on("POST", u"/ledger-accounts"_s, FakeAnswer::json(QJsonArray {}));
    screen->addAccount();
    // addAccount returns while its dialog is still open, which is why the test can look the dialog
    // up by its type and work in it.
    auto *dialog = screen->findChild<SubmitDialog<QList<LedgerAccount>> *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Account"_s);
    auto *type = dialog->findChild<QComboBox *>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentData().toString(), u"expense"_s);
    EXPECT_EQ(type->count(), 5);

    // The name is still empty here. The refusal comes within the click, so the message and the
    // absence of a request can be checked without waiting.
    dialog->saveButton()->click();
    EXPECT_EQ(validatorErrors(dialog), QStringList {u"Name is required"_s});
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/ledger-accounts"_s).isEmpty());

    auto *name = dialog->findChild<QLineEdit *>();
    QTest::keyClicks(name, u"  Rent deposit "_s);
    // Enter in the name passes on to the type the account is saved with; Enter there saves.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/ledger-accounts"_s).isEmpty());
    ASSERT_EQ(dialog->focusWidget(), type);
    QTest::keyClick(type, Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([this] { return !backend.service.requestsTo("POST", u"/ledger-accounts"_s).isEmpty(); }));
    // The typed "  Rent deposit " arrives without its outer spaces, and the type goes as its key,
    // "expense", not as its label.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/ledger-accounts"_s).first().json(),
              QJsonValue(QJsonObject {{u"name"_s, u"Rent deposit"_s}, {u"type"_s, u"expense"_s}}));
}

TEST_F(LedgerAccountsTest, EditingPutsTheAccountWithItsTypeAndDeletingAsksFirst)
{
    backend.service.on("PUT", u"/ledger-accounts/l1"_s, FakeAnswer::json(QJsonArray {}));
    screen->editAccount(u"l1"_s);
    auto *dialog = screen->findChild<SubmitDialog<QList<LedgerAccount>> *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Edit Account"_s);
    EXPECT_EQ(dialog->findChild<QComboBox *>()->currentData().toString(), u"equity"_s);
    // Saved without a change: the PUT still carries both name and type, so an edit sends the whole
    // account and not just what differs.
    dialog->saveButton()->click();
    ASSERT_TRUE(
        waitUntil([this] { return !backend.service.requestsTo("PUT", u"/ledger-accounts/l1"_s).isEmpty(); }));
    EXPECT_EQ(backend.service.requestsTo("PUT", u"/ledger-accounts/l1"_s).first().json(),
              QJsonValue(QJsonObject {{u"name"_s, u"Capital"_s}, {u"type"_s, u"equity"_s}}));

    // The service refuses with a 409 and its own text. That text has to reach the user as the
    // notice, and the list must not drop the row before the service agrees.
    backend.service.on("DELETE", u"/ledger-accounts/l2"_s,
                       FakeAnswer::error(409, u"This account is used in journal 3."_s));
    screen->deleteAccount(u"l2"_s);
    auto *confirm = screen->findChild<QDialog *>(u"confirmDialog"_s);
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->findChild<QLabel *>(QString()), nullptr);
    // The question is looked for among all labels of the dialog, since other labels may stand
    // beside it.
    bool asked = false;
    for (QLabel *label : confirm->findChildren<QLabel *>())
        asked = asked || label->text() == u"Delete the account \"Furniture\"?"_s;
    EXPECT_TRUE(asked);
    confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
    // The notice appears after the service has answered, so its text has to be waited for.
    ASSERT_TRUE(waitUntil([this] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"This account is used in journal 3."_s);
    EXPECT_EQ(screen->holder().state().items.size(), 3) << "a refused delete keeps the rows";
}

// ---- currencies ---------------------------------------------------------------------------------------

class CurrenciesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // One currency, enough for the row text, for editing and for deleting. The PUT answer is
        // registered here too because adding and changing a currency use the same request.
        backend.service.on(
            "GET", u"/currencies"_s,
            FakeAnswer::json(QJsonArray {QJsonObject {
                {u"id"_s, u"c1"_s}, {u"code"_s, u"EUR"_s}, {u"symbol"_s, u"€"_s}, {u"rate"_s, 90.25}}}));
        backend.service.on("PUT", u"/currencies"_s, FakeAnswer::json(QJsonArray {}));
        screen =
            std::make_unique<CurrenciesScreen>(backend.accounting, backend.dialogs, [] { return u"A"_s; });
        screen->show();
        ASSERT_TRUE(waitUntil([this] { return screen->holder().state().status == LoadStatus::success; }));
    }

    // The code, symbol and rate boxes of an open dialog.
    QList<QLineEdit *> boxes(QWidget *dialog) { return dialog->findChildren<QLineEdit *>(); }

    // The backend must outlive the screen, which is built from its repository and dialogs; this
    // order of members sees to that.
    AccountingBackend backend;
    std::unique_ptr<CurrenciesScreen> screen;
};

TEST_F(CurrenciesTest, ACodeTypedInSmallLettersIsSavedInCapitalsAndTheListReloads)
{
    auto *row = screen->findChild<AccountingRow *>(u"currency:c1"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitle(), u"1 EUR = ₹ 90.25"_s);

    // Without a currency the dialog adds a new one; given one, it edits that currency.
    auto *dialog = screen->showCurrencyDialog(std::nullopt);
    const QList<QLineEdit *> fields = boxes(dialog);
    ASSERT_EQ(fields.size(), 3);
    // The box turns letters into capitals as they are typed, so the user already sees "USD" before
    // saving.
    QTest::keyClicks(fields.at(0), u"usd"_s);
    EXPECT_EQ(fields.at(0)->text(), u"USD"_s);
    QTest::keyClicks(fields.at(1), u"$"_s);
    QTest::keyClicks(fields.at(2), u"83.50"_s);
    // The rate is the last box, so Return there saves the form instead of moving on.
    QTest::keyClick(fields.at(2), Qt::Key_Return);
    // SetUp made the first GET. A second one shows that the list was loaded again after the save,
    // and by then the PUT is on record and can be read below.
    ASSERT_TRUE(
        waitUntil([this] { return backend.service.requestsTo("GET", u"/currencies"_s).size() == 2; }));
    // The rate travels as a number, so the typed "83.50" arrives as 83.5.
    EXPECT_EQ(backend.service.requestsTo("PUT", u"/currencies"_s).first().json(),
              QJsonValue(QJsonObject {{u"code"_s, u"USD"_s}, {u"symbol"_s, u"$"_s}, {u"rate"_s, 83.5}}));
}

TEST_F(CurrenciesTest, BadCodesAndRatesAreRefusedAtTheField)
{
    struct Case
    {
        QString code;
        QString rate;
        QString message;
    };
    // Each case has one bad field and the others in order, so exactly one message is expected.
    // "U5D" has the right length but a digit in it, and an empty rate gets another message than a
    // zero or negative one.
    const QList<Case> cases {
        {u"US"_s, u"80"_s, u"Currency code must be 3 letters, like USD"_s},
        {u"U5D"_s, u"80"_s, u"Currency code must be 3 letters, like USD"_s},
        {u"USD"_s, u"0"_s, u"Exchange rate must be greater than 0"_s},
        {u"USD"_s, u"-2"_s, u"Exchange rate must be greater than 0"_s},
        {u"USD"_s, u""_s, u"Exchange rate is required"_s},
    };
    for (const Case &c : cases) {
        auto *dialog = screen->showCurrencyDialog(std::nullopt);
        const QList<QLineEdit *> fields = boxes(dialog);
        // setText puts the whole value in without going through key presses, so an input rule on
        // the box cannot hold a bad value back before the check on saving sees it.
        fields.at(0)->setText(c.code);
        fields.at(1)->setText(u"$"_s);
        fields.at(2)->setText(c.rate);
        dialog->saveButton()->click();
        EXPECT_EQ(validatorErrors(dialog), QStringList {c.message})
            << c.code.toStdString() << " " << c.rate.toStdString();
        // Each case opens a dialog of its own, so this one is closed and the pending events are
        // handled before the next opens.
        dialog->reject();
        QCoreApplication::processEvents();
    }
    // Checked once after all cases: a single request would mean that one of the refused forms was
    // sent after all.
    EXPECT_TRUE(backend.service.requestsTo("PUT", u"/currencies"_s).isEmpty());
}

TEST_F(CurrenciesTest, ChangingARateKeepsTheCodeAndDeletingAsksAboutKeptRates)
{
    auto *dialog = screen->showCurrencyDialog(screen->holder().state().items.first());
    EXPECT_EQ(dialog->windowTitle(), u"Edit EUR"_s);
    const QList<QLineEdit *> fields = boxes(dialog);
    // Adding and changing both PUT to /currencies with no id in the path or the body, so the code
    // alone says which currency is meant. It therefore has to stay as it is during an edit.
    EXPECT_TRUE(fields.at(0)->isReadOnly());
    fields.at(2)->setText(u"91"_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !backend.service.requestsTo("PUT", u"/currencies"_s).isEmpty(); }));
    EXPECT_EQ(backend.service.requestsTo("PUT", u"/currencies"_s).first().json(),
              QJsonValue(QJsonObject {{u"code"_s, u"EUR"_s}, {u"symbol"_s, u"€"_s}, {u"rate"_s, 91}}));

    // Deleting does go by id, unlike saving, so the path here ends in "c1".
    backend.service.on("DELETE", u"/currencies/c1"_s, FakeAnswer::json(QJsonObject {{u"ok"_s, true}}));
    screen->deleteCurrency(u"c1"_s);
    auto *confirm = screen->findChild<QDialog *>(u"confirmDialog"_s);
    ASSERT_NE(confirm, nullptr);
    bool asked = false;
    for (QLabel *label : confirm->findChildren<QLabel *>())
        asked = asked || label->text() == u"Delete EUR? Documents already made in it keep their rate."_s;
    EXPECT_TRUE(asked);
    // The save above may already have caused a reload, so the check below compares with a count
    // taken here and not with a fixed number.
    const qsizetype loads = backend.service.requestsTo("GET", u"/currencies"_s).size();
    confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
    EXPECT_TRUE(
        waitUntil([&] { return backend.service.requestsTo("GET", u"/currencies"_s).size() > loads; }));
}

// ---- journal entries ----------------------------------------------------------------------------------

TEST(JournalRows, TheTitleCarriesTheDescriptionOnlyWhenThereIsOne)
{
    JournalEntry entry;
    entry.number = u"4"_s;
    EXPECT_EQ(JournalsScreen::titleOf(entry), u"Journal 4"_s);
    // A description that was never set and one set to an empty text both give the bare title, with
    // no separator left hanging.
    entry.description = u""_s;
    EXPECT_EQ(JournalsScreen::titleOf(entry), u"Journal 4"_s);
    entry.description = u"Capital in"_s;
    EXPECT_EQ(JournalsScreen::titleOf(entry), u"Journal 4  ·  Capital in"_s);
}

// The journal dialog over a page, with the program's keyboard layer installed.
class JournalDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(1100, 760);
        page.show();
        // QApplication::focusWidget gives null while no window of the program is active. These
        // tests read the focus after nearly each key, so the page has to be active before a dialog
        // opens.
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        // The Enter handling is handed over before the layer is installed. TearDown uninstalls the
        // layer while both objects still exist, so it does not stay on the application for the
        // next test.
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }
    void TearDown() override { shortcuts.uninstall(); }

    // Opens a new entry, or the stored one with the given id, and returns when the form has loaded
    // and the number box has the focus. Tests can then type into focused() straight away.
    JournalDialog *open(std::optional<QString> entryId = std::nullopt)
    {
        JournalDialog *dialog =
            showJournalForm(&page, backend.accounting, backend.cashBank, std::move(entryId));
        // gtest's ASSERT macros return without a value and so cannot stand in a function that
        // returns a dialog; waitOrStop does the waiting here.
        test::waitOrStop([dialog] { return dialog->holder().state().loadStatus == LoadStatus::success; },
                         "the journal dialog to load");
        test::waitOrStop([dialog] { return QApplication::focusWidget() == dialog->numberBox(); },
                         "the focus on the number box");
        return dialog;
    }

    // Looked up afresh on each call, because almost every key press in these tests may move the
    // focus.
    static QWidget *focused() { return QApplication::focusWidget(); }

    AccountingBackend backend;
    QWidget page;
    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
};

// Up, Down, Home and End on a line's closed account box move in the grid of lines: they never post the
// line's amount to another account, nor does the wheel over the box.
TEST_F(JournalDialogTest, ArrowsAndTheWheelOnALinesClosedAccountBoxKeepTheAccount)
{
    // open() returns a plain pointer. Held in a QPointer, it turns null when the dialog is deleted
    // instead of dangling.
    QPointer<JournalDialog> dialog = open();
    QComboBox *account = dialog->accountBox(0);
    // The backend offers cash, the HDFC bank account and Capital. Index 1 lies in the middle, so
    // Up, Down, Home and End would each have another entry to move to if the box took the key.
    ASSERT_GE(account->count(), 3);
    account->setCurrentIndex(1);
    const std::optional<QString> chosen = dialog->holder().state().lines.at(0).account;
    ASSERT_TRUE(chosen.has_value());
    account->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(account, key);
    const QPoint at = account->rect().center();
    // One notch downward, sent straight to the box that has the focus. A plain combo box would
    // normally step from index 1 to 2 on it.
    QWheelEvent wheel(at, account->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(account, &wheel);
    EXPECT_EQ(account->currentIndex(), 1);
    // The box and the form state are compared separately, since the request is built from the
    // state: a box that looks right could still hide a changed account.
    EXPECT_EQ(dialog->holder().state().lines.at(0).account, chosen);
}

TEST_F(JournalDialogTest, AnEntryIsTypedAndSavedFromTheKeyboardAlone)
{
    backend.service.on("POST", u"/journals"_s,
                       FakeAnswer::json(QJsonObject {
                           {u"id"_s, u"j1"_s}, {u"number"_s, u"7"_s}, {u"date"_s, u"2026-12-14"_s}}));
    // The saved dialog deletes itself. The QPointer then becomes null, and the test waits for that
    // near its end as the sign of a finished save.
    QPointer<JournalDialog> dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Journal Entry"_s);
    EXPECT_EQ(dialog->saveButton()->text(), u"Save"_s);
    EXPECT_EQ(dialog->numberBox()->text(), u"7"_s);
    EXPECT_TRUE(dialog->tipLabel()->isHidden()) << "the firm has a ledger account";

    // The cursor goes behind the suggested "7" first, so the typed letter is added to it and "7A"
    // is sent; typed over a selection, it would replace the number.
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClicks(focused(), u"A"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), dialog->narrationBox()) << "the date is picked, not typed, and Enter passes it";
    QTest::keyClicks(focused(), u"Capital brought in"_s);
    QTest::keyClick(focused(), Qt::Key_Return);

    // An account is chosen from its open list: a letter typed on the closed box picks nothing.
    const auto choose = [](QComboBox *box, const QString &typed) {
        // Alt+Down opens the list of the closed box; plain Down belongs to the grid of lines here
        // and would not open it.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(waitUntil([box] { return box->view()->isVisible(); }));
        // The keys go to the list's view, which searches by the letters typed: "Cash" finds "Cash
        // in hand" and "Cap" finds the Capital account. Return then takes the entry and closes the
        // list.
        QTest::keyClicks(box->view(), typed);
        QTest::keyClick(box->view(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([box] { return !box->view()->isVisible(); }));
        box->window()->activateWindow(); // the closed list's window had it
        ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
        // The following Return must start from this box for the order of fields to be tested, so
        // the focus is put back on it explicitly.
        box->setFocus();
    };
    ASSERT_EQ(focused(), dialog->accountBox(0));
    QTest::keyClicks(focused(), u"Cash"_s);
    EXPECT_EQ(dialog->accountBox(0)->currentIndex(), -1) << "typed on the closed box";
    choose(dialog->accountBox(0), u"Cash"_s);
    EXPECT_EQ(dialog->accountBox(0)->currentText(), u"Cash in hand"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), dialog->debitBox(0));
    QTest::keyClicks(focused(), u"50,000"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), dialog->creditBox(0));
    QTest::keyClick(focused(), Qt::Key_Return);

    ASSERT_EQ(focused(), dialog->accountBox(1)) << "the remove button is passed by";
    choose(dialog->accountBox(1), u"Cap"_s);
    // Two Returns: the first goes from the account to the debit box, the second leaves that empty
    // and goes on to the credit box.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), dialog->creditBox(1));
    QTest::keyClicks(focused(), u"49,999.99"_s);
    // The totals follow the typing before anything is saved. With 50,000 against 49,999.99 the
    // difference line appears and names the missing 0.01.
    EXPECT_EQ(dialog->totalsLabel()->text(), u"Debit ₹ 50,000.00   Credit ₹ 49,999.99"_s);
    EXPECT_FALSE(dialog->differenceLabel()->isHidden());
    EXPECT_EQ(dialog->differenceLabel()->text(), u"Out by ₹ 0.01"_s);

    // Saving is refused with the totals framed; the focus stays where it was.
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    const QString problem = u"Debits (₹ 50,000.00) and credits (₹ 49,999.99) must be equal."_s;
    EXPECT_EQ(currentNoticeText(dialog), problem);
    EXPECT_TRUE(dialog->highlightOf(u"totals"_s)->active());
    EXPECT_EQ(dialog->highlightOf(u"totals"_s)->message(), problem);
    EXPECT_EQ(focused(), dialog->creditBox(1));
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/journals"_s).isEmpty());

    // The box is emptied with key presses, as a user would do it, so that the form counts it as an
    // edit. The cursor is at the end after typing, so nine presses clear "49,999.99" and end the
    // loop.
    while (!dialog->creditBox(1)->text().isEmpty())
        QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->highlightOf(u"totals"_s)->active()) << "an edit takes the frame away";
    QTest::keyClicks(focused(), u"50000"_s);
    EXPECT_TRUE(dialog->differenceLabel()->isHidden());
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);

    // The dialog goes away once the service has accepted the entry, so this also waits for the
    // request to finish.
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // The notice is read from the page, since the dialog that was saved no longer exists.
    EXPECT_EQ(currentNoticeText(&page), u"Journal entry saved"_s);
    ASSERT_EQ(backend.service.requestsTo("POST", u"/journals"_s).size(), 1);
    // Each line carries one account and one side: cash as a moneyAccount, Capital by its ledger
    // id. The typed "50,000" and "50000" both arrive as the number 50000, and the untouched date
    // is today's.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/journals"_s).first().json(),
              QJsonValue(QJsonObject {
                  {u"number"_s, u"7A"_s},
                  {u"date"_s, isoDate(QDate::currentDate())},
                  {u"description"_s, u"Capital brought in"_s},
                  {u"lines"_s,
                   QJsonArray {QJsonObject {{u"moneyAccount"_s, u"cash"_s}, {u"debit"_s, 50000}},
                               QJsonObject {{u"ledgerAccountId"_s, u"l1"_s}, {u"credit"_s, 50000}}}}}));
}

TEST_F(JournalDialogTest, AStoredEntryIsUpdatedAndItsBadLineFramed)
{
    // With no ledger account the tip is shown, and the stored line on "gone" points to an account
    // that the boxes do not offer.
    backend.service.on("GET", u"/ledger-accounts"_s, FakeAnswer::json(QJsonArray {}));
    // The first line has both a debit and a credit, which a form filled in by hand does not allow
    // but a stored entry may contain.
    backend.service.on(
        "GET", u"/journals/j1"_s,
        FakeAnswer::json(QJsonObject {
            {u"id"_s, u"j1"_s},
            {u"number"_s, u"3"_s},
            {u"date"_s, u"2026-10-02"_s},
            {u"lines"_s,
             QJsonArray {QJsonObject {{u"moneyAccount"_s, u"cash"_s}, {u"debit"_s, 5}, {u"credit"_s, 5}},
                         QJsonObject {{u"ledgerAccountId"_s, u"gone"_s}, {u"credit"_s, 5}}}}}));
    JournalDialog *dialog = open(u"j1"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Edit Journal Entry"_s);
    EXPECT_EQ(dialog->saveButton()->text(), u"Update"_s);
    EXPECT_FALSE(dialog->tipLabel()->isHidden());
    EXPECT_EQ(dialog->dateField()->value(), u"2026-10-02"_s);
    EXPECT_EQ(dialog->debitBox(0)->text(), u"5"_s);
    EXPECT_EQ(dialog->creditBox(0)->text(), u"5"_s);
    EXPECT_EQ(dialog->accountBox(1)->currentIndex(), -1) << "an account no longer offered shows empty";
    // The state keeps the stored key although the box shows nothing, so opening an entry does not
    // by itself change which account its line is posted to.
    EXPECT_EQ(dialog->holder().state().lines.at(1).account, u"ledger:gone"_s);

    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->highlightOf(u"line:0"_s)->active());
    EXPECT_EQ(dialog->highlightOf(u"line:0"_s)->message(),
              u"Line 1: enter either a debit or a credit amount."_s);

    // Typing a debit empties the stored credit in the box too.
    dialog->debitBox(0)->setFocus();
    // The cursor goes to the end first, so the "0" makes 50 out of the stored 5. The edit empties
    // the credit box, and the focus must stay where the user is typing.
    QTest::keyClick(dialog->debitBox(0), Qt::Key_End);
    QTest::keyClicks(dialog->debitBox(0), u"0"_s);
    EXPECT_EQ(dialog->creditBox(0)->text(), QString());
    EXPECT_EQ(focused(), dialog->debitBox(0));

    // An entry keeps at least two lines. Removing the first of two moves the line with id 1 to the
    // front and adds a blank one behind it, so the count alone would show no change; the id is
    // what proves the removal.
    dialog->removeButton(0)->click();
    ASSERT_TRUE(waitUntil([&] {
        return dialog->holder().state().lines.size() == 2 && dialog->holder().state().lines.at(0).id == 1;
    }));
    EXPECT_EQ(dialog->accountBox(1)->currentIndex(), -1);
    EXPECT_TRUE(dialog->holder().state().lines.at(1).isBlank());
    dialog->reject();
}

// Escape on an entry typed into asks before dropping it; "Keep Editing" keeps every value; an untouched
// form closes at once.
TEST_F(JournalDialogTest, EscapeOnAChangedEntryAsksBeforeDiscarding)
{
    // Looks through the top-level windows for a visible question by its title and gives null when
    // there is none, so the same helper serves to wait for it to appear and to go.
    const auto question = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->windowTitle() == u"Discard changes?"_s)
                return d;
        return static_cast<QDialog *>(nullptr);
    };
    {
        QPointer<JournalDialog> untouched = open();
        QTest::keyClick(focused(), Qt::Key_Escape);
        // Closed may mean deleted or just hidden at this moment, so both are accepted; the
        // QPointer makes the first test possible.
        EXPECT_TRUE(waitUntil([&] { return !untouched || !untouched->isVisible(); }));
        EXPECT_EQ(question(), nullptr);
    }
    QPointer<JournalDialog> dialog = open();
    dialog->narrationBox()->setFocus();
    QTest::keyClicks(focused(), u"Half done"_s);
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(question(), Qt::Key_Escape); // Keep Editing
    ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->narrationBox()->text(), u"Half done"_s);

    // The focus is set again because the question window had it, and the next Escape has to start
    // from the entry form.
    dialog->narrationBox()->setFocus();
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
    // The confirm button is the one that drops the entry, while Escape on the same question kept
    // it.
    question()->findChild<QPushButton *>(u"confirmButton"_s)->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
}

TEST_F(JournalDialogTest, TheRowKeysAddALineAndRemoveTheOneTheFocusIsOn)
{
    JournalDialog *dialog = open();
    // Insert adds a line to the two a new entry starts with and moves the focus to the account box
    // of the new line.
    QTest::keyClick(focused(), Qt::Key_Insert);
    ASSERT_EQ(dialog->holder().state().lines.size(), 3);
    EXPECT_EQ(focused(), dialog->accountBox(2));

    dialog->accountBox(0)->setFocus();
    // The focus is on a closed account box, so Delete removes that line. Three lines less one
    // leaves two, so no blank line is added, and the line with id 1 comes first.
    QTest::keyClick(focused(), Qt::Key_Delete);
    ASSERT_EQ(dialog->holder().state().lines.size(), 2);
    EXPECT_EQ(dialog->holder().state().lines.at(0).id, 1);
    EXPECT_EQ(focused(), dialog->accountBox(0)) << "the focus stays on the lines";

    // In a box being typed in, Delete is the box's own.
    dialog->debitBox(0)->setFocus();
    QTest::keyClicks(focused(), u"12"_s);
    // The cursor goes before the "1", so that Delete has a digit to remove. "12" becomes "2" and
    // both lines stay.
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::keyClick(focused(), Qt::Key_Delete);
    EXPECT_EQ(dialog->debitBox(0)->text(), u"2"_s);
    EXPECT_EQ(dialog->holder().state().lines.size(), 2);
    dialog->reject();
}

TEST_F(JournalDialogTest, ItFillsANarrowWindowAndIsAtMost820WideOtherwise)
{
    JournalDialog *dialog = open();
    // The page is 1100 wide at this point, so the upper limit is what holds the width down.
    EXPECT_LE(dialog->width(), 820);
    // 700 is below the limit of 820, so the dialog now takes the size of the page in both
    // directions. It follows through a resize event, hence the wait.
    page.resize(700, 600);
    ASSERT_TRUE(waitUntil([&] { return dialog->width() == page.width(); }));
    EXPECT_EQ(dialog->height(), page.height());
    dialog->reject();
}

} // namespace
} // namespace orvane::test
