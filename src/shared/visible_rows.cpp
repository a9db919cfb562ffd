/*
 * Turns a table's search and sort state into the row indexes to show. The constructors index the
 * search texts and part pinned rows from the rest; visible then splits the query into terms, picks
 * a starting list and filters it. Sort keys, the last full order and the last result are caches
 * changed inside const methods, so concurrent calls on one object need outside locking.
 */
#include "shared/visible_rows.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvane {

QStringList searchTerms(const QString &query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A blank query gives an empty list, which matches every row.
    return FoldedTexts::fold(query).split(blanks, Qt::SkipEmptyParts);
}

PreparedRows::PreparedRows(const QList<TableRowData> &rows)
{
    std::vector<QString> texts;
    std::vector<bool> pinned;
    texts.reserve(static_cast<size_t>(rows.size()));
    pinned.reserve(static_cast<size_t>(rows.size()));
    // Held by a shared pointer because the function below must be copyable and outlive this
    // constructor; a row with too few values yields an invalid QVariant.
    auto values = std::make_shared<std::vector<QVariantList>>();
    values->reserve(static_cast<size_t>(rows.size()));
    for (const TableRowData &row : rows) {
        texts.push_back(row.searchText);
        pinned.push_back(row.pinned);
        values->push_back(row.sortValues);
    }
    *this = PreparedRows(texts, std::move(pinned), [values](int row, int column) {
        const QVariantList &list = values->at(static_cast<size_t>(row));
        return column < list.size() ? list.at(column) : QVariant();
    });
}

PreparedRows::PreparedRows(const std::vector<QString> &searchTexts, std::vector<bool> pinned,
                           SortValue sortValue)
    : m_rowCount(static_cast<int>(searchTexts.size()))
    , m_sortValue(std::move(sortValue))
{
    size_t characters = 0;
    for (const QString &text : searchTexts)
        characters += static_cast<size_t>(text.size());
    m_search.reserve(searchTexts.size(), characters);
    // Texts go in by row order, so a text's index is its row number, which filter relies on.
    for (const QString &text : searchTexts)
        m_search.append(text);
    m_unpinned.reserve(searchTexts.size());
    for (int i = 0; i < m_rowCount; ++i) {
        const bool isPinned = static_cast<size_t>(i) < pinned.size() && pinned[static_cast<size_t>(i)];
        (isPinned ? m_pinned : m_unpinned).push_back(i);
    }
}

const SortKeys &PreparedRows::keysFor(int column) const
{
    // The column must not be negative, since the cast would make it huge. Sorting first by column
    // 3 makes four slots and fills only the last; a later resize moves the pointers, not the keys,
    // so returned references stay good.
    if (static_cast<size_t>(column) >= m_keys.size())
        m_keys.resize(static_cast<size_t>(column) + 1);
    auto &slot = m_keys[static_cast<size_t>(column)];
    if (!slot) {
        const SortValue &value = m_sortValue;
        slot = std::make_unique<SortKeys>(
            m_rowCount, [&value, column](int row) { return value ? value(row, column) : QVariant(); });
    }
    return *slot;
}

const std::vector<int> &PreparedRows::orderBy(int column, bool ascending) const
{
    // Only one order is kept, so flipping the direction sorts again but reuses the column's keys.
    if (m_order.column == column && m_order.ascending == ascending)
        return m_order.rows;
    const SortKeys &keys = keysFor(column);
    m_order.column = column;
    m_order.ascending = ascending;
    m_order.rows = m_unpinned;
    keys.sort(m_order.rows, ascending);
    return m_order.rows;
}

std::vector<int> PreparedRows::filter(const std::vector<int> &from,
                                      const std::vector<FoldedTexts::Term> &terms) const
{
    std::vector<int> out;
    out.reserve(from.size());
    for (const int row : from) {
        bool all = true;
        for (const auto &term : terms) {
            if (!m_search.contains(row, term)) {
                all = false;
                break;
            }
        }
        if (all)
            out.push_back(row);
    }
    return out;
}

// The returned reference points into the cache; a later call with another query or sort overwrites
// it.
const std::vector<int> &PreparedRows::visible(const TableViewState &state) const
{
    const QStringList terms = searchTerms(state.query);
    const std::optional<int> column =
        state.sortColumn && *state.sortColumn >= 0 ? state.sortColumn : std::optional<int>();
    // The direction counts only with a sort column.
    if (m_result.valid && m_result.terms == terms && m_result.sortColumn == column
        && (!column || m_result.ascending == state.ascending))
        return m_result.rows;

    std::vector<FoldedTexts::Term> folded;
    for (const QString &t : terms)
        folded.push_back(FoldedTexts::Term::of(t));

    // A query that only narrows the last one (each earlier term lies inside a term now) keeps a subset of
    // the last rows, in the same order.
    const bool sameOrder =
        m_result.valid && m_result.sortColumn == column && (!column || m_result.ascending == state.ascending);
    // After "ab", the query "abc x" is narrower, since "ab" lies inside "abc"; going back to "ab"
    // is not, and starts from the full order. An earlier empty query passes too, as all_of holds
    // for an empty list.
    const bool narrower = sameOrder
        && std::all_of(m_result.terms.begin(), m_result.terms.end(), [&terms](const QString &earlier) {
                              return std::any_of(terms.begin(), terms.end(), [&earlier](const QString &now) {
                                  return now.contains(earlier);
                              });
                          });
    std::vector<int> rows;
    if (narrower)
        rows = filter(m_result.rows, folded);
    else {
        const std::vector<int> &base = column ? orderBy(*column, state.ascending) : m_unpinned;
        rows = folded.empty() ? base : filter(base, folded);
    }
    m_result.valid = true;
    m_result.terms = terms;
    m_result.sortColumn = column;
    m_result.ascending = state.ascending;
    m_result.rows = std::move(rows);
    return m_result.rows;
}

// Leaves the cached order and result alone; sorting after the filter handles only the matching
// rows.
std::vector<int> PreparedRows::filterAndSort(const TableViewState &state) const
{
    std::vector<FoldedTexts::Term> folded;
    for (const QString &t : searchTerms(state.query))
        folded.push_back(FoldedTexts::Term::of(t));
    std::vector<int> rows = folded.empty() ? m_unpinned : filter(m_unpinned, folded);
    if (state.sortColumn && *state.sortColumn >= 0)
        keysFor(*state.sortColumn).sort(rows, state.ascending);
    return rows;
}

std::vector<int> visibleRows(const QList<TableRowData> &rows, const TableViewState &state)
{
    // Copied out of the temporary's cache before it is destroyed.
    return PreparedRows(rows).visible(state);
}

} // namespace orvane
