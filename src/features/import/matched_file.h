#pragma once

#include "features/import/column_matching.h"
#include "features/import/import_spec.h"
#include "shared/csv.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane {

// A picked spreadsheet read, matched and checked in one pass: its header row (empty when the file has no
// rows), the column match used, and the checked rows when that match feeds the name column. Only the
// checked rows are held; the file's own table never is.
struct MatchedFile
{
    QStringList header;
    ColumnMapping mapping;
    bool named = false; // whether the match feeds the definition's name column
    QList<ImportRow> rows;
};

// The rows of a file as read, its header first, kept to match again without reading the file. A CSV file's
// rows are its own bytes (shared with the file's buffer, so they cost nothing more), read again in place.
// A workbook's are each data row's non-empty cells left of the header's end (no match can pick a column
// the header lacks), all in one buffer: each cell its column and length (seven bits a byte) and its UTF-8,
// so that a kept cell costs its text and two bytes more.
class ReadRows
{
public:
    // The header first, then every data row in order.
    void append(const QStringList &row);
    // A CSV file's bytes, whose first row is `header`.
    void keepCsv(const QByteArray &bytes, const QStringList &header);

    const QStringList &header() const { return m_header; }
    bool isCsv() const { return m_csv.has_value(); }
    const QByteArray &csv() const { return *m_csv; }
    qsizetype dataRows() const { return m_rowEnds.size(); }
    // Data row `index` (0 for the one under the header) into `out`, up to its last cell kept; only the
    // columns `wanted` marks are filled in, the others are empty.
    void row(qsizetype index, const QList<bool> &wanted, QStringList &out) const;

private:
    void keepCell(qsizetype column, QByteArrayView utf8);

    QStringList m_header;
    bool m_started = false;
    std::optional<QByteArray> m_csv;
    QByteArray m_cells;
    QList<qsizetype> m_rowEnds; // into m_cells, per data row
};

// Reads a CSV file or a workbook as readTable does (and throws as it does), matches its columns with
// `mapping` or, without one, with autoMap on its header, and checks each row as applyMapping followed by
// ImportSpec::read would. `onRow`, when given, sees every row read (it may throw to stop); `kept`, when
// given, gets every row read, to match again with matchRows.
MatchedFile readMatched(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::optional<ColumnMapping> &mapping = std::nullopt,
                        const std::function<void()> &onRow = {}, ReadRows *kept = nullptr);

// The same match and checks on rows already read: the result readMatched gives for the same file and
// `mapping`. `onRow`, when given, sees every data row (it may throw to stop).
MatchedFile matchRows(const ReadRows &rows, const ImportSpec &spec, const ColumnMapping &mapping,
                      const std::function<void()> &onRow = {});

} // namespace orvane
