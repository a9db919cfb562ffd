#include "features/loans/loan_dialog.h"
#include "core/keyboard/keyboard_scope.h"

#include "features/loans/loan_fields.h"
#include "features/loans/loan_form_cubit.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

} // namespace

QJsonObject loanAccountBody(const LoanAccountTexts &t)
{
    const std::optional<double> rate = parseNum(t.interestRate);
    const std::optional<double> term = parseNum(t.termMonths);
    return QJsonObject {
        {u"name"_s, t.name.trimmed()},
        {u"lender"_s, t.lender.trimmed()},
        {u"accountNumber"_s, t.accountNumber.trimmed()},
        {u"openingBalance"_s, parseNum(t.openingBalance).value_or(0)},
        {u"interestRate"_s, rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null)},
        {u"termMonths"_s,
         term ? QJsonValue(static_cast<qint64>(std::llround(*term))) : QJsonValue(QJsonValue::Null)},
        {u"description"_s, t.description.trimmed()},
    };
}

LoanDialog::LoanDialog(LoansRepository &loans, CashBankRepository &cashBank, std::optional<LoanAccount> loan,
                       QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<LoanFormCubit>(loans, cashBank,
                                              LoanFormCubit::Options {u"payment"_s, loan, {}, {}}))
{
    const bool editing = loan.has_value();
    setWindowTitle(editing ? u"Edit Loan Account"_s : u"Add Loan Account"_s);
    setModal(true);
    setFixedWidth(560);
    auto *outer = new QVBoxLayout(this);
    m_heading = new QLabel(windowTitle(), this);
    m_heading->setStyleSheet(u"font-size: 17px; font-weight: 700; color: #111827;"_s);
    outer->addWidget(m_heading);
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);

    m_name = addLoanEdit(layout, u"Account Name *"_s, form);
    FieldValidator::attach(m_name, Validators::required(u"Loan name"_s));
    m_lender = new QLineEdit(form);
    m_number = new QLineEdit(form);
    layout->addLayout(
        pair(loanColumn(u"Lender Bank"_s, m_lender, form), loanColumn(u"Account Number"_s, m_number, form)));
    m_balance = new QLineEdit(form);
    m_balance->setPlaceholderText(u"₹ "_s);
    m_balance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QWidget *balanceColumn = loanColumn(u"Current Loan Balance"_s, m_balance, form);
    FieldValidator::attach(m_balance, [](const QVariant &value) -> std::optional<QString> {
        const QString text = value.toString();
        if (!text.trimmed().isEmpty() && !parseNum(text))
            return u"Enter a valid number"_s;
        return std::nullopt;
    });
    m_date = new DateField(
        u"Balance As Of"_s, m_cubit->state().date,
        [this](const QString &date) { m_cubit->dateChanged(date); }, form);
    auto *balanceRow = new QHBoxLayout;
    balanceRow->addWidget(balanceColumn, 1);
    balanceRow->addWidget(m_date, 1);
    layout->addLayout(balanceRow);
    m_account = new MoneyAccountField(
        u"Loan Received In"_s, [this](const std::optional<QString> &id) { m_cubit->bankAccountChanged(id); },
        form);
    layout->addWidget(m_account);
    m_rate = new QLineEdit(form);
    m_rate->setPlaceholderText(u"% per annum"_s);
    m_term = new QLineEdit(form);
    m_term->setPlaceholderText(u"months"_s);
    m_term->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addLayout(
        pair(loanColumn(u"Interest Rate"_s, m_rate, form), loanColumn(u"Term Duration"_s, m_term, form)));
    FieldValidator::attach(
        m_rate, Validators::number(u"Interest rate"_s, NumberOptions {false, false, true, false, 100.0}));
    FieldValidator::attach(
        m_term, Validators::number(u"Term"_s, NumberOptions {false, true, false, true, std::nullopt}));
    m_description = addLoanEdit(layout, u"Description"_s, form);
    // The form answers the save command (Ctrl+S, F10) and Escape like every form.
    outer->addWidget(FormKeys::scope(
        form, [this] { save(); }, [this] { reject(); }, this));

    if (loan) {
        m_name->setText(loan->name);
        m_lender->setText(loan->lender.value_or(QString()));
        m_number->setText(loan->accountNumber.value_or(QString()));
        if (loan->openingBalance != 0)
            m_balance->setText(numText(loan->openingBalance));
        if (loan->interestRate)
            m_rate->setText(numText(*loan->interestRate));
        if (loan->termMonths)
            m_term->setText(QString::number(*loan->termMonths));
        m_description->setText(loan->description.value_or(QString()));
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
    connect(m_save, &QPushButton::clicked, this, &LoanDialog::save);
    FormKeys::buttonsLast(form, {cancel, m_save});
    FormKeys::submitFromLastField(form, [this] { save(); });
    if (!editing)
        FormKeys::focusFirstFieldOnShow(form);
    m_cubit.bind(this, &LoanDialog::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

LoanDialog::~LoanDialog() = default;

void LoanDialog::render(const LoanFormState &s)
{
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
            showSuccess(context, u"Loan account saved"_s);
        accept();
    }
}

void LoanDialog::save()
{
    if (!m_save->isEnabled())
        return;
    if (!validateForm(this, this))
        return;
    LoanAccountTexts texts {m_name->text(), m_lender->text(), m_number->text(),     m_balance->text(),
                            m_rate->text(), m_term->text(),   m_description->text()};
    auto task = m_cubit->saveAccount(loanAccountBody(texts));
    Q_UNUSED(task);
}

LoanDialog *showLoanForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                         std::optional<LoanAccount> loan)
{
    auto *dialog = new LoanDialog(loans, cashBank, std::move(loan), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane
