#pragma once

#include <QString>

namespace orvane {

// One column of the shared table: heading text, right-aligned when numeric, sortable by its heading.
struct TableColumnSpec
{
    QString label;
    bool numeric = false;
    bool sortable = true;
};

} // namespace orvane
