/*
 * Declares the registration page, which adds three inputs of its own to those of AuthPage.
 */
#pragma once

#include "features/auth/auth_page.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace orvane {

class AuthBloc;
class AuthRepository;

// The registration page ("/register"): a new business with its first login.
class RegisterScreen : public AuthPage
{
    Q_OBJECT

public:
    RegisterScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, Go go,
                   QWidget *parent = nullptr);
    ~RegisterScreen() override;

    QLineEdit *businessBox() const { return m_business; }
    QComboBox *stateBox() const { return m_state; }
    QLineEdit *nameBox() const { return m_name; }

protected:
    void send() override;

private:
    // These have no default value; the constructor assigns all three before connecting any signal
    // that uses them. The form widget is their Qt parent and owns them.
    QLineEdit *m_business;
    QComboBox *m_state;
    QLineEdit *m_name;
};

} // namespace orvane
