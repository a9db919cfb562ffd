/*
 * Collects a new business and its owner's login, checks them locally and signs the business up
 * through the cubit shared with the console. save() takes the fields through signUpProblem() and
 * signUpBody() to the cubit's create(), then waits for the outcome. A failure is written into the
 * form, which stays open with what was typed; a success closes the dialog and puts a notice on the
 * console. While the answer is out, `m_sending` keeps the button disabled and tells the discard
 * guard that a save is running.
 */
#include "features/platform/tenant_dialog.h"

#include "data/models/gst.h"
#include "features/platform/platform_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/form_keys.h"
#include "shared/helper_text.h"
#include "shared/labelled_field.h"
#include "shared/notices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace orvane {

// Returns the first problem found, or nothing when the form may be sent. Names are measured
// without their outer spaces, so " A " counts as one character and is refused while "AB" passes.
std::optional<QString> signUpProblem(const QString &firmName, const QString &ownerName,
                                     const QString &ownerEmail, const QString &password)
{
    if (firmName.trimmed().size() < 2 || ownerName.trimmed().size() < 2)
        return u"Enter the business name and the owner's name."_s;
    if (!ownerEmail.contains(u'@'))
        return u"Enter the owner's email."_s;
    // Measured as typed, spaces included, because signUpBody() sends it untrimmed.
    if (password.size() < 8)
        return u"The first password needs at least 8 characters."_s;
    return std::nullopt;
}

// Trims the names and the email, so " AB " is sent as "AB", but leaves the password as typed. The
// state code comes from the list's item data and needs no trimming.
QJsonObject signUpBody(const QString &firmName, const QString &stateCode, const QString &ownerName,
                       const QString &ownerEmail, const QString &password)
{
    return {{u"firmName"_s, firmName.trimmed()},
            {u"stateCode"_s, stateCode},
            {u"ownerName"_s, ownerName.trimmed()},
            {u"ownerEmail"_s, ownerEmail.trimmed()},
            {u"ownerPassword"_s, password}};
}

TenantDialog::TenantDialog(std::shared_ptr<PlatformCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
{
    setWindowTitle(u"New business"_s);
    setModal(true);
    setFixedWidth(460);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(u"New business"_s, this);
    AppText::setRole(heading, AppText::Role::title);
    outer->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_firmName = addLabelledEdit(layout, u"Business name *"_s, body);

    auto *stateCaption = new QLabel(u"State *"_s, body);
    m_state = new QComboBox(body);
    m_state->setAccessibleName(u"State *"_s);
    stateCaption->setBuddy(m_state);
    // The label is what the user sees; the code travels as item data, and save() reads it back
    // with currentData().
    for (const GstState &state : gstStateCodes())
        m_state->addItem(gstStateLabel(state), state.code);
    // findData() gives -1 when the code is not in the list; the lower bound of 0 then selects the
    // first state instead of leaving the box blank.
    m_state->setCurrentIndex(std::max(0, m_state->findData(u"07"_s)));
    layout->addWidget(stateCaption);
    layout->addWidget(m_state);

    m_ownerName = addLabelledEdit(layout, u"Owner's name *"_s, body);
    m_ownerEmail = addLabelledEdit(layout, u"Owner's email (sign-in) *"_s, body);
    m_ownerEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = addLabelledEdit(layout, u"First password *"_s, body);
    layout->addWidget(new HelperText(u"The owner can change it after signing in."_s, body));

    m_error = new QLabel(body);
    m_error->setWordWrap(true);
    AppText::setRole(m_error, AppText::Role::negative);
    m_error->hide();
    layout->addWidget(m_error);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    AppButtons::apply(cancel, AppButtons::Style::text);
    m_signUp = new QPushButton(u"Sign up"_s, this);
    AppButtons::apply(m_signUp, AppButtons::Style::filled);
    // Neither button is auto-default, so Enter in a field does not press one of them; submitting
    // from the keyboard is set up through FormKeys below.
    cancel->setAutoDefault(false);
    m_signUp->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_signUp);
    outer->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_signUp, &QPushButton::clicked, this, &TenantDialog::save);
    connect(m_cubit.get(), &HolderBase::changed, this, &TenantDialog::render);
    FormKeys::buttonsLast(body, {cancel, m_signUp});
    FormKeys::submitFromLastField(body, [this] { save(); });
    FormKeys::focusFirstFieldOnShow(this);
    m_discardGuard = new DiscardGuard(this);
    // A business whose sign-up is under way may already exist: the dialog stays for the answer.
    m_discardGuard->setSavingWhen([this] { return m_sending; });
    render();
}

// When the guard returns true, closing is left to the callback; otherwise the dialog closes at
// once. Both paths name the base class's reject(), as a plain call would come back into this
// override.
void TenantDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

// Runs on each change of the cubit, and is also called by hand wherever `m_sending` changes, since
// the cubit does not announce that.
void TenantDialog::render()
{
    m_signUp->setEnabled(!m_cubit->state().busy && !m_sending);
}

// An empty optional clears the label and hides it, so an old message does not stand beside a new
// attempt.
void TenantDialog::setError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

void TenantDialog::save()
{
    // The last field's Enter calls save() directly, past the button, so the disabled state has to
    // be checked here as well.
    if (!m_signUp->isEnabled())
        return;
    if (auto problem = signUpProblem(m_firmName->text(), m_ownerName->text(), m_ownerEmail->text(),
                                     m_password->text())) {
        setError(problem);
        return;
    }
    setError(std::nullopt);
    // Set before create() runs, so the button and the guard already know of the sign-up when the
    // cubit emits its first state.
    m_sending = true;
    render();
    const QJsonObject body = signUpBody(m_firmName->text(), m_state->currentData().toString(),
                                        m_ownerName->text(), m_ownerEmail->text(), m_password->text());
    // The console may be destroyed while the answer is out; the pointer then turns null and the
    // notice is left out.
    QPointer<QWidget> console = parentWidget();
    // With the dialog as context, the callback is not run once the dialog has been destroyed, so
    // its use of `this` holds.
    QCoro::connect(m_cubit->create(body), this, [this, console](PlatformChangeOutcome outcome) {
        m_sending = false;
        render();
        // Tested before the refresh error, because an outcome can carry both, and a sign-up that
        // failed must not close the form.
        if (outcome.error) {
            setError(outcome.error);
            return;
        }
        accept();
        QString notice = u"Business signed up. Give the owner the email and first password."_s;
        // The business exists even when the list could not be fetched after it: say both.
        if (outcome.refreshError)
            notice += u" The list could not be refreshed: "_s + *outcome.refreshError;
        if (console)
            showSuccess(console, notice);
    });
}

} // namespace orvane

#include "moc_tenant_dialog.cpp"
