// The parties screen per keystroke at 100,000 parties: the group filter and the name-or-phone search over the
// keys made once per load, then the visible parties sorted by the size of their balance, largest first. The
// same rows go to CPython (Debian's /usr/bin/python3), which keeps the lower-cased keys once per load too,
// filters with a list comprehension and sorts with a key; both are timed in this one run and the ratio is
// printed beside its bound (1.0x).
#include "features/parties/parties_state.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace orvane;

namespace {

// The peer reads its rows from a file written from these parties, so this count sizes both sides.
constexpr int kParties = 100000;
constexpr int kRounds = 20;

// Party i: name "Party <(i * 7919) % 100000> <city>", phone "98<8 digits>", group "g<i % 8>" (every ninth
// party in none), balance in -25,000 .. 25,000.
QList<Party> makeParties()
{
    // 7919 shares no factor with 100000, so each name gets a number of its own: party 1 has 7919,
    // party 13 has 2947.
    static const char *cities[] = {"pune", "delhi", "chennai", "kolkata", "mumbai", "surat", "indore"};
    QList<Party> parties;
    parties.reserve(kParties);
    for (int i = 0; i < kParties; ++i) {
        Party p;
        p.id = QString::number(i);
        p.name =
            QStringLiteral("Party %1 %2").arg((qint64(i) * 7919) % 100000).arg(QLatin1String(cities[i % 7]));
        // The product passes the range of a 32-bit int for large i, hence qint64. Zero padding
        // keeps the eight digits: party 1 gets "9800104729".
        p.phone = QStringLiteral("98%1").arg((qint64(i) * 104729) % 100000000, 8, 10, QLatin1Char('0'));
        // Every ninth party keeps an unset groupId, which reaches the peer as null and so matches
        // no group there.
        if (i % 9 != 0)
            p.groupId = QStringLiteral("g%1").arg(i % 8);
        // The remainder runs from 0 to 200000; party 0 owes -25000 and party 1 -23166.75. Quarters
        // are exact in a double, so both sides compare the same sizes.
        p.balance = double((qint64(i) * 7333) % 200001 - 100000) / 4.0;
        parties << p;
    }
    return parties;
}

const QStringList &keystrokes()
{
    // "p" is in every name and "98" in every phone, so those keep the whole group, while "pune"
    // keeps one city in seven. The empty text leaves only the group filter in the peer.
    static const QStringList typed {QStringLiteral("p"),    QStringLiteral("pu"), QStringLiteral("pun"),
                                    QStringLiteral("pune"), QStringLiteral("98"), QStringLiteral("981"),
                                    QStringLiteral("")};
    return typed;
}

// Reading the rows and making the keys stay outside the timed part. Python's sort with
// reverse=True keeps equal rows in their first order, as the stable sort below does.
const char *kPeer = R"PY(
import json, sys, time
rows = json.load(open(sys.argv[1]))
rounds = int(sys.argv[2])
typed = json.loads(sys.argv[3])
group = sys.argv[4]
# The keys are made once per load, as the screen makes them.
keyed = [(r, r["name"].lower(), (r["phone"] or "").lower()) for r in rows]
def keystroke(text):
    text = text.strip().lower()
    shown = [r for r, name, phone in keyed
             if r["groupId"] == group and (not text or text in name or text in phone)]
    return sorted(shown, key=lambda r: abs(r["balance"]), reverse=True)
best = float("inf")
for _ in range(rounds):
    t0 = time.perf_counter()
    for text in typed:
        keystroke(text)
    best = min(best, (time.perf_counter() - t0) / len(typed))
print(best * 1000)
)PY";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PartiesState state;
    state.setParties(makeParties());
    // Must match the last argument given to the peer. The group holds 11,111 parties: 12,500 with
    // i % 8 == 3, less the 1,389 that are also multiples of 9.
    state.groupId = QStringLiteral("g3");

    double best = 1e300;
    // Adds up over every keystroke of every round, so it grows with kRounds.
    qsizetype shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const QString &text : keystrokes()) {
            state.search = text;
            QList<int> visible = state.visibleIndexes();
            // Sorts indexes rather than records, and looks each balance up through state.parties,
            // which must not change meanwhile.
            std::stable_sort(visible.begin(), visible.end(), [&state](int a, int b) {
                return std::abs(state.parties.at(a).balance) > std::abs(state.parties.at(b).balance);
            });
            shown += visible.size();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The fastest round counts, as in the peer, which sheds rounds slowed by other work on the
        // machine.
        best = std::min(best, ms / keystrokes().size());
    }

    // Removed with its file when main returns, so it has to outlive the peer's run.
    QTemporaryDir dir;
    QJsonArray rows;
    for (const Party &p : state.parties) {
        rows.append(
            QJsonObject {{QStringLiteral("name"), p.name},
                         {QStringLiteral("phone"), p.phone.value_or(QString())},
                         {QStringLiteral("groupId"), p.groupId ? QJsonValue(*p.groupId) : QJsonValue()},
                         {QStringLiteral("balance"), p.balance}});
    }
    const QString file = dir.filePath(QStringLiteral("parties.json"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(QJsonDocument(rows).toJson(QJsonDocument::Compact)) < 0) {
        std::fprintf(stderr, "Could not write the rows for the peer.\n");
        return 1;
    }
    // Closing flushes what is still buffered, so the peer finds the whole file.
    out.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kPeer), file, QString::number(kRounds),
                  QString::fromUtf8(
                      QJsonDocument(QJsonArray::fromStringList(keystrokes())).toJson(QJsonDocument::Compact)),
                  QStringLiteral("g3")});
    // Waits up to ten minutes; a python3 that cannot be started ends here too.
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "The Python peer failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double peer = python.readAllStandardOutput().trimmed().toDouble();
    const double ratio = best / peer;
    std::printf(
        "Parties screen, group filter + name/phone search + sort by balance size over %d parties, per "
        "keystroke: %.3f ms; CPython: %.3f ms; ratio %.2fx (bound 1.0x)%s\n",
        kParties, best, peer, ratio, ratio <= 1.0 ? "" : "  ABOVE BOUND");
    std::printf("(%lld rows shown in all)\n", static_cast<long long>(shown));
    // 2 means the bound was broken; 1, returned above, means there was no peer time to compare
    // with.
    return ratio <= 1.0 ? 0 : 2;
}
