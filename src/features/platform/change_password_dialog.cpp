/*
 * Builds a form of three password boxes and sends the current and new password through a cubit
 * that the dialog creates for itself. runAction() starts the change without waiting for it; the
 * result comes back as cubit states, which render() turns into a blocked form, an error or a
 * closed dialog. Closing empties the boxes in done(), so the texts must be read before accept().
 */
#include "features/platform/change_password_dialog.h"

#include "features/platform/change_password_cubit.h"
#include "shared/field_validator.h"
#include "shared/helper_text.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Returns the box to lay out and hands the edit back through `edit`, because the dialog later
// reads, compares and clears the text itself.
QWidget *passwordField(const QString &label, QLineEdit **edit, Validator validator,
                       const std::optional<QString> &helper = std::nullopt)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, box);
    *edit = new QLineEdit(box);
    (*edit)->setEchoMode(QLineEdit::Password);
    (*edit)->setAccessibleName(label);
    caption->setBuddy(*edit);
    layout->addWidget(caption);
    layout->addWidget(*edit);
    if (helper)
        layout->addWidget(new HelperText(*helper, box));
    FieldValidator::attach(*edit, std::move(validator));
    return box;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(AuthRepository &auth, QWidget *parent)
    : SubmitDialogBase(u"Change Password"_s, parent)
    , m_cubit(std::make_shared<ChangePasswordCubit>(auth))
{
    QWidget *current =
        passwordField(u"Current password"_s, &m_current, Validators::required(u"Current password"_s));
    QWidget *next = passwordField(u"New password"_s, &m_next, Validators::minLength(u"Password"_s, 8),
                                  u"At least 8 characters"_s);
    // The validator keeps the pointer and reads the text at each check, so the confirmation is
    // compared with what the new password is now, not with what it was when the form was built.
    QLineEdit *nextBox = m_next;
    QWidget *confirm = passwordField(u"Confirm new password"_s, &m_confirm,
                                     Validators::matches([nextBox] { return nextBox->text(); }));
    addInputs({current, next, confirm});
    saveButton()->setText(u"Change Password"_s);
    connect(m_confirm, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_cubit.get(), &HolderBase::changed, this, &ChangePasswordDialog::render);
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    m_cubit->close();
}

void ChangePasswordDialog::runAction()
{
    // As typed: a password keeps its spaces.
    auto task = m_cubit->submit(m_current->text(), m_next->text());
    Q_UNUSED(task);
}

void ChangePasswordDialog::render()
{
    // Closed by the lock while the change was out: nothing more is shown.
    if (wasDropped(this))
        return;
    const ChangePasswordState &s = m_cubit->state();
    // Any state but submitting releases the form, so after a failure the user can correct the
    // passwords and send again.
    setSubmitting(s.status == SubmitStatus::submitting);
    if (s.status == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
    } else if (s.status == SubmitStatus::success) {
        // The notice goes on the parent because this dialog closes right after it.
        if (QWidget *context = parentWidget())
            showSuccess(context, u"Password changed"_s);
        accept();
    }
}

// QDialog brings both accept() and reject() through here, so the boxes are wiped after a success
// and after a cancel alike.
void ChangePasswordDialog::done(int result)
{
    for (QLineEdit *box : {m_current, m_next, m_confirm}) {
        if (box)
            box->clear();
    }
    SubmitDialogBase::done(result);
}

void showChangePasswordDialog(QWidget *context, AuthRepository &auth)
{
    openDialog(new ChangePasswordDialog(auth, context), context);
}

} // namespace orvane

#include "moc_change_password_dialog.cpp"
