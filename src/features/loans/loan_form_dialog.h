#pragma once

#include "shared/bound_holder.h"
#include "shared/form_dialog.h"

#include <memory>

class QBoxLayout;
class QLineEdit;

namespace orvane {

class DateField;
class LoanFormCubit;
class MoneyAccountField;
struct LoanFormState;

// What the loan account form and the loan transaction form share: their holder, the date, the account the
// money goes through and the description, drawn from the holder's state, and a save that runs once the
// form's checks pass. A click outside does not close it.
class LoanFormDialog : public FormDialog
{
    Q_OBJECT

public:
    ~LoanFormDialog() override;

    LoanFormCubit &holder() const { return *m_cubit; }
    MoneyAccountField *accountField() const { return m_account; }
    QLineEdit *descriptionBox() const { return m_description; }

    // Not while a save runs, nor while a check fails.
    void save();

protected:
    // `savedText` is the notice of a save that went through.
    LoanFormDialog(std::shared_ptr<LoanFormCubit> cubit, QString savedText, QWidget *parent);

    // The fields bound to the holder, in the form.
    DateField *addDateField(const QString &label);
    MoneyAccountField *addAccountField(const QString &label);
    QLineEdit *addDescription(QBoxLayout *layout);
    // Once the fields stand: the buttons, the first field's focus for a new entry, then the holder's state
    // drawn and loaded.
    void finishLoanForm(bool focusFirstField);
    // Hands the checked texts to the holder.
    virtual void submit() = 0;

private:
    void render(const LoanFormState &state);

    BoundHolder<LoanFormCubit> m_cubit;
    QString m_savedText;
    DateField *m_date = nullptr;
    MoneyAccountField *m_account = nullptr; // none where the kind takes no account
    QLineEdit *m_description = nullptr;
};

} // namespace orvane
