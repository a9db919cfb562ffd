/*
 * Builds the form for a new or an edited loan account and, when the base dialog calls submit,
 * passes its typed texts to the cubit. The text boxes keep their own contents, while the date and
 * the money account live in the cubit's state, which fills and redraws those two fields. The
 * constructor depends on its order: fields first, then the edited loan's values, then
 * finishLoanForm, which draws the state and starts loading the accounts. A save's outcome comes
 * back through that state, not through a return value.
 */
#include "features/loans/loan_dialog.h"

#include "features/loans/loan_form_cubit.h"
#include "features/loans/money_account_field.h"
#include "shared/box_affixes.h"
#include "shared/date_field.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

LoanDialog::LoanDialog(LoansRepository &loans, CashBankRepository &cashBank, std::optional<LoanAccount> loan,
                       QWidget *parent)
    : LoanFormDialog(
        std::make_shared<LoanFormCubit>(loans, cashBank, LoanFormCubit::Options {u"payment"_s, loan, {}, {}}),
        u"Loan account saved"_s, parent)
{
    // The cubit's options took a copy of the loan, so it can still be read here and for the
    // prefill below.
    const bool editing = loan.has_value();
    setTitle(editing ? u"Edit Loan Account"_s : u"Add Loan Account"_s);
    setFixedWidth(560);
    QWidget *form = this->form();
    QVBoxLayout *layout = formLayout();

    m_name = addLabelledEdit(layout, u"Account Name *"_s, form);
    FieldValidator::attach(m_name, Validators::required(u"Loan name"_s));
    m_lender = new QLineEdit(form);
    m_number = new QLineEdit(form);
    layout->addLayout(fieldPair(labelledColumn(u"Lender Bank"_s, m_lender, form),
                                labelledColumn(u"Account Number"_s, m_number, form)));
    m_balance = new QLineEdit(form);
    setBoxPrefix(m_balance, u"₹ "_s);
    acceptOnlyNumbers(m_balance);
    QWidget *balanceColumn = labelledColumn(u"Current Loan Balance"_s, m_balance, form);
    // An empty balance passes; only text that parseNum cannot read is refused.
    FieldValidator::attach(m_balance, [](const QVariant &value) -> std::optional<QString> {
        const QString text = value.toString();
        if (!text.trimmed().isEmpty() && !parseNum(text))
            return u"Enter a valid number"_s;
        return std::nullopt;
    });
    layout->addLayout(fieldPair(balanceColumn, addDateField(u"Balance As Of"_s)));
    layout->addWidget(addAccountField(u"Loan Received In"_s));
    m_rate = new QLineEdit(form);
    setBoxSuffix(m_rate, u"% per annum"_s);
    m_term = new QLineEdit(form);
    setBoxSuffix(m_term, u"months"_s);
    m_term->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addLayout(fieldPair(labelledColumn(u"Interest Rate"_s, m_rate, form),
                                labelledColumn(u"Term Duration"_s, m_term, form)));
    FieldValidator::attach(
        m_rate, Validators::number(u"Interest rate"_s, NumberOptions {false, false, true, false, 100.0}));
    FieldValidator::attach(
        m_term, Validators::number(u"Term"_s, NumberOptions {false, true, false, true, std::nullopt}));
    QLineEdit *description = addDescription(layout);

    // The date and the account are not filled here: the cubit's first state already took them from
    // the loan.
    if (loan) {
        m_name->setText(loan->name);
        m_lender->setText(loan->lender.value_or(QString()));
        m_number->setText(loan->accountNumber.value_or(QString()));
        // Filled from openingBalance, not from the outstanding balance; a zero leaves the box
        // empty.
        if (loan->openingBalance != 0)
            m_balance->setText(numText(loan->openingBalance));
        // Unlike the balance, a stored rate of 0 is shown; only an absent one leaves the box
        // empty.
        if (loan->interestRate)
            m_rate->setText(numText(*loan->interestRate));
        if (loan->termMonths)
            m_term->setText(QString::number(*loan->termMonths));
        description->setText(loan->description.value_or(QString()));
    }

    // Has to come last, as it draws the state into the date field, which must exist by then.
    finishLoanForm(!editing);
}

LoanDialog::~LoanDialog() = default;

void LoanDialog::submit()
{
    // The texts go in by position and all are strings, so two swapped ones would still compile and
    // be saved under each other's field.
    LoanAccountTexts texts {m_name->text(), m_lender->text(), m_number->text(),        m_balance->text(),
                            m_rate->text(), m_term->text(),   descriptionBox()->text()};
    auto task = holder().saveAccount(std::move(texts));
    Q_UNUSED(task);
}

// The dialog is a child of `context`, so the returned pointer is for reaching it, not for owning
// it.
LoanDialog *showLoanForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                         std::optional<LoanAccount> loan)
{
    auto *dialog = new LoanDialog(loans, cashBank, std::move(loan), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_loan_dialog.cpp"
