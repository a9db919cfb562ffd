#include "shared/visible_rows.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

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

CellKey CellKey::of(const QVariant &value)
{
    CellKey key;
    if (!value.isValid() || value.isNull())
        return key;
    if (isNumericValue(value)) {
        key.kind = Kind::number;
        key.number = value.toDouble();
        return key;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        key.kind = Kind::time;
        key.time = value.toDateTime().toMSecsSinceEpoch();
        return key;
    case QMetaType::QDate:
        key.kind = Kind::time;
        key.time = value.toDate().startOfDay().toMSecsSinceEpoch();
        return key;
    default:
        key.kind = Kind::text;
        key.text = value.toString().toLower();
        return key;
    }
}

int compareCells(const CellKey &a, const CellKey &b)
{
    using Kind = CellKey::Kind;
    if (a.kind == Kind::none || b.kind == Kind::none) {
        if (a.kind == b.kind)
            return 0;
        return a.kind == Kind::none ? 1 : -1;
    }
    if (a.kind == Kind::number && b.kind == Kind::number)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.kind == Kind::time && b.kind == Kind::time)
        return a.time < b.time ? -1 : (b.time < a.time ? 1 : 0);
    // Mixed kinds compare as texts.
    auto textOf = [](const CellKey &k) {
        if (k.kind == Kind::text)
            return k.text;
        if (k.kind == Kind::number)
            return QString::number(k.number, 'g', QLocale::FloatingPointShortest);
        return QDateTime::fromMSecsSinceEpoch(k.time).toString(Qt::ISODate).toLower();
    };
    if (a.kind == Kind::text && b.kind == Kind::text)
        return QString::compare(a.text, b.text, Qt::CaseSensitive);
    return QString::compare(textOf(a), textOf(b), Qt::CaseSensitive);
}

int compareCells(const QVariant &a, const QVariant &b)
{
    return compareCells(CellKey::of(a), CellKey::of(b));
}

QStringList searchTerms(const QString &query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toLower().split(blanks, Qt::SkipEmptyParts);
}

void sortByKeys(std::vector<int> &indexes, const std::vector<CellKey> &keys, bool ascending)
{
    std::sort(indexes.begin(), indexes.end(), [&keys, ascending](int x, int y) {
        const CellKey &a = keys[static_cast<size_t>(x)];
        const CellKey &b = keys[static_cast<size_t>(y)];
        const bool noneInvolved = a.kind == CellKey::Kind::none || b.kind == CellKey::Kind::none;
        const int c = compareCells(a, b);
        return (noneInvolved || ascending) ? c < 0 : c > 0;
    });
}

PreparedRows::PreparedRows(QList<TableRowData> rows)
    : m_rows(std::move(rows))
{
    m_search.reserve(static_cast<size_t>(m_rows.size()));
    for (const auto &row : std::as_const(m_rows)) {
        m_search.push_back(row.searchText.toLower());
        if (!row.pinned)
            ++m_unpinned;
    }
}

const std::vector<CellKey> &PreparedRows::keysFor(int column) const
{
    if (static_cast<size_t>(column) >= m_keys.size())
        m_keys.resize(static_cast<size_t>(column) + 1);
    auto &slot = m_keys[static_cast<size_t>(column)];
    if (!slot) {
        slot = std::make_unique<std::vector<CellKey>>();
        slot->reserve(static_cast<size_t>(m_rows.size()));
        for (const auto &row : std::as_const(m_rows))
            slot->push_back(column < row.sortValues.size() ? CellKey::of(row.sortValues.at(column))
                                                           : CellKey {});
    }
    return *slot;
}

std::vector<int> PreparedRows::visible(const TableViewState &state) const
{
    const QStringList terms = searchTerms(state.query);
    std::vector<int> out;
    out.reserve(static_cast<size_t>(m_unpinned));
    const int n = static_cast<int>(m_rows.size());
    for (int i = 0; i < n; ++i) {
        if (m_rows.at(i).pinned)
            continue;
        const QString &text = m_search[static_cast<size_t>(i)];
        bool all = true;
        for (const auto &term : terms) {
            if (!text.contains(term)) {
                all = false;
                break;
            }
        }
        if (all)
            out.push_back(i);
    }
    if (state.sortColumn && *state.sortColumn >= 0)
        sortByKeys(out, keysFor(*state.sortColumn), state.ascending);
    return out;
}

std::vector<int> PreparedRows::unpinned() const
{
    std::vector<int> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).pinned)
            out.push_back(i);
    }
    return out;
}

std::vector<int> PreparedRows::pinned() const
{
    std::vector<int> out;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).pinned)
            out.push_back(i);
    }
    return out;
}

std::vector<int> visibleRows(const QList<TableRowData> &rows, const TableViewState &state)
{
    return PreparedRows(rows).visible(state);
}

} // namespace orvane
