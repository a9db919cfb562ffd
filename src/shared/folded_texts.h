#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// Case-folded texts of many rows, stored once, for substring search and ordering. A text that stays
// within Latin-1 once folded (nearly every name and number) is kept as one byte per character and searched
// and compared with byte routines; any other text is kept in UTF-16.
class FoldedTexts
{
public:
    // One search term, folded, in both forms; `latin` is empty when the term holds a character beyond
    // Latin-1 (such a term cannot occur in a Latin-1 text).
    struct Term
    {
        QString wide;
        QByteArray latin;

        static Term of(QStringView text);
    };

    void reserve(size_t rows, size_t characters);
    void append(QStringView text);

    int size() const { return static_cast<int>(m_spans.size()); }
    bool contains(int row, const Term &term) const;
    // UTF-16 code unit order of the folded texts, a text that starts the other coming first.
    int compare(int a, int b) const;
    QString at(int row) const;

    // The case folding used here: Unicode simple case folding (QString::toCaseFolded).
    static QString fold(QStringView text);

private:
    struct Span
    {
        uint32_t start;
        uint32_t length : 31;
        uint32_t wide : 1;
    };

    std::vector<Span> m_spans;
    std::string m_latin;
    std::u16string m_wide;
};

} // namespace orvane
