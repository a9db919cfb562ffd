/*
 * Runs the part of a loan form that does not depend on its kind: edits to the date and account go
 * to the cubit, and each state it emits comes back through render. A derived constructor adds its
 * fields and then calls finishLoanForm. Saving checks the form first and then calls the derived
 * submit.
 */
#include "features/loans/loan_form_dialog.h"

#include "features/loans/loan_form_cubit.h"
#include "features/loans/money_account_field.h"
#include "shared/date_field.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/labelled_field.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvane {

LoanFormDialog::LoanFormDialog(std::shared_ptr<LoanFormCubit> cubit, QString savedText, QWidget *parent)
    : FormDialog(parent)
    , m_cubit(std::move(cubit))
    , m_savedText(std::move(savedText))
{
    setModal(true);
}

LoanFormDialog::~LoanFormDialog() = default;

DateField *LoanFormDialog::addDateField(const QString &label)
{
    m_date = new DateField(
        label, m_cubit->state().date, [this](const QString &date) { m_cubit->dateChanged(date); }, form());
    return m_date;
}

MoneyAccountField *LoanFormDialog::addAccountField(const QString &label)
{
    m_account = new MoneyAccountField(
        label, [this](const std::optional<QString> &id) { m_cubit->bankAccountChanged(id); }, form());
    return m_account;
}

QLineEdit *LoanFormDialog::addDescription(QBoxLayout *layout)
{
    m_description = addLabelledEdit(layout, u"Description"_s, form());
    return m_description;
}

void LoanFormDialog::finishLoanForm(bool focusFirstField)
{
    finishForm([this] { save(); });
    if (focusFirstField)
        FormKeys::focusFirstFieldOnShow(form());
    // Bound before the load starts, so the accounts it emits reach render; the state held already
    // is drawn by hand.
    m_cubit.bind(this, &LoanFormDialog::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

void LoanFormDialog::render(const LoanFormState &s)
{
    if (m_account)
        m_account->update(s.accounts, s.bankAccountId);
    // Written only when it differs, so a date the user has just entered is not set again over
    // their editing. The date field is required here, unlike the account field.
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    saveButton()->setEnabled(s.status != SubmitStatus::submitting);
    showSaveOutcome(s.status, s.error, m_savedText);
}

void LoanFormDialog::save()
{
    // The disabled button doubles as the mark of a running save, since render sets it from the
    // status.
    if (!saveButton()->isEnabled())
        return;
    if (!validateForm(this, this))
        return;
    submit();
}

} // namespace orvane

#include "moc_loan_form_dialog.cpp"
