#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

#include <optional>

namespace orvane {

// A forward-only reader for the plain XML of a workbook's big parts, fed the bytes as they inflate: start
// tags with their attributes left raw, end tags, and text with its references resolved (CDATA is text too).
// Comments and processing instructions are skipped. The bytes are taken as UTF-8 whatever a declaration says.
// Refused, each with a FormatError: a document type (so no entity of the file's own is ever expanded), an
// unknown reference, an end tag that does not close the open element, a document that stops early or goes
// on after its root, elements nested deeper than kMaxDepth, and one tag longer than kMaxTagBytes.
class XmlScanner
{
public:
    static constexpr int kMaxDepth = 512;
    static constexpr qsizetype kMaxTagBytes = 1024 * 1024;

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // `name` as written, prefix included; a tag closed with "/>" is followed by its endElement.
        virtual void startElement(QByteArrayView name, QByteArrayView attributes) = 0;
        virtual void endElement() = 0;
        // Whether the open element's text is wanted; text that is not is skipped unread.
        virtual bool wantsText() const = 0;
        // A piece of the open element's text; one text may come in several pieces.
        virtual void text(QByteArrayView piece) = 0;
    };

    explicit XmlScanner(Handler &handler);

    // Reads what it can of `data` and returns how many bytes it used: the rest (an unfinished tag, reference
    // or end marker) must be given again at the start of the next call, with more bytes after it.
    qsizetype feed(QByteArrayView data);
    // After the last bytes, with the count the last feed left unused: throws unless the document is whole.
    void finish(qsizetype unused) const;

    // The value of the attribute written `name` (prefix included) among a start tag's raw attributes, its
    // references resolved into `scratch` when it has any; none when absent.
    static std::optional<QByteArrayView> attribute(QByteArrayView attributes, QByteArrayView name,
                                                   QByteArray &scratch);

private:
    enum class State { Content, Comment, Cdata };

    const char *startTag(const char *p, const char *end);
    const char *endTag(const char *p, const char *end);
    void text(const char *from, const char *to);

    Handler &m_handler;
    State m_state = State::Content;
    bool m_started = false;
    bool m_rootSeen = false;
    QByteArray m_names; // the open elements' names back to back
    QVarLengthArray<qsizetype, 32> m_nameStarts;
    QByteArray m_decoded;
};

} // namespace orvane
