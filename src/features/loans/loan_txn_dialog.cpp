#include "features/loans/loan_txn_dialog.h"
#include "core/keyboard/keyboard_scope.h"

#include "features/loans/loan_fields.h"
#include "features/loans/loan_form_cubit.h"
#include "features/loans/loan_txn_checks.h"
#include "features/loans/money_account_field.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/notices.h"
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

KindTexts textsOf(const QString &kind)
{
    if (kind == u"increase"_s)
        return {u"Take More Loan"_s, u"Increase Loan By *"_s, u"Received In"_s};
    if (kind == u"charge"_s)
        return {u"Charges On Loan"_s, u"Charge Amount *"_s, QString()};
    return {u"Make Payment"_s, u"Principal Amount"_s, u"Paid From"_s};
}

QString filled(double value)
{
    return value == 0 ? QString() : numText(value);
}

} // namespace

QString LoanTxnDialog::titleFor(const QString &kind, const std::optional<LoanTxn> &txn)
{
    return txn ? QString(u"Edit "_s + txn->type) : textsOf(kind).title;
}

LoanTxnDialog::LoanTxnDialog(LoansRepository &loans, CashBankRepository &cashBank, LoanAccount loan,
                             QString kind, std::optional<LoanTxn> txn, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<LoanFormCubit>(loans, cashBank,
                                              LoanFormCubit::Options {kind, std::nullopt, txn, {}}))
    , m_loan(std::move(loan))
{
    const QString shownKind = m_cubit->state().kind;
    const KindTexts texts = textsOf(shownKind);
    setWindowTitle(titleFor(shownKind, txn));
    setModal(true);
    setFixedWidth(460);
    auto *outer = new QVBoxLayout(this);
    m_heading = new QLabel(windowTitle(), this);
    m_heading->setStyleSheet(u"font-size: 17px; font-weight: 700; color: #111827;"_s);
    outer->addWidget(m_heading);
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *line = new QLabel(QString(m_loan.name + u" · outstanding "_s + money(m_loan.balance)), form);
    line->setObjectName(u"loanLine"_s);
    layout->addWidget(line);

    auto *amounts = new QHBoxLayout;
    m_principal = new QLineEdit(form);
    m_principal->setPlaceholderText(u"₹ "_s);
    m_principal->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amounts->addWidget(loanColumn(texts.principal, m_principal, form), 1);
    if (shownKind == u"payment"_s) {
        m_interest = new QLineEdit(form);
        m_interest->setPlaceholderText(u"₹ "_s);
        m_interest->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        amounts->addWidget(loanColumn(u"Interest Amount"_s, m_interest, form), 1);
    }
    layout->addLayout(amounts);
    const double payable = LoanTxnChecks::payable(m_loan, txn);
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
    m_date = new DateField(
        u"Date"_s, m_cubit->state().date, [this](const QString &date) { m_cubit->dateChanged(date); }, form);
    dateRow->addWidget(m_date, 1);
    if (!texts.account.isEmpty()) {
        m_account = new MoneyAccountField(
            texts.account, [this](const std::optional<QString> &id) { m_cubit->bankAccountChanged(id); },
            form);
        dateRow->addWidget(m_account, 1);
    }
    layout->addLayout(dateRow);
    m_description = addLoanEdit(layout, u"Description"_s, form);
    // The form answers the save command (Ctrl+S, F10) and Escape like every form.
    outer->addWidget(FormKeys::scope(
        form, [this] { save(); }, [this] { reject(); }, this));

    if (txn) {
        m_principal->setText(filled(txn->principal));
        if (m_interest)
            m_interest->setText(filled(txn->interest));
        m_description->setText(txn->description.value_or(QString()));
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    AppButtons::apply(cancel, AppButtons::Style::text);
    m_save = new QPushButton(u"Save"_s, this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &LoanTxnDialog::save);
    FormKeys::buttonsLast(form, {cancel, m_save});
    FormKeys::submitFromLastField(form, [this] { save(); });
    if (!txn)
        FormKeys::focusFirstFieldOnShow(form);
    m_cubit.bind(this, &LoanTxnDialog::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

LoanTxnDialog::~LoanTxnDialog() = default;

void LoanTxnDialog::render(const LoanFormState &s)
{
    if (m_account)
        m_account->update(s.accounts, s.bankAccountId);
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    m_save->setEnabled(s.status != SubmitStatus::submitting);
    if (s.status == m_lastStatus)
        return;
    m_lastStatus = s.status;
    if (s.status == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
    } else if (s.status == SubmitStatus::success && !wasDropped(this)) {
        if (QWidget *context = parentWidget())
            showSuccess(context, u"Saved"_s);
        accept();
    }
}

void LoanTxnDialog::save()
{
    if (!m_save->isEnabled())
        return;
    if (!validateForm(this, this))
        return;
    const double principal = LoanTxnChecks::amountOf(m_principal->text());
    const double interest = m_interest ? LoanTxnChecks::amountOf(m_interest->text()) : 0;
    auto task = m_cubit->saveTransaction(m_loan.id, m_description->text(), interest, principal);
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
