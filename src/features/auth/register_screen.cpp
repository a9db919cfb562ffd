/*
 * Builds the registration form around AuthPage's email box, password box and main button, adding
 * the business, state and name inputs. Two paths lead to the holder: the state code goes there as
 * soon as it is chosen, while the text boxes are read when send() runs. Each input gets its own
 * check here or in the base helper, and the page is finished after all signals are connected.
 */
#include "features/auth/register_screen.h"

#include "core/keyboard/enter_key_navigation.h"
#include "data/models/gst.h"
#include "features/auth/auth_form_cubit.h"
#include "session/auth_bloc.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"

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
    : AuthPage(repository, std::move(session), QStringLiteral("Create account"), parent)
{
    auto *form = new QWidget;
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    // Puts a caption above its input and makes the input the caption's buddy. The input has to
    // exist already, and the order of the calls is the order of the fields on the page.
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
    // The blank entry comes first and so is the current one at the start, which makes the user
    // pick a state instead of passing over a preselected one. Its empty data marks it as no
    // choice.
    m_state->addItem(QString(), QVariant());
    for (const GstState &s : gstStateCodes())
        m_state->addItem(gstStateLabel(s), s.code);
    labelled(QStringLiteral("State"), m_state);
    FieldValidator::attach(m_state, Validators::choose(QStringLiteral("state")));

    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("nameBox"));
    labelled(QStringLiteral("Your name"), m_name);
    FieldValidator::attach(m_name, Validators::minLength(QStringLiteral("Your name"), 2));

    QLineEdit *email = addEmailBox(form);
    labelled(QStringLiteral("Email"), email);

    QLineEdit *password = addPasswordBox(form); // Enter creates the account
    labelled(QStringLiteral("Password"), password);
    // The number in this hint and the minimum in the check below must be changed together: 7
    // characters are refused, 8 pass.
    auto *hint = new QLabel(QStringLiteral("At least 8 characters"), form);
    AppText::setRole(hint, AppText::Role::muted);
    v->addWidget(hint);
    FieldValidator::attach(password, Validators::minLength(QStringLiteral("Password"), 8));

    addMainButton(v, QStringLiteral("registerButton"));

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

    // The password box is left out, because Enter there submits the form through AuthPage;
    // connecting it here as well would also move the focus.
    for (QLineEdit *box : {m_business, m_name, email}) {
        connect(box, &QLineEdit::returnPressed, this, [box] { EnterKeyNavigation::focusNextField(box); });
    }
    connect(login, &QPushButton::clicked, this, [go] { go(QStringLiteral("/login")); });
    // Connected after the entries were added, so filling the box reports nothing. The blank
    // entry's data turns into an empty string, which is not passed on as a code.
    connect(m_state, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QString code = m_state->itemData(index).toString();
        if (!code.isEmpty())
            holder().stateCodeChanged(code);
    });
    finishPage(form, QStringLiteral("Create your account"),
               QStringLiteral("Set up your business to start billing"));
}

RegisterScreen::~RegisterScreen() = default;

// The state code is missing from the arguments because the holder already has it from the state
// box's handler. The four arguments are all strings, so the compiler would not notice a swapped
// pair: email, business name, user name, password.
void RegisterScreen::send()
{
    holder().registerBusiness(emailBox()->text(), m_business->text(), m_name->text(), passwordBox()->text());
}

} // namespace orvane

#include "moc_register_screen.cpp"
