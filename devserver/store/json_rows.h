#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orvane::devserver {

// The bytes a JSON text escapes: the quote, the backslash and the control characters.
struct JsonEscapedBytes
{
    bool byte[256] {};
    constexpr JsonEscapedBytes()
    {
        for (int c = 0; c < 0x20; ++c)
            byte[c] = true;
        byte[int('"')] = true;
        byte[int('\\')] = true;
    }
    constexpr bool operator[](unsigned char c) const { return byte[c]; }
};
inline constexpr JsonEscapedBytes kJsonEscaped {};

// Rows written straight out as a JSON array of objects, as QJsonDocument writes them: each key
// given in the order of the keys, numbers at their shortest, texts in UTF-8.
//
// Tens of thousands of rows of a few short values each: every piece is copied into room made ahead of it, as
// one call per piece to the array's own append costs more than the rest of the row.
class JsonRows
{
public:
    JsonRows() { *room(1) = '['; }

    void begin()
    {
        const bool more = m_size > 1;
        char *p = room(2);
        if (more)
            *p++ = ',';
        *p++ = '{';
        wrote(p);
        m_first = true;
    }
    void end() { *room(1) = '}'; }

    void money(QByteArrayView key, double value)
    {
        this->key(key);
        // Whole paise below a hundred billion rupees are written as their digits: the shortest form that
        // reads back as the same number, as the general writer would give it, without its cost.
        const double hundredths = std::round(value * 100);
        if (value != 0 && std::abs(hundredths) < 1e13 && hundredths / 100 == value) {
            qint64 paise = static_cast<qint64>(hundredths);
            constexpr int kMost = 24;
            char *p = room(kMost);
            char *const last = p + kMost;
            if (paise < 0) {
                *p++ = '-';
                paise = -paise;
            }
            p = std::to_chars(p, last, paise / 100).ptr;
            const int cents = static_cast<int>(paise % 100);
            if (cents != 0) {
                *p++ = '.';
                *p++ = char('0' + cents / 10);
                if (cents % 10 != 0)
                    *p++ = char('0' + cents % 10);
            }
            wrote(p);
            return;
        }
        // Beyond that, a whole number the double holds exactly is written as its digits, and nothing else stands
        // for a number that is not one, as the general writer does.
        if (!std::isfinite(value)) {
            put("null");
        } else if (std::abs(value) <= 9007199254740992.0 && std::trunc(value) == value) {
            char *p = room(24);
            wrote(std::to_chars(p, p + 24, static_cast<qint64>(value)).ptr);
        } else {
            put(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
        }
    }
    void text(QByteArrayView key, const QString &value)
    {
        // Plain ASCII, as nearly every text here is, goes over as it stands.
        const QChar *units = value.constData();
        const qsizetype size = value.size();
        qsizetype i = 0;
        while (i < size && units[i].unicode() >= 0x20 && units[i].unicode() < 0x80 && units[i] != u'"'
               && units[i] != u'\\')
            ++i;
        if (i < size) {
            text(key, QByteArrayView(value.toUtf8()));
            return;
        }
        this->key(key);
        char *p = room(size + 2);
        *p++ = '"';
        for (i = 0; i < size; ++i)
            *p++ = char(units[i].unicode());
        *p++ = '"';
        wrote(p);
    }
    // A text given in UTF-8.
    void text(QByteArrayView key, QByteArrayView utf8)
    {
        // Nearly every text needs no escape: it goes out with its key in one copy, found by one look-up a
        // byte.
        const qsizetype size = utf8.size();
        const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
        qsizetype plain = 0; // the start of what needs no escape
        while (plain < size && !kJsonEscaped[bytes[plain]])
            ++plain;
        const qsizetype length = key.size();
        char *p = room(length + size + 6);
        if (!m_first)
            *p++ = ',';
        m_first = false;
        *p++ = '"';
        std::memcpy(p, key.data(), size_t(length));
        p += length;
        *p++ = '"';
        *p++ = ':';
        *p++ = '"';
        std::memcpy(p, bytes, size_t(plain));
        p += plain;
        if (plain == size) {
            *p++ = '"';
            wrote(p);
            return;
        }
        wrote(p);
        utf8 = utf8.sliced(plain);
        plain = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
                continue;
            put(utf8.sliced(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"':
                put("\\\"");
                break;
            case '\\':
                put("\\\\");
                break;
            case '\b':
                put("\\b");
                break;
            case '\f':
                put("\\f");
                break;
            case '\n':
                put("\\n");
                break;
            case '\r':
                put("\\r");
                break;
            case '\t':
                put("\\t");
                break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
                put(QByteArrayView(escaped, 6));
            }
            }
        }
        put(utf8.sliced(plain));
        *room(1) = '"';
    }
    void flag(QByteArrayView key)
    {
        this->key(key);
        put("true");
    }
    void null(QByteArrayView key)
    {
        this->key(key);
        put("null");
    }

    QByteArray finish()
    {
        *room(1) = ']';
        m_json.truncate(m_size);
        return std::move(m_json);
    }

private:
    void key(QByteArrayView key)
    {
        // A key given as it is written in the code has its length counted when it is compiled.
        const qsizetype length = key.size();
        char *p = room(length + 4);
        if (!m_first)
            *p++ = ',';
        m_first = false;
        *p++ = '"';
        std::memcpy(p, key.data(), size_t(length));
        p += length;
        *p++ = '"';
        *p++ = ':';
        wrote(p);
    }

    void put(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    }

    // Room for `most` more bytes, counted as written; `wrote` then gives back what was not used.
    char *room(qsizetype most)
    {
        if (m_size + most > m_json.size())
            m_json.resize(std::max(m_size + most, m_json.size() * 2));
        char *at = m_json.data() + m_size;
        m_size += most;
        return at;
    }
    void wrote(const char *end) { m_size = end - m_json.constData(); }

    QByteArray m_json = QByteArray(4096, Qt::Uninitialized);
    qsizetype m_size = 0;
    bool m_first = true;
};

} // namespace orvane::devserver
