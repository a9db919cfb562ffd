/*
 * Checks a sent body as JSON text and notes where its parts stand, as offsets into one view,
 * without building a tree of the whole. SentBackup::read takes the bytes or maps the file, then
 * index() walks up to three objects, each found inside the one before: the body, its "backup" and
 * that one's tables. The walks share the skip functions, which take an offset, return the one past
 * what they checked and throw BadText otherwise. Records::next later steps through a list with the
 * same functions, and recordOf parses a single record. Spans mean something only for the
 * SentBackup that gave them.
 */
#include "http/sent_backup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cctype>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace orvane::devserver {

namespace {

using BadText = SentBackup::BadText;

// Returns text.size() when nothing but blanks is left, so callers compare the result with the size
// before they read there.
qsizetype skipBlanks(QByteArrayView text, qsizetype i)
{
    while (i < text.size()) {
        const char c = text[i];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            break;
        ++i;
    }
    return i;
}

// Past the string that opens at `i`, which must be a JSON string.
qsizetype skipString(QByteArrayView text, qsizetype i)
{
    const char *const data = text.data();
    const qsizetype size = text.size();
    for (++i; i < size; ++i) {
        // Unsigned, so that the bytes of UTF-8 letters (0x80 and up) are not negative and taken
        // for control characters below.
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '"')
            return i + 1;
        if (c < 0x20)
            throw BadText {};
        if (c != '\\')
            continue;
        if (++i >= size)
            break;
        switch (data[i]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            break;
        case 'u':
            // `i` is at the "u" and the digits at i + 1 to i + 4, so the last of them must lie
            // inside the text. Moving on by 4 leaves `i` on the last digit, and the loop's own
            // step goes past it.
            if (i + 4 >= size)
                throw BadText {};
            for (int k = 1; k <= 4; ++k) {
                if (!std::isxdigit(static_cast<unsigned char>(data[i + k])))
                    throw BadText {};
            }
            i += 4;
            break;
        default:
            throw BadText {};
        }
    }
    throw BadText {};
}

// False at the end of the text too, so the loops over digits need no bound of their own.
bool isDigit(QByteArrayView text, qsizetype i)
{
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Past the number, `true`, `false` or `null` that starts at `i`.
qsizetype skipScalar(QByteArrayView text, qsizetype i)
{
    // What follows the word is not looked at here: in "truex" the offset after "true" is returned,
    // and the caller throws at the "x", where a comma or a closing bracket is due.
    for (const QByteArrayView word : {QByteArrayView("true"), QByteArrayView("false"), QByteArrayView("null")}) {
        if (text.sliced(i).startsWith(word))
            return i + word.size();
    }
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!isDigit(text, i))
        throw BadText {};
    // A leading zero is the whole integer part: of "012" only the "0" is passed, and the caller
    // then throws at the "1".
    if (text[i] == '0')
        ++i;
    else
        while (isDigit(text, i))
            ++i;
    if (i < text.size() && text[i] == '.') {
        if (!isDigit(text, ++i))
            throw BadText {};
        while (isDigit(text, i))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!isDigit(text, i))
            throw BadText {};
        while (isDigit(text, i))
            ++i;
    }
    return i;
}

// Past a member's key that starts at `i`, its colon and the blanks after it.
qsizetype skipKey(QByteArrayView text, qsizetype i)
{
    if (i >= text.size() || text[i] != '"')
        throw BadText {};
    i = skipBlanks(text, skipString(text, i));
    if (i >= text.size() || text[i] != ':')
        throw BadText {};
    return skipBlanks(text, i + 1);
}

