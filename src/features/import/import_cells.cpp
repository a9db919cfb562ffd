/*
 * Packs a row's texts into one run of bytes and reads them back without an index. The constructor
 * measures every cell, takes exactly that much room from allocate, then writes the count, the
 * lengths and the texts in that order. The readers walk the same order from the first byte, so the
 * layout must change in all of them together. The measuring helpers must agree with the writing
 * ones to the byte, since nothing checks for room while writing.
 */
#include "features/import/import_cells.h"

#include <QVarLengthArray>

namespace orvane {

namespace {

// Numbers are written seven bits a byte, the last byte without its high bit.
void putNumber(char *&out, quint64 value)
{
    // Lowest seven bits go first: 300 becomes 0xAC 0x02, that is 44 with the high bit set, then 2.
    while (value >= 0x80) {
        *out++ = char(0x80 | (value & 0x7F));
        value >>= 7;
    }
    *out++ = char(value);
}

// Must mirror putNumber: one byte up to 127, two up to 16383, and so on.
qsizetype numberSize(quint64 value)
{
    qsizetype size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

// Moves `in` just past the number, so consecutive calls read consecutive numbers. It stops only at
// a byte without the high bit, so `in` must stand where putNumber began writing.
quint64 takeNumber(const char *&in)
{
    quint64 value = 0;
    int shift = 0;
    while (uchar(*in) & 0x80) {
        value |= quint64(uchar(*in++) & 0x7F) << shift;
        shift += 7;
    }
    return value | (quint64(uchar(*in++)) << shift);
}

bool isPair(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

bool isAscii(QStringView text)
{
    // plain loops over the code units, which the compiler runs several characters at a time
    const char16_t *from = text.utf16();
    // Gathers the bits of all units, so it stays below 0x80 only if each unit does.
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= from[i];
    return any < 0x80;
}

qsizetype utf8Size(QStringView text)
{
    if (isAscii(text))
        return text.size();
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (isPair(text, i)) {
            size += 4;
            ++i;
        } else {
            // A lone surrogate counts three bytes too, the length of the U+FFFD written in its
            // place.
            size += 3;
        }
    }
    return size;
}

// Writes exactly `size`, utf8Size(text), bytes; a lone surrogate becomes U+FFFD.
void putUtf8(char *&out, QStringView text, qsizetype size)
{
    // Equal sizes prove this because any other unit needs more than one byte, and a surrogate pair
    // takes four for its two units.
    if (size == text.size()) { // every character is ASCII
        const char16_t *from = text.utf16();
        for (qsizetype i = 0; i < size; ++i)
            out[i] = char(from[i]);
        out += size;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (isPair(text, i)) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = 0xFFFD;
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
}

// The block rows are written into on this thread; a new one starts when a run does not fit.
char *allocate(qsizetype size, std::shared_ptr<const char> &owner)
{
    constexpr qsizetype kBlock = 64 * 1024;
    thread_local std::shared_ptr<char[]> block;
    thread_local qsizetype used = kBlock;
    // Above 8192 bytes. Shared blocks thus lose less than that at their end when a run does not
    // fit.
    if (size > kBlock / 8) { // a long run gets a block of its own
        std::shared_ptr<char[]> own(new char[size_t(size)]);
        owner = std::shared_ptr<const char>(own, own.get());
        return own.get();
    }
    if (!block || kBlock - used < size) {
        block = std::shared_ptr<char[]>(new char[kBlock]);
        used = 0;
    }
    char *at = block.get() + used;
    used += size;
    // Shares the block's reference count while pointing at this run, so the block is freed only
    // after its last run and the thread's own reference are gone.
    owner = std::shared_ptr<const char>(block, at);
    return at;
}

} // namespace

// The cells "ab" and "é" take 7 bytes: 02, the lengths 02 02, then 61 62 and C3 A9. An empty list
// stores nothing and so equals a default-constructed object.
ImportCells::ImportCells(const QStringList &cells)
{
    if (cells.isEmpty())
        return;
    QVarLengthArray<qsizetype, 16> sizes;
    qsizetype total = numberSize(quint64(cells.size()));
    for (const QString &cell : cells) {
        sizes.append(utf8Size(cell));
        total += numberSize(quint64(sizes.last())) + sizes.last();
    }
    char *out = allocate(total, m_data);
    putNumber(out, quint64(cells.size()));
    for (const qsizetype size : sizes)
        putNumber(out, quint64(size));
    for (qsizetype i = 0; i < cells.size(); ++i)
        putUtf8(out, cells.at(i), sizes.at(i));
}

// The run's total length is not stored, so it is summed from the lengths; after the loop `in`
// stands at the first text. As the lengths are part of the result, "ab", "c" and "a", "bc" compare
// unequal.
QByteArrayView ImportCells::bytes() const
{
    if (!m_data)
        return {};
    const char *in = m_data.get();
    const qsizetype count = qsizetype(takeNumber(in));
    qsizetype texts = 0;
    for (qsizetype i = 0; i < count; ++i)
        texts += qsizetype(takeNumber(in));
    return QByteArrayView(m_data.get(), in + texts - m_data.get());
}

qsizetype ImportCells::size() const
{
    if (!m_data)
        return 0;
    const char *in = m_data.get();
    return qsizetype(takeNumber(in));
}

QByteArrayView ImportCells::utf8At(qsizetype index) const
{
    if (!m_data || index < 0)
        return {};
    const char *in = m_data.get();
    const qsizetype count = qsizetype(takeNumber(in));
    if (index >= count)
        return {};
    qsizetype offset = 0;
    qsizetype length = 0;
    // Goes on past the wanted cell because the texts begin only after the last length. With
    // lengths 2, 3, 1 and index 1, the offset is 2 and the length 3.
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype size = qsizetype(takeNumber(in));
        if (i < index)
            offset += size;
        else if (i == index)
            length = size;
    }
    return QByteArrayView(in + offset, length);
}

QString ImportCells::at(qsizetype index) const
{
    const QByteArrayView text = utf8At(index);
    return text.isEmpty() ? QString() : QString::fromUtf8(text);
}

QStringList ImportCells::toList() const
{
    if (!m_data)
        return {};
    const char *in = m_data.get();
    const qsizetype count = qsizetype(takeNumber(in));
    // Collecting the lengths first lets one walk serve all cells, where calling at() for each
    // would read every length again each time.
    QVarLengthArray<qsizetype, 16> sizes;
    for (qsizetype i = 0; i < count; ++i)
        sizes.append(qsizetype(takeNumber(in)));
    QStringList cells;
    cells.reserve(count);
    for (const qsizetype size : sizes) {
        cells.append(size == 0 ? QString() : QString::fromUtf8(in, size));
        in += size;
    }
    return cells;
}

} // namespace orvane
