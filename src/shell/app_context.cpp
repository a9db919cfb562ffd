/*
 * Keeps the start-up parts for the program's areas, falling back to the system link opener and
 * clipboard when those pointers are null.
 */
#include "shell/app_context.h"

#include "platform/clipboard.h"
#include "platform/url_opener.h"

namespace orvane {

AppContext::AppContext(Parts parts)
    : m_parts(std::move(parts))
{ }

AppContext::~AppContext() = default;

UrlOpener &AppContext::links() const
{
    return m_parts.links ? *m_parts.links : UrlOpener::system();
}

Clipboard &AppContext::clipboard() const
{
    return m_parts.clipboard ? *m_parts.clipboard : Clipboard::system();
}

} // namespace orvane
