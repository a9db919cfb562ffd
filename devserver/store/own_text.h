#pragma once

#include <QString>

namespace orvane::devserver {

// A text of the service's own (a key, a code, a message), as written in the source.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace orvane::devserver
