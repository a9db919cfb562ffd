#include "features/auth/register_screen.h"

#include "core/keyboard/enter_key_navigation.h"
#include "data/models/gst.h"
#include "features/auth/auth_form_cubit.h"
#include "features/auth/auth_layout.h"
#include "features/auth/login_screen.h"
#include "features/auth/validate_email.h"
#include "session/auth_bloc.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/inline_spinner.h"

#include "core/keyboard/focus_markers.h"
#include "shared/design/app_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

RegisterScreen::RegisterScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, Go go,
                               QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<AuthFormCubit>(repository, std::move(session)))
{
    auto *form = new QWidget;
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [form, v](const QString &label, QWidget *input) {
        auto *l = new QLabel(label, form);
        l->setBuddy(input);
        v->addWidget(l);
        v->addWidget(input);
    };

    m_business = new QLineEdit(form);
    m_business->setObjectName(QStringLiteral("businessBox"));
    labelled(QStringLiteral("Business name"), m_business);
    FieldValidator::attach(m_business, Validators::minLength(QStringLiteral("Business name"), 2));

    m_state = new QComboBox(form);
    m_state->setObjectName(QStringLiteral("stateBox"));
    m_state->addItem(QString(), QVariant());
    for (const GstState &s : gstStateCodes())
        m_state->addItem(gstStateLabel(s), s.code);
    labelled(QStringLiteral("State"), m_state);
    FieldValidator::attach(m_state, Validators::choose(QStringLiteral("state")));

    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("nameBox"));
    labelled(QStringLiteral("Your name"), m_name);
    FieldValidator::attach(m_name, Validators::minLength(QStringLiteral("Your name"), 2));

    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("emailBox"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    labelled(QStringLiteral("Email"), m_email);
    FieldValidator::attach(
        m_email, [](const QVariant &value) { return validateEmail(value.toString()); }, nullptr,
        FieldValidator::Judge::onLeave);

    m_password = makePasswordBox(form, &m_toggle);
    setHasOwnSubmit(m_password); // Enter creates the account
    labelled(QStringLiteral("Password"), m_password);
    auto *hint = new QLabel(QStringLiteral("At least 8 characters"), form);
    AppText::setRole(hint, AppText::Role::muted);
    v->addWidget(hint);
    FieldValidator::attach(m_password, Validators::minLength(QStringLiteral("Password"), 8));

    m_banner = makeAuthErrorBanner(form);
    m_main = new QPushButton(QStringLiteral("Create account"), form);
    m_main->setObjectName(QStringLiteral("registerButton"));
    m_main->setDefault(true);
    AppButtons::apply(m_main, AppButtons::Style::filled);
    m_spinner = spinnerInside(m_main);
    v->addSpacing(8);
    v->addWidget(m_banner);
    v->addWidget(m_main);

    auto *links = new QHBoxLayout;
    links->addStretch();
    links->addWidget(new QLabel(QStringLiteral("Already have an account?"), form), 0, Qt::AlignVCenter);
    auto *login = new QPushButton(QStringLiteral("Log in"), form);
    login->setObjectName(QStringLiteral("loginLink"));
    login->setFlat(true);
    AppButtons::apply(login, AppButtons::Style::text);
    links->addWidget(login, 0, Qt::AlignVCenter);
    links->addStretch();
    v->addLayout(links);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(QStringLiteral("Create your account"),
                                     QStringLiteral("Set up your business to start billing"), form, this));

    FormKeys::focusFirstFieldOnShow(form);
    for (QLineEdit *box : {m_business, m_name, m_email}) {
        connect(box, &QLineEdit::returnPressed, this, [box] { EnterKeyNavigation::focusNextField(box); });
    }
    connect(m_password, &QLineEdit::returnPressed, this, &RegisterScreen::submit);
    connect(m_main, &QPushButton::clicked, this, &RegisterScreen::submit);
    connect(login, &QPushButton::clicked, this, [go] { go(QStringLiteral("/login")); });
    connect(m_toggle, &QAction::triggered, this, [this] { m_cubit->togglePasswordVisibility(); });
    connect(m_state, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString code = m_state->itemData(index).toString();
        if (!code.isEmpty())
            m_cubit->stateCodeChanged(code);
    });
    m_cubit.bind(this, &RegisterScreen::render);
    render();
}

RegisterScreen::~RegisterScreen() = default;

void RegisterScreen::render()
{
    const AuthFormState &s = m_cubit->state();
    const bool submitting = s.status == SubmitStatus::submitting;
    m_main->setEnabled(!submitting);
    m_main->setText(submitting ? QString() : QStringLiteral("Create account"));
    m_spinner->setVisible(submitting);
    m_banner->setText(s.error.value_or(QString()));
    m_banner->setVisible(s.status == SubmitStatus::failure && s.error);
    showPasswordVisibility(m_password, m_toggle, s.obscurePassword);
}

void RegisterScreen::submit()
{
    if (!validateForm(this, this))
        return;
    m_cubit->registerBusiness(m_email->text(), m_business->text(), m_name->text(), m_password->text());
}

} // namespace orvane

#include "moc_register_screen.cpp"
