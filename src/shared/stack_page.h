#pragma once

#include "core/change_bus.h"

#include <QString>

#include <functional>
#include <optional>

class QStackedLayout;
class QStackedWidget;
class QWidget;

namespace orvane {

// Puts `next` in `stack` in place of `page` (null: none yet), shows it and keeps it in `page`; the old
// page is deleted once the event loop is back.
void replaceStackPage(QStackedWidget &stack, QWidget *&page, QWidget *next);
void replaceStackPage(QStackedLayout &stack, QWidget *&page, QWidget *next);

// For a load that is not done, shows on `stack` the `loading` page, or after a failure a new failure page
// (kept in `failure`) with the error ("Could not load" when it came without one) and a Retry that calls
// `retry`. Answers true once the load succeeded: the content is then the caller's to show.
bool showStackLoadPhase(QStackedWidget &stack, QWidget *loading, QWidget *&failure, LoadStatus status,
                        const std::optional<QString> &error, std::function<void()> retry);
bool showStackLoadPhase(QStackedLayout &stack, QWidget *loading, QWidget *&failure, LoadStatus status,
                        const std::optional<QString> &error, std::function<void()> retry);

} // namespace orvane
