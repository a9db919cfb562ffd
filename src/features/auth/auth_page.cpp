/*
 * Provides the parts that sign-in pages share: the email and password boxes, the main button with
 * its banner and spinner, and their link to the form cubit. A page first calls addPasswordBox and
 * addMainButton, then finishPage, which uses the widgets they created. From then on the cubit's
 * state drives render, while Enter or the button goes through submit to send.
 */
#include "features/auth/auth_page.h"

#include "core/keyboard/focus_markers.h"
#include "features/auth/auth_form_cubit.h"
#include "features/auth/auth_layout.h"
#include "features/auth/validate_email.h"
#include "session/auth_bloc.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/inline_spinner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The password box with its show/hide button.
QLineEdit *makePasswordBox(QWidget *parent, QAction **toggle)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("passwordBox"));
    box->setEchoMode(QLineEdit::Password);
    box->setPlaceholderText(QStringLiteral("Password"));
    box->setAccessibleName(QStringLiteral("Password"));
    *toggle = box->addAction(AppIcons::visibility(AppColors::muted()), QLineEdit::TrailingPosition);
    (*toggle)->setObjectName(QStringLiteral("passwordToggle"));
    return box;
}

// Shows the holder's password visibility on the box and its button.
void showPasswordVisibility(QLineEdit *box, QAction *toggle, bool obscure)
{
    box->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    // The texts name what a press will do, not the present mode: while the password is hidden they
    // offer to show it.
    toggle->setToolTip(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    toggle->setText(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    toggle->setIcon(obscure ? AppIcons::visibility(AppColors::muted())
                            : AppIcons::visibilityOff(AppColors::muted()));
}

} // namespace

AuthPage::AuthPage(AuthRepository &repository, std::shared_ptr<AuthBloc> session, QString mainText,
                   QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<AuthFormCubit>(repository, std::move(session)))
    , m_mainText(std::move(mainText))
{ }

AuthPage::~AuthPage() = default;

// Creates the box but leaves placing it in a layout to the caller.
QLineEdit *AuthPage::addEmailBox(QWidget *form)
{
    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("emailBox"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    FieldValidator::attach(
        m_email, [](const QVariant &value) { return validateEmail(value.toString()); }, nullptr,
        FieldValidator::Judge::onLeave);
    return m_email;
}

QLineEdit *AuthPage::addPasswordBox(QWidget *form)
{
    m_password = makePasswordBox(form, &m_toggle);
    setHasOwnSubmit(m_password); // Enter submits
    return m_password;
}

QPushButton *AuthPage::addMainButton(QVBoxLayout *column, const QString &objectName)
{
    // The layout must already belong to a widget, since that widget becomes the parent of the
    // banner and the button.
    QWidget *form = column->parentWidget();
    m_banner = makeAuthErrorBanner(form);
    m_main = new QPushButton(m_mainText, form);
    m_main->setObjectName(objectName);
    m_main->setDefault(true);
    AppButtons::apply(m_main, AppButtons::Style::filled);
    m_spinner = spinnerInside(m_main);
    column->addSpacing(8);
    column->addWidget(m_banner);
    column->addWidget(m_main);
    return m_main;
}

// Must come after addPasswordBox and addMainButton: the connections and the first render use the
// password box, its toggle, the button, the spinner and the banner, which are null until then.
void AuthPage::finishPage(QWidget *form, const QString &title, const QString &subtitle)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(title, subtitle, form, this));

    FormKeys::focusFirstFieldOnShow(form);
    // Enter still arrives here while the button is disabled during a request;
    // AuthFormCubit::submit ignores a second attempt until the first has ended.
    connect(m_password, &QLineEdit::returnPressed, this, &AuthPage::submit);
    connect(m_main, &QPushButton::clicked, this, &AuthPage::submit);
    connect(m_toggle, &QAction::triggered, this, [this] { m_cubit->togglePasswordVisibility(); });
    m_cubit.bind(this, &AuthPage::render);
    // Brings the widgets in line with the state the form starts in, before anything has changed.
    render();
}

// Sets the widgets from the state alone, so it can run after any change and in any number. While
// submitting, the button is disabled and its text gives way to the spinner.
void AuthPage::render()
{
    const AuthFormState &s = m_cubit->state();
    const bool submitting = s.status == SubmitStatus::submitting;
    m_main->setEnabled(!submitting);
    m_main->setText(submitting ? QString() : m_mainText);
    m_spinner->setVisible(submitting);
    m_banner->setText(s.error.value_or(QString()));
    // Needs both a failure and a message. Toggling the password changes neither, so the banner
    // stays visible until the next attempt clears the error.
    m_banner->setVisible(s.status == SubmitStatus::failure && s.error);
    showPasswordVisibility(m_password, m_toggle, s.obscurePassword);
}

void AuthPage::submit()
{
    // An invalid form stops here, so send runs only with fields that passed their validators.
    if (!validateForm(this, this))
        return;
    send();
}

} // namespace orvane

#include "moc_auth_page.cpp"
