#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace orvane {

class AuthBloc;
class LockCubit;

// The "Account" rows: the app lock PIN of this device, the signed-in user's password, and signing out.
class AccountRows : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        // Opens the PIN dialog ("Set PIN", "Change PIN" or "Remove PIN"); none: the lock row has no buttons.
        std::function<void(QWidget *parent, bool hasPin, bool remove)> pinDialog;
        // Opens "Change Password"; none: the row has no button.
        std::function<void(QWidget *parent)> changePassword;
    };

    AccountRows(std::shared_ptr<LockCubit> lock, std::shared_ptr<AuthBloc> session, Actions actions,
                QWidget *parent = nullptr);

private:
    void render();

    std::shared_ptr<LockCubit> m_lock;
    std::shared_ptr<AuthBloc> m_session;
    Actions m_actions;
    QLabel *m_lockIcon;
    QLabel *m_lockSubtitle;
    QPushButton *m_change;
    QPushButton *m_remove;
    QPushButton *m_setPin;
    QLabel *m_email;
};

} // namespace orvane
