#pragma once

#include "shared/submit_dialog_base.h"

#include <memory>

class QLineEdit;

namespace orvane {

class AuthRepository;
class ChangePasswordCubit;

// "Change Password": the current password, a new one of at least 8 characters and its confirmation, sent
// through its own ChangePasswordCubit. Shows "Password changed" and closes on success; shows the server's
// message and keeps what was typed on failure. The typed passwords are wiped when the dialog closes.
class ChangePasswordDialog : public SubmitDialogBase
{
    Q_OBJECT

public:
    explicit ChangePasswordDialog(AuthRepository &auth, QWidget *parent = nullptr);
    ~ChangePasswordDialog() override;

    ChangePasswordCubit &cubit() const { return *m_cubit; }

protected:
    void runAction() override;
    void done(int result) override;

private:
    void render();

    std::shared_ptr<ChangePasswordCubit> m_cubit;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_next = nullptr;
    QLineEdit *m_confirm = nullptr;
};

// Opens the dialog over `context`; it deletes itself when closed.
void showChangePasswordDialog(QWidget *context, AuthRepository &auth);

} // namespace orvane
