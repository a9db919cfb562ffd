/*
 * Packs the texts of the rows into one UTF-8 buffer and finds the rows containing a needle in a
 * single forward search. append() records the offset at which each row starts, and matching()
 * turns byte hits back into row numbers through those offsets, which rise in the order the rows
 * were added.
 */
#include "features/invoices/suggestion_keys.h"

#include <algorithm>
#include <string_view>

namespace orvane {

void SuggestionKeys::append(std::initializer_list<QStringView> texts)
{
    m_starts.push_back(m_text.size());
    for (QStringView text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const qsizetype end = utf8.indexOf('\0');
        m_text.append(end < 0 ? utf8 : utf8.left(end));
        m_text.append('\0');
    }
}

QList<int> SuggestionKeys::matching(const QString &needle) const
{
    QList<int> rows;
    const int count = int(m_starts.size());
    if (needle.isEmpty()) {
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append(i);
        return rows;
    }
    const QByteArray wanted = needle.toUtf8();
    if (wanted.contains('\0'))
        return rows;
    const std::string_view text(m_text.constData(), size_t(m_text.size()));
    const std::string_view word(wanted.constData(), size_t(wanted.size()));
    auto row = m_starts.cbegin();
    size_t from = 0;
    while (from < text.size()) {
        const size_t hit = text.find(word, from);
        if (hit == std::string_view::npos)
            break;
        // The row holding the hit is the last one starting at or before it; the search goes on at the next.
        row = std::upper_bound(row, m_starts.cend(), qsizetype(hit)) - 1;
        rows.append(int(row - m_starts.cbegin()));
        ++row;
        if (row == m_starts.cend())
            break;
        // Jumping to the next row's start lists a row once however many of its texts match. Rows
        // {"ab", "cab"} and {"ab"} start at 0 and 7: needle "ab" hits at 0, passes over the hit at
        // 4 and goes on at 7.
        from = size_t(*row);
    }
    return rows;
}

} // namespace orvane
