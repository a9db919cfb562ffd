/*
 * Builds the empty frame of a console screen and leaves the page uninstalled, so the caller must
 * pass it to `scroll->setWidget()` itself.
 */
#include "features/platform/console_page.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

ConsolePage consolePage()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    return {scroll, page, layout};
}

} // namespace orvane
