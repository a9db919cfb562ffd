// A stand-in for TallyPrime for trying the connector by hand: `fake_tally --port N` serves a demo company
// with a few ledgers, stock items and sales until it is stopped.
#include "support/fake_tally.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>

#include <cstdio>

// Returns 2 for a bad port, 1 when the port cannot be listened on, and otherwise the event loop's
// exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (9000)."),
                      QStringLiteral("N"), QStringLiteral("9000")});
    parser.process(app);
    bool ok = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&ok);
    // The range is checked before the port is narrowed to 16 bits, where 70000 would silently
    // become 4464. Text that is not a number clears ok.
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "fake_tally: --port takes a number from 1 to 65535\n");
        return 2;
    }
    orvane::test::FakeTally tally(nullptr, quint16(port));
    // Port 0 is taken as the sign that the fake is not listening.
    if (tally.port() == 0) {
        std::fprintf(stderr, "fake_tally: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    const QString company = QStringLiteral("Demo Traders");
    tally.addCompany(company, QStringLiteral("demo-traders-guid"), QStringLiteral("20240401"));
    tally.addLedger(company,
                    {QStringLiteral("Asha Stores"), QStringLiteral("Sundry Debtors"), 1500,
                     QStringLiteral("9876543210"), QStringLiteral("29ABCDE1234F1Z5")});
    // Openings are debit positive, so this supplier starts 800 in credit.
    tally.addLedger(company,
                    {QStringLiteral("Ravi Suppliers"), QStringLiteral("Sundry Creditors"), -800, {}, {}});
    tally.addStockItem(company,
                       {QStringLiteral("Soap"), QStringLiteral("Primary"), QStringLiteral("Nos"), 40, 1200});
    const QDate today = QDate::currentDate();
    // Sale 1 is 9 days old for 100 and sale 6 is 54 days old for 600, so higher numbers are older.
    for (int i = 1; i <= 6; ++i)
        tally.addSale(company, today.addDays(-i * 9).toString(Qt::ISODate), QString::number(i),
                      QStringLiteral("Asha Stores"), 100.0 * i);
    std::printf("fake_tally: listening on 127.0.0.1:%d with the company \"%s\"\n", tally.port(),
                qPrintable(company));
    // Piped output is buffered and exec() does not return while serving, so without the flush a
    // waiting reader would not see the line.
    std::fflush(stdout);
    return app.exec();
}
