/*
 * Rebuilds a TrueType-style font file with a flat character map and a given family name.
 * preparedPdfFont splits the file into copies of its tables, lets flatCmap and renamedFamily
 * replace two of them, then writes a new directory and the table data behind it. An empty optional
 * from either helper leaves that table as it was, while an unreadable directory returns the input
 * bytes untouched. Input is read through Reader, whose flag callers test after a group of reads
 * instead of after each one. The order of the last steps matters: tables change first, are then
 * summed and laid out, and the whole-file checksum is written at the end.
 */
#include "shared/pdf/pdf_font_file.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace orvane {

namespace {

// Bounds the flat table, which spends two bytes on every code point from 0 to the highest one
// mapped: at this limit 0x30000 entries, or 393216 bytes.
constexpr quint32 kMaxFlatCodePoint = 0x2FFFF;

// Packs four characters big-endian, the way a directory entry stores them, so "glyf" becomes
// 0x676C7966. The array type takes exactly four characters and the terminator, which is why "cvt "
// carries its space.
quint32 tag(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
        | quint32(quint8(name[3]));
}

// Big-endian reads that never go past the end: a value out of range reads as 0 and marks the reader bad.
class Reader
{
public:
    explicit Reader(QByteArrayView data)
        : m_data(data)
    { }

    quint16 u16(qsizetype at)
    {
        if (at < 0 || at + 2 > m_data.size()) {
            m_bad = true;
            return 0;
        }
        return qFromBigEndian<quint16>(m_data.data() + at);
    }
    quint32 u32(qsizetype at)
    {
        if (at < 0 || at + 4 > m_data.size()) {
            m_bad = true;
            return 0;
        }
        return qFromBigEndian<quint32>(m_data.data() + at);
    }
    bool bad() const { return m_bad; }

private:
    QByteArrayView m_data;
    // Stays set once a read has failed, so a single check after a loop covers every read in it. A
    // returned 0 alone proves nothing, since 0 is also a valid value.
    bool m_bad = false;
};

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// Sums big-endian 32-bit words, wrapping on overflow. Leftover bytes fill a last word from the
// top, as if zeros followed: 00 00 00 01 02 gives 1 + 0x02000000. The sum of an unpadded table
// therefore equals that of its padded form.
quint32 checksum(QByteArrayView data)
{
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= data.size(); i += 4)
        sum += qFromBigEndian<quint32>(data.data() + i);
    quint32 last = 0;
    for (int shift = 24; i < data.size(); ++i, shift -= 8)
        last |= quint32(quint8(data[i])) << shift;
    return sum + last;
}

bool isUnicode(quint16 platform, quint16 encoding)
{
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

// A subset of isUnicode: these records may reach beyond 0xFFFF, and they are the ones flatCmap
// points at its new table.
bool isFullUnicode(quint16 platform, quint16 encoding)
{
    return (platform == 0 && (encoding == 4 || encoding == 6)) || (platform == 3 && encoding == 10);
}

// The code point -> glyph pairs of one format 4 or 12 subtable; nothing for another format or a broken one.
std::map<quint32, quint16> unicodeMapping(QByteArrayView cmap, qsizetype at)
{
    Reader r(cmap);
    std::map<quint32, quint16> map;
    const quint16 format = r.u16(at);
    if (format == 12) {
        const quint32 groups = r.u32(at + 12);
        // Checked before the loop so that a false group count is refused at once instead of being
        // walked.
        if (at + 16 + qsizetype(groups) * 12 > cmap.size())
            return {};
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype p = at + 16 + qsizetype(g) * 12;
            const quint32 start = r.u32(p);
            const quint32 end = r.u32(p + 4);
            const quint32 glyph = r.u32(p + 8);
            if (end < start || end > 0x10FFFF)
                return {};
            for (quint32 c = start; c <= end; ++c) {
                // Glyph ids are 16 bits wide in the result, so characters whose glyph would lie
                // above that are left out. emplace keeps the first glyph when groups overlap.
                if (glyph + (c - start) <= 0xFFFF)
                    map.emplace(c, quint16(glyph + (c - start)));
            }
        }
    } else if (format == 4) {
        // The field holds twice the segment count. Four parallel arrays of 16-bit values follow,
        // with two padding bytes between the ends and the starts, hence the extra 2 below.
        const int segments = r.u16(at + 6) / 2;
        const qsizetype ends = at + 14;
        const qsizetype starts = ends + 2 * segments + 2;
        const qsizetype deltas = starts + 2 * segments;
        const qsizetype offsets = deltas + 2 * segments;
        for (int s = 0; s < segments; ++s) {
            const quint16 end = r.u16(ends + 2 * s);
            const quint16 start = r.u16(starts + 2 * s);
            const quint16 delta = r.u16(deltas + 2 * s);
            const qsizetype offsetAt = offsets + 2 * s;
            const quint16 offset = r.u16(offsetAt);
            // 0xFFFF is skipped because the format closes its segment list with it. The 32-bit
            // counter lets the loop finish when `end` is 0xFFFF, where a 16-bit one would wrap.
            for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
                quint16 glyph = 0;
                if (offset == 0) {
                    // The addition is meant to wrap at 16 bits, which makes negative deltas work:
                    // 0x41 + 0xFFE3 is 0x10024, stored as glyph 0x24.
                    glyph = quint16(c + delta);
                } else {
                    // The offset counts from the position of its own entry in the offsets array,
                    // not from the start of the subtable. A glyph of 0 found here means no glyph
                    // and must not get the delta added.
                    glyph = r.u16(offsetAt + offset + 2 * (c - start));
                    if (glyph != 0)
                        glyph = quint16(glyph + delta);
                }
                if (glyph != 0)
                    map.emplace(c, glyph);
            }
        }
    }
    if (r.bad())
        return {};
    return map;
}

