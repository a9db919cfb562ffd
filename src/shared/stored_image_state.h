#pragma once

#include <QByteArray>

#include <optional>

namespace orvane {

// The content of one stored picture: none while it loads, and none once it turned out it cannot be had.
struct StoredImageState
{
    bool loading = true;
    std::optional<QByteArray> bytes;

    bool failed() const { return !loading && !bytes; }

    bool operator==(const StoredImageState &) const = default;
};

} // namespace orvane
