// Number boxes keep what is typed: every form's amount, quantity and price boxes, opened against the local
// service as a user opens them. A slip typed into a box stays in the box as typed, saving names it, and
// nothing is stored; a figure written the way people write it (grouping commas, a rupee sign, a minus) is
// taken at its value.
#include "core/api_client.h"
#include "data/models/payment_kind.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/loans_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/accounting/journal_dialog.h"
#include "features/accounting/journal_form_cubit.h"
#include "features/cash_bank/adjustment_dialog.h"
#include "features/cash_bank/adjustment_form_cubit.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "features/cash_bank/bank_account_dialog.h"
#include "features/expenses/expense_form_cubit.h"
#include "features/expenses/expense_form_screen.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoice_line_card.h"
#include "features/invoices/invoice_line_row.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "features/items/catalog_cubit.h"
#include "features/items/item_form_dialog.h"
#include "features/items/items_services.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loan_txn_dialog.h"
#include "features/parties/party_form_cubit.h"
#include "features/parties/party_form_dialog.h"
#include "features/payments/payment_form_cubit.h"
#include "features/payments/payment_form_dialog.h"
#include "features/utilities/bulk_items_model.h"
#include "features/utilities/bulk_update_items_screen.h"
#include "main/startup/app_services.h"
#include "shared/field_highlight.h"
#include "shared/file_dialogs.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/split_parts_editor.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// A file picker that stays silent: neither method calls its Picked callback, so a form that asks
// for a file gets no answer and no native window blocks the test. The item form is handed a
// pointer to the fixture's instance.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// One box of one form with one thing typed into it. `message` is what saving says (%1: the number of the
// document the form names, where it names one); none when the text is a figure, taken as `value`.
struct Slip
{
    // `form` and `box` are matched letter for letter by open() and the opener it picks, so a new
    // row must use a spelling they know. For the item form `box` is the object name of the line
    // edit, such as "salePrice". All four strings are read as UTF-8.
    const char *form, *box, *typed, *message;
    // Read only where `message` is null; on a refused slip it stays 0 and means nothing.
    double value = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Slip.
// Without it a failing case would be printed as the raw bytes of the struct instead of, say, Sale
// / Qty / "2x.5.a".
void PrintTo(const Slip &slip, std::ostream *out)
{
    *out << slip.form << " / " << slip.box << " / \"" << slip.typed << '"';
}

// A form opened for one box, with how it is saved and what it says. `named` fills %1 in the message;
// `alsoWhenRefused` checks what more the form shows of a refusal; `value` is the figure the form took, read
// back from the service once saved (or, where `valueSaved` is false, from the form without saving).
struct Opened
{
    // Guarded pointers, because a form may delete itself when it closes: a null `form` after
    // saving tells the test that the form was closed although it should have refused.
    QPointer<QWidget> form;
    QPointer<QLineEdit> box;
    // This and the functions below capture the form as a plain pointer, so they may be called only
    // while `form` is not null.
    std::function<void()> save;
    std::function<QString()> message;
    QString named;
    std::function<void()> alsoWhenRefused;
    // Left empty by forms that no figure row uses. A row without a message for such a form stops
    // at the check of `value` in the test, so give the opener a `value` first.
    std::function<double()> value;
    bool valueSaved = true;
};

// Types `text` into `box` key by key; a key the test keyboard has no code for (the rupee sign) comes as its
// text alone, as a keyboard layout that has it sends it.
void typeInto(QLineEdit *box, const QString &text)
{
    // The text is walked by UTF-16 unit, which is enough for the rupee sign. A character that
    // takes two units would be sent as two separate key events.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(box, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The forms, opened against the local service as a user opens them.
class SlipForms : public test::E2eFixture
{
protected:
    // Prepares what the openers share: a signed-in program, one repository of each kind and a
    // visible host window as the parent of the dialogs. The repositories use the program's own
    // client, so the writes of a dialog pass through the network managers that watchWrites()
    // listens to.
    void SetUp() override
    {
        startSignedIn();
        // A fatal failure inside a helper ends only that helper. Without this check the set-up
        // would go on to use m_services after a failed start.
        ASSERT_FALSE(HasFatalFailure());
        showHome();
        ApiClient &client = m_services->client();
        ChangeBus &bus = m_services->bus();
        m_cashBank = std::make_unique<CashBankRepository>(client, bus);
        m_loans = std::make_unique<LoansRepository>(client, bus);
        m_parties = std::make_unique<PartiesRepository>(client, bus);
        m_items = std::make_unique<ItemsRepository>(client, bus);
        m_files = std::make_unique<FilesRepository>(client);
        m_accounting = std::make_unique<AccountingRepository>(client, bus);
        m_payments = std::make_unique<PaymentsRepository>(client, bus);
        m_invoices = std::make_unique<InvoicesRepository>(client, bus);
        m_expenses = std::make_unique<ExpensesRepository>(client, bus);
        m_host.resize(1200, 800);
        m_host.show();
    }

    // Takes things down from the user's side inwards: the catalog, the dialogs, the repositories
    // they were given, and last the base fixture, whose services supply the client and bus those
    // repositories were built on. Keep this order when adding a member.
    void TearDown() override
    {
        if (m_catalog)
            m_catalog->close();
        // The dialogs are gathered first and held by guarded pointers, since deleting one may
        // delete another that is its child. Its entry then turns null, and deleting null does
        // nothing. A dialog with a parent is still a window of its own, so it is found among the
        // top-level widgets.
        QList<QPointer<QWidget>> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w))
                dialogs << w;
        }
        for (const QPointer<QWidget> &dialog : dialogs)
            delete dialog.data();
        // If the loop above has already deleted the party dialog, the guarded pointer is null and
        // this line has no effect.
        delete m_party.data();
        // From here on the order is the reverse of the making. The catalog was built on the items
        // repository, so it goes before it.
        m_catalog.reset();
        m_expenses.reset();
        m_invoices.reset();
        m_payments.reset();
        m_accounting.reset();
        m_files.reset();
        m_items.reset();
        m_parties.reset();
        m_loans.reset();
        m_cashBank.reset();
        E2eFixture::TearDown();
    }

    // Writes the program sends to the service from now on ("POST /bank-accounts").
    void watchWrites()
    {
        // Empties the list and then adds one connection for each network manager of the client.
        // Call it once in a test: a second call would connect again and list each later write
        // twice.
        m_writes.clear();
        for (auto *network : m_services->client().findChildren<QNetworkAccessManager *>()) {
            QObject::connect(
                network, &QNetworkAccessManager::finished, &m_host, [this](QNetworkReply *reply) {
                    // A reply is listed when it has finished, not when it was sent, so call
                    // settled() before reading the list. Only reads are left out. An entry starts
                    // with the number of the Qt operation, not its name: a POST is listed as "4 "
                    // and the path of its URL.
                    if (reply->operation() != QNetworkAccessManager::GetOperation
                        && reply->operation() != QNetworkAccessManager::HeadOperation)
                        m_writes << QString::number(reply->operation()) + u' ' + reply->url().path();
                });
        }
    }
    // Waits until nothing is under way between the program and the service.
    bool settled()
    {
        // The short wait lets work that is still queued send its request. Asking at once could
        // find nothing under way just because the request had not started.
        QTest::qWait(100);
        return test::waitUntil([&] { return !requestsUnderWay(); }, kServerWait);
    }

    // Talks to the service past the forms, to lay down data or read it back. Every verb but GET is
    // sent as a POST, and for GET the body is ignored. An answer that is not a JSON object comes
    // back as an empty one.
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {})
    {
        ApiClient &client = m_services->client();
        if (verb == "GET")
            return test::runTask(client.get(path), kServerWait).toObject();
        return test::runTask(client.post(path, QJsonValue(body)), kServerWait).toObject();
    }

    Opened open(const Slip &slip);
    Opened adjustment();
    Opened bankAccount();
    Opened loan(const QString &box);
    Opened party();
    Opened sale(const QString &box);
    Opened expense(const QString &box);
    Opened item(const QString &box);
    Opened journal(const QString &box);
    Opened payment(const QString &box);
    Opened bulkUpdate();

    // Held by pointer so that SetUp() can make them once the program runs and TearDown() can
    // choose the moment each one goes.
    std::unique_ptr<CashBankRepository> m_cashBank;
    std::unique_ptr<LoansRepository> m_loans;
    std::unique_ptr<PartiesRepository> m_parties;
    std::unique_ptr<ItemsRepository> m_items;
    std::unique_ptr<FilesRepository> m_files;
    std::unique_ptr<AccountingRepository> m_accounting;
    std::unique_ptr<PaymentsRepository> m_payments;
    std::unique_ptr<InvoicesRepository> m_invoices;
    std::unique_ptr<ExpensesRepository> m_expenses;
    // Null unless item() has run, which is why TearDown() asks before closing it.
    std::shared_ptr<CatalogCubit> m_catalog;
    NoFileDialogs m_fileDialogs;
    // Turns null by itself when the dialog closes, as party() sets the dialog to be deleted on
    // close.
    QPointer<PartyFormDialog> m_party;
    QWidget m_host;
    QStringList m_writes;
};