// The font's character map with a flat (format 10) table for its Unicode characters, given to every record
// for the whole of Unicode, and a Windows one added when there was none; the other subtables stay.
std::optional<QByteArray> flatCmap(QByteArrayView cmap)
{
    Reader r(cmap);
    const quint16 count = r.u16(2);
    struct Record
    {
        quint16 platform;
        quint16 encoding;
        quint32 offset;
        bool flat = false;
    };
    std::vector<Record> records;
    std::map<quint32, quint16> mapping;
    int best = -1; // full Unicode (format 12) over the basic plane (format 4)
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = 4 + 8 * qsizetype(i);
        Record record {r.u16(at), r.u16(at + 2), r.u32(at + 4)};
        if (r.bad() || record.offset >= quint32(cmap.size()))
            return std::nullopt;
        if (isUnicode(record.platform, record.encoding)) {
            const int rank = isFullUnicode(record.platform, record.encoding) ? 2 : 1;
            // Among records of equal rank the first readable one wins. `best` rises only after a
            // mapping was really read, so a broken full table does not displace a good basic one.
            if (rank > best) {
                std::map<quint32, quint16> read = unicodeMapping(cmap, record.offset);
                if (!read.empty()) {
                    mapping = std::move(read);
                    best = rank;
                }
            }
        }
        record.flat = isFullUnicode(record.platform, record.encoding);
        records.push_back(record);
    }
    if (mapping.empty() || mapping.rbegin()->first > kMaxFlatCodePoint)
        return std::nullopt;
    if (std::none_of(records.begin(), records.end(),
                     [](const Record &rec) { return rec.platform == 3 && rec.encoding == 10; })) {
        records.push_back({3, 10, 0, true});
    }
    // The format wants records ordered by platform, then encoding, and the added one was appended
    // at the end.
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        return a.platform != b.platform ? a.platform < b.platform : a.encoding < b.encoding;
    });

    // The old subtables move down by what the longer record list takes; the flat table follows them.
    const qsizetype oldHeader = 4 + 8 * qsizetype(count);
    const qsizetype newHeader = 4 + 8 * qsizetype(records.size());
    const QByteArrayView oldTables = cmap.sliced(oldHeader);
    qsizetype flatAt = newHeader + oldTables.size();
    flatAt += (4 - flatAt % 4) % 4;

    QByteArray out;
    out.reserve(flatAt + 20 + 2 * qsizetype(mapping.rbegin()->first + 1));
    put16(out, 0);
    put16(out, quint16(records.size()));
    for (const Record &record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        // Kept subtables shift by the growth of the record list: with two old records and one
        // added, the header goes from 20 to 28 bytes and offset 20 becomes 28.
        put32(out, record.flat ? quint32(flatAt) : quint32(record.offset - oldHeader + newHeader));
    }
    out.append(oldTables.data(), oldTables.size());
    out.append(flatAt - out.size(), '\0');
    const quint32 chars = mapping.rbegin()->first + 1;
    put16(out, 10);
    put16(out, 0);
    put32(out, 20 + 2 * chars);
    put32(out, 0); // language
    put32(out, 0); // first character
    put32(out, chars);
    const qsizetype glyphs = out.size();
    // Zero-filled first, so that characters without a mapping read as glyph 0, the missing glyph.
    out.append(2 * qsizetype(chars), '\0');
    for (const auto &[c, glyph] : mapping)
        qToBigEndian(glyph, out.data() + glyphs + 2 * qsizetype(c));
    return out;
}

