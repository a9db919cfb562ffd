#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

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
        m_json.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }
    void text(const char *key, const QString &value)
    {
        this->key(key);
        m_json.append('"');
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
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
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[7];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    m_json.append(escaped, 6);
                } else {
                    m_json.append(c);
                }
            }
        }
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
