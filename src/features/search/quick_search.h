#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvane {

class UtilitiesRepository;

// Opens quick search over `context` with a fresh holder, closed with the dialog. A chosen hit opens its
// page: documents, payments and expenses through `push`, anything else through `go`. Closing without a
// hit, or a missing navigation, goes nowhere. Returns at once.
void showQuickSearch(QWidget *context, UtilitiesRepository &repository,
                     std::function<void(const QString &)> go, std::function<void(const QString &)> push);

} // namespace orvane
