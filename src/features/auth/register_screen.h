#pragma once

#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class InlineSpinner;

class AuthBloc;
class AuthFormCubit;
class AuthRepository;

// The registration page ("/register"): a new business with its first login.
class RegisterScreen : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const QString &location)>;

    RegisterScreen(AuthRepository &repository, std::shared_ptr<AuthBloc> session, Go go,
                   QWidget *parent = nullptr);
    ~RegisterScreen() override;

    QLineEdit *businessBox() const { return m_business; }
    QComboBox *stateBox() const { return m_state; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *emailBox() const { return m_email; }
    QLineEdit *passwordBox() const { return m_password; }
    QPushButton *mainButton() const { return m_main; }

private:
    void render();
    void submit();

    BoundHolder<AuthFormCubit> m_cubit;
    QLineEdit *m_business;
    QComboBox *m_state;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QAction *m_toggle;
    QLabel *m_banner;
    InlineSpinner *m_spinner = nullptr;
    QPushButton *m_main;
};

} // namespace orvane
