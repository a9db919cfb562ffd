#pragma once

#include "core/list_cubit.h"
#include "data/models/company.h"

namespace orvane {

class AuthRepository;

// The logins of the current company, with changing a login's role and removing its access, one change at a
// time, each followed by a reload. A failure is published as the list's error.
class MemberListCubit : public ListCubit<Member>
{
public:
    explicit MemberListCubit(AuthRepository &auth);

    // False when it failed or another change was under way.
    QCoro::Task<bool> changeRole(QString memberId, QString role);
    QCoro::Task<bool> removeAccess(QString memberId);

private:
    AuthRepository *m_auth;
};

} // namespace orvane
