#include "features/auth/login_screen.h"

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

#include "core/keyboard/focus_markers.h"
#include "shared/design/app_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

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

void showPasswordVisibility(QLineEdit *box, QAction *toggle, bool obscure)
{
    box->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    toggle->setToolTip(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    toggle->setText(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    toggle->setIcon(obscure ? AppIcons::visibility(AppColors::muted())
                            : AppIcons::visibilityOff(AppColors::muted()));
}

LoginScreen::LoginScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, bool master, Go go,
                         QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<AuthFormCubit>(repository, std::move(session)))
    , m_master(master)
{
    auto *form = new QWidget;
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    auto *emailLabel = new QLabel(QStringLiteral("Email"), form);
    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("emailBox"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_email->addAction(AppIcons::mail(AppColors::muted()), QLineEdit::LeadingPosition)
        ->setObjectName(QStringLiteral("emailIcon"));
    emailLabel->setBuddy(m_email);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), form);
    m_password = makePasswordBox(form, &m_toggle);
    passwordLabel->setBuddy(m_password);
    setHasOwnSubmit(m_password); // Enter signs in
    m_banner = makeAuthErrorBanner(form);
    m_main = new QPushButton(QStringLiteral("Log in"), form);
    m_main->setObjectName(QStringLiteral("loginButton"));
    m_main->setDefault(true);
    AppButtons::apply(m_main, AppButtons::Style::filled);
    m_spinner = spinnerInside(m_main);

    v->addWidget(emailLabel);
    v->addWidget(m_email);
    FieldValidator::attach(
        m_email, [](const QVariant &value) { return validateEmail(value.toString()); }, nullptr,
        FieldValidator::Judge::onLeave);
    v->addWidget(passwordLabel);
    v->addWidget(m_password);
    FieldValidator::attach(m_password, Validators::required(QStringLiteral("Password")));
    v->addSpacing(8);
    v->addWidget(m_banner);
    v->addWidget(m_main);

    auto *links = new QHBoxLayout;
    links->addStretch();
    if (master) {
        auto *business = new QPushButton(QStringLiteral("Business sign-in"), form);
        business->setFlat(true);
        AppButtons::apply(business, AppButtons::Style::text);
        links->addWidget(business);
        connect(business, &QPushButton::clicked, this, [go] { go(QStringLiteral("/login")); });
    } else {
        links->addWidget(new QLabel(QStringLiteral("Don't have an account?"), form), 0, Qt::AlignVCenter);
        auto *create = new QPushButton(QStringLiteral("Create one"), form);
        create->setObjectName(QStringLiteral("createLink"));
        create->setFlat(true);
        AppButtons::apply(create, AppButtons::Style::text);
        links->addWidget(create, 0, Qt::AlignVCenter);
        connect(create, &QPushButton::clicked, this, [go] { go(QStringLiteral("/register")); });
    }
    links->addStretch();
    v->addLayout(links);
    m_notice = new QLabel(form);
    m_notice->setObjectName(QStringLiteral("deviceNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    AppText::setRoles(m_notice, {AppText::Role::muted, AppText::Role::caption});
    m_notice->hide();
    v->addSpacing(4);
    v->addWidget(m_notice);

    const QString title = master ? QStringLiteral("Master admin") : QStringLiteral("Welcome back");
    const QString subtitle = master
        ? QStringLiteral("Sign in to manage the businesses on the service and their users")
        : QStringLiteral("Log in with your email and password");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(title, subtitle, form, this));

    FormKeys::focusFirstFieldOnShow(form);
    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_main, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(m_toggle, &QAction::triggered, this, [this] { m_cubit->togglePasswordVisibility(); });
    m_cubit.bind(this, &LoginScreen::render);
    render();
}

void LoginScreen::setDeviceNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::render()
{
    const AuthFormState &s = m_cubit->state();
    const bool submitting = s.status == SubmitStatus::submitting;
    m_main->setEnabled(!submitting);
    m_main->setText(submitting ? QString() : QStringLiteral("Log in"));
    m_spinner->setVisible(submitting);
    const bool showBanner = s.status == SubmitStatus::failure && s.error;
    m_banner->setText(s.error.value_or(QString()));
    m_banner->setVisible(showBanner);
    showPasswordVisibility(m_password, m_toggle, s.obscurePassword);
}

void LoginScreen::submit()
{
    if (!validateForm(this, this))
        return;
    m_cubit->login(m_email->text(), m_master, m_password->text());
}

} // namespace orvane

#include "moc_login_screen.cpp"
