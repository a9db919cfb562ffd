#pragma once

#include <QColor>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace orvane {

// One row handed to the shared table: its cell texts in column order, one sort value per column (a number,
// a QDate/QDateTime, anything else compared by its text, or an invalid QVariant for none), the text that
// search terms are looked for in, and how it looks and acts.
struct TableRowData
{
    QStringList cells;
    QVariantList sortValues;
    QString searchText;
    std::function<void()> onTap;
    bool selected = false;
    std::optional<QColor> color;
    // Kept out of search, sort, counts and paging and shown after the rows of the last page (a totals row).
    bool pinned = false;
};

} // namespace orvane
