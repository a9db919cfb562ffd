#include "features/import/row_mapper.h"

namespace orvane {

namespace {

// Sets `cell` to the text parseCsvRows makes of these bytes, in the cell's own buffer where it has one.
void setCellText(QString &cell, QByteArrayView bytes)
{
    if (!cell.isDetached()) {
        cell = csvCellText(bytes);
        return;
    }
    cell.resize(bytes.size()); // within the buffer kept from the row before
    QChar *to = cell.data();
    uchar any = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        any |= c;
        to[i] = QChar(char16_t(c));
    }
    if (any >= 0x80) // past ASCII: read as UTF-8 instead
        cell = csvCellText(bytes);
}

} // namespace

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

namespace orvane {

const QStringList &RowMapper::map(const CsvCells &row)
{
    for (qsizetype c = 0; c < m_positions.size(); ++c) {
        const int at = m_positions.at(c);
        QString &cell = m_cells[c];
        setCellText(cell, at >= 0 && at < row.size() ? row.at(at) : QByteArrayView());
        if (cell.isEmpty())
            continue;
        QString cleaned = cleanedCell(m_kinds.at(c), cell);
        // A cell already clean keeps its own buffer for the next row.
        if (cleaned.constData() != cell.constData() && cleaned != cell)
            cell = std::move(cleaned);
    }
    return m_cells;
}

} // namespace orvane