// Picks the opener by the form's name. Openers without a parameter have a single box to offer, so
// for those forms the `box` of the row serves only as a label.
Opened SlipForms::open(const Slip &slip)
{
    const QString form = QString::fromUtf8(slip.form);
    const QString box = QString::fromUtf8(slip.box);
    if (form == u"Cash adjustment"_s)
        return adjustment();
    if (form == u"Bank account"_s)
        return bankAccount();
    if (form == u"Loan"_s)
        return loan(box);
    if (form == u"Party"_s)
        return party();
    if (form == u"Sale"_s)
        return sale(box);
    if (form == u"Expense"_s)
        return expense(box);
    if (form == u"Item"_s)
        return item(box);
    if (form == u"Journal"_s)
        return journal(box);
    if (form == u"Payment-in"_s)
        return payment(box);
    if (form == u"Bulk Update"_s)
        return bulkUpdate();
    // The failure recorded here does not end the test. The empty result does: its null box stops
    // the test at the check that follows open().
    ADD_FAILURE() << "no form " << slip.form;
    return {};
}

// Waits for the dialog's holder to finish loading before handing out the amount box. No `value` is
// given, so this opener serves only rows that expect a refusal.
Opened SlipForms::adjustment()
{
    AdjustmentDialog *dialog = showAdjustmentDialog(&m_host, *m_cashBank, cashAdjustmentKinds());
    test::waitOrStop([&] { return dialog->holder().state().loadStatus == LoadStatus::success; },
                     "the adjustment dialog to load", kServerWait);
    return {dialog, dialog->amountBox(), [dialog] { dialog->save(); },
            [dialog] {
                return currentNoticeText(dialog);
            }};
}

