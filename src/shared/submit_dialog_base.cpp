/*
 * Lays out the form and gates its action: submit() passes a running check and the validation
 * before it calls the derived runAction().
 */
#include "shared/submit_dialog_base.h"

#include "shared/field_validator.h"
#include "shared/form_keys.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

SubmitDialogBase::SubmitDialogBase(const QString &title, QWidget *parent)
    : FormDialog(parent)
{
    setTitle(title);
    form()->setFixedWidth(360);
    finishForm([this] { submit(); });
    // Typing can start in the first field as soon as the dialog shows.
    FormKeys::focusFirstFieldOnShow(this);
}

void SubmitDialogBase::addInputs(const QList<QWidget *> &inputs)
{
    for (auto *input : inputs)
        formLayout()->addWidget(input);
    // The inputs joined the dialog after its buttons: put the buttons back behind them.
    placeButtonsLast();
}

void SubmitDialogBase::setSubmitting(bool submitting)
{
    saveButton()->setEnabled(!submitting);
}

void SubmitDialogBase::submit()
{
    // The button's enabled state doubles as the running flag, so a submit coming from an input is
    // held back too.
    if (!saveButton()->isEnabled())
        return;
    if (!validateForm(this, form()))
        return;
    runAction();
}

} // namespace orvane

#include "moc_submit_dialog_base.cpp"
