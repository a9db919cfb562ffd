#include "features/import/matched_file.h"

#include "features/import/row_mapper.h"
#include "features/import/table_reader.h"

#include <algorithm>
#include <optional>

namespace orvane {

namespace {

// Matches and checks a file's rows as they come, the header first.
class Matcher
{
public:
    Matcher(const ImportSpec &spec, const std::optional<ColumnMapping> &mapping)
        : m_spec(spec)
        , m_mapping(mapping)
    { }

    void add(const QStringList &row)
    {
        const int line = ++m_lines; // the header is line 1
        if (line == 1) {
            m_file.header = row;
            m_file.mapping = m_mapping ? *m_mapping : autoMap(row, m_spec);
            m_file.named = mappedPosition(m_file.mapping, m_spec.columns.first()).has_value();
            if (m_file.named)
                m_mapper.emplace(m_spec, m_file.mapping);
            return;
        }
        if (m_mapper)
            m_file.rows.append(m_spec.checked(line, m_mapper->map(row)));
    }

    // A CSV row with its cells read in place: only the header's cells are made texts as they are.
    void add(const CsvCells &row)
    {
        if (m_lines > 0) {
            const int line = ++m_lines;
            if (m_mapper)
                m_file.rows.append(m_spec.checked(line, m_mapper->map(row)));
            return;
        }
        QStringList header;
        for (const QByteArrayView cell : row)
            header.append(csvCellText(cell));
        add(header);
    }

    // Room for about this many rows, so that the rows are not moved as they grow.
    void expect(qsizetype rows) { m_file.rows.reserve(std::min(rows, kMaxImportRows)); }

    MatchedFile take()
    {
        if (m_file.rows.capacity() > 2 * m_file.rows.size() + 64) // a file of mostly blank lines
            m_file.rows.squeeze();
        markRepeatedNames(m_file.rows);
        return std::move(m_file);
    }

private:
    const ImportSpec &m_spec;
    const std::optional<ColumnMapping> &m_mapping;
    MatchedFile m_file;
    std::optional<RowMapper> m_mapper;
    int m_lines = 0;
};

// A CSV file's lines, one more than its rows under the header as most files have them.
qsizetype csvLines(QByteArrayView bytes)
{
    return qsizetype(std::count(bytes.begin(), bytes.end(), '\n'));
}

// A count in seven bits a byte, the lowest first, the top bit set on every byte but the last.
void appendCount(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.append(char(value));
}

quint64 takeCount(const char *&p)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        value |= quint64(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

} // namespace

void ReadRows::append(const QStringList &row)
{
    if (!m_started) {
        m_started = true;
        m_header = row;
        return;
    }
    const qsizetype width = std::min(row.size(), m_header.size());
    for (qsizetype c = 0; c < width; ++c) {
        const QString &cell = row.at(c);
        if (!cell.isEmpty())
            keepCell(c, cell.toUtf8());
    }
    m_rowEnds.append(m_cells.size());
}

void ReadRows::keepCsv(const QByteArray &bytes, const QStringList &header)
{
    m_started = true;
    m_header = header;
    m_csv = bytes;
}

void ReadRows::keepCell(qsizetype column, QByteArrayView utf8)
{
    appendCount(m_cells, quint64(column));
    appendCount(m_cells, quint64(utf8.size()));
    m_cells.append(utf8.data(), utf8.size());
}

void ReadRows::row(qsizetype index, const QList<bool> &wanted, QStringList &out) const
{
    const char *p = m_cells.constData() + (index == 0 ? 0 : m_rowEnds.at(index - 1));
    const char *const end = m_cells.constData() + m_rowEnds.at(index);
    out.clear();
    while (p < end) {
        const auto column = qsizetype(takeCount(p));
        const auto length = qsizetype(takeCount(p));
        out.resize(column + 1); // the cells come in column order; the row ends at its last one
        if (column < wanted.size() && wanted.at(column))
            out[column] = QString::fromUtf8(p, length);
        p += length;
    }
}

MatchedFile readMatched(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::optional<ColumnMapping> &mapping, const std::function<void()> &onRow,
                        ReadRows *kept)
{
    Matcher matcher(spec, mapping);
    bool csv = false;
    readTableRows(
        bytes, fileName,
        [&](const QStringList &row) {
            if (onRow)
                onRow();
            if (kept)
                kept->append(row);
            matcher.add(row);
        },
        [&](const CsvCells &row) {
            if (onRow)
                onRow();
            if (!csv) {
                csv = true;
                matcher.expect(csvLines(bytes));
            }
            matcher.add(row);
        });
    MatchedFile file = matcher.take();
    if (kept && csv)
        kept->keepCsv(bytes, file.header);
    return file;
}

MatchedFile matchRows(const ReadRows &rows, const ImportSpec &spec, const ColumnMapping &mapping,
                      const std::function<void()> &onRow)
{
    const std::optional<ColumnMapping> given = mapping;
    Matcher matcher(spec, given);
    if (rows.isCsv()) {
        // The bytes were read once already, so their rows are known to be within the limits.
        bool header = true;
        matcher.expect(csvLines(rows.csv()));
        parseCsvCells(rows.csv(), [&](const CsvCells &row) {
            if (onRow && !header)
                onRow();
            header = false;
            matcher.add(row);
        });
        return matcher.take();
    }
    matcher.add(rows.header());
    // Only the cells the match picks are made into texts.
    QList<bool> wanted(rows.header().size(), false);
    for (const QString &label : spec.columns) {
        const std::optional<int> at = mappedPosition(mapping, label);
        if (at && *at >= 0 && *at < wanted.size())
            wanted[*at] = true;
    }
    QStringList row;
    for (qsizetype i = 0; i < rows.dataRows(); ++i) {
        if (onRow)
            onRow();
        rows.row(i, wanted, row);
        matcher.add(row);
    }
    return matcher.take();
}

} // namespace orvane
