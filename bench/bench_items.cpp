// The items tab at 100,000 generated items, against CPython on the same rows in the same command:
//  - the visible rows for each keystroke of a search (name or item code contains the text, in any case):
//    ItemsState::visibleIndexes over the keys made once per load, beside a list comprehension of the same
//    rule (bound 1.0x);
//  - a tap on the "ITEM" heading: the first sort of the list pane's rows by name (its keys made, every row
//    ordered), beside sorted(key=str.lower) of the same names (bound 1.5x).
// Each figure is the median of its rounds. Prints one line per measure with the ratio beside its bound and
// exits 1 when a bound is broken.
#include "features/items/items_state.h"
#include "shared/visible_rows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvane;

namespace {

constexpr int kItems = 100000;
const char *const kWords[] = {"Rice", "Sugar", "Dal",  "Ghee", "Flour",
                              "Salt", "Tea",   "Soap", "Oil",  "Jaggery"};
const QStringList kKeystrokes {QStringLiteral("r"),    QStringLiteral("ri"),     QStringLiteral("ric"),
                               QStringLiteral("rice"), QStringLiteral("rice 1"), QStringLiteral("rice 12")};

// Item i: "<Word> <(i * 7919) % 100000>" with the code "SKU-<i>" on every third item. The peer builds the
// same.
QList<Item> generated()
{
    QList<Item> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item item;
        item.id = QString::number(i);
        item.name = QString::fromLatin1(kWords[i % 10]) + QLatin1Char(' ')
            + QString::number((qint64(i) * 7919) % 100000);
        if (i % 3 == 0)
            item.itemCode = QStringLiteral("SKU-%1").arg(i);
        items << item;
    }
    return items;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char *kPeer = R"PY(
import json, sys, time
words = ["Rice", "Sugar", "Dal", "Ghee", "Flour", "Salt", "Tea", "Soap", "Oil", "Jaggery"]
names = [f"{words[i % 10]} {(i * 7919) % 100000}" for i in range(100000)]
codes = [f"SKU-{i}" if i % 3 == 0 else None for i in range(100000)]
keystrokes = ["r", "ri", "ric", "rice", "rice 1", "rice 12"]

# The keys are made once per load, as ours are.
keys = [(name.lower(), (code or "").lower()) for name, code in zip(names, codes)]

def visible(text):
    q = text.strip().lower()
    if not q:
        return list(range(len(keys)))
    return [i for i, (name, code) in enumerate(keys) if q in name or q in code]

def median(values):
    values = sorted(values)
    return values[len(values) // 2]

search = []
for _ in range(5):
    for k in keystrokes:
        t0 = time.perf_counter()
        visible(k)
        search.append((time.perf_counter() - t0) * 1000)
sort = []
for _ in range(7):
    t0 = time.perf_counter()
    sorted(names, key=str.lower)
    sort.append((time.perf_counter() - t0) * 1000)
print(json.dumps({"search": median(search), "sort": median(sort)}))
)PY";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Item> items = generated();

    ItemsState state;
    state.items = items;
    state.keys = ItemSearchKeys::of(items); // once per load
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

    QList<TableRowData> rows;
    rows.reserve(kItems);
    for (const Item &item : items) {
        TableRowData r;
        r.sortValues = {item.name, item.stockQty};
        rows << r;
    }
    std::vector<double> sort;
    for (int round = 0; round < 7; ++round) {
        PreparedRows prepared(rows); // the pane as a load left it
        TableViewState view;
        view.sortColumn = 0;
        QElapsedTimer t;
        t.start();
        const std::vector<int> ordered = prepared.filterAndSort(view);
        sort.push_back(double(t.nsecsElapsed()) / 1e6);
        if (ordered.size() != size_t(kItems))
            return 2;
    }

    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPeer)});
    if (!peer.waitForFinished(300000) || peer.exitCode() != 0) {
        std::fprintf(stderr, "The Python peer failed: %s\n", peer.readAllStandardError().constData());
        return 2;
    }
    const QJsonObject peerTimes = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    const double ourSearch = median(search);
    const double ourSort = median(sort);
    const double peerSearch = peerTimes.value(QStringLiteral("search")).toDouble();
    const double peerSort = peerTimes.value(QStringLiteral("sort")).toDouble();
    const double searchRatio = ourSearch / peerSearch;
    const double sortRatio = ourSort / peerSort;
    std::printf("items visible per keystroke (100,000 items, last shown %lld): %.3f ms vs CPython %.3f ms -> "
                "%.3fx (bound 1.0x) %s\n",
                static_cast<long long>(shown), ourSearch, peerSearch, searchRatio,
                searchRatio <= 1.0 ? "ok" : "OVER");
    std::printf(
        "items sort by name on a heading tap: %.3f ms vs CPython sorted(key=str.lower) %.3f ms -> %.3fx "
        "(bound 1.5x) %s\n",
        ourSort, peerSort, sortRatio, sortRatio <= 1.5 ? "ok" : "OVER");
    return searchRatio <= 1.0 && sortRatio <= 1.5 ? 0 : 1;
}
