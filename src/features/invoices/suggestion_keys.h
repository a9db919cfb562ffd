#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace orvane {

// The search texts of a held list, made once per load so that a keystroke only searches. Every row's texts
// sit in one UTF-8 run, each text closed by a NUL, which typed text never holds: a match never spans two
// texts, and one pass over the run finds every row. UTF-8 keeps a byte match on whole characters, so the
// rows found are those whose text contains the needle as characters.
class SuggestionKeys
{
public:
    // Adds the next row with its texts, kept as given (the caller lower-cases what it compares in lower
    // case). A NUL inside a text ends that text early.
    void append(std::initializer_list<QStringView> texts);
    qsizetype size() const { return qsizetype(m_starts.size()); }

    // The rows, in order, of which some text contains `needle` (compared as given); every row for an
    // empty needle; none for a needle holding a NUL.
    QList<int> matching(const QString &needle) const;

private:
    QByteArray m_text;
    std::vector<qsizetype> m_starts; // where each row's texts begin in m_text
};

} // namespace orvane
