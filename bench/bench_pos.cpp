// The till at 100,000 items, against CPython on the same bytes in the same command:
//  - decode and map the "/items" answer (JSON text to the item records) beside json.loads (bound 2.5x);
//  - the visible tiles per keystroke of the scan box (name or code contains the text, any case):
//    PosState::visibleIndexes over the keys made once per load, beside a list comprehension of the same
//    rule (bound 1.0x);
//  - the time from the answer's bytes to the first painted item grid (bound 500 ms);
//  - the time from the answer's bytes to every item ready to bill: the whole list mapped and its search keys
//    made, as the till reads it away from the screen's thread (bound 500 ms), and the peak memory of that
//    against json.loads plus the lower-cased keys made once (bound 1.0x; both whole processes, the answer's
//    bytes held by each).
// Each time is the median of its rounds. Exits 1 when a bound is broken.
#include "core/json_text.h"
#include "data/models/json_reader.h"
#include "features/pos/item_grid_model.h"
#include "features/pos/item_tile_delegate.h"
#include "features/pos/pos_state.h"

#include <QListView>
#include <QPixmap>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

using namespace orvane;

namespace {

constexpr int kItems = 100000;
const QStringList kKeystrokes {QStringLiteral("r"),    QStringLiteral("ri"),     QStringLiteral("ric"),
                               QStringLiteral("rice"), QStringLiteral("rice 1"), QStringLiteral("rice 12")};

// Item i as the service sends it: "<Word> <(i * 7919) % 100000>", the code "SKU-<i>" on every third.
QByteArray answer()
{
    static const char *const words[] = {"Rice", "Sugar", "Dal",  "Ghee", "Flour",
                                        "Salt", "Tea",   "Soap", "Oil",  "Jaggery"};
    QJsonArray list;
    for (int i = 0; i < kItems; ++i) {
        QJsonObject o {{QStringLiteral("id"), QString::number(i)},
                       {QStringLiteral("type"), QString::fromLatin1(i % 7 == 0 ? "service" : "product")},
                       {QStringLiteral("name"),
                        QString(QString::fromLatin1(words[i % 10]) + QLatin1Char(' ')
                                + QString::number((qint64(i) * 7919) % 100000))},
                       {QStringLiteral("salePrice"), 10 + i % 500},
                       {QStringLiteral("salePriceIncludesTax"), i % 2 == 0},
                       {QStringLiteral("saleDiscount"), 0},
                       {QStringLiteral("saleDiscountType"), QStringLiteral("percent")},
                       {QStringLiteral("purchasePrice"), 5},
                       {QStringLiteral("purchasePriceIncludesTax"), false},
                       {QStringLiteral("gstRate"), 18},
                       {QStringLiteral("openingQty"), 0},
                       {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                       {QStringLiteral("stockQty"), i % 40},
                       {QStringLiteral("stockValue"), 0},
                       {QStringLiteral("lowStock"), false}};
        if (i % 3 == 0)
            o.insert(QStringLiteral("itemCode"), QStringLiteral("SKU-%1").arg(i));
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<Item> decode(const QByteArray &bytes)
{
    // As the client reads an answer body.
    const QJsonArray list = decodeJson(bytes).value_or(QJsonValue()).toArray();
    QList<Item> items;
    items.reserve(list.size());
    for (const QJsonValue &v : list)
        items.append(Item::fromJson(v.toObject()));
    return items;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The peak resident size of this process so far, in MB; "VmHWM" of /proc/self/status.
double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// Starts the peak over from the present size (what the answer's making left behind given back first).
bool resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

const char *kPeer = R"PY(
import json, resource, sys, time
data = open(sys.argv[1], "rb").read()
keystrokes = ["r", "ri", "ric", "rice", "rice 1", "rice 12"]

def median(values):
    values = sorted(values)
    return values[len(values) // 2]

# The peak of one load, measured first: the list and its keys, made once, beside the answer's bytes.
items = json.loads(data)
keys = [(item["name"].lower(), (item.get("itemCode") or "").lower()) for item in items]
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
del items, keys

decode = []
for _ in range(5):
    t0 = time.perf_counter()
    items = json.loads(data)
    decode.append((time.perf_counter() - t0) * 1000)

names = [item["name"] for item in items]
codes = [item.get("itemCode") for item in items]

# The keys are made once per load, as ours are.
keys = [(name.lower(), (code or "").lower()) for name, code in zip(names, codes)]

def visible(text):
    q = text.strip().lower()
    if not q:
        return list(range(len(keys)))
    return [i for i, (name, code) in enumerate(keys) if q in name or q in code]

search = []
for _ in range(5):
    for k in keystrokes:
        t0 = time.perf_counter()
        visible(k)
        search.append((time.perf_counter() - t0) * 1000)
print(json.dumps({"decode": median(decode), "search": median(search), "peak": peak}))
)PY";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const QByteArray bytes = answer();

    // Every item ready to bill, as the till reads the whole list on a thread away from the screen's: the
    // first round's peak memory, then the median of the rounds' times (the first round's printed beside: a
    // till reads its list once, into memory the process has not used before).
    const bool peakKept = resetPeak();
    std::vector<double> readyTimes;
    double readyPeak = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        QList<Item> whole;
        std::shared_ptr<const PosSearchIndex> keys;
        std::thread reader([&] {
            PosItemsRead read = readItems(bytes);
            whole = std::move(read.items);
            keys = std::move(read.index);
        });
        reader.join();
        readyTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        if (round == 0)
            readyPeak = peakMb();
        if (whole.size() != kItems || keys->keys.size() != kItems)
            return 2;
    }

    std::vector<double> decodeTimes;
    QList<Item> items;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        items = decode(bytes);
        decodeTimes.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    // The share of the JSON parse alone, printed beside (the rest is mapping the records).
    std::vector<double> parseTimes;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const QJsonArray parsed = decodeJson(bytes).value_or(QJsonValue()).toArray();
        parseTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        if (parsed.size() != kItems)
            return 2;
    }

    PosState state;
    state.loadStatus = LoadStatus::success;
    state.items = items;
    state.index = PosSearchIndex::of(items); // once per load
    std::vector<double> search;
    qsizetype shown = 0;
    for (int round = 0; round < 5; ++round) {
        for (const QString &k : kKeystrokes) {
            state.search = k;
            QElapsedTimer t;
            t.start();
            shown = state.visibleIndexes().size();
            search.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }

    // Bytes to the first painted grid, as the till loads: the first screen of items read from the head of the
    // answer, indexed, filtered, modelled and painted, while the whole answer is decoded and mapped on
    // another thread.
    constexpr qsizetype kFirstScreen = 200;
    QElapsedTimer firstPaint;
    firstPaint.start();
    PosState loaded;
    loaded.loadStatus = LoadStatus::success;
    loaded.items = readItemsHead(bytes, kFirstScreen).items;
    QList<Item> rest;
    std::thread mapper([&bytes, &rest] { rest = readItems(bytes).items; });
    loaded.index = PosSearchIndex::of(loaded.items);
    ItemGridModel model;
    QListView grid;
    grid.setViewMode(QListView::IconMode);
    grid.setResizeMode(QListView::Adjust);
    grid.setUniformItemSizes(true);
    grid.setSpacing(5);
    grid.setModel(&model);
    grid.setItemDelegate(new ItemTileDelegate(model, &grid));
    grid.resize(900, 700);
    model.show(loaded.items, loaded.visibleIndexes());
    grid.show();
    const QPixmap painted = grid.grab();
    const double firstPaintMs = double(firstPaint.nsecsElapsed()) / 1e6;
    mapper.join();
    const double allMappedMs = double(firstPaint.nsecsElapsed()) / 1e6;
    if (painted.isNull() || rest.size() != kItems)
        return 2;

    QTemporaryFile file;
    if (!file.open())
        return 2;
    file.write(bytes);
    file.flush();
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kPeer), file.fileName()});
    if (!peer.waitForFinished(300000) || peer.exitCode() != 0) {
        std::fprintf(stderr, "The Python peer failed: %s\n", peer.readAllStandardError().constData());
        return 2;
    }
    const QJsonObject peerTimes = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    const double ourDecode = median(decodeTimes);
    const double ourSearch = median(search);
    const double peerDecode = peerTimes.value(QStringLiteral("decode")).toDouble();
    const double peerSearch = peerTimes.value(QStringLiteral("search")).toDouble();
    const double decodeRatio = ourDecode / peerDecode;
    const double searchRatio = ourSearch / peerSearch;
    std::printf(
        "till items decode and map (100,000 items, %lld bytes): %.1f ms vs CPython json.loads %.1f ms -> "
        "%.2fx (bound 2.5x) %s\n",
        static_cast<long long>(bytes.size()), ourDecode, peerDecode, decodeRatio,
        decodeRatio <= 2.5 ? "ok" : "OVER");
    std::printf("  of which the JSON parse alone: %.1f ms (%.2fx json.loads)\n", median(parseTimes),
                median(parseTimes) / peerDecode);
    std::printf(
        "till tiles per keystroke (last shown %lld): %.3f ms vs CPython %.3f ms -> %.3fx (bound 1.0x) %s\n",
        static_cast<long long>(shown), ourSearch, peerSearch, searchRatio,
        searchRatio <= 1.0 ? "ok" : "OVER");
    std::printf(
        "till answer to first painted grid: %.1f ms (bound 500 ms) %s; every item mapped beside it at "
        "%.1f ms\n",
        firstPaintMs, firstPaintMs <= 500 ? "ok" : "OVER", allMappedMs);
    const double ready = median(readyTimes);
    std::printf("till answer to every item ready to bill (mapped and its keys made, on %d threads): %.1f ms "
                "(bound 500 ms) %s; the first round %.1f ms\n",
                std::max(1, int(std::thread::hardware_concurrency())), ready, ready <= 500 ? "ok" : "OVER",
                readyTimes.front());
    const double peerPeak = peerTimes.value(QStringLiteral("peak")).toDouble();
    const double peakRatio = readyPeak / peerPeak;
    const bool peakOk = peakKept && peakRatio <= 1.0;
    std::printf("till peak memory reading the whole list: %.1f MB vs CPython json.loads and keys %.1f MB -> "
                "%.2fx (bound 1.0x) %s%s\n",
                readyPeak, peerPeak, peakRatio, peakOk ? "ok" : "OVER",
                peakKept ? "" : " (the peak could not be started over: it holds the answer's making)");
    return decodeRatio <= 2.5 && searchRatio <= 1.0 && firstPaintMs <= 500 && ready <= 500 && peakOk ? 0 : 1;
}