// Past the value that starts at `i`, which must be JSON to its last byte. What lies inside a list or an
// object is only checked, never read into a tree: a record is read whole when it is wanted, and the head's
// fields likewise.
qsizetype skipValue(QByteArrayView text, qsizetype i)
{
    // The brackets open around the value at hand, innermost last.
    std::string open;
    // Nesting is kept in `open` rather than by recursion, so a deeply nested text costs a byte a
    // level and not the call stack. For {"a":[1,2]} `open` grows to "{[", the "]" takes it back to
    // "{", and the "}" empties it, which ends the value.
    for (;;) {
        if (i >= text.size())
            throw BadText {};
        // A value.
        const char first = text[i];
        if (first == '{' || first == '[') {
            i = skipBlanks(text, i + 1);
            if (i < text.size() && text[i] == (first == '{' ? '}' : ']')) {
                ++i;
            } else {
                open.push_back(first);
                if (first == '{')
                    i = skipKey(text, i); // the first member's key
                continue;
            }
        } else if (first == '"') {
            i = skipString(text, i);
        } else {
            i = skipScalar(text, i);
        }
        // After a value: the next one of the list or object it stands in, or their end.
        for (;;) {
            // Returned before the blanks are skipped, so a span ends right at its value's last
            // byte; isNull compares the whole span and relies on that.
            if (open.empty())
                return i;
            const qsizetype at = skipBlanks(text, i);
            if (at >= text.size())
                throw BadText {};
            const char bracket = open.back();
            if (text[at] == (bracket == '{' ? '}' : ']')) {
                open.pop_back();
                i = at + 1;
                continue;
            }
            if (text[at] != ',')
                throw BadText {};
            // After a comma a value must follow: in "[1,]" the outer loop takes the "]" for the
            // start of a value, and skipScalar throws.
            i = skipBlanks(text, at + 1);
            if (bracket == '{')
                i = skipKey(text, i);
            break;
        }
    }
}

QJsonValue valueOf(QByteArrayView text)
{
    // Wrapped in a list so that a bare string, number or null can be parsed as a document as well.
    // This copies the text, so index() uses it for small fields and for values that are not the
    // expected object.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toByteArray() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw BadText {};
    return document.array().at(0);
}

QString keyOf(QByteArrayView quoted)
{
    const QByteArrayView inside = quoted.sliced(1, quoted.size() - 2);
    if (!inside.contains('\\'))
        return QString::fromUtf8(inside);
    return valueOf(quoted).toString();
}

// The members of the object that opens at `i`, each as its key and where its value stands; `end` is set past
// the object.
template<typename Member>
void walkObject(QByteArrayView text, qsizetype i, qsizetype &end, Member member)
{
    // `member` is called once a value has been checked, in the order of the text and again for a
    // repeated key; the callers here overwrite, so the last one counts.
    if (i >= text.size() || text[i] != '{')
        throw BadText {};
    i = skipBlanks(text, i + 1);
    if (i < text.size() && text[i] == '}') {
        end = i + 1;
        return;
    }
    for (;;) {
        if (i >= text.size() || text[i] != '"')
            throw BadText {};
        const qsizetype keyEnd = skipString(text, i);
        const QString key = keyOf(text.sliced(i, keyEnd - i));
        i = skipBlanks(text, keyEnd);
        if (i >= text.size() || text[i] != ':')
            throw BadText {};
        i = skipBlanks(text, i + 1);
        const qsizetype valueEnd = skipValue(text, i);
        member(key, SentBackup::Span {i, valueEnd});
        i = skipBlanks(text, valueEnd);
        if (i >= text.size())
            throw BadText {};
        if (text[i] == '}') {
            end = i + 1;
            return;
        }
        if (text[i] != ',')
            throw BadText {};
        i = skipBlanks(text, i + 1);
    }
}

} // namespace

std::shared_ptr<const SentBackup> SentBackup::read(QByteArray body, std::shared_ptr<QFile> file)
{
    std::shared_ptr<SentBackup> sent(new SentBackup());
    sent->m_bytes = std::move(body);
    // The view points into m_bytes, so it is set again whenever m_bytes is replaced, as below when
    // the file cannot be mapped.
    sent->m_text = sent->m_bytes;
    if (file) {
        sent->m_file = std::move(file);
        const qint64 size = sent->m_file->size();
        // An empty file is not mapped; it is read like one whose mapping failed and gives an empty
        // text.
        sent->m_mapped = size > 0 ? sent->m_file->map(0, size) : nullptr;
        if (sent->m_mapped) {
            sent->m_text = QByteArrayView(reinterpret_cast<const char *>(sent->m_mapped), size);
        } else {
            sent->m_file->seek(0);
            sent->m_bytes = sent->m_file->readAll();
            sent->m_text = sent->m_bytes;
        }
    }
    sent->index();
    return sent;
}

SentBackup::~SentBackup()
{
    // Runs before the members are destroyed, so m_file is still there to unmap from.
    if (m_mapped)
        m_file->unmap(m_mapped);
}

