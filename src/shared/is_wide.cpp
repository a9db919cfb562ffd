/*
 * Measures the context's top-level window; a null context counts as narrow.
 */
#include "shared/is_wide.h"

#include <QWidget>

namespace orvane {

bool isWide(const QWidget *context)
{
    return context && context->window()->width() >= 1000;
}

} // namespace orvane
