/*
 * Keeps one process-wide flag and works out the ring and the fill from it at each call, so values
 * handed out earlier stay unchanged.
 */
#include "shared/design/app_focus.h"

#include "shared/design/app_colors.h"

namespace orvane {

namespace {
bool g_strongFocus = false;
}

void AppFocus::setStrong(bool strong)
{
    g_strongFocus = strong;
}

bool AppFocus::strong()
{
    return g_strongFocus;
}

AppFocus::Ring AppFocus::ring()
{
    return Ring {AppColors::ink(), g_strongFocus ? 3 : 2};
}

QColor AppFocus::fill()
{
    QColor c = AppColors::primary();
    c.setAlphaF(g_strongFocus ? 0.28f : 0.2f);
    return c;
}

} // namespace orvane