// The name is filled in beforehand, so that the opening balance is the one thing a save can object
// to. The same name finds the account again when the figure is read back.
Opened SlipForms::bankAccount()
{
    BankAccountDialog *dialog = showBankAccountForm(&m_host, *m_cashBank);
    dialog->nameBox()->setText(u"SBI Current"_s);
    Opened opened {dialog, dialog->openingBox(), [dialog] { dialog->save(); },
                   [dialog] {
                       return currentNoticeText(dialog);
                   }};
    // Asks the service for the accounts afresh instead of looking at the dialog, so the figure has
    // gone through typing, parsing and storing: "-87,973.33" has to come back as -87973.33.
    opened.value = [this] {
        for (const BankAccount &account : test::runTask(m_cashBank->accounts(), kServerWait)) {
            if (account.name == u"SBI Current"_s)
                return account.openingBalance;
        }
        // Stands for an account that was not found. It equals none of the figures in the table, so
        // the comparison fails; do not add a row whose value is -1.
        return -1.0;
    };
    return opened;
}

// "Balance" opens the form of a new loan. The other two boxes belong to a payment on a loan, so a
// loan of 50000 is stored first. That write happens before watchWrites() and is not counted
// against the form.
Opened SlipForms::loan(const QString &box)
{
    if (box == u"Balance"_s) {
        LoanDialog *dialog = showLoanForm(&m_host, *m_loans, *m_cashBank);
        dialog->nameBox()->setText(u"Car loan"_s);
        return {dialog, dialog->balanceBox(), [dialog] { dialog->save(); },
                [dialog] {
                    return currentNoticeText(dialog);
                }};
    }
    const LoanAccount account =
        test::runTask(m_loans->save(std::nullopt,
                                    QJsonObject {{u"name"_s, u"Car loan"_s},
                                                 {u"openingBalance"_s, 50000},
                                                 {u"balanceDate"_s, isoDate(QDate::currentDate())}}),
                      kServerWait);
    LoanTxnDialog *dialog = showLoanTxnForm(&m_host, *m_loans, *m_cashBank, account, u"payment"_s);
    // The box that is not under test gets a plain 10. For "Principal" that is the interest and the
    // other way round, so only the slip can be refused.
    const bool principal = box == u"Principal"_s;
    (principal ? dialog->interestBox() : dialog->principalBox())->setText(u"10"_s);
    return {dialog, principal ? dialog->principalBox() : dialog->interestBox(), [dialog] { dialog->save(); },
            [dialog] {
                return currentNoticeText(dialog);
            }};
}

