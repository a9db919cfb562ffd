#pragma once

#include "features/import/import_spec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvane {

// Which header position feeds each column label, in the definition's order; none for a label no column
// feeds.
using ColumnMapping = QList<std::pair<QString, std::optional<int>>>;

// The position a label maps to; none when it is absent or unmapped.
std::optional<int> mappedPosition(const ColumnMapping &mapping, const QString &label);
// A copy with the label's entry set (added at the end when it was absent).
ColumnMapping withPosition(ColumnMapping mapping, const QString &label, std::optional<int> position);

// Lower case with everything but a-z and 0-9 removed: "GST No." and "gst_no" give "gstno".
QString _norm(const QString &text);
// Exact matches of every label first, then the synonyms; a header cell feeds at most one label.
ColumnMapping autoMap(const QStringList &headerRow, const ImportSpec &spec);
// The rows after the file's header rewritten into the definition's column order under its labels, each
// value cleaned for its column (numbers, states, balance and item types, a spreadsheet guard's apostrophe).
CsvTable applyMapping(const CsvTable &table, const ImportSpec &spec, const ColumnMapping &mapping);
// How a column's values are cleaned: by what the label holds.
enum class CellKind { Text, BalanceType, StateCode, ItemType, Number };
CellKind cellKindOf(const QString &label);
// A trimmed, non-empty cell cleaned for its kind of column (after dropping a spreadsheet guard's apostrophe).
QString cleanedCell(CellKind kind, const QString &raw);

// A two-digit GST state code from a code or a state's name; the trimmed text when nothing matches.
QString _stateCode(const QString &text);
// "receive", "pay", empty, or the lower-cased text when nothing matches.
QString _balanceType(const QString &text);

} // namespace orvane
