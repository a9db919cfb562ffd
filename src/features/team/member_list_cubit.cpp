/*
 * Sends role changes and removals through the inherited run. Each method wraps one repository call
 * in an Action and returns what run reports, so a caller learns only whether it succeeded.
 */
#include "features/team/member_list_cubit.h"

#include "data/repositories/auth_repository.h"

namespace orvane {

namespace {

QCoro::Task<> setRole(AuthRepository *auth, QString id, QString role)
{
    co_await auth->setMemberRole(std::move(id), std::move(role));
}

QCoro::Task<> remove(AuthRepository *auth, QString id)
{
    co_await auth->removeMember(std::move(id));
}

} // namespace

MemberListCubit::MemberListCubit(AuthRepository &auth)
    : ListCubit<Member>([repository = &auth] { return repository->members(); })
    , m_auth(&auth)
{ }

QCoro::Task<bool> MemberListCubit::changeRole(QString memberId, QString role)
{
    auto self = selfAs<MemberListCubit>();
    // The action owns its strings, and setRole takes copies by value, so neither depends on the
    // caller's arguments during the wait.
    Action action = [auth = m_auth, memberId = std::move(memberId), role = std::move(role)] {
        return setRole(auth, memberId, role);
    };
    const bool done = co_await run(std::move(action));
    co_return done;
}

QCoro::Task<bool> MemberListCubit::removeAccess(QString memberId)
{
    auto self = selfAs<MemberListCubit>();
    Action action = [auth = m_auth, memberId = std::move(memberId)] {
        return remove(auth, memberId);
    };
    const bool done = co_await run(std::move(action));
    co_return done;
}

} // namespace orvane
