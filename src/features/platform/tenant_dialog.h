#pragma once

#include <QDialog>
#include <QJsonObject>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class PlatformCubit;
class DiscardGuard;

// The first problem of a sign-up as typed, or none: names of at least 2 characters (trimmed), an e-mail with
// an "@", a first password of at least 8 characters (as typed).
std::optional<QString> signUpProblem(const QString &firmName, const QString &ownerName,
                                     const QString &ownerEmail, const QString &password);

// The sign-up body: names and e-mail trimmed, the password exactly as typed.
QJsonObject signUpBody(const QString &firmName, const QString &stateCode, const QString &ownerName,
                       const QString &ownerEmail, const QString &password);

// "New business": signs up a business with its owner's login through the console's holder. Stays open with
// what was typed when the server refuses; closes with a success notice on the console otherwise.
class TenantDialog : public QDialog
{
    Q_OBJECT

public:
    TenantDialog(std::shared_ptr<PlatformCubit> cubit, QWidget *parent = nullptr);

    // "Sign up".
    void save();
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first.
    void reject() override;

    QLineEdit *firmName() const { return m_firmName; }
    QComboBox *state() const { return m_state; }
    QLineEdit *ownerName() const { return m_ownerName; }
    QLineEdit *ownerEmail() const { return m_ownerEmail; }
    QLineEdit *password() const { return m_password; }
    QLabel *errorLine() const { return m_error; }
    QPushButton *signUpButton() const { return m_signUp; }

private:
    void render();
    void setError(const std::optional<QString> &message);

    std::shared_ptr<PlatformCubit> m_cubit;
    QLineEdit *m_firmName;
    QComboBox *m_state;
    QLineEdit *m_ownerName;
    QLineEdit *m_ownerEmail;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_signUp;
    DiscardGuard *m_discardGuard = nullptr;
    bool m_sending = false;
};

} // namespace orvane
