#pragma once

#include <QString>
#include <QVariantList>

namespace orvane {

// What the search and sort of a list know of one row: the text that search terms are looked for in, one
// sort value per column (a number, a QDate/QDateTime, anything else compared by its text, or an invalid
// QVariant for none), and whether it is pinned: kept out of search, sort, counts and paging and shown after
// the rows of the last page (a totals row).
struct TableRowData
{
    QVariantList sortValues;
    QString searchText;
    bool pinned = false;
};

} // namespace orvane
