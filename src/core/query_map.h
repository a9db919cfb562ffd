#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

// Query parameters in the order they go on the wire. A parameter without a value goes out as its bare
// name (no "=").
using QueryParam = std::pair<QString, std::optional<QString>>;
using QueryMap = QList<QueryParam>;

} // namespace orvane
