/*
 * Reads XML from byte pieces cut at any point and reports elements and text to a Handler. feed()
 * works through the bytes by state (content, comment or CDATA) and returns how many it used;
 * startTag and endTag give null when their ">" has not arrived, which leaves the tag for the next
 * call. m_names and m_nameStarts form the stack of open elements, against which end tags, depth
 * and the end of the root are checked. A handler that wants an attribute passes the raw attributes
 * it was given to attribute(). After the last feed(), finish() must be called, or a document cut
 * short goes unnoticed.
 */
#include "features/import/xml_scanner.h"

#include "core/api_exception.h"

#include <QString>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char *find(const char *from, const char *to, QByteArrayView what)
{
    if (to - from < what.size())
        return nullptr;
    return static_cast<const char *>(memmem(from, size_t(to - from), what.data(), size_t(what.size())));
}

// Always throws, so the code after a call can rely on the checked condition.
[[noreturn]] void malformed(const QString &message)
{
    throw FormatError(message);
}

// Expects a code that characterReference has let through. 0x20AC takes the three-byte branch and
// gives E2 82 AC.
void appendUtf8(char32_t code, QByteArray &out)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// "#65" or "#x41" as the character it stands for; only characters XML allows.
char32_t characterReference(QByteArrayView reference)
{
    const bool hex = reference.size() > 1 && reference[1] == 'x';
    const QByteArrayView digits = reference.sliced(hex ? 2 : 1);
    char32_t code = 0;
    // Eight digits at most keep `code` within 32 bits, FFFFFFFF being the largest. A bare "#" has
    // no digits and is refused.
    bool ok = !digits.isEmpty() && digits.size() <= 8;
    for (qsizetype i = 0; ok && i < digits.size(); ++i) {
        const char c = digits[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        ok = digit >= 0;
        code = code * (hex ? 16 : 10) + char32_t(std::max(digit, 0));
    }
    // Leaves out zero, the control characters below 0x20 other than tab, line feed and carriage
    // return, and the surrogates D800 to DFFF, which have no valid UTF-8 form.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!ok || !allowed)
        malformed(u"Invalid character reference."_s);
    return code;
}

// Appends `text` to `out` with its references resolved and its line ends made "\n".
void resolve(QByteArrayView text, QByteArray &out)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        const char c = *p;
        // "\r\n" counts as one line end. feed() holds back a "\r" that ends its bytes, since a
        // pair split between two calls would come out as two line ends.
        if (c == '\r') {
            out.append('\n');
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&') {
            out.append(c);
            ++p;
            continue;
        }
        // The semicolon must lie within 32 bytes counted from the "&"; feed() uses the same limit
        // when it waits for one.
        const char *semicolon =
            static_cast<const char *>(memchr(p, ';', size_t(std::min<qsizetype>(end - p, 32))));
        if (!semicolon)
            malformed(u"A reference in the document is not closed."_s);
        const QByteArrayView name(p + 1, semicolon - p - 1);
        if (name == "lt")
            out.append('<');
        else if (name == "gt")
            out.append('>');
        else if (name == "amp")
            out.append('&');
        else if (name == "quot")
            out.append('"');
        else if (name == "apos")
            out.append('\'');
        else if (name.startsWith('#'))
            appendUtf8(characterReference(name), out);
        else
            malformed(u"Entity '"_s + QString::fromUtf8(name) + u"' not declared."_s);
        // What was resolved is not read again, so "&amp;lt;" gives the text "&lt;" and not "<".
        p = semicolon + 1;
    }
}

bool needsResolving(QByteArrayView text)
{
    return memchr(text.data(), '&', size_t(text.size())) || memchr(text.data(), '\r', size_t(text.size()));
}

} // namespace

XmlScanner::XmlScanner(Handler &handler)
    : m_handler(handler)
{ }

