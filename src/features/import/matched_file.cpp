#include "features/import/matched_file.h"

#include "features/import/row_mapper.h"
#include "features/import/table_reader.h"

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

    MatchedFile take()
    {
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

} // namespace

MatchedFile readMatched(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::optional<ColumnMapping> &mapping, const std::function<void()> &onRow)
{
    Matcher matcher(spec, mapping);
    readTableRows(
        bytes, fileName,
        [&](const QStringList &row) {
            if (onRow)
                onRow();
            matcher.add(row);
        },
        [&](const CsvCells &row) {
            if (onRow)
                onRow();
            matcher.add(row);
        });
    return matcher.take();
}

} // namespace orvane
