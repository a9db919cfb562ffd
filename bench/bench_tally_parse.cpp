// Reading a month of vouchers out of a Tally answer: decode, clean and parse into voucher records, streamed
// from the file in pieces. `generate N FILE` writes an answer of N vouchers (two stock lines and three ledger
// lines each, UTF-16LE with a byte-order mark, as Tally sends it); `parse FILE` reads it and prints the
// count, the time, the peak resident memory and the resident memory before the file was opened.
// scripts/bench-tally runs it beside the Python peer.
#include "data/tally/tally_decoder.h"
#include "data/tally/tally_readers.h"
#include "data/tally/tally_scanner.h"

#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace orvane;

namespace {

QString voucherText(int i)
{
    const QString n = QString::number(i);
    const QString date = QStringLiteral("2025%1%2")
                             .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    const double price = 100 + i % 97;
    const QString amount = QString::number(2 * price + 3 * price, 'f', 2);
    QString v = QStringLiteral(
                    "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\"><GUID>guid-%1</GUID><ALTERID>%1</ALTERID>"
                    "<DATE>%2</DATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME><VOUCHERNUMBER>S/%1"
                    "</VOUCHERNUMBER><PARTYLEDGERNAME>Party %3 &amp; Sons</PARTYLEDGERNAME>"
                    "<NARRATION>Sold as per order&#4; %1</NARRATION><ISCANCELLED>No</ISCANCELLED>"
                    "<ISOPTIONAL>No</ISOPTIONAL>")
                    .arg(n, date, QString::number(i % 300));
    v += QStringLiteral(
             "<LEDGERENTRIES.LIST><LEDGERNAME>Party %1 &amp; Sons</LEDGERNAME><AMOUNT>-%2</AMOUNT>"
             "<BILLALLOCATIONS.LIST><NAME>S/%3</NAME><BILLTYPE>New Ref</BILLTYPE><BILLCREDITPERIOD>30 Days"
             "</BILLCREDITPERIOD><AMOUNT>-%2</AMOUNT></BILLALLOCATIONS.LIST></LEDGERENTRIES.LIST>")
             .arg(QString::number(i % 300), QString::number(price * 5 * 1.18, 'f', 2), n);
    v += QStringLiteral(
             "<LEDGERENTRIES.LIST><LEDGERNAME>CGST</LEDGERNAME><AMOUNT>%1</AMOUNT></LEDGERENTRIES.LIST>"
             "<LEDGERENTRIES.LIST><LEDGERNAME>SGST</LEDGERNAME><AMOUNT>%1</AMOUNT></LEDGERENTRIES.LIST>")
             .arg(QString::number(price * 5 * 0.09, 'f', 2));
    for (int line = 0; line < 2; ++line)
        v += QStringLiteral(
                 "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Item %1</STOCKITEMNAME><RATE>%2/Nos</RATE>"
                 "<AMOUNT>%3</AMOUNT><ACTUALQTY> %4 Nos</ACTUALQTY><BILLEDQTY> %4 Nos</BILLEDQTY>"
                 "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>%3</AMOUNT>"
                 "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>")
                 .arg(QString::number((i + line) % 500), QString::number(price, 'f', 2),
                      QString::number(price * (2 + line), 'f', 2), QString::number(2 + line));
    return v + QStringLiteral("</VOUCHER>\r\n");
}

int generate(int count, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const auto write = [&file](const QString &text) {
        file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    file.write("\xFF\xFE", 2);
    write(
        QStringLiteral("<ENVELOPE><HEADER><VERSION>1</VERSION><STATUS>1</STATUS></HEADER><BODY><DESC/><DATA>"
                       "<COLLECTION>\r\n"));
    for (int i = 0; i < count; ++i)
        write(voucherText(i));
    write(QStringLiteral("</COLLECTION></DATA></BODY></ENVELOPE>\r\n"));
    return 0;
}

// The resident memory now, in KiB (the peak is what getrusage gives); read with the C library, so that
// measuring it brings in no more of Qt than the reading itself does.
long residentKb()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    }
    std::fclose(status);
    return kb;
}

int parse(const QString &path)
{
    const long baseKb = residentKb();
    // Read with the C library, as the peer reads with its own: the reader is what is measured.
    std::FILE *file = std::fopen(path.toLocal8Bit().constData(), "rb");
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const TallyParents types {{QStringLiteral("Sales"), QStringLiteral("Primary")}};
    qint64 count = 0;
    double checksum = 0;
    TallyScanner scanner({QStringLiteral("VOUCHER")}, [&](const TallyNode &node) {
        if (std::optional<TallyVoucher> voucher = voucherOf(node, types)) {
            ++count;
            for (const TallyEntry &entry : voucher->entries)
                checksum += entry.amount;
            for (const TallyInventoryLine &line : voucher->items)
                checksum += line.qty;
        }
    });
    TallyDecoder decoder;
    std::vector<char> chunk(64 * 1024);
    size_t read = 0;
    while ((read = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        scanner.add(decoder.add(QByteArrayView(chunk.data(), qsizetype(read))));
    std::fclose(file);
    scanner.add(decoder.finish());
    scanner.finish();
    const double seconds = timer.nsecsElapsed() / 1e9;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("vouchers=%lld seconds=%.3f rss_kb=%ld base_kb=%ld checksum=%.2f\n",
                static_cast<long long>(count), seconds, usage.ru_maxrss, baseKb, checksum);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // No application object: reading an answer needs no event loop.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 4 && args[1] == QLatin1String("generate"))
        return generate(args[2].toInt(), args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("parse"))
        return parse(args[2]);
    std::fprintf(stderr, "usage: bench_tally_parse generate N FILE | parse FILE\n");
    return 2;
}
