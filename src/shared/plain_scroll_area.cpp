/*
 * Builds a frameless scroll area under the given parent that resizes its content to the viewport.
 */
#include "shared/plain_scroll_area.h"

#include <QScrollArea>

namespace orvane {

QScrollArea *plainScrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

} // namespace orvane
