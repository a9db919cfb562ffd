/*
 * Builds and submits the form for a payment, an increase or a charge on one loan, new or edited.
 * The constructor lays out the boxes by kind, attaches the checks from LoanTxnChecks, and fills in
 * an edited row's values last. Submitting hands the raw box texts to the cubit, which the base
 * class holds. `m_interest` stays null unless the kind is a payment, so code that uses it must
 * allow for null.
 */
#include "features/loans/loan_txn_dialog.h"

#include "features/loans/loan_form_cubit.h"
#include "features/loans/loan_txn_checks.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

struct KindTexts
{
    QString title;
    QString principal;
    QString account; // empty: no account choice
};

// Any kind other than an increase or a charge gets the payment texts; there is no error for an
// unknown one.
KindTexts textsOf(const QString &kind)
{
    if (kind == u"increase"_s)
        return {u"Take More Loan"_s, u"Increase Loan By *"_s, u"Received In"_s};
    if (kind == u"charge"_s)
        return {u"Charges On Loan"_s, u"Charge Amount *"_s, QString()};
    return {u"Make Payment"_s, u"Principal Amount"_s, u"Paid From"_s};
}

// A zero shows as an empty box: a payment of 500 principal and 0 interest fills only the
// principal.
QString filled(double value)
{
    return value == 0 ? QString() : numText(value);
}

} // namespace

QString LoanTxnDialog::titleFor(const QString &kind, const std::optional<LoanTxn> &txn)
{
    return txn ? QString(u"Edit "_s + txn->type) : textsOf(kind).title;
}

// The base class is initialised first, so `loan.id` is read before `m_loan` takes `loan` by move.
// `txn` is copied into the options, because the body still reads it.
LoanTxnDialog::LoanTxnDialog(LoansRepository &loans, CashBankRepository &cashBank, LoanAccount loan,
                             QString kind, std::optional<LoanTxn> txn, QWidget *parent)
    : LoanFormDialog(std::make_shared<LoanFormCubit>(
                         loans, cashBank, LoanFormCubit::Options {kind, std::nullopt, txn, {}, loan.id}),
                     u"Saved"_s, parent)
    , m_loan(std::move(loan))
{
    const QString shownKind = holder().state().kind;
    const KindTexts texts = textsOf(shownKind);
    setTitle(titleFor(shownKind, txn));
    setFixedWidth(460);
    QWidget *form = this->form();
    QVBoxLayout *layout = formLayout();
    auto *line = new QLabel(QString(m_loan.name + u" · outstanding "_s + money(m_loan.balance)), form);
    line->setObjectName(u"loanLine"_s);
    layout->addWidget(line);

    auto *amounts = new QHBoxLayout;
    m_principal = new QLineEdit(form);
    setBoxPrefix(m_principal, u"₹ "_s);
    acceptOnlyNumbers(m_principal);
    amounts->addWidget(labelledColumn(texts.principal, m_principal, form), 1);
    if (shownKind == u"payment"_s) {
        m_interest = new QLineEdit(form);
        setBoxPrefix(m_interest, u"₹ "_s);
        acceptOnlyNumbers(m_interest);
        amounts->addWidget(labelledColumn(u"Interest Amount"_s, m_interest, form), 1);
    }
    layout->addLayout(amounts);
    // Worked out once, from the loan as it was when the dialog was made, and captured by value in
    // the check below.
    const double payable = LoanTxnChecks::payable(m_loan, txn);
    // The principal's check reads the interest at the time it runs. The QPointer is null without
    // an interest box, or once that box is destroyed, and the check then gets an empty text.
    QPointer<QLineEdit> interest = m_interest;
    FieldValidator::attach(m_principal, [shownKind, payable, interest](const QVariant &value) {
        return LoanTxnChecks::principalProblem(shownKind, value.toString(),
                                               interest ? interest->text() : QString(), payable);
    });
    if (m_interest)
        FieldValidator::attach(m_interest, [](const QVariant &value) {
            return LoanTxnChecks::interestProblem(value.toString());
        });

    auto *dateRow = new QHBoxLayout;
    DateField *date = addDateField(u"Date"_s);
    dateRow->addWidget(date, 1);
    if (!texts.account.isEmpty()) {
        // The date takes the room a date and its calendar need; the account's name the rest, so that a
        // long name reads whole.
        QLineEdit *dateBox = date->editor();
        date->setMaximumWidth(dateBox->fontMetrics().horizontalAdvance(u"00/00/0000"_s) + 64);
        dateRow->addWidget(addAccountField(texts.account), 1);
    }
    layout->addLayout(dateRow);
    QLineEdit *description = addDescription(layout);

    if (txn) {
        m_principal->setText(filled(txn->principal));
        if (m_interest)
            m_interest->setText(filled(txn->interest));
        description->setText(txn->description.value_or(QString()));
    }

    // Comes after the boxes are built and filled; the flag is true only for a new transaction.
    finishLoanForm(!txn);
}

LoanTxnDialog::~LoanTxnDialog() = default;

void LoanTxnDialog::submit()
{
    auto task = holder().saveTransaction(
        {m_principal->text(), m_interest ? m_interest->text() : QString(), descriptionBox()->text()});
    Q_UNUSED(task);
}

LoanTxnDialog *showLoanTxnForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                               const LoanAccount &loan, const QString &kind, std::optional<LoanTxn> txn)
{
    auto *dialog = new LoanTxnDialog(loans, cashBank, loan, kind, std::move(txn), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_loan_txn_dialog.cpp"