// Builds the dialog by hand around a holder that has already loaded, so there is no load to wait
// for once it is shown.
Opened SlipForms::party()
{
    auto cubit =
        std::make_shared<PartyFormCubit>(*m_parties, std::nullopt, nullptr, &m_services->authRepository());
    test::runTask(cubit->load(), kServerWait);
    m_party = new PartyFormDialog(cubit, FirmSettings {}, &m_host);
    // With this a dialog that closes is also deleted, and the guarded `form` of the result turns
    // null. A slip that was wrongly accepted then shows up as a closed form.
    m_party->setAttribute(Qt::WA_DeleteOnClose);
    m_party->show();
    PartyFormDialog *dialog = m_party;
    named<QLineEdit>(dialog, u"Party Name *"_s)->setText(u"Asha"_s);
    // Turns the limit on through the holder, so that the text in its box counts when the form is
    // saved.
    dialog->holder().creditLimitToggled(true);
    Opened opened {dialog, named<QLineEdit>(dialog, u"Credit Limit"_s), [dialog] { dialog->save(false); },
                   [dialog] {
                       return currentNoticeText(dialog);
                   }};
    // Nothing here switches to the tab of the credit limit. Saving has to bring it forward itself,
    // or the user would be told of a box that is out of sight.
    opened.alsoWhenRefused = [dialog] {
        EXPECT_EQ(dialog->tabs()->currentIndex(), 1) << "the limit's tab is shown";
    };
    return opened;
}

// A new sale for Patel Wholesale with a line of oil, keyed in as the editor's own tests key it.
Opened SlipForms::sale(const QString &box)
{
    // The line is reached by keyboard alone, and each step waits until the focus has arrived at
    // the next box. Keys sent sooner would land in the box before it.
    auto *editor = go<InvoiceFormScreen>(u"/sale-invoices/new"_s);
    test::waitOrStop([&] { return editor->body() != nullptr; }, "the editor to load", kWait);
    QApplication::processEvents();
    editor->body()->party()->partyField()->editor()->setFocus();
    pick(u"patel"_s);
    QTest::keyClick(focus(), Qt::Key_F4);
    test::waitOrStop([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }, "the item name");
    pick(u"oil"_s);
    test::waitOrStop([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }, "the quantity");
    InvoiceLineRow *row = editor->body()->lines()->rows().at(0);
    // A box name other than "Qty" and "Price" falls through to the discount in percent.
    QLineEdit *edit = box == u"Qty"_s ? row->quantity()
        : box == u"Price"_s           ? row->price()
                                      : row->discountPct();
    edit->setFocus();
    // Selected so that the first key replaces what the box already holds. Otherwise the slip would
    // be added to the old text and the comparison with the typed text would fail.
    edit->selectAll();
    // The editor keeps its refusal in the state of its holder, so it is read from there and not
    // from a notice. The text is empty while there is no issue.
    auto message = [editor] {
        const auto &issue = editor->holder().state().issue;
        return issue ? issue->message : QString();
    };
    // Saves with Ctrl+S sent to the box itself, so the text is saved while the box still has the
    // focus.
    Opened opened {editor, edit, [edit] { QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier); }, message};
    opened.alsoWhenRefused = [row] {
        EXPECT_TRUE(row->highlight()->active()) << "the row says why";
    };
    // What the line takes the price as: its gross over its quantity.
    opened.value = [editor] {
        const auto &line = editor->holder().state().lines.first();
        return line.gross() / parseNum(line.qty).value_or(1);
    };
    // The figure is taken from the draft, so the test neither saves this form nor looks for a
    // write.
    opened.valueSaved = false;
    return opened;
}

