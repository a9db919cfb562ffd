#pragma once

#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class AuthBloc;
class AuthFormCubit;
class AuthRepository;
class InlineSpinner;

// What the sign-in and registration pages share: their holder, the email and password boxes, the error
// banner over the main button and its spinner, the frame around the form, and a submit that goes out once
// the form's checks pass (Enter in the password box or the main button).
class AuthPage : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(const QString &location)>;

    ~AuthPage() override;

    QLineEdit *emailBox() const { return m_email; }
    QLineEdit *passwordBox() const { return m_password; }
    QPushButton *mainButton() const { return m_main; }
    QLabel *errorBanner() const { return m_banner; }

protected:
    // `mainText` is the main button's text while nothing is being sent.
    AuthPage(AuthRepository &repository, std::shared_ptr<AuthBloc> session, QString mainText,
             QWidget *parent);

    AuthFormCubit &holder() const { return *m_cubit; }

    // The boxes and the main button, made in `form` in this order.
    QLineEdit *addEmailBox(QWidget *form);
    QLineEdit *addPasswordBox(QWidget *form);
    QPushButton *addMainButton(QVBoxLayout *column, const QString &objectName);
    // Once the form stands: puts it in the frame and draws the holder's state.
    void finishPage(QWidget *form, const QString &title, const QString &subtitle);

    // Hands the checked form to the holder.
    virtual void send() = 0;

private:
    void render();
    void submit();

    BoundHolder<AuthFormCubit> m_cubit;
    QString m_mainText;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_toggle = nullptr;
    QLabel *m_banner = nullptr;
    InlineSpinner *m_spinner = nullptr;
    QPushButton *m_main = nullptr;
};

} // namespace orvane
