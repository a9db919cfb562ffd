// The till at 100,000 items, against CPython on the same bytes in the same command:
//  - decode and map the "/items" answer (JSON text to the item records) beside json.loads (bound 2.5x);
//  - the visible tiles per keystroke of the scan box (name or code contains the text, any case):
//    PosState::visibleIndexes over the keys made once per load, beside a list comprehension of the same
//    rule (bound 1.0x);
//  - the time from the answer's bytes to the first painted item grid (bound 500 ms).
// Each figure is the median of its rounds. Exits 1 when a bound is broken.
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
#include <thread>
#include <cstdio>
#include <vector>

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

const char *kPeer = R"PY(
import json, sys, time
data = open(sys.argv[1], "rb").read()
keystrokes = ["r", "ri", "ric", "rice", "rice 1", "rice 12"]

def median(values):
    values = sorted(values)
    return values[len(values) // 2]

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
print(json.dumps({"decode": median(decode), "search": median(search)}))
)PY";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const QByteArray bytes = answer();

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
    std::thread mapper([&bytes, from = loaded.items.size(), &rest] { rest = readItemsFrom(bytes, from); });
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
    if (painted.isNull() || loaded.items.size() + rest.size() != kItems)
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
    std::printf("till answer to first painted grid: %.1f ms (bound 500 ms) %s; every item mapped at %.1f ms\n",
                firstPaintMs, firstPaintMs <= 500 ? "ok" : "OVER", allMappedMs);
    return decodeRatio <= 2.5 && searchRatio <= 1.0 && firstPaintMs <= 500 ? 0 : 1;
}
