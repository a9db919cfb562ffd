/*
 * Builds the common dialog frame in two stages: the constructor makes the heading and an empty
 * form, and finishForm() adds the keys and buttons once the fields exist. Save button, save keys
 * and Enter all run the one stored m_saveAction, and each way to cancel goes through reject(),
 * where the discard guard decides. showSaveOutcome() then reacts to the status of the save.
 */
#include "shared/form_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/form_keys.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

FormDialog::FormDialog(QWidget *parent)
    : QDialog(parent)
{
    auto *outer = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    AppText::setRoles(m_heading, {AppText::Role::ink, AppText::Role::title});
    outer->addWidget(m_heading);
    m_form = new QWidget(this);
    m_formLayout = new QVBoxLayout(m_form);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    m_discardGuard = new DiscardGuard(this);
    // The guard gets a function rather than a value, so it reads the status current when it asks.
    m_discardGuard->setSavingWhen([this] { return m_lastStatus == SubmitStatus::submitting; });
}

FormDialog::~FormDialog() = default;

void FormDialog::setTitle(const QString &title)
{
    setWindowTitle(title);
    m_heading->setText(title);
}

void FormDialog::reject()
{
    // The callback names QDialog::reject() explicitly; calling the override again would ask the
    // question once more.
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

void FormDialog::finishForm(std::function<void()> save, const QString &saveText)
{
    m_saveAction = std::move(save);
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->addWidget(FormKeys::scope(
        m_form, [this] { m_saveAction(); }, [this] { reject(); }, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppButtons::apply(m_cancel, AppButtons::Style::text);
    m_save = new QPushButton(saveText, this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    // Push buttons in a QDialog are auto-default, so Enter in a field could otherwise click one of
    // them.
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
    // reject() is virtual, so this reaches the override and its discard question.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { m_saveAction(); });
    placeButtonsLast();
}

void FormDialog::placeButtonsLast()
{
    FormKeys::buttonsLast(m_form, {m_cancel, m_save});
    FormKeys::submitFromLastField(m_form, [this] { m_saveAction(); });
}

void FormDialog::showSaveOutcome(SubmitStatus status, const std::optional<QString> &error,
                                 const QString &savedText)
{
    // A repeated status is ignored; a second failure is shown only if another status, such as
    // submitting, came between.
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    if (status == SubmitStatus::failure) {
        showError(this, error.value_or(QString()));
    } else if (status == SubmitStatus::success && !wasDropped(this)) {
        if (QWidget *context = parentWidget())
            showSuccess(context, savedText);
        accept();
    }
}

} // namespace orvane

#include "moc_form_dialog.cpp"