void SentBackup::index()
{
    const QByteArrayView text = m_text;
    qsizetype i = skipBlanks(text, 0);
    if (i >= text.size())
        return; // no body: no backup
    if (text[i] != '{') {
        // JSON, but not an object.
        valueOf(text);
        return;
    }
    std::optional<Span> backup;
    qsizetype end = 0;
    walkObject(text, i, end, [&](const QString &key, Span value) {
        if (key == QLatin1String("backup"))
            backup = value;
        // "backup" is kept here like any other member. An import's body has none and returns
        // below, but its list can still be found through member().
        m_members.insert(key, value);
    });
    if (skipBlanks(text, end) != text.size())
        throw BadText {};
    if (!backup || text[backup->begin] != '{') {
        if (backup)
            valueOf(text.sliced(backup->begin, backup->end - backup->begin));
        return;
    }
    m_isObject = true;
    std::optional<Span> tables, collections;
    walkObject(text, backup->begin, end, [&](const QString &key, Span value) {
        if (key == QLatin1String("tables"))
            tables = value;
        else if (key == QLatin1String("collections"))
            collections = value;
        else if (key == QLatin1String("format") || key == QLatin1String("version")
                 || key == QLatin1String("createdAt") || key == QLatin1String("firm"))
            m_head.insert(key, valueOf(text.sliced(value.begin, value.end - value.begin)));
    });
    // "collections" in files written before the rename.
    const std::optional<Span> chosen = tables ? tables : collections;
    // "tables" is chosen wherever it stands, and when it is not an object "collections" is not
    // tried instead.
    if (!chosen || text[chosen->begin] != '{')
        return;
    m_hasTables = true;
    walkObject(text, chosen->begin, end,
               [&](const QString &key, Span value) { m_tables.insert(key, value); });
}

std::optional<SentBackup::Span> SentBackup::member(const QString &name) const
{
    const auto it = m_members.constFind(name);
    if (it == m_members.cend())
        return std::nullopt;
    return *it;
}

std::optional<SentBackup::Span> SentBackup::table(const QString &name) const
{
    const auto it = m_tables.constFind(name);
    if (it == m_tables.cend())
        return std::nullopt;
    return *it;
}

bool SentBackup::isList(const Span &span) const
{
    return m_text[span.begin] == '[';
}

bool SentBackup::isNull(const Span &span) const
{
    return m_text.sliced(span.begin, span.end - span.begin) == QByteArrayView("null");
}

void SentBackup::release() const
{
    release(0, m_text.size());
}

void SentBackup::release(qsizetype begin, qsizetype end) const
{
    // The mapped pages are the file's own: let go of, they are read from it again when wanted. Only whole
    // pages inside the part go.
    if (!m_mapped)
        return;
    // The start is rounded up and the end down. With pages of 4096 bytes, 5000 to 13000 lets go of
    // 8192 to 12288 only, as the pages at the edges also hold text outside the part. The end of
    // the text is kept as it is, since no other part shares its last page.
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const qsizetype first = (begin + page - 1) / page * page;
    const qsizetype last = end == m_text.size() ? end : end / page * page;
    if (last > first)
        madvise(m_mapped + first, static_cast<size_t>(last - first), MADV_DONTNEED);
}

std::optional<QByteArrayView> SentBackup::Records::next()
{
    qsizetype i = skipBlanks(m_text, m_at);
    // The list's span ends past its "]", so reaching that end means the bracket was not met where
    // it was due.
    if (i >= m_list.end)
        throw BadText {};
    if (m_text[i] == ']') {
        // Staying at the "]" makes every further call answer none until rewind().
        m_at = i;
        return std::nullopt;
    }
    // Only the first record has no comma before it. In [{"a":1}, 2] from offset 0, m_at starts at
    // 1, the first record ends at 8, and the next call passes the comma there and the blank to
    // read from 10.
    if (m_at != m_list.begin + 1) {
        if (m_text[i] != ',')
            throw BadText {};
        i = skipBlanks(m_text, i + 1);
    }
    const qsizetype end = skipValue(m_text, i);
    if (end >= m_list.end)
        throw BadText {};
    m_at = end;
    return m_text.sliced(i, end - i);
}

std::optional<QJsonObject> recordOf(QByteArrayView text)
{
    // The parser reads the record's bytes where they stand, without a copy, so the text must stay
    // in place during this call.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError)
        throw BadText {};
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace orvane::devserver