// Stores a category and opens the form with its id in the route, then names the first line, so
// that category and name are in place before the box under test is touched.
Opened SlipForms::expense(const QString &box)
{
    const ExpenseCategory fuel =
        test::runTask(m_expenses->saveCategory(std::nullopt, u"Fuel"_s), kServerWait);
    auto *screen = go<ExpenseFormScreen>(u"/expenses/new?categoryId="_s + fuel.id);
    test::waitOrStop([&] { return screen->holder().state().loadStatus == LoadStatus::success; },
                     "the expense form to load", kServerWait);
    // Inputs are looked up by the id of the line, which need not be its position.
    const int first = screen->holder().state().lines.at(0).id;
    auto *name = qobject_cast<QLineEdit *>(screen->lineInput(first, u"name"_s));
    name->setFocus();
    QTest::keyClicks(name, u"Petrol"_s);
    auto *qty = qobject_cast<QLineEdit *>(screen->lineInput(first, u"qty"_s));
    if (box == u"Split"_s) {
        // A second payment type: its amount box.
        SplitPartsEditor *parts = screen->parts();
        // The list of shown keys covers the added payment types only, so one click makes its size
        // 1 and its first key is the new part.
        parts->addButton()->click();
        test::waitOrStop([&] { return parts->shownKeys().size() == 1; }, "a second payment type");
        QLineEdit *part = parts->amountBox(parts->shownKeys().first());
        // Runs the save to its end before returning, so the holder's issue is already settled when
        // the message is read.
        return {screen, part, [screen] { test::runTask(screen->holder().save(false), kServerWait); },
                [screen] {
                    const auto &issue = screen->holder().state().issue;
                    return issue ? issue->message : QString();
                }};
    }
    // For a price slip the quantity is set to 2 first. When the quantity itself is under test it
    // is left alone.
    if (box != u"Qty"_s) {
        qty->selectAll();
        QTest::keyClicks(qty, u"2"_s);
    }
    auto *edit = box == u"Qty"_s ? qty : qobject_cast<QLineEdit *>(screen->lineInput(first, u"price"_s));
    edit->setFocus();
    edit->selectAll();
    // Empties the box, so that the text compared later is the typed text and nothing else.
    QTest::keyClick(edit, Qt::Key_Delete);
    return {screen, edit, [screen] { test::runTask(screen->holder().save(false), kServerWait); },
            [screen] {
                const auto &issue = screen->holder().state().issue;
                return issue ? issue->message : QString();
            }};
}

// Opens the form of a new product with its name filled in. The dialog gets plain pointers to the
// fixture's repositories and file dialogs, so it has to be gone before they are; TearDown() sees
// to that.
Opened SlipForms::item(const QString &box)
{
    // Made on first use and loaded before the dialog opens, since only this form needs it.
    if (!m_catalog) {
        m_catalog = std::make_shared<CatalogCubit>(*m_items, m_services->bus());
        test::runTask(m_catalog->load(), kServerWait);
    }
    ItemsServices services;
    services.items = m_items.get();
    services.files = m_files.get();
    services.bus = &m_services->bus();
    services.dialogs = &m_fileDialogs;
    services.catalog = m_catalog;
    services.firm = m_services->firm();
    ItemFormDialog *dialog = showItemForm(&m_host, services, std::nullopt, u"product"_s);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(u"name"_s), u"Toor Dal"_s);
    Opened opened {dialog, dialog->findChild<QLineEdit *>(box), [dialog] { dialog->save(false); },
                   [dialog] {
                       return currentNoticeText(dialog);
                   }};
    // Reads back the sale price whichever box was asked for, so a row that expects a figure can
    // use only "salePrice" here. The form is saved with "1,250.75" and the stored price has to be
    // 1250.75.
    opened.value = [this] {
        for (const Item &item : test::runTask(m_items->list(u"all"_s), kServerWait)) {
            if (item.name == u"Toor Dal"_s)
                return item.salePrice;
        }
        return -1.0;
    };
    return opened;
}

Opened SlipForms::journal(const QString &box)
{
    JournalDialog *dialog = showJournalForm(&m_host, *m_accounting, *m_cashBank, std::nullopt);
    test::waitOrStop([dialog] { return dialog->holder().state().loadStatus == LoadStatus::success; },
                     "the journal dialog to load", kServerWait);
    auto &holder = dialog->holder();
    holder.accountChanged(holder.state().lines.at(0).id, u"cash"_s);
    holder.accountChanged(holder.state().lines.at(1).id, u"cash"_s);
    // The other side of the entry is a figure, so that the slip is the one thing wrong.
    QLineEdit *debit = dialog->debitBox(0);
    QLineEdit *credit = dialog->creditBox(1);
    QTest::keyClicks(box == u"Debit"_s ? credit : debit, u"100"_s);
    QLineEdit *edit = box == u"Debit"_s ? debit : credit;
    edit->setFocus();
    Opened opened {dialog, edit, [dialog] { dialog->saveButton()->click(); },
                   [dialog] {
                       const auto &issue = dialog->holder().state().issue;
                       return issue ? issue->message : QString();
                   }};
    const int line = box == u"Debit"_s ? 0 : 1;
    opened.alsoWhenRefused = [dialog, line, edit] {
        // The draft is fetched when the check runs, not when the form is opened, so it shows the
        // state after the refused save.
        const auto &draft = dialog->holder().state().lines.at(line);
        EXPECT_EQ(line == 0 ? draft.debit : draft.credit, edit->text())
            << "the entry holds the text as typed";
    };
    return opened;
}

