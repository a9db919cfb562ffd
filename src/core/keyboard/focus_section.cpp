/*
 * Builds a widget that carries a fixed order number and lays out one optional child inside itself.
 */
#include "core/keyboard/focus_section.h"

#include "core/keyboard/focus_traversal.h"

namespace orvane {

FocusSection::FocusSection(double order, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_order(order)
{
    wrapChild(this, child);
}

} // namespace orvane

#include "moc_focus_section.cpp"
