// The document editor's item suggestions at 100,000 items, per keystroke: the rows offered for the typed
// text (an item whose lower-cased name or item code contains the trimmed, lower-cased text) by the editor's
// own filter over the keys made once when the items are loaded, beside CPython (Debian's /usr/bin/python3)
// filtering the same rows with a list comprehension over keys it too makes once per load. Both run in this
// one command on rows built by the same rule; each figure is the median of its rounds (a round types every
// keystroke once) and the ratio is printed beside its bound (1.0x). Exits 1 when the bound is broken.
#include "data/models/item.h"
#include "features/invoices/invoice_suggestions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvane;

namespace {

constexpr int kItems = 100000;
constexpr int kRounds = 15;

// Item i: "<Word> <Pack> <(i * 7919) % 100000>", with the scanner code "8901<i, 9 digits>" on every other
// item. The peer builds the same rows.
const char *const kWords[] = {"Basmati Rice", "Sugar", "Toor Dal", "Cow Ghee",      "Wheat Flour",
                              "Rock Salt",    "Tea",   "Soap",     "Sunflower Oil", "Jaggery"};
const char *const kPacks[] = {"500 g", "1 kg", "5 kg", "1 L", "Pack"};

QList<Item> generated()
{
    QList<Item> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item item;
        item.id = QString::number(i);
        item.type = QStringLiteral("product");
        item.name = QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(kWords[i % 10]), QLatin1String(kPacks[i % 5]))
                        .arg((qint64(i) * 7919) % 100000);
        if (i % 2 == 0)
            item.itemCode = QStringLiteral("8901%1").arg(i, 9, 10, QLatin1Char('0'));
        items << item;
    }
    return items;
}

// A name typed letter by letter, then a code.
const QStringList kKeystrokes {QStringLiteral("s"),
                               QStringLiteral("su"),
                               QStringLiteral("sug"),
                               QStringLiteral("suga"),
                               QStringLiteral("sugar"),
                               QStringLiteral("sugar 1"),
                               QStringLiteral("Sugar 1 kg 7"),
                               QStringLiteral("89"),
                               QStringLiteral("8901000012")};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char *kPeer = R"PY(
import json, sys, time
words = ["Basmati Rice", "Sugar", "Toor Dal", "Cow Ghee", "Wheat Flour",
         "Rock Salt", "Tea", "Soap", "Sunflower Oil", "Jaggery"]
packs = ["500 g", "1 kg", "5 kg", "1 L", "Pack"]
rows = [(f"{words[i % 10]} {packs[i % 5]} {(i * 7919) % 100000}", f"8901{i:09d}" if i % 2 == 0 else None)
        for i in range(100000)]
typed = json.loads(sys.argv[1])
rounds = int(sys.argv[2])
# The keys are made once per load, as the editor makes them.
keys = [(name.lower(), (code or "").lower()) for name, code in rows]

def suggestions(text):
    q = text.strip().lower()
    if not q:
        return list(range(len(keys)))
    return [i for i, (name, code) in enumerate(keys) if q in name or q in code]

times = []
counts = []
for _ in range(rounds):
    t0 = time.perf_counter()
    counts = [len(suggestions(t)) for t in typed]
    times.append((time.perf_counter() - t0) * 1000 / len(typed))
times.sort()
print(json.dumps({"ms": times[len(times) // 2], "counts": counts}))
)PY";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Item> items = generated();
    const auto keys = itemSuggestionKeys(items); // once per load, as the editor does

    std::vector<double> rounds;
    QList<qsizetype> counts;
    for (int round = 0; round < kRounds; ++round) {
        counts.clear();
        QElapsedTimer timer;
        timer.start();
        for (const QString &text : kKeystrokes)
            counts << itemSuggestions(*keys, text).size();
        rounds.push_back(double(timer.nsecsElapsed()) / 1e6 / kKeystrokes.size());
    }

    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kPeer),
                QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(kKeystrokes)).toJson(QJsonDocument::Compact)),
                QString::number(kRounds)});
    if (!peer.waitForFinished(600000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        std::fprintf(stderr, "The Python peer failed: %s\n", peer.readAllStandardError().constData());
        return 2;
    }
    const QJsonObject answer = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    // Both sides must offer the same rows, or the race is not the same one.
    const QJsonArray peerCounts = answer.value(QStringLiteral("counts")).toArray();
    for (int i = 0; i < counts.size(); ++i) {
        if (i >= peerCounts.size() || peerCounts.at(i).toInteger() != counts.at(i)) {
            std::fprintf(stderr, "The peer offers %lld rows for \"%s\", the editor %lld.\n",
                         static_cast<long long>(peerCounts.at(i).toInteger()), qPrintable(kKeystrokes.at(i)),
                         static_cast<long long>(counts.at(i)));
            return 2;
        }
    }
    const double ours = median(rounds);
    const double theirs = answer.value(QStringLiteral("ms")).toDouble();
    const double ratio = ours / theirs;
    std::printf(
        "Editor item suggestions over %d items, per keystroke (%lld keystrokes, median of %d rounds): "
        "%.3f ms; CPython list comprehension: %.3f ms; ratio %.2fx (bound 1.0x) %s\n",
        kItems, static_cast<long long>(kKeystrokes.size()), kRounds, ours, theirs, ratio,
        ratio <= 1.0 ? "ok" : "OVER");
    return ratio <= 1.0 ? 0 : 1;
}
