/*
 * Builds the sign-in form from the boxes and button that AuthPage makes, and adds the links and
 * the device notice below them. One flag, fixed at construction, picks the texts and the link, and
 * goes along with the credentials. Typed values stay in the boxes until AuthPage calls send(),
 * which passes them to the holder.
 */
#include "features/auth/login_screen.h"

#include "features/auth/auth_form_cubit.h"
#include "session/auth_bloc.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/field_validator.h"

#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The shared helpers run in the order AuthPage asks for: email box, password box, main button, and
// finishPage() last, once the form and its layout are complete.
LoginScreen::LoginScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, bool master, Go go,
                         QWidget *parent)
    : AuthPage(repository, std::move(session), QStringLiteral("Log in"), parent)
    , m_master(master)
{
    auto *form = new QWidget;
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    auto *emailLabel = new QLabel(QStringLiteral("Email"), form);
    QLineEdit *email = addEmailBox(form);
    // The leading icon is an action of the line edit; its object name lets it be found among the
    // box's children.
    email->addAction(AppIcons::mail(AppColors::muted()), QLineEdit::LeadingPosition)
        ->setObjectName(QStringLiteral("emailIcon"));
    emailLabel->setBuddy(email);
    v->addWidget(emailLabel);
    v->addWidget(email);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), form);
    QLineEdit *password = addPasswordBox(form); // Enter signs in
    passwordLabel->setBuddy(password);
    v->addWidget(passwordLabel);
    v->addWidget(password);
    // Sign-in asks just for a password to be there. The 8-character minimum belongs to
    // registration, so a shorter password is still sent and judged by the login itself.
    FieldValidator::attach(password, Validators::required(QStringLiteral("Password")));
    addMainButton(v, QStringLiteral("loginButton"));

    auto *links = new QHBoxLayout;
    links->addStretch();
    if (master) {
        auto *business = new QPushButton(QStringLiteral("Business sign-in"), form);
        business->setFlat(true);
        AppButtons::apply(business, AppButtons::Style::text);
        links->addWidget(business);
        // The callback is copied into the lambda, because the constructor's parameter is gone by
        // the time of a click.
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
    // Starts hidden, so a page that is given no notice shows no empty label.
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
    // Enter here moves on to the password and sends nothing; the tab focus reason makes the move
    // act like the Tab key, which selects the text already in that box.
    connect(email, &QLineEdit::returnPressed, this, [password] { password->setFocus(Qt::TabFocusReason); });
    finishPage(form, title, subtitle);
}

// Visibility follows the text on each call, so a later call with an empty string takes an earlier
// notice away again.
void LoginScreen::setDeviceNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

LoginScreen::~LoginScreen() = default;

// The boxes are read at the moment of sending, so the holder gets what they contain then. The flag
// sits between two strings in the call and tells the two kinds of sign-in apart.
void LoginScreen::send()
{
    holder().login(emailBox()->text(), m_master, passwordBox()->text());
}

} // namespace orvane

#include "moc_login_screen.cpp"