qsizetype XmlScanner::feed(QByteArrayView data)
{
    const char *const begin = data.data();
    const char *const end = begin + data.size();
    const char *p = begin;
    if (!m_started) {
        // Three bytes are needed to tell a byte order mark. A shorter document is handed back
        // whole each time, and finish() then refuses it for its unused bytes.
        if (data.size() < 3)
            return 0;
        m_started = true;
        const uchar first = uchar(begin[0]);
        const uchar second = uchar(begin[1]);
        if ((first == 0xFE && second == 0xFF) || (first == 0xFF && second == 0xFE))
            malformed(u"That does not look like an Excel (.xlsx) file."_s); // UTF-16: never written so
        if (first == 0xEF && second == 0xBB && uchar(begin[2]) == 0xBF)
            p += 3;
    }
    while (p < end) {
        if (m_state == State::Comment) {
            const char *close = find(p, end, "-->");
            // The last two bytes may be the start of "-->", so they are handed back. The max keeps
            // the result from falling before `p` when a single byte is left.
            if (!close)
                return std::max(p, end - 2) - begin;
            p = close + 3;
            m_state = State::Content;
            continue;
        }
        if (m_state == State::Cdata) {
            const char *close = find(p, end, "]]>");
            const char *to = close ? close : std::max(p, end - 2);
            // Passed on without resolve(), because "&" is an ordinary character inside CDATA.
            // Bytes held back for a split "]]>" are not sent yet, so none is sent twice.
            if (to > p && !m_nameStarts.isEmpty() && m_handler.wantsText())
                m_handler.text(QByteArrayView(p, to - p));
            if (!close)
                return to - begin;
            p = close + 3;
            m_state = State::Content;
            continue;
        }
        const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
        const char *textEnd = lt ? lt : end;
        if (!lt && !m_nameStarts.isEmpty()) {
            // The bytes may stop inside a reference or between "\r" and "\n": keep those for the next call.
            const char *amp = static_cast<const char *>(memrchr(p, '&', size_t(end - p)));
            if (amp && !memchr(amp, ';', size_t(end - amp))) {
                // Without this limit the caller would carry an unclosed reference from call to
                // call, with ever more bytes behind it.
                if (end - amp > 32)
                    malformed(u"A reference in the document is not closed."_s);
                textEnd = amp;
            } else if (end[-1] == '\r') {
                textEnd = end - 1;
            }
        }
        if (textEnd > p) {
            text(p, textEnd);
            p = textEnd;
        }
        if (!lt)
            return p - begin;
        if (end - p < 2)
            return p - begin;
        const char *next = nullptr;
        if (p[1] == '/') {
            next = endTag(p, end);
        } else if (p[1] == '?') {
            // The search starts after "<?", so that the question mark of "<?>" is not taken for
            // the closing one.
            const char *close = find(p + 2, end, "?>");
            next = close ? close + 2 : nullptr;
        } else if (p[1] == '!') {
            const QByteArrayView rest(p, end - p);
            if (rest.startsWith("<!--")) {
                // From here the comment is skipped piece by piece, so its length is not bound by
                // kMaxTagBytes. Stepping over all four characters keeps the dashes of "<!-->" from
                // counting as its end.
                m_state = State::Comment;
                p += 4;
                continue;
            }
            if (rest.startsWith("<![CDATA[")) {
                m_state = State::Cdata;
                p += 9;
                continue;
            }
            // "<!DOCTYPE" and "<![CDATA[" are both nine bytes long; with fewer at hand the markup
            // cannot be told apart yet.
            if (rest.size() < 9)
                return p - begin;
            if (rest.startsWith("<!DOCTYPE"))
                malformed(u"The file declares its own document type, which cannot be imported."_s);
            malformed(u"Unexpected markup in the document."_s);
        } else {
            next = startTag(p, end);
        }
        if (!next) {
            // An unfinished tag is scanned again from its "<" on the next call, so this also
            // bounds what the caller must keep and what is read again.
            if (end - p > kMaxTagBytes)
                malformed(u"That file is too large to import."_s);
            return p - begin;
        }
        p = next;
    }
    return p - begin;
}

void XmlScanner::finish(qsizetype unused) const
{
    // Refuses left-over bytes, an open comment or CDATA section, an open element, and input in
    // which no element ever came.
    if (unused > 0 || m_state != State::Content || !m_nameStarts.isEmpty() || !m_rootSeen)
        malformed(u"Premature end of document."_s);
}

