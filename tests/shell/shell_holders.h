/*
 * Wires together the state objects that a shell needs, for tests to inherit or declare as one.
 */
#pragma once

#include "features/auth/session_rig.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "shell/sidebar_cubit.h"

#include <memory>

namespace orvane::test {

// The session-wide holders a shell is built over, against the loopback service of a SessionRig.
struct ShellHolders
{
    ShellHolders()
        : session(std::make_shared<AuthBloc>(*rig.auth))
        , firm(std::make_shared<FirmCubit>(*rig.firms, rig.bus, session))
        , passcodes(std::make_unique<PasscodeStore>(rig.secure))
        , lock(std::make_shared<LockCubit>(*passcodes))
        , sidebar(std::make_shared<SidebarCubit>(rig.prefs))
    { }
    ~ShellHolders() { session->close(); }

    // Must stay the first member: the others are constructed from it, in the order declared here,
    // and are destroyed before it. For the same reason passcodes stands before lock.
    SessionRig rig;
    std::shared_ptr<AuthBloc> session;
    std::shared_ptr<FirmCubit> firm;
    std::unique_ptr<PasscodeStore> passcodes;
    std::shared_ptr<LockCubit> lock;
    std::shared_ptr<SidebarCubit> sidebar;
};

} // namespace orvane::test
