// Decoding and mapping a list answer of 1,500,000 characters into records, as a repository does. The
// fixture is written to the path in ORVANE_BENCH_FIXTURE (when set) so that scripts/bench can time Python's
// json.loads on the very same bytes in the same run.
//
// Then the UI loop's share of a GET of that answer from a loopback server, through the real ApiClient over
// the real preference store: a cacheable path beside one that is never cached. The difference is what
// keeping the answer for offline use costs the UI loop (the commit itself runs on the store's thread and
// is waited for outside the timing).
#include "core/api_client.h"
#include "core/json_text.h"
#include "core/response_cache.h"
#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/models/json_reader.h"
#include "memory_secure_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace orvane;

namespace {

struct ItemRow
{
    QString id;
    QString name;
    std::optional<QString> hsn;
    double salePrice = 0;
    double stock = 0;
    qint64 gstRate = 0;
    bool active = true;
    QStringList tags;

    static ItemRow fromJson(const QJsonObject &json)
    {
        const JsonReader r(json);
        return ItemRow {r.text(QStringLiteral("id")),
                        r.text(QStringLiteral("name")),
                        r.optText(QStringLiteral("hsn")),
                        r.number(QStringLiteral("salePrice")),
                        r.numberOr(QStringLiteral("stock"), 0),
                        r.integer(QStringLiteral("gstRate")),
                        r.flagOr(QStringLiteral("active"), true),
                        r.textList(QStringLiteral("tags"))};
    }
};

QByteArray fixture()
{
    static const QByteArray bytes = [] {
        QRandomGenerator random(7);
        QJsonArray list;
        QByteArray text;
        for (int i = 0;; ++i) {
            list.append(QJsonObject {
                {QStringLiteral("id"), QString(QStringLiteral("itm_") + QString::number(100000 + i))},
                {QStringLiteral("name"),
                 QString(QStringLiteral("Item number ") + QString::number(i) + QStringLiteral(" – ग्रेड A"))},
                {QStringLiteral("hsn"), i % 3 ? QJsonValue(QString::number(1000 + i % 9000)) : QJsonValue()},
                {QStringLiteral("salePrice"), random.bounded(100000) / 100.0},
                {QStringLiteral("stock"), random.bounded(5000)},
                {QStringLiteral("gstRate"), QJsonArray {0, 5, 12, 18, 28}.at(i % 5)},
                {QStringLiteral("active"), i % 7 != 0},
                {QStringLiteral("tags"), QJsonArray {QStringLiteral("grocery"), QStringLiteral("fast")}},
            });
            if (i % 200 == 0) {
                text = QJsonDocument(list).toJson(QJsonDocument::Compact);
                if (QString::fromUtf8(text).size() >= 1500000)
                    break;
            }
        }
        // Trim to at most 1,500,000 characters, keeping a whole list.
        while (QString::fromUtf8(text).size() > 1500000) {
            list.removeLast();
            text = QJsonDocument(list).toJson(QJsonDocument::Compact);
        }
        if (const char *path = std::getenv("ORVANE_BENCH_FIXTURE")) {
            QFile out(QString::fromLocal8Bit(path));
            if (out.open(QIODevice::WriteOnly))
                out.write(text);
        }
        return text;
    }();
    return bytes;
}

void BM_DecodeAndMapList(benchmark::State &state)
{
    const QByteArray bytes = fixture();
    for (auto _ : state) {
        const std::optional<QJsonValue> answer = decodeJson(bytes);
        const QList<ItemRow> rows = JsonReader::listOf<ItemRow>(answer->toArray());
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["chars"] = QString::fromUtf8(bytes).size();
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Answers every request with the fixture, one request per connection.
class FixtureServer : public QTcpServer
{
public:
    explicit FixtureServer(QByteArray body)
        : m_response("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                     "Content-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }

private:
    QByteArray m_response;
    QByteArray m_request;
};

void BM_Get(benchmark::State &state)
{
    const bool cacheable = state.range(0) == 1;
    FixtureServer server(fixture());
    QTemporaryDir dir;
    auto prefs = SqlitePrefsStore::openNow(dir.filePath(QStringLiteral("prefs.sqlite")));
    bench::MemorySecureStore secrets;
    TokenStore tokens(secrets);
    const QByteArray payload = QByteArray(R"({"firmId":"42","userId":"u1"})")
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QCoro::waitFor(tokens.write(QStringLiteral("h.") + QString::fromLatin1(payload) + QStringLiteral(".s")));
    ResponseCache cache(*prefs);
    SyncQueue queue(*prefs);
    ApiClient client(tokens, cache, queue,
                     QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort())),
                     ApiClient::Timeouts {});
    const QString path = cacheable ? QStringLiteral("/items") : QStringLiteral("/backup/items");
    qint64 n = 0;
    for (auto _ : state) {
        const QueryMap query {{QStringLiteral("page"), QString::number(n++ % 200)}};
        const QJsonValue answer = QCoro::waitFor(client.get(path, query));
        benchmark::DoNotOptimize(answer.isArray());
        // The cache write is handed on from the event loop after the caller has the answer.
        QCoreApplication::processEvents();
        state.PauseTiming();
        QCoro::waitFor(prefs->write(QStringLiteral("fence"), QString::number(n))); // commits in order
        state.ResumeTiming();
    }
    state.counters["cached"] = cacheable ? 1 : 0;
}

} // namespace

BENCHMARK(BM_DecodeAndMapList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Get)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