const char *XmlScanner::startTag(const char *p, const char *end)
{
    const char *close = p + 1;
    char quote = 0;
    // Quotes are followed because ">" may stand inside a value: in <a t="x>y"> the second ">" ends
    // the tag.
    for (; close < end; ++close) {
        const char c = *close;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (close == end)
        return nullptr;
    const char *nameEnd = p + 1;
    while (nameEnd < close && !isSpace(*nameEnd) && *nameEnd != '/')
        ++nameEnd;
    if (nameEnd == p + 1)
        malformed(u"Invalid XML name."_s);
    if (m_nameStarts.isEmpty() && m_rootSeen)
        malformed(u"Extra content at end of document."_s);
    if (m_nameStarts.size() >= kMaxDepth)
        malformed(u"The document nests its elements too deeply."_s);
    m_rootSeen = true;
    const bool selfClosing = close[-1] == '/' && close - 1 >= nameEnd;
    const QByteArrayView name(p + 1, nameEnd - p - 1);
    // The stack holds where each name starts: with "row" and "c" open, m_names is "rowc" and the
    // starts are 0 and 3. Cutting m_names at the last start closes the innermost element.
    m_nameStarts.append(m_names.size());
    m_names.append(name);
    // Both views point into the bytes given to feed(), so a handler must copy what it keeps. The
    // slash of a self-closing tag is not part of the attributes.
    m_handler.startElement(name, QByteArrayView(nameEnd, (selfClosing ? close - 1 : close) - nameEnd));
    if (selfClosing) {
        m_names.truncate(m_nameStarts.last());
        m_nameStarts.removeLast();
        m_handler.endElement();
    }
    return close + 1;
}

const char *XmlScanner::endTag(const char *p, const char *end)
{
    const char *close = static_cast<const char *>(memchr(p, '>', size_t(end - p)));
    if (!close)
        return nullptr;
    const QByteArrayView name = QByteArrayView(p + 2, close - p - 2).trimmed();
    if (m_nameStarts.isEmpty() || QByteArrayView(m_names).sliced(m_nameStarts.last()) != name)
        malformed(u"Opening and ending tag mismatch."_s);
    m_names.truncate(m_nameStarts.last());
    m_nameStarts.removeLast();
    m_handler.endElement();
    return close + 1;
}

void XmlScanner::text(const char *from, const char *to)
{
    const QByteArrayView raw(from, to - from);
    // Text outside the root, such as the line end after the declaration, is passed over.
    if (m_nameStarts.isEmpty() || !m_handler.wantsText())
        return;
    if (!needsResolving(raw)) {
        m_handler.text(raw);
        return;
    }
    // resize(0) keeps the buffer's memory for the next text. The piece handed out is overwritten
    // by that text.
    m_decoded.resize(0);
    resolve(raw, m_decoded);
    m_handler.text(m_decoded);
}

// The result points into `attributes` or into `scratch`, so a second call with the same `scratch`
// can overwrite the value of the first. Attributes ahead of the match are checked for their form;
// those after it are not looked at.
std::optional<QByteArrayView> XmlScanner::attribute(QByteArrayView attributes, QByteArrayView name,
                                                    QByteArray &scratch)
{
    const char *p = attributes.data();
    const char *const end = p + attributes.size();
    while (true) {
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end)
            return std::nullopt;
        const char *nameStart = p;
        while (p < end && *p != '=' && !isSpace(*p))
            ++p;
        const QByteArrayView written(nameStart, p - nameStart);
        while (p < end && isSpace(*p))
            ++p;
        if (written.isEmpty() || p >= end || *p != '=')
            malformed(u"A tag's attributes are malformed."_s);
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\''))
            malformed(u"A tag's attributes are malformed."_s);
        const char quote = *p++;
        const char *close = static_cast<const char *>(memchr(p, quote, size_t(end - p)));
        if (!close)
            malformed(u"A tag's attributes are malformed."_s);
        const QByteArrayView value(p, close - p);
        p = close + 1;
        if (written != name)
            continue;
        if (!memchr(value.data(), '&', size_t(value.size())))
            return value;
        scratch.resize(0);
        resolve(value, scratch);
        return QByteArrayView(scratch);
    }
}

} // namespace orvane
