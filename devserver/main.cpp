/*
 * Runs the local service as a console program. The command line is parsed, the port checked and
 * the database path settled first; the options then become a SeedOptions and a ServiceLimits,
 * which go with the path into one LocalService. Once that has started, its address, database and
 * seed report are printed, and the Qt event loop holds the process until it ends.
 */
#include "service/local_service.h"
#include "store/own_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

using namespace orvane::devserver;

// Exits with 2 for a bad port, with 1 for an exception out of the try block, otherwise with the
// code of the event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application name is part of AppDataLocation, so it has to be set before the default
    // folder is asked for below.
    QCoreApplication::setApplicationName(QStringLiteral("orvane-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The local stand-in of the Orvane service, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("The SQLite file."),
                                            QStringLiteral("file"));
    const QCommandLineOption demoPasswordOption(
        QStringLiteral("demo-password"),
        QStringLiteral("Password of the demo logins (generated and printed at first start when not given)."),
        QStringLiteral("password"));
    const QCommandLineOption masterEmailOption(
        QStringLiteral("master-email"), QStringLiteral("E-mail of the master login made at first start."),
        QStringLiteral("email"), QStringLiteral("master@orvane.local"));
    const QCommandLineOption masterPasswordOption(
        QStringLiteral("master-password"),
        QStringLiteral("Password of the master login (generated and printed at first start when not given)."),
        QStringLiteral("password"));
    const QCommandLineOption noDemoOption(QStringLiteral("no-demo"),
                                          QStringLiteral("Do not seed the demo company."));
    const QCommandLineOption tallyTestOption(
        QStringLiteral("tally-test-routes"),
        QStringLiteral("Answer POST /tally/companies/<id>/outbox/seed, which "
                       "queues outbox jobs by hand (for trying the "
                       "connector)."));
    const QCommandLineOption noPrintSamplesOption(
        QStringLiteral("no-print-samples"),
        QStringLiteral(
            "Seed the demo company without its printing samples (pictures and sample documents)."));
    const QCommandLineOption driveClientOption(
        QStringLiteral("drive-client-id"),
        QStringLiteral("The Google client id that lets companies copy their backups to Google Drive."),
        QStringLiteral("id"));
    const QCommandLineOption utilityTestOption(
        QStringLiteral("utility-test-routes"),
        QStringLiteral("Answer POST /utilities/test/stock, which sets an item's stock figure by hand (for "
                       "trying the data checks)."));
    const QCommandLineOption integrationTestOption(
        QStringLiteral("integration-test-routes"),
        QStringLiteral(
            "Answer POST /online-payments/links/<id>/test-pay and POST /google-profile/test-connect "
            "(for trying payment links and the Google listing)."));
    parser.addOption(integrationTestOption);
    parser.addOptions({utilityTestOption, portOption, databaseOption, demoPasswordOption, masterEmailOption,
                       masterPasswordOption, noDemoOption, tallyTestOption, noPrintSamplesOption,
                       driveClientOption});
    // Ends the process by itself on --help or an unknown option, so nothing below runs then.
    parser.process(app);

    bool portOk = false;
    // Read as a wider number so that the range can be checked before the cast to quint16: 70000 is
    // refused here, where the cast alone would turn it into 4464. A negative number or a word
    // fails the conversion and leaves portOk false.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    QString database = parser.value(databaseOption);
    // An empty --database counts as none given. Only the default path has its folder prepared; a
    // given path is used as it stands.
    if (database.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        makeOwnFolder(folder, true);
        database = folder + QStringLiteral("/devserver.sqlite");
    }

    try {
        SeedOptions seed;
        // The --no- switches are stored turned round: without them the demo company and its
        // printing samples are asked for.
        seed.demo = !parser.isSet(noDemoOption);
        seed.documentData = true;
        seed.printSamples = !parser.isSet(noPrintSamplesOption);
        seed.demoPassword = parser.value(demoPasswordOption);
        seed.masterEmail = parser.value(masterEmailOption);
        seed.masterPassword = parser.value(masterPasswordOption);
        ServiceLimits limits;
        limits.tally.testRoutes = parser.isSet(tallyTestOption);
        limits.driveClientId = parser.value(driveClientOption).trimmed();
        limits.utilityTestRoutes = parser.isSet(utilityTestOption);
        limits.integrationTestRoutes = parser.isSet(integrationTestOption);
        // A local of the try block, so it lives for as long as app.exec() runs and is destroyed
        // before main returns.
        LocalService service(database, seed, limits);
        service.start(static_cast<quint16>(port));
        std::printf("orvane_devserver listening on %s\nDatabase: %s\n%s", qPrintable(service.baseUrl()),
                    qPrintable(QFileInfo(database).absoluteFilePath()),
                    qPrintable(describeSeed(service.seedReport())));
        // Output to a pipe or file is buffered, and exec() holds on while the service runs:
        // without the flush, a program waiting for these lines would not get them.
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
