#pragma once

#include "store/collection_defs.h"

namespace orvane::devserver {

struct Caller;

// Whether the caller's role in the firm reaches `access`.
bool allows(Access access, const Caller &caller);

} // namespace orvane::devserver
