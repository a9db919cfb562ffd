#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdio>

namespace orvane::devserver {

// Rows written straight out as a JSON array of objects, as QJsonDocument writes them: each key
// given in the order of the keys, numbers at their shortest, texts in UTF-8.
class JsonRows
{
public:
    JsonRows() { m_json.append('['); }

    void begin()
    {
        if (m_json.size() > 1)
            m_json.append(',');
        m_json.append('{');
        m_first = true;
    }
    void end() { m_json.append('}'); }

    void money(const char *key, double value)
    {
        this->key(key);
        // Whole paise below a hundred billion rupees are written as their digits: the shortest form that
        // reads back as the same number, as the general writer would give it, without its cost.
        const double hundredths = std::round(value * 100);
        if (value != 0 && std::abs(hundredths) < 1e13 && hundredths / 100 == value) {
            qint64 paise = static_cast<qint64>(hundredths);
            if (paise < 0) {
                m_json.append('-');
                paise = -paise;
            }
            m_json.append(QByteArray::number(paise / 100));
            const int cents = static_cast<int>(paise % 100);
            if (cents != 0) {
                const char digits[] = {'.', char('0' + cents / 10), char('0' + cents % 10)};
                m_json.append(digits, cents % 10 == 0 ? 2 : 3);
            }
            return;
        }
        m_json.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void text(const char *key, const QString &value) { text(key, QByteArrayView(value.toUtf8())); }
    // A text given in UTF-8.
    void text(const char *key, QByteArrayView utf8)
    {
        this->key(key);
        m_json.append('"');
        qsizetype plain = 0; // the start of what needs no escape
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
                continue;
            m_json.append(utf8.sliced(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"':
                m_json.append("\\\"");
                break;
            case '\\':
                m_json.append("\\\\");
                break;
            case '\b':
                m_json.append("\\b");
                break;
            case '\f':
                m_json.append("\\f");
                break;
            case '\n':
                m_json.append("\\n");
                break;
            case '\r':
                m_json.append("\\r");
                break;
            case '\t':
                m_json.append("\\t");
                break;
            default: {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                m_json.append(escaped, 6);
            }
            }
        }
        m_json.append(utf8.sliced(plain));
        m_json.append('"');
    }
    void flag(const char *key)
    {
        this->key(key);
        m_json.append("true");
    }
    void null(const char *key)
    {
        this->key(key);
        m_json.append("null");
    }

    QByteArray finish()
    {
        m_json.append(']');
        return std::move(m_json);
    }

private:
    void key(const char *key)
    {
        if (!m_first)
            m_json.append(',');
        m_first = false;
        m_json.append('"').append(key).append("\":");
    }

    QByteArray m_json;
    bool m_first = true;
};

} // namespace orvane::devserver
