#pragma once

#include <QString>

namespace orvane {

// A text written as UTF-8 in a test's source.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace orvane