// The naming table with the family (ids 1 and 16) read as `family`; every other name stays.
std::optional<QByteArray> renamedFamily(QByteArrayView name, const QString &family)
{
    Reader r(name);
    const quint16 count = r.u16(2);
    const quint16 storage = r.u16(4);
    if (r.u16(0) != 0 || r.bad())
        return std::nullopt; // version 1 (language tags) is not needed by the fonts we ship
    QByteArray utf16(family.size() * 2, '\0');
    for (qsizetype i = 0; i < family.size(); ++i)
        qToBigEndian(family[i].unicode(), utf16.data() + 2 * i);
    const QByteArray latin1 = family.toLatin1();

    QByteArray header;
    QByteArray strings;
    put16(header, 0);
    put16(header, count);
    // Strings start right after the 6-byte header and the 12-byte records, at 42 for three names.
    // Each record gets its own copy of its string, even where the source shared one.
    put16(header, quint16(6 + 12 * count));
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = 6 + 12 * qsizetype(i);
        const quint16 platform = r.u16(at);
        const quint16 id = r.u16(at + 6);
        const quint16 length = r.u16(at + 8);
        const quint16 offset = r.u16(at + 10);
        if (r.bad() || storage + offset + length > name.size())
            return std::nullopt;
        QByteArrayView text = name.sliced(storage + offset, length);
        // Macintosh records (platform 1) hold single-byte text, the others big-endian UTF-16, so
        // the new family needs both forms.
        if (id == 1 || id == 16)
            text = platform == 1 ? QByteArrayView(latin1) : QByteArrayView(utf16);
        for (int field = 0; field < 4; ++field)
            put16(header, r.u16(at + 2 * field));
        put16(header, quint16(text.size()));
        put16(header, quint16(strings.size()));
        strings.append(text.data(), text.size());
    }
    return header + strings;
}

} // namespace

QByteArray preparedPdfFont(const QByteArray &ttf, const QString &family)
{
    Reader r(ttf);
    const quint16 count = r.u16(4);
    struct Table
    {
        quint32 tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = 12 + 16 * qsizetype(i);
        const quint32 name = r.u32(at);
        const quint32 offset = r.u32(at + 8);
        const quint32 length = r.u32(at + 12);
        // Widened to 64 bits so that a large offset plus length cannot wrap and pass the test.
        if (r.bad() || qint64(offset) + length > ttf.size())
            return ttf;
        tables.push_back({name, ttf.sliced(offset, length)});
    }
    if (r.bad() || count == 0)
        return ttf;
    const auto has = [&tables](quint32 name) {
        return std::any_of(tables.begin(), tables.end(), [name](const Table &t) { return t.tag == name; });
    };
    // Applies to fonts with glyf outlines and none of the three hinting tables; one that has any
    // of them keeps its own set.
    if (has(tag("glyf")) && !has(tag("fpgm")) && !has(tag("prep")) && !has(tag("cvt ")))
        tables.push_back({tag("prep"), QByteArray(1, '\0')}); // SVTCA[y]: sets a vector, moves nothing
    for (Table &table : tables) {
        std::optional<QByteArray> changed;
        if (table.tag == tag("cmap"))
            changed = flatCmap(table.data);
        else if (table.tag == tag("name"))
            changed = renamedFamily(table.data, family);
        if (changed)
            table.data = *changed;
        // The file checksum sits at byte 8 of this table. It has to be zero before the directory
        // loop sums the table and before the whole file is summed.
        if (table.tag == tag("head") && table.data.size() >= 12) {
            table.data.detach();
            qToBigEndian(quint32(0), table.data.data() + 8); // summed as 0, set once the file is whole
        }
    }
    std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.tag < b.tag; });

    // The offset table and the directory as the format has them, then each table on a four-byte boundary.
    QByteArray out;
    put32(out, r.u32(0));
    const auto tableCount = quint16(tables.size());
    put16(out, tableCount);
    // Ends as the largest power of two not above the table count, for the directory's search
    // fields: 14 tables give 8 and 3, written as 128, 3 and 96.
    quint16 power = 1;
    quint16 log = 0;
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log;
    }
    put16(out, quint16(power * 16));
    put16(out, log);
    put16(out, quint16(tableCount * 16 - power * 16));
    qsizetype offset = 12 + 16 * qsizetype(tableCount);
    qsizetype headAt = -1;
    for (const Table &table : tables) {
        put32(out, table.tag);
        put32(out, checksum(table.data));
        put32(out, quint32(offset));
        // The length goes in without padding, while `offset` advances with it: a 10-byte table is
        // listed as 10 and takes 12. The data loop below must keep the same order and padding, or
        // the offsets would point elsewhere.
        put32(out, quint32(table.data.size()));
        if (table.tag == tag("head"))
            headAt = offset;
        offset += table.data.size() + (4 - table.data.size() % 4) % 4;
    }
    for (const Table &table : tables) {
        out.append(table.data);
        out.append((4 - table.data.size() % 4) % 4, '\0');
    }
    // The whole file's checksum, kept in the head table, as the format wants it.
    if (headAt >= 0 && headAt + 12 <= out.size()) {
        // Chosen so that the finished file sums to 0xB1B0AFBA. The head entry in the directory
        // keeps the sum taken with this field at zero.
        qToBigEndian(quint32(0xB1B0AFBA - checksum(out)), out.data() + headAt + 8);
    }
    return out;
}

} // namespace orvane
