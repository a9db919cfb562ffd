#include "shared/sort_keys.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvane {

bool isNumericValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

namespace {

enum class Kind : uint8_t { none, number, time, text };

Kind kindOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Kind::none;
    if (isNumericValue(value))
        return Kind::number;
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return Kind::time;
    return Kind::text;
}

double timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return static_cast<double>(value.toDate().startOfDay().toMSecsSinceEpoch());
    return static_cast<double>(value.toDateTime().toMSecsSinceEpoch());
}

QString textOf(const QVariant &value)
{
    if (isNumericValue(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODate);
    return value.toString();
}

} // namespace

SortKeys::SortKeys(int rows, const std::function<QVariant(int row)> &valueAt)
{
    const auto n = static_cast<size_t>(std::max(0, rows));
    m_hasValue.assign(n, 0);
    m_numbers.assign(n, 0.0);
    Kind seen = Kind::none;
    bool mixed = false;
    std::vector<int> textRows;
    for (int r = 0; r < rows; ++r) {
        const QVariant value = valueAt(r);
        Kind kind = kindOf(value);
        if (kind == Kind::number && std::isnan(value.toDouble()))
            kind = Kind::none; // not a number has no place in an order
        if (kind == Kind::none)
            continue;
        m_hasValue[static_cast<size_t>(r)] = 1;
        if (seen == Kind::none)
            seen = kind;
        else if (kind != seen)
            mixed = true;
        if (kind == Kind::number)
            m_numbers[static_cast<size_t>(r)] = value.toDouble();
        else if (kind == Kind::time)
            m_numbers[static_cast<size_t>(r)] = timeOf(value);
    }
    if (seen == Kind::none)
        return;
    if (!mixed && seen != Kind::text) {
        m_mode = Mode::number;
        return;
    }
    // Texts: every row gets a text (the empty text for rows without a value, which never compare by it).
    m_mode = Mode::text;
    m_numbers.clear();
    m_numbers.shrink_to_fit();
    m_texts.reserve(n, n * 16);
    for (int r = 0; r < rows; ++r)
        m_texts.append(m_hasValue[static_cast<size_t>(r)] ? textOf(valueAt(r)) : QString());
}

int SortKeys::compare(int a, int b) const
{
    const bool x = m_hasValue[static_cast<size_t>(a)];
    const bool y = m_hasValue[static_cast<size_t>(b)];
    if (!x || !y)
        return x == y ? 0 : (x ? -1 : 1);
    if (m_mode == Mode::number) {
        const double p = m_numbers[static_cast<size_t>(a)];
        const double q = m_numbers[static_cast<size_t>(b)];
        return p < q ? -1 : (q < p ? 1 : 0);
    }
    return m_texts.compare(a, b);
}

void SortKeys::sort(std::vector<int> &rows, bool ascending) const
{
    if (m_mode == Mode::none)
        return;
    // Rows without a value go to the end, in their given order.
    const auto valued = std::stable_partition(
        rows.begin(), rows.end(), [this](int r) { return m_hasValue[static_cast<size_t>(r)] != 0; });
    if (m_mode == Mode::number) {
        // Sorting (key, row) pairs keeps the keys next to each other in memory.
        std::vector<std::pair<double, int>> pairs;
        pairs.reserve(static_cast<size_t>(valued - rows.begin()));
        for (auto it = rows.begin(); it != valued; ++it)
            pairs.emplace_back(m_numbers[static_cast<size_t>(*it)], *it);
        if (ascending)
            std::sort(pairs.begin(), pairs.end(),
                      [](const auto &p, const auto &q) { return p.first < q.first; });
        else
            std::sort(pairs.begin(), pairs.end(),
                      [](const auto &p, const auto &q) { return q.first < p.first; });
        auto out = rows.begin();
        for (const auto &p : pairs)
            *out++ = p.second;
        return;
    }
    if (ascending)
        std::sort(rows.begin(), valued, [this](int a, int b) { return m_texts.compare(a, b) < 0; });
    else
        std::sort(rows.begin(), valued, [this](int a, int b) { return m_texts.compare(b, a) < 0; });
}

int compareCells(const QVariant &a, const QVariant &b)
{
    const QVariant values[] = {a, b};
    const SortKeys keys(2, [&values](int r) { return values[r]; });
    return keys.compare(0, 1);
}

} // namespace orvane
