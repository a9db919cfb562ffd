/*
 * Builds the dialog that moves one cheque into or out of a chosen bank account. The sign of the
 * amount picks the wording, and on submit the account's id is read from the combo box and passed
 * to the repository.
 */
#include "features/cash_bank/cheque_deposit_dialog.h"

#include "data/repositories/cash_bank_repository.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/submit_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QCoro::Task<bool> deposit(CashBankRepository *repository, MoneyTxn cheque, QString accountId)
{
    co_await repository->depositCheque(std::move(cheque), std::move(accountId));
    co_return true;
}

} // namespace

QString chequeDialogTitle(const MoneyTxn &cheque)
{
    return cheque.amount >= 0 ? u"Deposit Cheque"_s : u"Withdraw Cheque"_s;
}

QString chequeLine(const MoneyTxn &cheque)
{
    // The sign is dropped because the dialog's title already tells the direction: -500 is shown as
    // 500.
    return QString(cheque.type + u" · "_s + cheque.name + u" · "_s + money(std::abs(cheque.amount)));
}

QDialog *showChequeDepositDialog(QWidget *context, CashBankRepository &repository, const MoneyTxn &cheque,
                                 const QList<BankAccount> &accounts)
{
    const QString label = cheque.amount >= 0 ? u"Deposit To"_s : u"Withdraw From"_s;
    auto *line = new QLabel(chequeLine(cheque));
    line->setObjectName(u"chequeLine"_s);
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, box);
    auto *choice = new QComboBox(box);
    choice->setAccessibleName(label);
    caption->setBuddy(choice);
    for (const BankAccount &account : accounts)
        choice->addItem(account.name, account.id);
    // A combo box selects its first item by itself, so -1 is needed to clear it when there are
    // several accounts; otherwise the cheque could go to one that nobody picked.
    choice->setCurrentIndex(accounts.size() == 1 ? 0 : -1);
    layout->addWidget(caption);
    layout->addWidget(choice);
    FieldValidator::attach(choice, Validators::choose(u"bank account"_s));
    // The submit action keeps this pointer, so the repository must outlive the dialog; the cheque
    // is captured by copy.
    CashBankRepository *repo = &repository;
    return showSubmitDialog<bool>(
        context, chequeDialogTitle(cheque),
        [line, box](std::function<void()>) {
            return QList<QWidget *> {line, box};
        },
        [repo, cheque, choice] { return deposit(repo, cheque, choice->currentData().toString()); });
}

} // namespace orvane
