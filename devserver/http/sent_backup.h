#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace orvane::devserver {

// A restore's body ({"backup": {...}}) read in place, as it was sent (or an import's, {"parties": [...]}, its
// records read the same way): where its head and each of its tables
// stand in the text, and the records of a table one at a time, each read alone as it is wanted. The whole is
// never held as one tree, so a restore holds little more than the text itself (a file is mapped, not
// copied) and the record at hand.
class SentBackup
{
public:
    // Where a part of the text stands.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };

    // The records of one table, one after another.
    class Records
    {
    public:
        Records() = default;
        // The next record's text; none at the end of the table. Throws BadText where the list is broken.
        std::optional<QByteArrayView> next();
        // Where the table starts again from its first record.
        void rewind() { m_at = m_list.begin + 1; }
        // Where in the text the records read so far end.
        qsizetype at() const { return m_at; }

    private:
        friend class SentBackup;
        Records(QByteArrayView text, Span list)
            : m_text(text)
            , m_list(list)
            , m_at(list.begin + 1)
        { }
        QByteArrayView m_text;
        Span m_list;
        qsizetype m_at = 0;
    };

    // The text is not JSON.
    struct BadText
    { };

    // Reads where the parts of `body` stand; `file` when the body was kept in a file (mapped, never copied),
    // which stays while this does. Throws BadText when the text is not JSON. A body that is JSON but no
    // backup is read as one without a head or tables.
    static std::shared_ptr<const SentBackup> read(QByteArray body, std::shared_ptr<QFile> file = {});

    SentBackup(const SentBackup &) = delete;
    SentBackup &operator=(const SentBackup &) = delete;
    ~SentBackup();

    // Whether "backup" was an object.
    bool isObject() const { return m_isObject; }
    // The backup's small fields ("format", "version", "createdAt", "firm"), each read whole.
    const QJsonObject &head() const { return m_head; }
    // Whether "tables" (or "collections", its name in files written before) was an object.
    bool hasTables() const { return m_hasTables; }
    // Where the value of a member of the body's own object stands (an import's list of records, say); none
    // when the body is no object or lacks it.
    std::optional<Span> member(const QString &name) const;
    // The tables' value as sent; none for a table the backup lacks.
    std::optional<Span> table(const QString &name) const;
    // Whether the table's value is a list (or null, for no records).
    bool isList(const Span &span) const;
    bool isNull(const Span &span) const;
    Records records(const Span &list) const { return Records(m_text, list); }
    // The whole text, for a digest of the request.
    QByteArrayView text() const { return m_text; }
    // Lets go of what the text held in memory of a file once a pass over it is done; read again when
    // wanted.
    void release() const;
    // The same for the part of the text from `begin` to `end` (a pass has read it).
    void release(qsizetype begin, qsizetype end) const;

private:
    SentBackup() = default;
    void index();

    QByteArray m_bytes;
    std::shared_ptr<QFile> m_file;
    uchar *m_mapped = nullptr;
    QByteArrayView m_text;
    bool m_isObject = false;
    bool m_hasTables = false;
    QJsonObject m_head;
    QHash<QString, Span> m_tables;
    QHash<QString, Span> m_members;
};

// One record of a sent backup as an object; none when it is JSON but not an object. Throws
// SentBackup::BadText when it is not JSON.
std::optional<QJsonObject> recordOf(QByteArrayView text);

} // namespace orvane::devserver
