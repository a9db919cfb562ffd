#include "shared/csv.h"

#include "shared/format.h"

#include <cstring>

namespace orvane {

namespace {

QString trimCell(const QString &cell)
{
    // QString::trimmed does not count U+FEFF as white space.
    qsizetype b = 0;
    qsizetype e = cell.size();
    auto blank = [](QChar c) {
        return c.isSpace() || c.unicode() == 0xFEFF;
    };
    while (b < e && blank(cell.at(b)))
        ++b;
    while (e > b && blank(cell.at(e - 1)))
        --e;
    return cell.mid(b, e - b);
}

bool looksLikeFormula(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    const QChar c = cell.at(0);
    const bool risky = c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    return risky && !parseNum(cell).has_value();
}

} // namespace

QString csvCellText(QByteArrayView cell)
{
    if (cell.isEmpty())
        return QString();
    const QString text = QString::fromUtf8(cell);
    return uchar(cell.front()) >= 0x80 || uchar(cell.back()) >= 0x80 ? trimCell(text) : text;
}

void parseCsvCells(QByteArrayView utf8, const CsvCellsSink &onRow)
{
    const char *data = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    if (n >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF)
        i = 3; // a byte-order mark
    // A cell is read in place while it is one run of the bytes; one made of several runs (a doubled quote,
    // a dropped carriage return) is gathered at the end of `gathered`, the row's buffer, kept between rows.
    // Cells are noted as offsets until the row ends, as the buffer may move while it grows.
    struct Cell
    {
        qsizetype from; // in the text, or in `gathered`
        qsizetype size;
        bool gathered;
    };
    QList<Cell> cells;
    CsvCells views;
    QByteArray gathered;
    const char *run = nullptr;
    qsizetype runSize = 0;
    qsizetype gatheredFrom = -1; // where the cell's gathered bytes start; -1 while it is not gathered
    bool inQuotes = false;
    bool cellStarted = false;
    bool any = false; // whether the row has a non-empty cell

    auto append = [&](const char *from, qsizetype size) {
        if (gatheredFrom < 0 && !run) {
            run = from;
            runSize = size;
            return;
        }
        if (gatheredFrom < 0) {
            gatheredFrom = gathered.size();
            gathered.append(run, runSize);
        }
        gathered.append(from, size);
    };
    auto endCell = [&] {
        const bool isGathered = gatheredFrom >= 0;
        const char *b = isGathered ? gathered.constData() + gatheredFrom : run;
        const char *e = b ? b + (isGathered ? gathered.size() - gatheredFrom : runSize) : b;
        // White space is trimmed on the bytes; a cell that still starts or ends with a byte past ASCII may
        // hold a wider blank (a no-break space, a byte-order mark), trimmed when its text is made.
        auto asciiBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (b < e && asciiBlank(*b))
            ++b;
        while (e > b && asciiBlank(e[-1]))
            --e;
        const QByteArrayView cell(b, e - b);
        if (!any && !cell.isEmpty())
            any = (uchar(*b) < 0x80 && uchar(e[-1]) < 0x80) || !csvCellText(cell).isEmpty();
        cells.append(Cell {isGathered ? b - gathered.constData() : b - data, e - b, isGathered});
        run = nullptr;
        runSize = 0;
        gatheredFrom = -1;
        cellStarted = false;
    };
    auto endRow = [&] {
        if (any) {
            views.resize(0);
            for (const Cell &cell : std::as_const(cells)) {
                const char *from = (cell.gathered ? gathered.constData() : data) + cell.from;
                views.append(QByteArrayView(from, cell.size));
            }
            onRow(views);
        }
        cells.resize(0);
        gathered.resize(0);
        any = false;
    };

    // The separators are ASCII, so they are found in the UTF-8 bytes as they are.
    for (; i < n; ++i) {
        const char ch = data[i];
        if (inQuotes) {
            if (ch == '"') {
                if (i + 1 < n && data[i + 1] == '"') {
                    append(data + i, 1);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // the run up to the next quote in one go
                const void *quote = std::memchr(data + i, '"', size_t(n - i));
                const qsizetype end = quote ? static_cast<const char *>(quote) - data : n;
                append(data + i, end - i);
                i = end - 1;
            }
            continue;
        }
        if (ch == '"') {
            inQuotes = true;
            cellStarted = true;
        } else if (ch == ',') {
            endCell();
        } else if (ch == '\n') {
            endCell();
            endRow();
        } else if (ch == '\r') {
            // dropped
        } else {
            // the run of plain characters in one go
            qsizetype end = i + 1;
            while (end < n) {
                const char next = data[end];
                if (next == '"' || next == ',' || next == '\n' || next == '\r')
                    break;
                ++end;
            }
            append(data + i, end - i);
            i = end - 1;
            cellStarted = true;
        }
    }
    if (cellStarted || run || gatheredFrom >= 0 || !cells.isEmpty()) {
        endCell();
        endRow();
    }
}

void parseCsvRows(QByteArrayView utf8, const CsvRowSink &onRow)
{
    QStringList row;
    parseCsvCells(utf8, [&](const CsvCells &cells) {
        row.clear(); // keeps the list's buffer unless the sink took the cells
        for (const QByteArrayView cell : cells)
            row.append(csvCellText(cell));
        onRow(row);
    });
}

CsvTable parseCsv(const QString &text)
{
    CsvTable table;
    parseCsvRows(text.toUtf8(), [&](QStringList &row) { table.append(std::move(row)); });
    return table;
}

QString toCsv(const CsvTable &table)
{
    QStringList lines;
    lines.reserve(table.size());
    for (const auto &row : table) {
        QStringList cells;
        cells.reserve(row.size());
        for (const auto &raw : row) {
            const QString cell = looksLikeFormula(raw) ? QString(QLatin1Char('\'') + raw) : raw;
            if (cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char(','))
                || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
                QString quoted = cell;
                quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                cells.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
            } else {
                cells.append(cell);
            }
        }
        lines.append(cells.join(QLatin1Char(',')));
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace orvane
