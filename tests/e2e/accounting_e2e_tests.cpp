/*
 * Drives the accounting screens the way a user would, by typing into dialogs and clicking buttons,
 * and checks what the lists, rows and bank balance show afterwards. The fixture signs in, shows
 * the main window and keeps a cash and bank repository beside the screens, so balances can be read
 * without going through a page. Its helpers open a page, fill a dialog and wait for the outcome,
 * since saving and loading finish asynchronously. One test follows journal entries through ledger
 * and bank balances, and the other takes a currency from creation to deletion.
 */
#include "core/api_client.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "features/accounting/accounting_row.h"
#include "features/accounting/currencies_screen.h"
#include "features/accounting/journal_dialog.h"
#include "features/accounting/journal_form_cubit.h"
#include "features/accounting/journals_screen.h"
#include "features/accounting/ledger_accounts_screen.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The owner of the demo firm signed in to the program, which runs against the local service in this process.
class AccountingEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // A fatal assertion inside startSignedIn() only returns from that function, so the failure
        // has to be checked here before the services are used.
        ASSERT_FALSE(HasFatalFailure());
        showHome(1280, 720);
        m_cashBank = std::make_unique<CashBankRepository>(m_services->client(), m_services->bus());
    }

    void TearDown() override
    {
        // The app goes first and the repository next, because the repository was built on the
        // client and bus of m_services and must not outlive what the base class tears down.
        m_app.reset();
        m_cashBank.reset();
        E2eFixture::TearDown();
    }

    AuthBloc &session() const { return *m_services->session(); }

    // Goes to `location` and waits for its list to load.
    template<typename W>
    W *open(const QString &location)
    {
        W *page = go<W>(location);
        // A timed-out load is recorded as a non-fatal failure and the page is still returned, so a
        // caller's null check covers only a failed navigation.
        if (page) {
            EXPECT_TRUE(test::waitUntil([&] { return page->holder().state().status == LoadStatus::success; },
                                        kServerWait));
        }
        return page;
    }

    void confirm(QWidget *screen)
    {
        QDialog *asked = nullptr;
        // The search itself assigns `asked`, so the dialog may appear some time after the action
        // that requested it.
        ASSERT_TRUE(test::waitUntil(
            [&] { return (asked = screen->findChild<QDialog *>(u"confirmDialog"_s)) != nullptr; }));
        asked->findChild<QPushButton *>(u"confirmButton"_s)->click();
    }

    void addLedger(LedgerAccountsScreen *screen, const QString &name, const QString &typeLabel)
    {
        screen->addAccount();
        auto *dialog = screen->findChild<SubmitDialog<QList<LedgerAccount>> *>();
        ASSERT_NE(dialog, nullptr);
        // Takes the first line edit and the first combo box found in the dialog, so the account
        // name and type must stay first among their kinds.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), name);
        auto *type = dialog->findChild<QComboBox *>();
        type->setCurrentIndex(type->findText(typeLabel));
        // The dialog counts as saved once it has been destroyed, which nulls the guard. If it
        // stays open, the failure message carries the notice on screen.
        QPointer<QDialog> guard = dialog;
        dialog->saveButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return guard.isNull(); }, kServerWait))
            << currentNoticeText(screen).toStdString();
    }

    std::optional<LedgerAccount> ledgerNamed(LedgerAccountsScreen *screen, const QString &name)
    {
        for (const LedgerAccount &account : screen->holder().state().items) {
            if (account.name == name)
                return account;
        }
        return std::nullopt;
    }

    // Fills a journal dialog's lines (account key, debit, credit) and presses its save button.
    JournalDialog *post(JournalsScreen *screen, const QList<std::tuple<QString, QString, QString>> &lines,
                        std::optional<QString> entryId = std::nullopt)
    {
        if (entryId)
            screen->openEntry(*entryId);
        else
            screen->addEntry();
        JournalDialog *dialog = nullptr;
        test::waitOrStop([&] { return (dialog = screen->findChild<JournalDialog *>()) != nullptr; },
                         "the journal dialog");
        test::waitOrStop([&] { return dialog->holder().state().loadStatus == LoadStatus::success; },
                         "the journal dialog to load", kServerWait);
        for (int i = 0; i < lines.size(); ++i) {
            const auto &[key, debit, credit] = lines.at(i);
            // The key is looked up in the item data, not the visible text: "cash", "ledger:" plus
            // an account id, or "bank:" plus a bank id.
            dialog->accountBox(i)->setCurrentIndex(dialog->accountBox(i)->findData(key));
            if (!debit.isEmpty())
                QTest::keyClicks(dialog->debitBox(i), debit);
            if (!credit.isEmpty())
                QTest::keyClicks(dialog->creditBox(i), credit);
        }
        return dialog;
    }

    bool saved(JournalDialog *dialog)
    {
        // The guard is taken before the click because a successful save destroys the dialog. A
        // rejected save leaves it open, and the result is false after the wait.
        QPointer<JournalDialog> guard = dialog;
        dialog->saveButton()->click();
        return test::waitUntil([&] { return guard.isNull(); }, kServerWait);
    }

    QString rowFigure(QWidget *screen, const QString &name)
    {
        auto *row = screen->findChild<AccountingRow *>(name);
        // An absent row gives an empty string, so this can be polled while a list is still
        // refreshing.
        return row ? row->figure() : QString();
    }

    double bankBalance()
    {
        // Asks the repository for fresh accounts and reads the first one, the same account the
        // test posts against.
        const QList<BankAccount> accounts = test::runTask(m_cashBank->accounts(), kServerWait);
        return accounts.isEmpty() ? 0 : accounts.first().balance;
    }

    std::unique_ptr<CashBankRepository> m_cashBank;
};