// Stores a party and a sale of 1 x 600 before opening the dialog, so that there is an invoice to
// link the payment to. Both writes go through call() and are over before the writes are watched.
Opened SlipForms::payment(const QString &box)
{
    const QString partyId = call("POST", u"/parties"_s, {{u"name"_s, u"Meher Stores"_s}})[u"id"_s].toString();
    const QJsonObject line {{u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 600}};
    const QJsonObject sale = call("POST", u"/invoices"_s,
                                  {{u"type"_s, u"sale"_s},
                                   {u"partyId"_s, partyId},
                                   {u"lines"_s, QJsonArray {line}},
                                   {u"invoiceDate"_s, isoDate(QDate::currentDate())}});
    const QString saleId = sale[u"id"_s].toString();
    PaymentFormDeps deps {*m_payments, *m_parties, *m_cashBank, m_accounting.get(), m_invoices.get()};
    PaymentFormDialog *dialog = showPaymentForm(&m_host, deps, PaymentKind::paymentIn(), partyId);
    // The link box of the sale appears only when the party's invoices have arrived, so it also
    // serves as the sign that the dialog is ready.
    test::waitOrStop([&] { return dialog->linkBox(saleId) != nullptr; }, "the party's sale to link",
                     kServerWait);
    // A refusal may come as a notice or as an error in the cubit's state. The notice is taken
    // first and the error only when there is no notice.
    auto message = [dialog] {
        const QString notice = currentNoticeText(dialog);
        return notice.isEmpty() ? dialog->cubit().state().error.value_or(QString()) : notice;
    };
    // The service gives the invoice its number, so it is asked for here. It replaces %1 in
    // "Invoice %1: enter a valid amount."
    const QString number = call("GET", u"/invoices/"_s + saleId)[u"number"_s].toString();
    auto save = [dialog] {
        dialog->saveButton()->click();
    };
    if (box == u"Amount"_s)
        return {dialog, dialog->amountBox(), save, message};
    // A proper amount below the 600 of the sale, so that for "Link" and "Part" the amount is not
    // what the save objects to.
    QTest::keyClicks(dialog->amountBox(), u"500"_s);
    if (box == u"Link"_s) {
        QLineEdit *link = dialog->linkBox(saleId);
        link->clear();
        return {dialog, link, save, message, number};
    }
    // A second payment type: its amount box.
    SplitPartsEditor *parts = dialog->splitPartsEditor();
    parts->addButton()->click();
    test::waitOrStop([&] { return parts->shownKeys().size() == 1; }, "a second payment type");
    QLineEdit *part = parts->amountBox(parts->shownKeys().first());
    Opened opened {dialog, part, save, message};
    // Compares the state with the box: the holder has to keep a slip as text, since turning it
    // into a number early would lose what was typed.
    opened.alsoWhenRefused = [dialog, part] {
        EXPECT_EQ(dialog->cubit().state().extraParts.first().amount, part->text())
            << "the part holds the text as typed";
    };
    return opened;
}

// The grid of Bulk Update, the box of the first item's sale price open.
Opened SlipForms::bulkUpdate()
{
    // Works the grid as a user does: select the cell, press F2, type. The editor exists only while
    // the cell is being edited.
    auto *screen = go<BulkUpdateItemsScreen>(u"/bulk-update-items"_s);
    test::waitOrStop([&] { return screen->holder().state().loadStatus == LoadStatus::success; },
                     "the items to load", kServerWait);
    QTableView *table = screen->table();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, BulkItemsModel::salePrice));
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit *edit = nullptr;
    // The view creates the cell's editor as a child of its viewport. The condition stores what it
    // finds, so `edit` is set once the wait succeeds.
    test::waitOrStop([&] { return (edit = table->viewport()->findChild<QLineEdit *>()) != nullptr; },
                     "the cell's box");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    return {screen, edit, [screen] { screen->saveButton()->click(); },
            [screen] {
                return currentNoticeText(screen);
            }};
}

class TypedSlips : public SlipForms, public testing::WithParamInterface<Slip>
{ };

