/*
 * Follows incoming payments from entry to deletion against a live local service, checking the
 * balances of parties and documents at each stage. The fixture signs in as the owner and builds
 * five repositories on one client and one change bus, so a save through a dialog can reach an open
 * list. Parties and documents are created by direct requests, payments mostly through the form,
 * and balances are read back by direct requests as well. The last test switches accounts midway to
 * compare what a salesman is offered with what he is refused.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/payments/link_payments_cubit.h"
#include "features/payments/link_payments_dialog.h"
#include "features/payments/payment_form_cubit.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_screen.h"
#include "main/startup/app_services.h"
#include "session/auth_bloc.h"
#include "shared/file_dialogs.h"
#include "shared/format.h"
#include "shared/paged_data_table.h"
#include "shared/split_parts_editor.h"
#include "shared/table_rows_model.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QJsonArray>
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


// Stands in for the file pickers the screen requires. The callback is dropped uncalled, so a file
// action opens nothing and gets no answer.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// Hidden dialogs are skipped, because a closed one can stay among the top-level widgets until it
// is deleted. Null means not shown yet, which lets a caller poll.
QDialog *shownDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

// Matching the start of the caption accepts buttons that carry more text after the given words.
// Gives null when no visible button fits.
QPushButton *buttonStartingWith(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text().startsWith(text))
            return button;
    }
    return nullptr;
}

// The local service in this process and the program's services signed in as the demo owner; payments are
// recorded, linked and deleted through the real dialogs and the real list, and read back through the service.
class PaymentsEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startService();
        // Stops here if the service did not start, since the program and the sign-in depend on it.
        ASSERT_FALSE(HasFatalFailure());
        startProgram();
        signInAs(seed().ownerEmail);
        ApiClient &client = m_services->client();
        ChangeBus &bus = m_services->bus();
        m_payments = std::make_unique<PaymentsRepository>(client, bus);
        m_parties = std::make_unique<PartiesRepository>(client, bus);
        m_cashBank = std::make_unique<CashBankRepository>(client, bus);
        m_accounting = std::make_unique<AccountingRepository>(client, bus);
        m_invoices = std::make_unique<InvoicesRepository>(client, bus);
        m_host.resize(1300, 800);
        m_host.show();
    }

    void TearDown() override
    {
        // The screen was given plain pointers to the payments repository, the bus and the file
        // dialogs, so it goes before they do.
        delete m_screen.data();
        // Guarded pointers matter here: a dialog can own another dialog, and deleting the owner
        // destroys both. The second entry then reads null and its delete does nothing, where a
        // plain pointer would be deleted twice.
        QList<QPointer<QWidget>> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                dialogs << w;
        }
        for (const QPointer<QWidget> &dialog : dialogs)
            delete dialog.data();
        // The repositories were built on the program's client and bus, so they are released before
        // the base class tears down.
        m_invoices.reset();
        m_accounting.reset();
        m_cashBank.reset();
        m_parties.reset();
        m_payments.reset();
        E2eFixture::TearDown();
    }

    void signInAs(const QString &email) { signIn(email, kDemoPassword); }

    // Sends a request past the repositories. The body is used for POST alone; another verb sends
    // nothing and gives an empty object, as does an answer that is not a JSON object.
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        ApiClient &client = m_services->client();
        QJsonValue answer;
        if (verb == "GET")
            answer = test::runTask(client.get(path), kServerWait);
        else if (verb == "POST")
            answer = test::runTask(client.post(path, QJsonValue(body)), kServerWait);
        return answer.toObject();
    }

    QString newParty(const QString &name)
    {
        return call("POST", u"/parties"_s, {{u"name"_s, name}})[u"id"_s].toString();
    }

    // One line of quantity 1 at the full price, so the amount passed in is the balance the tests
    // expect. The date is counted back from today: 2 days ago is older than 1, and automatic
    // linking depends on that order.
    QString newDocument(const QString &type, const QString &partyId, double total, int daysAgo)
    {
        const QString date = isoDate(QDate::currentDate().addDays(-daysAgo));
        return call("POST", u"/invoices"_s,
                    {{u"type"_s, type},
                     {u"partyId"_s, partyId},
                     {u"lines"_s, QJsonArray {QJsonObject {{u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, total}}}},
                     {u"invoiceDate"_s, date}})[u"id"_s]
            .toString();
    }

    // The collection is the path segment, such as "parties" or "invoices". A missing balance reads
    // as 0.
    double balanceOf(const QString &collection, const QString &id)
    {
        return call("GET", u"/"_s + collection + u"/"_s + id)[u"balance"_s].toDouble();
    }

    PaymentFormDeps deps()
    {
        // The values follow the order of the struct's fields: three repositories as objects, then
        // two as pointers. The fixture keeps ownership, so a form must be gone before TearDown
        // releases them.
        return {*m_payments, *m_parties, *m_cashBank, m_accounting.get(), m_invoices.get()};
    }

    // Opens the payment dialog and waits for its load; `saved` receives the stored payment.
    PaymentFormDialog *openForm(std::optional<QString> partyId, std::optional<Payment> payment = std::nullopt)
    {
        // Cleared first, so that saveForm cannot take the payment of an earlier form for the new
        // one.
        m_saved.reset();
        PaymentFormDialog *dialog =
            showPaymentForm(&m_host, deps(), PaymentKind::paymentIn(), std::move(partyId), std::move(payment),
                            [this](const Payment &p) { m_saved = p; });
        // The link boxes and rows depend on loaded data, so callers get the dialog once loading
        // has succeeded.
        test::waitOrStop([&] { return dialog->cubit().state().loadStatus == LoadStatus::success; },
                         "the payment form to load", kServerWait);
        return dialog;
    }

    bool saveForm(PaymentFormDialog *dialog)
    {
        dialog->saveButton()->click();
        // Success is the callback delivering the stored payment, not the dialog closing. A refused
        // save therefore ends as false after the wait.
        return test::waitUntil([&] { return m_saved.has_value(); }, kServerWait);
    }

    PaymentsScreen *openList()
    {
        PaymentsScreen::Services services;
        services.payments = m_payments.get();
        services.bus = &m_services->bus();
        services.dialogs = &m_fileDialogs;
        m_screen = new PaymentsScreen(PaymentKind::paymentIn(), std::move(services), &m_host);
        m_screen->resize(1300, 800);
        m_screen->show();
        // Waiting for the first load lets a test read a starting total or find rows straight away.
        test::waitOrStop([&] { return m_screen->bloc().state().status == LoadStatus::success; },
                         "the payments to load", kServerWait);
        return m_screen;
    }

    // The cell in `column` of the list's row for the payment.
    QString rowCell(PaymentsScreen *screen, const QString &number, int column)
    {
        // No table and no matching row both give an empty string, which the deletion check reads
        // as the row having gone.
        if (!screen->table())
            return {};
        TableRowsModel *model = screen->table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Column 1 holds the payment number, which identifies the row whatever its position.
            if (model->index(r, 1).data().toString() == number)
                return model->index(r, column).data().toString();
        }
        return {};
    }

    // The "Linked to invoices" cell of the list's row for the payment.
    QString linkedCell(PaymentsScreen *screen, const QString &number) { return rowCell(screen, number, 4); }

    std::unique_ptr<PaymentsRepository> m_payments;
    std::unique_ptr<PartiesRepository> m_parties;
    std::unique_ptr<CashBankRepository> m_cashBank;
    std::unique_ptr<AccountingRepository> m_accounting;
    std::unique_ptr<InvoicesRepository> m_invoices;
    NoFileDialogs m_fileDialogs;
    QWidget m_host;
    QPointer<PaymentsScreen> m_screen;
    // Filled by the form's save callback and emptied by openForm, so it holds the result of the
    // latest form.
    std::optional<Payment> m_saved;
};

// One payment of 1,000 meets documents of 700 and 500. Linked, they owe 0 and 200; after the edit
// 0 and 500; after relinking 0 and 200; after deletion 700 and 500 again.
TEST_F(PaymentsEndToEndTest, ASplitPaymentIsAutoLinkedEditedRelinkedAndDeleted)
{
    const QString partyId = newParty(u"Meher Stores"_s);
    const QString older = newDocument(u"sale"_s, partyId, 700, 2);
    const QString newer = newDocument(u"sale"_s, partyId, 500, 1);
    ASSERT_DOUBLE_EQ(balanceOf(u"parties"_s, partyId), 1200);

    // 1,000 split cash 600 + UPI 400 into the firm's only bank account, linked automatically.
    PaymentFormDialog *dialog = openForm(partyId);
    ASSERT_EQ(dialog->cubit().state().links.size(), 2);
    QTest::keyClicks(dialog->amountBox(), u"1000"_s);
    SplitPartsEditor *parts = dialog->splitPartsEditor();
    ASSERT_NE(parts, nullptr);
    parts->addButton()->click();
    // The new part is known by a key rather than a position, and the key can be read once the row
    // is shown.
    ASSERT_TRUE(test::waitUntil([&] { return parts->shownKeys().size() == 1; }));
    const int key = parts->shownKeys().first();
    QComboBox *mode = parts->modeBox(key);
    const int upi = mode->findText(u"UPI"_s);
    mode->setCurrentIndex(upi);
    // The signal is sent by hand because setting the index in code does not count as a user's
    // choice.
    Q_EMIT mode->activated(upi);
    QTest::keyClicks(parts->amountBox(key), u"400"_s);
    // The first share is what the added parts leave: 1,000 - 400 = 600.
    EXPECT_EQ(parts->firstShareText(), u"Cash share: ₹ 600.00"_s);
    ASSERT_EQ(dialog->cubit().state().extraParts.size(), 1);
    // No account is picked in this test, so the form must have filled in the bank account itself.
    EXPECT_TRUE(dialog->cubit().state().extraParts.first().bankAccountId.has_value());
    buttonStartingWith(dialog, u"Auto link"_s)->click();
    // The oldest document is served first: it takes its full 700, and the remaining 300 goes to
    // the newer one.
    EXPECT_EQ(dialog->linkBox(older)->text(), u"700"_s);
    EXPECT_EQ(dialog->linkBox(newer)->text(), u"300"_s);
    ASSERT_TRUE(saveForm(dialog));
    // Copied because the next openForm empties m_saved, while the number and id are needed to the
    // end.
    const Payment recorded = *m_saved;
    ASSERT_EQ(recorded.parts.size(), 2);
    EXPECT_EQ(recorded.parts.at(0).mode, u"cash"_s);
    EXPECT_DOUBLE_EQ(recorded.parts.at(0).amount, 600);
    EXPECT_EQ(recorded.parts.at(1).mode, u"upi"_s);
    EXPECT_DOUBLE_EQ(recorded.linkedAmount, 1000);
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, older), 0);
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, newer), 200);
    // The party owed 1,200 and paid 1,000, so 200 is left.
    EXPECT_DOUBLE_EQ(balanceOf(u"parties"_s, partyId), 200);

    PaymentsScreen *list = openList();
    EXPECT_EQ(linkedCell(list, recorded.number), u"Fully"_s);
    EXPECT_EQ(rowCell(list, recorded.number, 5), u"Cash + UPI"_s);

    // Edit: the newer document's link is cleared, so it is unlinked.
    const Payment stored = test::runTask(m_payments->get(recorded.id), kServerWait);
    // No party is passed, as the stored payment already names one.
    dialog = openForm(std::nullopt, stored);
    QLineEdit *newerBox = dialog->linkBox(newer);
    ASSERT_NE(newerBox, nullptr);
    EXPECT_EQ(newerBox->text(), u"300"_s);
    // Cleared by key press, so the box reports an edit by the user. An emptied box must be saved
    // as no link.
    newerBox->selectAll();
    QTest::keyClick(newerBox, Qt::Key_Delete);
    ASSERT_TRUE(saveForm(dialog));
    // 1,000 - 300 = 700 stays linked, and the newer document owes 200 + 300 = 500 again.
    EXPECT_DOUBLE_EQ(m_saved->linkedAmount, 700);
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, newer), 500);
    // A partly linked payment shows the linked amount instead of "Fully". The list was opened
    // before the edit and reloads in its own time, hence the wait.
    EXPECT_TRUE(
        test::waitUntil([&] { return linkedCell(list, recorded.number) == money(700); }, kServerWait));

    // The freed 300 goes to the newer document from its link dialog.
    LinkPaymentsDialog *link = showLinkPaymentsDialog(&m_host, *m_payments, newer, u"Link payments"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return link->cubit().state().status == LoadStatus::success; }, kServerWait));
    link->fillButton()->click();
    // The document owes 500 but the payment has just 300 unlinked, so the smaller amount is filled
    // in.
    EXPECT_EQ(link->linkBox(recorded.id)->text(), u"300"_s);
    // Closing may hide the dialog or destroy it. The guarded pointer lets the wait accept either
    // without touching a deleted object.
    QPointer<LinkPaymentsDialog> linkGone(link);
    link->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !linkGone || !linkGone->isVisible(); }, kServerWait));
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, newer), 200);
    EXPECT_TRUE(
        test::waitUntil([&] { return linkedCell(list, recorded.number) == u"Fully"_s; }, kServerWait));

    // Deleting from the list gives every balance back.
    list->choose(stored, PaymentAction::remove);
    QDialog *confirm = nullptr;
    // The assignment inside the condition keeps the dialog that ended the wait, so it need not be
    // looked up again.
    ASSERT_TRUE(test::waitUntil([&] { return (confirm = shownDialog(u"confirmDialog"_s)) != nullptr; }));
    confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
    // The balances are read after the row has gone, since the deletion runs on after the click
    // returns.
    ASSERT_TRUE(test::waitUntil([&] { return linkedCell(list, recorded.number).isEmpty(); }, kServerWait));
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, older), 700);
    EXPECT_DOUBLE_EQ(balanceOf(u"invoices"_s, newer), 500);
    EXPECT_DOUBLE_EQ(balanceOf(u"parties"_s, partyId), 1200);
}

TEST_F(PaymentsEndToEndTest, TheMonthsTotalAddsRupeeValuesOfForeignPayments)
{
    const QString partyId = newParty(u"Overseas Buyer"_s);
    PaymentsScreen *list = openList();
    // The seeded data may already hold payments, so the test checks the growth of the total and
    // not its absolute value.
    const double before = list->bloc().state().total();
    const QString today = isoDate(QDate::currentDate());
    const QJsonObject dollars {{u"type"_s, u"in"_s},          {u"partyId"_s, partyId},
                               {u"paymentDate"_s, today},     {u"amount"_s, 100},
                               {u"paymentMode"_s, u"cash"_s}, {u"currencyCode"_s, u"USD"_s},
                               {u"exchangeRate"_s, 83.5}};
    // Without the currency and rate keys the same request is a plain rupee payment.
    QJsonObject rupees = dollars;
    rupees.remove(u"currencyCode"_s);
    rupees.remove(u"exchangeRate"_s);
    rupees.insert(u"amount"_s, 500);
    const Payment foreign = test::runTask(m_payments->save(std::nullopt, dollars), kServerWait);
    EXPECT_DOUBLE_EQ(foreign.baseAmount, 8350);
    test::runTask(m_payments->save(std::nullopt, rupees), kServerWait);
    // The total must grow by 100 x 83.5 = 8,350 plus 500, which is 8,850. Adding the bare amounts
    // would give 600.
    EXPECT_TRUE(test::waitUntil([&] { return list->bloc().state().total() == before + 8850; }, kServerWait))
        << list->bloc().state().total();
    bool shown = false;
    // The state can be right while the card is stale, so the formatted total must also appear in
    // one of its labels.
    for (const QLabel *label : list->summaryCard()->findChildren<QLabel *>())
        shown = shown || label->text() == money(before + 8850);
    EXPECT_TRUE(shown);
}

// The salesman creates the party, the owner adds the debit note, and the salesman then loads the
// form. The repositories from SetUp serve both accounts, so the latest sign-in decides what the
// service allows.
TEST_F(PaymentsEndToEndTest, ASalesmansPaymentInOffersThePartysUnpaidDebitNote)
{
    const devserver::SeedReport &seed = m_service->seedReport();
    signInAs(seed.salesmanEmail);
    const QString partyId = newParty(u"Salesman's Customer"_s);
    signInAs(seed.ownerEmail);
    const QString note = newDocument(u"debit_note"_s, partyId, 250, 3);
    signInAs(seed.salesmanEmail);

    // The cubit is run without a dialog, since the offered links are part of its state.
    auto form =
        std::make_shared<PaymentFormCubit>(*m_payments, *m_parties, *m_cashBank, PaymentKind::paymentIn(),
                                           m_accounting.get(), m_invoices.get(), partyId);
    test::runTask(form->load(), kServerWait);
    ASSERT_EQ(form->state().loadStatus, LoadStatus::success)
        << form->state().error.value_or(QString()).toStdString();
    ASSERT_EQ(form->state().links.size(), 1);
    EXPECT_EQ(form->state().links.first().invoiceId, note);
    // The suffix tells the user that the row is a debit note and not a sale invoice.
    EXPECT_TRUE(form->state().links.first().number.endsWith(u" · Debit Note"_s));
    form->close();

    // Any other read of debit notes stays refused to him.
    try {
        test::runTask(m_invoices->list(u"debit_note"_s, std::nullopt, std::nullopt), kServerWait);
        // Reached if the list call returns normally, which would mean that the refusal is gone. An
        // ApiException with another status fails the check below.
        ADD_FAILURE() << "the debit-note list answered a salesman";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), std::optional<int>(403)) << e.message().toStdString();
    }
}

} // namespace
} // namespace orvane
