#pragma once

#include "data/models/tenant.h"
#include "features/platform/tenant_users_state.h"
#include "shared/bound_holder.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class QVBoxLayout;

namespace orvane {

class PlatformRepository;
class TenantUsersCubit;

// "Users · " and a business's name: its logins with make owner, disable or enable, and reset password.
class TenantUsersDialog : public QDialog
{
    Q_OBJECT

public:
    // Asks before a change: title, message and the confirming button's label; `onConfirmed` runs only
    // when the user confirmed.
    using Confirm = std::function<void(QWidget *context, const QString &title, const QString &message,
                                       const QString &confirmLabel, std::function<void()> onConfirmed)>;

    TenantUsersDialog(PlatformRepository &repository, Tenant tenant, QWidget *parent = nullptr);
    ~TenantUsersDialog() override;

    // Replaces the confirmation (tests answer it without a dialog).
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    TenantUsersCubit &holder() const { return *m_cubit; }
    // The button labelled `label` on the card of the login with this e-mail, or null.
    QPushButton *button(const QString &email, const QString &label) const;

    void makeOwner(const TenantUser &user);
    void toggleDisabled(const TenantUser &user);
    void resetPassword(const TenantUser &user);

    // The confirmation dialog: the message 360 wide, "Cancel" and a filled button with the label.
    static void confirmModal(QWidget *context, const QString &title, const QString &message,
                             const QString &confirmLabel, std::function<void()> onConfirmed);

private:
    void render();
    QWidget *card(const TenantUser &user, bool busy);

    Tenant m_tenant;
    BoundHolder<TenantUsersCubit> m_cubit;
    Confirm m_confirm;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    TenantUsersState m_previous;
};

} // namespace orvane