// One flow for each row of the table. A row with a message has to be refused with the form open,
// the text untouched and nothing written; a row without one has to be taken at its value.
TEST_P(TypedSlips, TheBoxKeepsWhatIsTypedAndSavingNamesTheSlip)
{
    const Slip &slip = GetParam();
    const QString typed = QString::fromUtf8(slip.typed);
    Opened opened = open(slip);
    // Openers can fail fatally inside a helper, which does not end this test by itself.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(opened.box);
    // Requests that the opening started have to be over before the watching begins, or a late
    // reply to one of them could be listed as a write of the form.
    ASSERT_TRUE(settled());
    watchWrites();

    opened.box->setFocus();
    typeInto(opened.box, typed);
    // Checked before saving, so that a box which drops or reformats characters during typing is
    // told apart from one that changes them on save.
    EXPECT_EQ(opened.box->text().toStdString(), slip.typed) << "every character typed is kept";

    if (!slip.message) {
        ASSERT_TRUE(opened.value);
        if (opened.valueSaved) {
            opened.save();
            ASSERT_TRUE(settled());
            // Looks for a write as well as the value, so a form that quietly refuses the figure is
            // reported as such.
            EXPECT_FALSE(m_writes.isEmpty()) << "the figure is saved";
        }
        EXPECT_DOUBLE_EQ(opened.value(), slip.value);
        return;
    }
    opened.save();
    QString message = QString::fromUtf8(slip.message);
    // Only a message with a place for the number is filled in, as QString::arg warns when there is
    // no marker to replace.
    if (message.contains(u"%1"_s))
        message = message.arg(opened.named);
    // The wait also ends when the form is gone. That keeps message() from reaching into a deleted
    // form and lets the next check say plainly that the form closed.
    EXPECT_TRUE(test::waitUntil([&] { return !opened.form || opened.message() == message; }, kWait));
    ASSERT_TRUE(opened.form) << "the form stays open";
    EXPECT_EQ(opened.message().toStdString(), message.toStdString());
    EXPECT_EQ(opened.box->text().toStdString(), slip.typed) << "the slip is still there to mend";
    if (opened.alsoWhenRefused)
        opened.alsoWhenRefused();
    // A save that wrongly went through may still be on its way. Waiting first makes sure its write
    // is in the list when the list is checked.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(m_writes.isEmpty()) << m_writes.join(u", "_s).toStdString();
}

