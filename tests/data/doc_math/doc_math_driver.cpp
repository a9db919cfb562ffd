// Reads documents as JSON, one per line, from stdin and writes each one's figures on one line: per line
// taxable, tax and cess, then bill discount, TCS, TDS, total, round-off, subtotal, taxable and tax. The
// reference script (doc_math_reference.py) compares them with its own working.
#include "data/doc_math/compute_doc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

std::optional<double> optionalNumber(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

int main()
{
    std::string text;
    while (std::getline(std::cin, text)) {
        if (text.empty())
            continue;
        const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        QList<orvane::DocLineInput> lines;
        for (const QJsonValue &value : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonArray line = value.toArray();
            lines.append({line[0].toDouble(), line[1].toDouble(), line[2].toDouble(), line[3].toDouble()});
        }
        const orvane::DocTotals totals = orvane::computeDoc(
            lines, optionalNumber(doc.value(QStringLiteral("amount"))),
            optionalNumber(doc.value(QStringLiteral("pct"))), doc.value(QStringLiteral("incl")).toBool(),
            doc.value(QStringLiteral("round")).toBool(), doc.value(QStringLiteral("tcs")).toDouble(),
            doc.value(QStringLiteral("charges")).toDouble(), doc.value(QStringLiteral("tds")).toDouble(),
            orvane::GstSplit::igst);
        std::string out;
        const auto put = [&out](double value) {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.17g ", value);
            out += buffer;
        };
        for (const orvane::DocLine &line : totals.lines) {
            put(line.taxable);
            put(line.tax);
            put(line.cess);
        }
        for (double value : {totals.billDiscount, totals.tcs, totals.tds, totals.total, totals.roundOff,
                             totals.subtotal(), totals.taxable(), totals.tax()})
            put(value);
        std::cout << out << '\n';
    }
    return 0;
}
