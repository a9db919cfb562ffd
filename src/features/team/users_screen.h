#pragma once

#include "data/models/app_user.h"
#include "features/team/member_list_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AuthRepository;
class FileDialogs;
class RowsCard;
struct TableExport;

// The logins of the current company ("/users") with their roles: adding a login, changing a role, removing
// a login's access, and exporting the list. Only a signed-in owner or admin is offered role changes and
// removals; everyone else sees the list read-only.
class UsersScreen : public QWidget
{
    Q_OBJECT

public:
    // `me` is the signed-in user; `firmName` gives the current firm's name for printed exports.
    UsersScreen(AuthRepository &auth, AppUser me, FileDialogs &dialogs, std::function<QString()> firmName,
                QWidget *parent = nullptr);
    ~UsersScreen() override;

    MemberListCubit &holder() const { return *m_cubit; }

    // Whether the signed-in user may change this login's role or remove it.
    bool canChange(const Member &member) const;
    void changeRole(const Member &member, const QString &role);
    void removeAccess(const Member &member);
    void showAddUserDialog();
    TableExport exportRows() const;

private:
    void renderRows(RowsCard *card, const ListState<Member> &state);
    QWidget *rowFor(const Member &member, QWidget *existing);
    std::optional<Member> member(const QString &id) const;

    AuthRepository *m_auth;
    AppUser m_me;
    BoundHolder<MemberListCubit> m_cubit;
};

} // namespace orvane