// clang-format off
const Slip kSlips[] = {
    {"Cash adjustment", "Amount",       "2k5,0o0.7.5", "Amount must be a number"},
    {"Bank account",    "Opening",      "5k0abc00",    "Amount must be a number"},
    {"Bank account",    "Opening",      "12x.5",       "Amount must be a number"},
    {"Bank account",    "Opening",      "1.2.3",       "Amount must be a number"},
    {"Bank account",    "Opening",      "-87,973.33",  nullptr, -87973.33},
    {"Loan",            "Balance",      "2l00abc",     "Enter a valid number"},
    {"Loan",            "Principal",    "-1x5o0.2.5",  "Amount must be a number"},
    {"Loan",            "Interest",     "5oo",         "Amount must be a number"},
    {"Party",           "Credit Limit", "5k",          "Credit limit must be a number"},
    {"Sale",            "Qty",          "2x.5.a",      "Row 1: enter a quantity greater than 0."},
    {"Sale",            "Price",        "6S0.50",      "Row 1: enter a valid price."},
    {"Sale",            "Discount",     "1O",          "Row 1: enter a valid discount."},
    {"Sale",            "Price",        "\u20B91,250", nullptr, 1250},
    {"Expense",         "Qty",          "2x5",         "Row 1: enter a quantity greater than 0."},
    {"Expense",         "Price",        "Rs1,200.50",  "Row 1: enter a valid price."},
    {"Item",            "salePrice",    "6S0.50",      "Sale Price must be a number"},
    {"Item",            "purchasePrice","12a.5x",      "Purchase Price must be a number"},
    {"Item",            "mrp",          "9.9.9",       "MRP must be a number"},
    {"Item",            "openingPrice", "30e2x",       "At price must be a number"},
    {"Item",            "salePrice",    "1,250.75",    nullptr, 1250.75},
    {"Journal",         "Debit",        "1a2,0b00.5.0x", "Line 1: enter a valid amount."},
    {"Journal",         "Credit",       "1a2,0b00.5.0x", "Line 2: enter a valid amount."},
    {"Payment-in",      "Amount",       "2k5,0o0.7.5", "Amount must be a number"},
    {"Payment-in",      "Link",         "2k5",         "Invoice %1: enter a valid amount."},
    {"Payment-in",      "Part",         "4x0o0.2.5",   "Enter the amount of each payment type, or remove the empty one."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boxes, TypedSlips, testing::ValuesIn(kSlips), [](const auto &info) {
    // GoogleTest wants names that are unique and made of letters, digits and underscores. The
    // index keeps the several rows for one box apart: row 1 gives "Bank account_Opening_1", which
    // becomes "Bankaccount_Opening_1".
    QString name = QString::fromUtf8(info.param.form) + u'_' + QString::fromUtf8(info.param.box) + u'_'
        + QString::number(info.index);
    name.remove(QRegularExpression(u"[^A-Za-z0-9_]"_s));
    return name.toStdString();
});

// A slip typed into a box of a grid or of a list of lines is told as it is typed, beside the box, not only
// once the form is saved: the box is marked and a tip names the slip at once; a figure typed over it takes
// both away. Nothing is saved meanwhile.
struct AtOnce
{
    // The message is the tip beside the box, which can differ from what saving says: for the
    // sale's quantity it is "Qty must be a number" here and a sentence about row 1 in the table
    // above.
    const char *form, *box, *typed, *message;
};

void PrintTo(const AtOnce &slip, std::ostream *out)
{
    *out << slip.form << " / " << slip.box << " / \"" << slip.typed << '"';
}

// Shares the openers with TypedSlips but has its own parameter type, as its rows always carry a
// message and never a figure.
class SlipsToldAtOnce : public SlipForms, public testing::WithParamInterface<AtOnce>
{ };

// Types a slip and then a figure into the same box and never calls `save`, so both the mark and
// its removal have to come from the typing alone.
TEST_P(SlipsToldAtOnce, TheBoxSaysSoAsTheSlipIsTyped)
{
    const AtOnce &slip = GetParam();
    // The openers read only the form and the box, so the null message put in here does not turn
    // the row into a figure.
    Opened opened = open(Slip {slip.form, slip.box, slip.typed, nullptr});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(opened.box);
    ASSERT_TRUE(settled());
    watchWrites();
    QLineEdit *box = opened.box;
    box->setFocus();
    // The box has to start unmarked; otherwise the mark found below would not prove that the slip
    // caused it.
    ASSERT_FALSE(box->property("invalid").toBool());

    typeInto(box, QString::fromUtf8(slip.typed));
    const QString message = QString::fromUtf8(slip.message);
    EXPECT_EQ(box->text().toStdString(), slip.typed) << "the slip stays as typed";
    EXPECT_TRUE(box->property("invalid").toBool()) << "the box is drawn as wrong";
    // The tip is checked twice: as the box's own tool tip, which hovering would show, and as the
    // one Qt has on screen now, which the user sees without moving the mouse.
    EXPECT_EQ(box->toolTip().toStdString(), message.toStdString());
    EXPECT_TRUE(QToolTip::isVisible()) << "the message shows at once";
    EXPECT_EQ(QToolTip::text().toStdString(), message.toStdString());

    // With everything selected the "1" replaces the whole slip and the "2" follows it, so the box
    // ends with "12".
    box->selectAll();
    typeInto(box, u"12"_s);
    EXPECT_FALSE(box->property("invalid").toBool());
    EXPECT_TRUE(box->toolTip().isEmpty());
    // The mark is gone at once, but a tip may stay on screen for a moment after it is told to
    // hide, so this is waited for.
    EXPECT_TRUE(test::waitUntil([] { return !QToolTip::isVisible(); }, kWait)) << "the tip goes";
    ASSERT_TRUE(settled());
    EXPECT_TRUE(m_writes.isEmpty()) << m_writes.join(u", "_s).toStdString();
}

// clang-format off
const AtOnce kAtOnce[] = {
    {"Sale",        "Qty",   "2x",     "Qty must be a number"},
    {"Sale",        "Price", "6S0.50", "Price/Unit must be a number"},
    {"Expense",     "Split", "4x0",    "Amount must be a number"},
    {"Journal",     "Debit", "1a2",    "Debit must be a number"},
    {"Bulk Update", "Sale Price", "9o", "Sale Price must be a number"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boxes, SlipsToldAtOnce, testing::ValuesIn(kAtOnce), [](const auto &info) {
    // There is no index here, so each pair of form and box may stand in the table once only. "Bulk
    // Update_Sale Price" becomes "BulkUpdate_SalePrice"; a second row for the same box would give
    // the same name, which GoogleTest rejects.
    QString name = QString::fromUtf8(info.param.form) + u'_' + QString::fromUtf8(info.param.box);
    name.remove(QRegularExpression(u"[^A-Za-z0-9_]"_s));
    return name.toStdString();
});

} // namespace
} // namespace orvane
