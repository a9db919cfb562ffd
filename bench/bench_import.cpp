// Reading files for import: a generated item workbook (N rows of the eleven item columns, numbers as numbers)
// or the same rows as CSV read, matched and checked into import rows; a generated Tally masters export of N
// customer ledgers read into party rows. `generate-xlsx|generate-csv|generate-tally N FILE` writes a file;
// `xlsx|csv|tally FILE` reads it and prints the rows, the time, the peak resident memory, the resident memory
// before the file was read and a checksum.
// scripts/bench-import runs it beside the Python peers of bench/import_peer.py.
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"
#include "features/import/matched_file.h"
#include "features/import/table_reader.h"
#include "features/import/tally_masters_reader.h"

#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <cstdio>

using namespace orvane;

namespace {

QStringList itemRow(int i)
{
    return {QStringLiteral("Item %1, size %2").arg(i).arg(i % 7),
            i % 10 == 0 ? QStringLiteral("service") : QStringLiteral("product"),
            QStringLiteral("C%1").arg(i),
            QString::number(1000 + i % 9000),
            QStringLiteral("PCS"),
            QStringLiteral("Group %1").arg(i % 40),
            QString::number(100 + i % 900) + QStringLiteral(".50"),
            QString::number(80 + i % 700),
            QStringLiteral("18"),
            QString::number(i % 50),
            QString::number(i % 5)};
}

int generate(const QString &kind, int count, const QString &path)
{
    const QStringList columns = itemImportSpec().columns;
    if (kind == QLatin1String("xlsx")) {
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (int c = 0; c < columns.size() - 1; ++c) // ten columns: no Min Stock
            worksheet_write_string(sheet, 0, c, columns[c].toUtf8().constData(), nullptr);
        for (int i = 1; i <= count; ++i) {
            const QStringList row = itemRow(i);
            for (int c = 0; c < 10; ++c) {
                if (c >= 6)
                    worksheet_write_number(sheet, i, c, row[c].toDouble(), nullptr);
                else
                    worksheet_write_string(sheet, i, c, row[c].toUtf8().constData(), nullptr);
            }
        }
        return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    if (kind == QLatin1String("csv")) {
        CsvTable table {columns.mid(0, 10)};
        for (int i = 1; i <= count; ++i)
            table.append(itemRow(i).mid(0, 10));
        file.write(toCsv(table).toUtf8());
        return 0;
    }
    file.write("<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>\r\n");
    file.write(
        "<TALLYMESSAGE><GROUP NAME=\"Retail\"><PARENT>Sundry Debtors</PARENT></GROUP></TALLYMESSAGE>\r\n");
    for (int i = 1; i <= count; ++i) {
        file.write(QStringLiteral("<TALLYMESSAGE><LEDGER NAME=\"Party %1 &amp; Co\"><PARENT>%2</PARENT>"
                                  "<ADDRESS.LIST><ADDRESS>%1 Main Road</ADDRESS><ADDRESS>Pune</ADDRESS>"
                                  "</ADDRESS.LIST><LEDGERMOBILE>+91 98%5</LEDGERMOBILE><EMAIL>p%1@example.com"
                                  "</EMAIL><PARTYGSTIN>27AAPFU%3F1ZV</PARTYGSTIN><LEDSTATENAME>Maharashtra"
                                  "</LEDSTATENAME><OPENINGBALANCE>-%4.00</OPENINGBALANCE></LEDGER>"
                                  "</TALLYMESSAGE>\r\n")
                       .arg(i)
                       .arg(i % 3 == 0 ? QStringLiteral("Bank Accounts") : QStringLiteral("Retail"))
                       .arg(1000 + i % 9000)
                       .arg(i % 5000)
                       .arg(10'000'000 + i % 90'000'000) // eight digits after the 98
                       .toUtf8());
    }
    file.write("</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>\r\n");
    return 0;
}

// The resident memory now, in KiB (the peak is what getrusage gives).
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

int read(const QString &kind, const QString &path)
{
    const long baseKb = residentKb();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = file.readAll();
    qint64 rows = 0;
    double checksum = 0;
    if (kind == QLatin1String("tally")) {
        const TallyData data = parseTallyMasters(QString::fromUtf8(bytes));
        const ImportSpec &spec = partyImportSpec();
        for (const ImportRow &row : spec.read(data.parties)) {
            if (row.valid()) {
                ++rows;
                const QStringList cells = row.cells.toList();
                const ImportValues values {spec.columns, cells};
                const double balance = _number(values, QStringLiteral("Opening Balance")).value_or(0);
                checksum += values.value(QStringLiteral("Balance Type")) == u"pay" ? -balance : balance;
            }
        }
    } else {
        // What a chosen file costs the import screen: the rows are read, matched and checked in one pass
        // and held, with the rows as read kept for another match; the records for the server are built
        // only when they are sent.
        const ImportSpec &spec = itemImportSpec();
        const QStringList label {QStringLiteral("Sale Price")};
        const qsizetype salePrice = spec.columns.indexOf(label.first());
        ReadRows kept;
        const MatchedFile read = readMatched(bytes, path, spec, std::nullopt, {}, &kept);
        for (const ImportRow &row : read.rows) {
            if (row.valid()) {
                ++rows;
                const QStringList cell {row.cells.at(salePrice)};
                checksum += _number(ImportValues {label, cell}, label.first()).value_or(0);
            }
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows=%lld seconds=%.3f rss_kb=%ld base_kb=%ld checksum=%.2f\n", static_cast<long long>(rows),
                seconds, usage.ru_maxrss, baseKb, checksum);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 4 && args[1].startsWith(QLatin1String("generate-")))
        return generate(args[1].mid(9), args[2].toInt(), args[3]);
    if (args.size() == 3)
        return read(args[1], args[2]);
    std::fprintf(
        stderr,
        "usage: bench_import generate-xlsx|generate-csv|generate-tally N FILE | xlsx|csv|tally FILE\n");
    return 2;
}
