// Latency of keeping one more point-of-sale bill, and of taking one out again after it was sent, when 10, 500
// and 2,000 bills already wait, on the real SQLite preference store: every write committed and synced to the
// disk (synchronous=FULL) before it is acknowledged. Reports the 50th and 99th percentiles of both (the
// benchmark's own time per round counts the peers too). The store lives in a folder on a disk:
// $ORVANE_BENCH_DIR, or else the folder of this program; a folder in memory (tmpfs) syncs nothing and is
// refused.
// The Python peers (queue_peer.py beside this source) run in step, each on a store of the same size in the
// same folder: one that commits on its caller's thread and waits for the disk there ("inline"), and one that
// keeps its event loop free as ours does, handing each write to one writer thread and awaiting it ("async").
// In every round the three keep a bill one after another, in an order that turns from round to round, and
// then take it out again in that order, so that all meet the disk as it is at that moment (its sync time
// drifts many-fold within minutes on a shared disk). Their percentiles are reported beside ours;
// ORVANE_QUEUE_PEER=0 leaves them out.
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
#include <deque>
#include <numeric>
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
    Peer(const QString &mode, qint64 waiting, const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(ORVANE_QUEUE_PEER_SCRIPT), mode, QString::number(waiting), folder});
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
    // Ours, then the peers: what each took to keep a bill and to take it out again.
    struct Party
    {
        std::optional<Peer> peer;
        const char *name;
        std::vector<double> keeps;
        std::vector<double> takes;
    };
    std::deque<Party> parties(1); // a peer is not moved once started
    parties[0].name = "";
    if (withPeer()) {
        for (const char *mode : {"inline", "async"}) {
            Party &party = parties.emplace_back();
            party.name = mode;
            party.peer.emplace(QString::fromLatin1(mode), waiting, benchFolder());
            if (!party.peer->ready()) {
                state.SkipWithError("a Python peer did not start");
                return;
            }
        }
    }
    bool peerFailed = false;
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // The rounds run as one coroutine inside a running event loop, as the till's own writes do: each write's
    // time runs from the call to the step after its co_await, with no event loop made for it.
    const auto rounds = [&]() -> QCoro::Task<> {
        std::vector<size_t> order(parties.size());
        std::iota(order.begin(), order.end(), size_t(0));
        qint64 n = waiting;
        for (auto _ : state) {
            const PendingSave entry = bill(n++);
            std::next_permutation(order.begin(), order.end());
            for (const bool keep : {true, false}) {
                for (const size_t who : order) {
                    Party &party = parties[who];
                    std::vector<double> &into = keep ? party.keeps : party.takes;
                    if (party.peer) {
                        if (const auto ms = party.peer->run(keep ? "keep" : "take"))
                            into.push_back(*ms);
                        else
                            peerFailed = true;
                        continue;
                    }
                    const auto start = std::chrono::steady_clock::now();
                    // Taking the bill out again keeps the queue at its size, as a sync run does once it was sent.
                    if (keep)
                        co_await queue.add(entry);
                    else
                        co_await queue.remove(entry.id);
                    into.push_back(since(start));
                }
            }
            if (peerFailed) {
                state.SkipWithError("a Python peer stopped answering");
                co_return;
            }
        }
    };
    QCoro::waitFor(rounds());
    if (peerFailed)
        return;
    const auto at = [](std::vector<double> &samples, double q) {
        std::sort(samples.begin(), samples.end());
        return samples[std::min(samples.size() - 1, size_t(q * samples.size()))];
    };
    for (Party &party : parties) {
        const std::string prefix = *party.name ? std::string(party.name) + "_" : std::string();
        state.counters[prefix + "p50_ms"] = at(party.keeps, 0.50);
        state.counters[prefix + "p99_ms"] = at(party.keeps, 0.99);
        state.counters[prefix + "remove_p50_ms"] = at(party.takes, 0.50);
        state.counters[prefix + "remove_p99_ms"] = at(party.takes, 0.99);
    }
}

} // namespace

BENCHMARK(BM_Enqueue)->Arg(10)->Arg(500)->Arg(2000)->Iterations(5000)->Unit(benchmark::kMillisecond);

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
