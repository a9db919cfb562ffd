/*
 * Gives each row of a column a position in the column's order, so later sorting needs no look at
 * the values. The constructor reads the rows through `valueAt`, settles on one mode for the whole
 * column and stores numbers or folded texts; rank() then builds m_order and its inverse,
 * m_position. sort() works from those positions alone, while compare() goes back to the stored
 * numbers or texts and so can report a tie.
 */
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
    // A date counts from its local midnight in milliseconds, the scale of a QDateTime, so a column
    // holding both still orders as time.
    if (value.typeId() == QMetaType::QDate)
        return static_cast<double>(value.toDate().startOfDay().toMSecsSinceEpoch());
    return static_cast<double>(value.toDateTime().toMSecsSinceEpoch());
}

QString textOf(const QVariant &value)
{
    // Going through double gives 10 and 10.0 the same text, "10".
    if (isNumericValue(value))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // ISO text starts with the year, so times in a mixed column still stand in time order among
    // themselves.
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
        // NaN compares false with everything, which would break the strict order std::sort needs
        // in rank().
        if (kind == Kind::number && std::isnan(value.toDouble()))
            kind = Kind::none; // not a number has no place in an order
        if (kind == Kind::none)
            continue;
        m_hasValue[static_cast<size_t>(r)] = 1;
        // The first value sets the kind and one later value of another kind makes the column
        // mixed; rows without a value have no say.
        if (seen == Kind::none)
            seen = kind;
        else if (kind != seen)
            mixed = true;
        if (kind == Kind::number)
            m_numbers[static_cast<size_t>(r)] = value.toDouble();
        else if (kind == Kind::time)
            m_numbers[static_cast<size_t>(r)] = timeOf(value);
    }
    if (seen == Kind::none) {
        rank();
        return;
    }
    if (!mixed && seen != Kind::text) {
        m_mode = Mode::number;
        rank();
        return;
    }
    // Texts: every row gets a text (the empty text for rows without a value, which never compare by it).
    m_mode = Mode::text;
    m_numbers.clear();
    m_numbers.shrink_to_fit();
    m_texts.reserve(n, n * 16);
    // `valueAt` is asked a second time here, so it must answer the same throughout. Appending for
    // each row keeps a text's index equal to its row number.
    for (int r = 0; r < rows; ++r)
        m_texts.append(m_hasValue[static_cast<size_t>(r)] ? textOf(valueAt(r)) : QString());
    rank();
}

void SortKeys::rank()
{
    const size_t n = m_hasValue.size();
    m_order.resize(n);
    for (size_t r = 0; r < n; ++r)
        m_order[r] = static_cast<int>(r);
    // Being stable, this leaves the rows without a value in row order behind the boundary
    // m_valued.
    const auto valued = std::stable_partition(
        m_order.begin(), m_order.end(), [this](int r) { return m_hasValue[static_cast<size_t>(r)] != 0; });
    m_valued = static_cast<int>(valued - m_order.begin());
    if (m_mode == Mode::number) {
        std::vector<std::pair<double, int>> pairs;
        pairs.reserve(static_cast<size_t>(m_valued));
        for (auto it = m_order.begin(); it != valued; ++it)
            pairs.emplace_back(m_numbers[static_cast<size_t>(*it)], *it);
        // The row number breaks ties, so equal numbers keep row order without a stable sort.
        // Values 7, 9, 4 give the pairs (4,2), (7,0), (9,1) and the order 2, 0, 1.
        std::sort(pairs.begin(), pairs.end());
        for (size_t i = 0; i < pairs.size(); ++i)
            m_order[i] = pairs[i].second;
    } else if (m_mode == Mode::text) {
        // Equal texts (the rows of one day) keep the order they came in.
        std::stable_sort(m_order.begin(), valued, [this](int a, int b) { return m_texts.compare(a, b) < 0; });
    }
    // The inverse of m_order: the order 2, 0, 1 gives the positions 1, 2, 0.
    m_position.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_position[static_cast<size_t>(m_order[i])] = static_cast<uint32_t>(i);
}

int SortKeys::compare(int a, int b) const
{
    const bool x = m_hasValue[static_cast<size_t>(a)];
    const bool y = m_hasValue[static_cast<size_t>(b)];
    // In mode none no row has a value, so the comparison ends here.
    if (!x || !y)
        return x == y ? 0 : (x ? -1 : 1);
    if (m_mode == Mode::number) {
        const double p = m_numbers[static_cast<size_t>(a)];
        const double q = m_numbers[static_cast<size_t>(b)];
        return p < q ? -1 : (q < p ? 1 : 0);
    }
    return m_texts.compare(a, b);
}

// Ties follow the row numbers, not the order `rows` came in. An index may stand in `rows` only
// once, as the marking path writes a marked row once.
void SortKeys::sort(std::vector<int> &rows, bool ascending) const
{
    if (m_mode == Mode::none)
        return;
    const size_t n = m_position.size();
    const size_t k = rows.size();
    const auto valued = static_cast<uint32_t>(m_valued);
    // Descending turns the positions of the rows with a value around; rows without one stay last.
    auto place = [this, ascending, valued](int r) {
        const uint32_t p = m_position[static_cast<size_t>(r)];
        // With 5 rows, 3 of them valued, descending turns positions 0, 1, 2 into 2, 1, 0 and
        // leaves 3 and 4.
        return ascending || p >= valued ? p : valued - 1 - p;
    };
    // Walking all n positions pays only for a large share: of 16000 rows, 900 are sorted as pairs
    // and 1000 are marked.
    if (k < 64 || k * 16 < n) {
        std::vector<std::pair<uint32_t, int>> pairs;
        pairs.reserve(k);
        for (const int r : rows)
            pairs.emplace_back(place(r), r);
        std::sort(pairs.begin(), pairs.end());
        for (size_t i = 0; i < k; ++i)
            rows[i] = pairs[i].second;
        return;
    }
    // Many rows: mark their positions and read them back in order.
    std::vector<uint8_t> marked(n, 0);
    for (const int r : rows)
        marked[m_position[static_cast<size_t>(r)]] = 1;
    size_t out = 0;
    if (ascending) {
        for (size_t p = 0; p < n; ++p) {
            if (marked[p])
                rows[out++] = m_order[p];
        }
        return;
    }
    // The test comes before the decrement takes effect in the body, so p runs from valued - 1 to 0
    // and an unsigned 0 ends the loop.
    for (size_t p = valued; p-- > 0;) {
        if (marked[p])
            rows[out++] = m_order[p];
    }
    for (size_t p = valued; p < n; ++p) {
        if (marked[p])
            rows[out++] = m_order[p];
    }
}

// The mode comes from these two values alone: 10 and 9 compare as numbers, but 10 and the text "9"
// as texts, which puts 10 first.
int compareCells(const QVariant &a, const QVariant &b)
{
    const QVariant values[] = {a, b};
    const SortKeys keys(2, [&values](int r) { return values[r]; });
    return keys.compare(0, 1);
}

} // namespace orvane