TEST_F(AccountingEndToEnd, JournalsMoveLedgerAndBankBalancesAndDeletingGivesThemBack)
{
    auto *ledgers = open<LedgerAccountsScreen>(u"/ledger-accounts"_s);
    ASSERT_NE(ledgers, nullptr);
    addLedger(ledgers, u"Capital"_s, u"Equity / Capital"_s);
    addLedger(ledgers, u"Furniture"_s, u"Asset"_s);
    ASSERT_TRUE(test::waitUntil([&] { return ledgers->holder().state().items.size() == 2; }, kServerWait));
    const LedgerAccount capital = *ledgerNamed(ledgers, u"Capital"_s);
    const LedgerAccount furniture = *ledgerNamed(ledgers, u"Furniture"_s);
    EXPECT_EQ(capital.type, u"equity"_s);
    const QList<BankAccount> banks = test::runTask(m_cashBank->accounts(), kServerWait);
    ASSERT_FALSE(banks.isEmpty());
    const double bankBefore = banks.first().balance;

    auto *journals = open<JournalsScreen>(u"/journals"_s);
    ASSERT_NE(journals, nullptr);
    // The debit is typed with a thousands separator and the credit without; the entry can only
    // balance if both are read as 50000.
    ASSERT_TRUE(
        saved(post(journals, {{u"cash"_s, u"50,000"_s, {}}, {u"ledger:"_s + capital.id, {}, u"50000"_s}})));
    ASSERT_TRUE(saved(post(
        journals,
        {{u"ledger:"_s + furniture.id, u"25000"_s, {}}, {u"bank:"_s + banks.first().id, {}, u"25000"_s}})));
    ASSERT_TRUE(test::waitUntil([&] { return journals->holder().state().items.size() == 2; }, kServerWait));
    // Crediting the bank takes money out: a balance of 100,000 would now read 75,000.
    EXPECT_EQ(bankBalance(), bankBefore - 25000);

    // A paisa out is stopped by the form, and nothing reaches the service.
    JournalDialog *unbalanced =
        post(journals, {{u"cash"_s, u"100"_s, {}}, {u"ledger:"_s + capital.id, {}, u"99.99"_s}});
    // 100 debit less 99.99 credit leaves 0.01.
    EXPECT_EQ(unbalanced->differenceLabel()->text(), u"Out by ₹ 0.01"_s);
    unbalanced->saveButton()->click();
    EXPECT_EQ(unbalanced->holder().state().issue->key, u"totals"_s);
    QPointer<JournalDialog> closing = unbalanced;
    unbalanced->reject();
    // What was typed is not thrown away without asking.
    QDialog *discard = waitForDialog(unbalanced, u"Discard changes?"_s);
    ASSERT_NE(discard, nullptr);
    // The dialog must survive reject() until the question is answered; only confirming the discard
    // closes it.
    ASSERT_FALSE(closing.isNull());
    discard->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return closing.isNull(); }));

    // A narration is changed on the entry itself.
    const QList<JournalEntry> entries = journals->holder().state().items;
    const auto cashEntry =
        std::find_if(entries.begin(), entries.end(), [](const JournalEntry &e) { return e.amount == 50000; });
    ASSERT_NE(cashEntry, entries.end());
    JournalDialog *edit = post(journals, {}, cashEntry->id);
    EXPECT_EQ(edit->debitBox(0)->text(), u"50000"_s);
    QTest::keyClicks(edit->narrationBox(), u"Capital brought in"_s);
    ASSERT_TRUE(saved(edit));
    // The dialog can close before the list refreshes, so both texts are polled. The title is read
    // only after the figure has matched, which proves that the row exists.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return rowFigure(journals, u"journal:"_s + cashEntry->id) == u"₹ 50,000.00"_s
                && journals->findChild<AccountingRow *>(u"journal:"_s + cashEntry->id)->title()
                == u"Journal "_s + cashEntry->number + u"  ·  Capital brought in"_s;
        },
        kServerWait));
    // Still two entries, so the edit changed the existing one instead of adding another.
    EXPECT_EQ(journals->holder().state().items.size(), 2);

    ledgers = open<LedgerAccountsScreen>(u"/ledger-accounts"_s);
    // Capital was credited 50,000 and furniture debited 25,000, hence the Cr and Dr suffixes.
    EXPECT_EQ(rowFigure(ledgers, u"account:"_s + capital.id), u"₹ 50,000.00 Cr"_s);
    EXPECT_EQ(rowFigure(ledgers, u"account:"_s + furniture.id), u"₹ 25,000.00 Dr"_s);

    // Deleting the furniture entry gives the bank and the account back.
    journals = open<JournalsScreen>(u"/journals"_s);
    const QList<JournalEntry> listed = journals->holder().state().items;
    const auto furnitureEntry =
        std::find_if(listed.begin(), listed.end(), [](const JournalEntry &e) { return e.amount == 25000; });
    ASSERT_NE(furnitureEntry, listed.end());
    journals->deleteEntry(furnitureEntry->id);
    confirm(journals);
    ASSERT_TRUE(test::waitUntil([&] { return journals->holder().state().items.size() == 1; }, kServerWait));
    EXPECT_EQ(bankBalance(), bankBefore);
    ledgers = open<LedgerAccountsScreen>(u"/ledger-accounts"_s);
    // A zero balance carries neither suffix, and capital is untouched because the deleted entry
    // never involved it.
    EXPECT_EQ(rowFigure(ledgers, u"account:"_s + furniture.id), u"₹ 0.00"_s);
    EXPECT_EQ(rowFigure(ledgers, u"account:"_s + capital.id), u"₹ 50,000.00 Cr"_s);
}

