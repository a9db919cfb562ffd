/*
 * Sets up a read-only table that selects whole rows and scrolls sideways by pixel.
 */
#include "shared/full_width_table.h"

#include <QHeaderView>

namespace orvane {

FullWidthTable::FullWidthTable(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Columns take their content's width, and the last one also fills leftover space, so a narrow
    // table leaves no gap at the right.
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace orvane

#include "moc_full_width_table.cpp"
