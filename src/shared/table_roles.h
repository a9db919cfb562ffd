#pragma once

#include <Qt>

namespace orvane {

// The item roles a record table model answers besides Qt's own (display text, alignment, background, font)
// so that the shared table can search, sort and keep the selection of its rows.
namespace TableRoles {
enum : int {
    // The raw value a cell sorts by: a number, a QDate/QDateTime, a text, or an invalid QVariant for none.
    // Without it the cell sorts by its display text.
    sort = Qt::UserRole + 100,
    // On column 0: the text search terms are looked for in. Without it, the display texts of the row.
    search,
    // On column 0: true for a row kept out of search, sort, counts and paging and shown after the rows of
    // the last page (a totals row).
    pinned,
    // On column 0: what identifies the row's record across reloads (an id), so that it stays selected.
    key,
    // Header data of a column: false when tapping its heading must not sort by it.
    sortable,
};
} // namespace TableRoles

} // namespace orvane
