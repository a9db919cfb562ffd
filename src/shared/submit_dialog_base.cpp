#include "shared/submit_dialog_base.h"

#include "core/keyboard/keyboard_scope.h"

#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

SubmitDialogBase::SubmitDialogBase(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
    layout->addWidget(heading);
    m_form = new QWidget(this);
    m_form->setFixedWidth(360);
    m_formLayout = new QVBoxLayout(m_form);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    // The form answers the save command (Ctrl+S, F10) and Escape like every form.
    layout->addWidget(FormKeys::scope(
        m_form, [this] { submit(); }, [this] { reject(); }, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppButtons::apply(m_cancel, AppButtons::Style::text);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SubmitDialogBase::submit);
    FormKeys::focusFirstFieldOnShow(this);
}

void SubmitDialogBase::addInputs(const QList<QWidget *> &inputs)
{
    for (auto *input : inputs)
        m_formLayout->addWidget(input);
    // The inputs joined the dialog after its buttons: put the buttons back behind them.
    FormKeys::buttonsLast(m_form, {m_cancel, m_save});
    FormKeys::submitFromLastField(m_form, [this] { submit(); });
}

void SubmitDialogBase::setSubmitting(bool submitting)
{
    m_save->setEnabled(!submitting);
}

void SubmitDialogBase::submit()
{
    if (!m_save->isEnabled())
        return;
    if (!validateForm(this, m_form))
        return;
    runAction();
}

} // namespace orvane
