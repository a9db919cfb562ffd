#include "shell/app_context.h"

namespace orvane {

AppContext::AppContext(Parts parts)
    : m_parts(std::move(parts))
{ }

AppContext::~AppContext() = default;

} // namespace orvane