TEST_F(AccountingEndToEnd, ACurrencyIsAddedInCapitalsItsRateChangedAndItIsDeleted)
{
    auto *currencies = open<CurrenciesScreen>(u"/currencies"_s);
    ASSERT_NE(currencies, nullptr);
    auto *dialog = currencies->showCurrencyDialog(std::nullopt);
    // The fields are addressed by position: 0 is the code, 1 the symbol and 2 the rate. Reordering
    // them in the dialog would break both uses here.
    const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
    QTest::keyClicks(fields.at(0), u"usd"_s);
    QTest::keyClicks(fields.at(1), u"$"_s);
    QTest::keyClicks(fields.at(2), u"83.50"_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto &items = currencies->holder().state().items;
            return items.size() == 1 && items.first().code == u"USD"_s;
        },
        kServerWait));
    const Currency usd = currencies->holder().state().items.first();
    // 83.5 and 84.25 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(usd.rate, 83.5);

    auto *change = currencies->showCurrencyDialog(usd);
    QLineEdit *rate = change->findChildren<QLineEdit *>().at(2);
    // Selecting the old rate makes the typing replace it; otherwise the new digits would be
    // inserted into the existing text.
    rate->selectAll();
    QTest::keyClicks(rate, u"84.25"_s);
    change->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto &items = currencies->holder().state().items;
            return items.size() == 1 && items.first().rate == 84.25;
        },
        kServerWait));
    EXPECT_EQ(currencies->findChild<AccountingRow *>(u"currency:"_s + usd.id)->subtitle(),
              u"1 USD = ₹ 84.25"_s);

    currencies->deleteCurrency(usd.id);
    confirm(currencies);
    EXPECT_TRUE(test::waitUntil([&] { return currencies->holder().state().items.isEmpty(); }, kServerWait));
}

} // namespace
} // namespace orvane
