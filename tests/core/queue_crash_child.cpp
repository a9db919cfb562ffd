// Keeps bills in the queue of the preference store at argv[1], one after another, ids "bill-<n>" from argv[2]
// on, and prints each id once its write was acknowledged. Runs until it is killed.
#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>

#include <QCoroTask>

#include <cstdio>

using namespace orvane;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    auto prefs = SqlitePrefsStore::openNow(QString::fromLocal8Bit(argv[1]));
    SyncQueue queue(*prefs);
    for (qint64 n = QByteArray(argv[2]).toLongLong();; ++n) {
        PendingSave entry;
        entry.id = QStringLiteral("bill-") + QString::number(n);
        entry.scope = QStringLiteral("1");
        entry.method = QStringLiteral("POST");
        entry.path = QStringLiteral("/invoices");
        entry.body = QJsonObject {{QStringLiteral("number"), QString::number(n)},
                                  {QStringLiteral("notes"), QString(400, QLatin1Char('x'))}};
        entry.label = QStringLiteral("Bill");
        entry.createdAt = QDateTime::currentDateTime();
        QCoro::waitFor(queue.add(entry));
        std::printf("%s\n", entry.id.toUtf8().constData());
        std::fflush(stdout);
    }
}
