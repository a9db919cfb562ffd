#pragma once

#include "features/auth/auth_page.h"

#include <memory>

class QLabel;

namespace orvane {

class AuthBloc;
class AuthRepository;

// The sign-in page ("/login") and, with the master flag, the master administrator's sign-in ("/master").
class LoginScreen : public AuthPage
{
    Q_OBJECT

public:
    LoginScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, bool master, Go go,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    // A quiet line under the form about this device (no secure credential store); empty hides it.
    void setDeviceNotice(const QString &notice);
    QLabel *deviceNotice() const { return m_notice; }

protected:
    void send() override;

private:
    bool m_master;
    QLabel *m_notice;
};

} // namespace orvane
