#include "features/import/row_mapper.h"

namespace orvane {

RowMapper::RowMapper(const ImportSpec &spec, const ColumnMapping &mapping)
    : m_cells(spec.columns.size())
{
    for (const QString &label : spec.columns) {
        const std::optional<int> at = mappedPosition(mapping, label);
        m_positions.append(at && *at >= 0 ? *at : -1);
        m_kinds.append(cellKindOf(label));
    }
}

const QStringList &RowMapper::map(const QStringList &row)
{
    for (qsizetype c = 0; c < m_positions.size(); ++c) {
        const int at = m_positions.at(c);
        const QString raw = at >= 0 && at < row.size() ? trimmedText(row.at(at)) : QString();
        m_cells[c] = raw.isEmpty() ? raw : cleanedCell(m_kinds.at(c), raw);
    }
    return m_cells;
}

} // namespace orvane
