#pragma once

#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class InlineSpinner;

class AuthBloc;
class AuthFormCubit;
class AuthRepository;

// The sign-in page ("/login") and, with the master flag, the master administrator's sign-in ("/master").
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const QString &location)>;

    LoginScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, bool master, Go go,
                QWidget *parent = nullptr);
    ~LoginScreen() override;

    QLineEdit *emailBox() const { return m_email; }
    QLineEdit *passwordBox() const { return m_password; }
    QPushButton *mainButton() const { return m_main; }
    QLabel *errorBanner() const { return m_banner; }
    // A quiet line under the form about this device (no secure credential store); empty hides it.
    void setDeviceNotice(const QString &notice);
    QLabel *deviceNotice() const { return m_notice; }

private:
    void render();
    void submit();

    BoundHolder<AuthFormCubit> m_cubit;
    bool m_master;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QAction *m_toggle;
    QLabel *m_banner;
    QLabel *m_notice;
    InlineSpinner *m_spinner = nullptr;
    QPushButton *m_main;
};

// Shared by the sign-in pages: the password box with its show/hide button.
QLineEdit *makePasswordBox(QWidget *parent, QAction **toggle);
// Shows the cubit's password visibility on the box and its button.
void showPasswordVisibility(QLineEdit *box, QAction *toggle, bool obscure);

} // namespace orvane
