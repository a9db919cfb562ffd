#include "shared/csv.h"

#include "shared/format.h"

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

CsvTable parseCsv(const QString &text)
{
    CsvTable table;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool cellStarted = false;

    auto endCell = [&] {
        row.append(trimCell(cell));
        cell.resize(0); // keeps the buffer for the next cell
        cellStarted = false;
    };
    auto endRow = [&] {
        bool any = false;
        for (const auto &c : std::as_const(row)) {
            if (!c.isEmpty()) {
                any = true;
                break;
            }
        }
        if (any)
            table.append(std::move(row));
        row.clear();
    };

    const qsizetype n = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = data[i];
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < n && data[i + 1] == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // the run up to the next quote in one go
                qsizetype end = i + 1;
                while (end < n && data[end] != QLatin1Char('"'))
                    ++end;
                cell.append(data + i, end - i);
                i = end - 1;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            inQuotes = true;
            cellStarted = true;
        } else if (ch == QLatin1Char(',')) {
            endCell();
        } else if (ch == QLatin1Char('\n')) {
            endCell();
            endRow();
        } else if (ch == QLatin1Char('\r')) {
            // dropped
        } else {
            // the run of plain characters in one go
            qsizetype end = i + 1;
            while (end < n) {
                const QChar next = data[end];
                if (next == QLatin1Char('"') || next == QLatin1Char(',') || next == QLatin1Char('\n')
                    || next == QLatin1Char('\r'))
                    break;
                ++end;
            }
            cell.append(data + i, end - i);
            i = end - 1;
            cellStarted = true;
        }
    }
    if (cellStarted || !cell.isEmpty() || !row.isEmpty()) {
        endCell();
        endRow();
    }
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
