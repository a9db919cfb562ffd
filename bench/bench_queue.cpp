// Latency of keeping one more point-of-sale bill, and of taking one out again after it was sent, when 10, 500
// and 2,000 bills already wait, on the real SQLite preference store: every write committed and synced to the
// disk (synchronous=FULL) before it is acknowledged. Reports the 50th and 99th percentiles of both. The store
// lives in a folder on a disk: $ORVANE_BENCH_DIR, or else the folder of this program; a folder in memory
// (tmpfs) syncs nothing and is refused.
// The Python peer (queue_peer.py beside this source) runs in step: each keep and each take of ours is followed
// or preceded, in turn, by the peer's own on a store of the same size in the same folder, so that both meet the
// disk as it is at that moment (its sync time drifts many-fold within minutes on a shared disk). Its
// percentiles are reported beside ours; ORVANE_QUEUE_PEER=0 leaves it out.
#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/vfs.h>

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace orvane;

namespace {

PendingSave bill(qint64 n)
{
    QJsonArray lines;
    for (int i = 0; i < 5; ++i) {
        lines.append(
            QJsonObject {{QStringLiteral("itemId"), QString(QStringLiteral("item-") + QString::number(i))},
                         {QStringLiteral("name"), QStringLiteral("Basmati rice 5 kg")},
                         {QStringLiteral("qty"), 2},
                         {QStringLiteral("price"), 455.5},
                         {QStringLiteral("gstRate"), 5}});
    }
    PendingSave p;
    p.id = newIdempotencyKey();
    p.scope = QStringLiteral("42");
    p.method = QStringLiteral("POST");
    p.path = QStringLiteral("/invoices");
    p.body = QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                          {QStringLiteral("number"), QString(QStringLiteral("POS-") + QString::number(n))},
                          {QStringLiteral("lines"), lines}};
    p.label = QStringLiteral("Bill POS-") + QString::number(n);
    p.createdAt = QDateTime::currentDateTime();
    return p;
}

void add(SyncQueue &queue, const PendingSave &entry)
{
    auto task = queue.add(entry);
    QCoro::waitFor(task);
}

constexpr long kTmpfsMagic = 0x01021994;

QString benchFolder()
{
    const QString given = qEnvironmentVariable("ORVANE_BENCH_DIR");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
}

// The peer, driven one command at a time; each answer is the milliseconds its own work took.
class Peer
{
public:
    Peer(qint64 waiting, const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(ORVANE_QUEUE_PEER_SCRIPT), QString::number(waiting), folder});
        m_ready = m_process.waitForStarted() && answer() == QByteArrayLiteral("ready");
    }
    ~Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }

    std::optional<double> run(const char *command)
    {
        m_process.write(command);
        m_process.write("\n");
        bool ok = false;
        const double ms = answer().toDouble(&ok);
        return ok ? std::optional(ms) : std::nullopt;
    }

private:
    QByteArray answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

bool withPeer()
{
    return qEnvironmentVariable("ORVANE_QUEUE_PEER") != QLatin1String("0");
}

void BM_Enqueue(benchmark::State &state)
{
    QTemporaryDir dir(benchFolder() + QStringLiteral("/queue-XXXXXX"));
    if (!dir.isValid()) {
        state.SkipWithError("no folder for the store");
        return;
    }
    auto prefs = SqlitePrefsStore::openNow(dir.filePath(QStringLiteral("prefs.sqlite")));
    SyncQueue queue(*prefs);
    const auto waiting = state.range(0);
    for (qint64 i = 0; i < waiting; ++i)
        add(queue, bill(i));
    std::optional<Peer> peer;
    if (withPeer()) {
        peer.emplace(waiting, benchFolder());
        if (!peer->ready()) {
            state.SkipWithError("the Python peer did not start");
            return;
        }
    }

    std::vector<double> adds;
    std::vector<double> removals;
    std::vector<double> peerAdds;
    std::vector<double> peerRemovals;
    bool peerFailed = false;
    // The peer goes after ours in one round and before it in the next.
    const auto peerStep = [&](const char *command, std::vector<double> &into, bool now) {
        if (!peer || !now || peerFailed)
            return;
        if (const auto ms = peer->run(command))
            into.push_back(*ms);
        else
            peerFailed = true;
    };
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    qint64 n = waiting;
    for (auto _ : state) {
        const bool peerFirst = n % 2 == 0;
        const PendingSave entry = bill(n++);
        state.PauseTiming();
        peerStep("keep", peerAdds, peerFirst);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        add(queue, entry);
        adds.push_back(since(start));
        state.PauseTiming();
        peerStep("keep", peerAdds, !peerFirst);
        peerStep("take", peerRemovals, peerFirst);
        // Keep the queue at its size: take the bill out again, as a sync run does once it was sent.
        start = std::chrono::steady_clock::now();
        QCoro::waitFor(queue.remove(entry.id));
        removals.push_back(since(start));
        peerStep("take", peerRemovals, !peerFirst);
        state.ResumeTiming();
    }
    if (peerFailed) {
        state.SkipWithError("the Python peer stopped answering");
        return;
    }
    const auto at = [](std::vector<double> &samples, double q) {
        std::sort(samples.begin(), samples.end());
        return samples[std::min(samples.size() - 1, size_t(q * samples.size()))];
    };
    state.counters["p50_ms"] = at(adds, 0.50);
    state.counters["p99_ms"] = at(adds, 0.99);
    state.counters["remove_p50_ms"] = at(removals, 0.50);
    state.counters["remove_p99_ms"] = at(removals, 0.99);
    if (peer) {
        state.counters["peer_p50_ms"] = at(peerAdds, 0.50);
        state.counters["peer_p99_ms"] = at(peerAdds, 0.99);
        state.counters["peer_remove_p50_ms"] = at(peerRemovals, 0.50);
        state.counters["peer_remove_p99_ms"] = at(peerRemovals, 0.99);
    }
}

} // namespace

BENCHMARK(BM_Enqueue)->Arg(10)->Arg(500)->Arg(2000)->Iterations(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    struct statfs disk {};
    if (statfs(QFile::encodeName(benchFolder()).constData(), &disk) != 0 || disk.f_type == kTmpfsMagic) {
        std::fprintf(stderr, "%s is not on a disk: set ORVANE_BENCH_DIR to a folder on one.\n",
                     qPrintable(benchFolder()));
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
