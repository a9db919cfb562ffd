/*
 * Packs folded rows into two shared buffers, one of bytes and one of UTF-16, with a span per row
 * that says which buffer holds it and where. append() picks the buffer, and contains(), compare()
 * and at() read the span to choose the matching routine. Spans hold offsets rather than pointers,
 * because the buffers can move as they grow.
 */
#include "shared/folded_texts.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

// Folds a Latin-1 text byte by byte; false when the text leaves Latin-1 or holds the micro sign (which
// folds to Greek mu), so that the general folding must be used.
bool foldLatin1(QStringView text, std::string &out)
{
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(text.size()));
    char *dst = out.data() + start;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0x100 || u == 0xB5) {
            // Drops the bytes written so far, so a failed attempt leaves the buffer as it was and
            // the caller's start offset stays valid.
            out.resize(start);
            return false;
        }
        // Capitals lie 0x20 below their small letters in both ranges: 0xC9 becomes 0xE9. 0xD7 is
        // the multiplication sign, which has no case.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            u += 0x20;
        *dst++ = static_cast<char>(u);
    }
    return true;
}

bool isLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

QString FoldedTexts::fold(QStringView text)
{
    return text.toString().toCaseFolded();
}

FoldedTexts::Term FoldedTexts::Term::of(QStringView text)
{
    Term term;
    term.wide = fold(text);
    if (isLatin1(term.wide))
        term.latin = term.wide.toLatin1();
    return term;
}

void FoldedTexts::reserve(size_t rows, size_t characters)
{
    m_spans.reserve(rows);
    m_latin.reserve(characters);
}

void FoldedTexts::append(QStringView text)
{
    const size_t start = m_latin.size();
    if (foldLatin1(text, m_latin)) {
        m_spans.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(text.size()), 0});
        return;
    }
    const QString folded = fold(text);
    // A text outside Latin-1 can fold into it: the Kelvin sign U+212A becomes a plain "k". Such a
    // row must go to the byte buffer, since contains() relies on wide rows being the only ones
    // with characters beyond Latin-1.
    if (isLatin1(folded)) {
        for (const QChar c : folded)
            m_latin.push_back(static_cast<char>(c.unicode()));
        m_spans.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(folded.size()), 0});
        return;
    }
    const size_t wideStart = m_wide.size();
    m_wide.append(reinterpret_cast<const char16_t *>(folded.utf16()), static_cast<size_t>(folded.size()));
    m_spans.push_back({static_cast<uint32_t>(wideStart), static_cast<uint32_t>(folded.size()), 1});
}

bool FoldedTexts::contains(int row, const Term &term) const
{
    const Span s = m_spans[static_cast<size_t>(row)];
    if (!s.wide) {
        // An empty byte form has two causes: an empty term, which matches every row, or a term
        // beyond Latin-1, which matches no byte row.
        if (term.latin.isEmpty())
            return term.wide.isEmpty();
        return memmem(m_latin.data() + s.start, s.length, term.latin.constData(),
                      static_cast<size_t>(term.latin.size()))
            != nullptr;
    }
    const QStringView text(m_wide.data() + s.start, static_cast<qsizetype>(s.length));
    return text.contains(QStringView(term.wide));
}

int FoldedTexts::compare(int a, int b) const
{
    const Span x = m_spans[static_cast<size_t>(a)];
    const Span y = m_spans[static_cast<size_t>(b)];
    const uint32_t n = std::min<uint32_t>(x.length, y.length);
    if (!x.wide && !y.wide) {
        // memcmp compares unsigned bytes, which for Latin-1 is also code unit order. Only the sign
        // of the result has meaning.
        const int c = std::memcmp(m_latin.data() + x.start, m_latin.data() + y.start, n);
        if (c != 0)
            return c;
    } else {
        auto unit = [this](const Span &s, uint32_t i) -> char16_t {
            // Without the unsigned cast, a platform with signed char would widen byte 0xE9 to
            // 0xFFE9 and sort it after nearly everything.
            return s.wide ? m_wide[s.start + i] : static_cast<unsigned char>(m_latin[s.start + i]);
        };
        for (uint32_t i = 0; i < n; ++i) {
            const char16_t p = unit(x, i);
            const char16_t q = unit(y, i);
            if (p != q)
                return p < q ? -1 : 1;
        }
    }
    return x.length < y.length ? -1 : (x.length > y.length ? 1 : 0);
}

QString FoldedTexts::at(int row) const
{
    const Span s = m_spans[static_cast<size_t>(row)];
    if (s.wide)
        return QString(reinterpret_cast<const QChar *>(m_wide.data() + s.start), s.length);
    return QString::fromLatin1(m_latin.data() + s.start, s.length);
}

} // namespace orvane
