// Decoding and mapping a list answer of 1,500,000 characters into records, as a repository does. The
// fixture is written to the path in ORVANE_BENCH_FIXTURE (when set) so that scripts/bench can time Python's
// json.loads on the very same bytes in the same run.
#include "core/json_text.h"
#include "data/models/json_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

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

} // namespace

BENCHMARK(BM_DecodeAndMapList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
