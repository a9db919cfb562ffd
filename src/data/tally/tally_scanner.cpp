/*
 * Turns XML that arrives in pieces into finished record subtrees and one final verdict. Text is
 * cut into slices, joined with what the last slice held back, cleaned, and given to the Qt stream
 * reader, whose tokens are then drained into the element and character handlers. Those handlers
 * build the open record and, independently of it, collect the texts that may signal an error. Once
 * the failed flag is set no more text is parsed. The caller adds all text first and then calls
 * finish once, which flushes the held-back tail and throws if the answer was bad.
 */
#include "data/tally/tally_scanner.h"

#include "data/tally/tally_exception.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr qsizetype kMaxRootText = 1 << 20; // a RESPONSE root's text kept for the message
constexpr qsizetype kParseSlice = 8 * 1024; // characters cleaned and parsed at a time

// Accepts ASCII digits only, whereas QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The length of a control-character reference starting at `at` ("&#4;", "&#31;"), or 0.
qsizetype controlReferenceAt(QStringView text, qsizetype at)
{
    // The caller has already found the ampersand at `at`. The shortest reference, "&#4;", needs
    // four characters.
    const qsizetype left = text.size() - at;
    if (left < 4 || text[at + 1] != u'#' || !isDigit(text[at + 2]))
        return 0;
    const int first = text[at + 2].unicode() - u'0';
    // A single digit up to 8 is removed. "&#9;" is a tab and stays.
    if (text[at + 3] == u';')
        return first <= 8 ? 4 : 0;
    if (left < 5 || first == 0 || !isDigit(text[at + 3]) || text[at + 4] != u';')
        return 0;
    const int value = first * 10 + (text[at + 3].unicode() - u'0');
    // Two digits give 10 to 99 here. 10 and 13 are line feed and carriage return and stay; "&#31;"
    // returns its length, 5.
    return (value >= 11 && value <= 31 && value != 13) ? 5 : 0;
}

// Whether the text from `at` to its end could still grow into a control-character reference.
bool couldBeReference(QStringView rest)
{
    // The longest removable reference has five characters, so with five at hand controlReferenceAt
    // can already decide. "&", "&#" and "&#12" may still grow into one; "&am" and "&#4;" may not.
    if (rest.size() >= 5)
        return false;
    if (rest.size() >= 2 && rest[1] != u'#')
        return false;
    for (qsizetype i = 2; i < rest.size(); ++i) {
        if (!isDigit(rest[i]))
            return false;
    }
    return true;
}

QString cleaned(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Marks the start of the run not yet copied, so clean stretches are appended whole. For
    // "a&#4;b" the match at 1 appends "a", moves i to 4 and this to 5, and the final append adds
    // "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            if (const qsizetype length = controlReferenceAt(text, i)) {
                out.append(text.mid(from, i - from));
                i += length - 1;
                from = i + 1;
            }
        } else if (c == QChar(0xFEFF)) {
            out.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    out.append(text.mid(from));
    return out;
}

} // namespace

QString cleanTallyText(QStringView text)
{
    return cleaned(text);
}

TallyScanner::TallyScanner(QStringList recordTags, RecordHandler onRecord)
    : m_recordTags(std::move(recordTags))
    , m_onRecord(std::move(onRecord))
    , m_xml(std::make_unique<QXmlStreamReader>())
{ }

// Defined here because the header only forward-declares QXmlStreamReader, and unique_ptr needs the
// complete type to delete it.
TallyScanner::~TallyScanner() = default;

void TallyScanner::add(QStringView text)
{
    // A slice at a time: what is cleaned and handed to the parser (which keeps its own copy, as UTF-8 and
    // again decoded) stays small however big the piece is.
    while (!m_failed && !text.isEmpty()) {
        const qsizetype take = std::min(text.size(), kParseSlice);
        addSlice(text.first(take));
        text = text.sliced(take);
    }
}

void TallyScanner::addSlice(QStringView text)
{
    // Declared outside the block because `text` becomes a view into it and is used until the end
    // of the method.
    QString joined;
    if (!m_tail.isEmpty()) {
        joined = std::exchange(m_tail, {}) + text;
        text = joined;
    }
    // Hold back a possible reference cut at the end of the slice, and half of a surrogate pair.
    const qsizetype last = std::max<qsizetype>(0, text.size() - 4);
    // An unfinished reference is at most four characters long, so only the last four are searched.
    // A slice ending in "&#1" keeps that back; if the next begins with "2;", the joined "&#12;" is
    // recognised and removed.
    const qsizetype amp = text.sliced(last).lastIndexOf(u'&');
    if (amp >= 0 && couldBeReference(text.sliced(last + amp))) {
        m_tail = text.sliced(last + amp).toString();
        text = text.first(last + amp);
    }
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        // Prepended, because the tail may already hold a reference that came after this character.
        m_tail.prepend(text.back());
        text.chop(1);
    }
    feed(cleaned(text));
}

void TallyScanner::feed(QString text)
{
    if (text.isEmpty())
        return;
    m_xml->addData(text);
    pump();
}

void TallyScanner::pump()
{
    while (!m_failed) {
        const QXmlStreamReader::TokenType token = m_xml->readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            characters(m_xml->text());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            m_failed = true; // declarations and entities are refused, never expanded
            break;
        case QXmlStreamReader::Invalid:
            // Running out of data shows up as a premature end, from which readNext resumes after
            // the next addData. Any other error is final.
            if (m_xml->error() != QXmlStreamReader::Error::PrematureEndOfDocumentError)
                m_failed = true;
            return; // waits for more text
        case QXmlStreamReader::EndDocument:
            return;
        default:
            break;
        }
    }
}

void TallyScanner::startElement()
{
    const QStringView name = m_xml->name();
    // The depth is tested before it is raised, so zero means this element is the root.
    if (m_depth == 0) {
        m_sawRoot = true;
        m_rootIsResponse = name == u"RESPONSE"_s;
    }
    ++m_depth;
    // Counts the nesting inside the error element, so its text is collected until the outer tag
    // closes. The optional stays set afterwards, which keeps a second LINEERROR from replacing the
    // first.
    if (m_lineErrorDepth > 0)
        ++m_lineErrorDepth;
    else if (!m_lineError && name == u"LINEERROR"_s) {
        m_lineError.emplace();
        m_lineErrorDepth = 1;
    }
    if (m_errorMessageDepth > 0)
        ++m_errorMessageDepth;
    else if (!m_errorMessage && name == u"ERRORMSG"_s) {
        m_errorMessage.emplace();
        m_errorMessageDepth = 1;
    }

    TallyNode *parent = m_open.empty() ? nullptr : m_open.back();
    // A record tag matters only outside a record; inside one, every element becomes a child,
    // whatever its name.
    if (!parent && !m_recordTags.contains(name))
        return;
    TallyNode node;
    node.name = name.toString();
    const QXmlStreamAttributes attributes = m_xml->attributes();
    for (const QXmlStreamAttribute &attribute : attributes)
        node.attributes.append({attribute.name().toString(), attribute.value().toString()});
    if (!parent) {
        m_record = std::make_unique<TallyNode>(std::move(node));
        m_open.push_back(m_record.get());
    } else {
        // Adding a child may move its siblings in memory, but those have all ended and left
        // m_open, so the pointers there stay valid.
        parent->children.push_back(std::move(node));
        m_open.push_back(&parent->children.back());
    }
}

void TallyScanner::endElement()
{
    --m_depth;
    if (m_lineErrorDepth > 0)
        --m_lineErrorDepth;
    if (m_errorMessageDepth > 0)
        --m_errorMessageDepth;
    if (m_open.empty())
        return;
    m_open.pop_back();
    if (m_open.empty()) {
        // Taken out of the member first, so the record is freed even if the handler throws. The
        // handler's reference is valid only during the call.
        std::unique_ptr<TallyNode> record = std::move(m_record);
        if (m_onRecord)
            m_onRecord(*record);
    }
}

void TallyScanner::characters(QStringView text)
{
    if (m_lineErrorDepth > 0)
        m_lineError->append(text);
    if (m_errorMessageDepth > 0)
        m_errorMessage->append(text);
    // The size is checked before appending, so the last chunk may carry the text past the limit.
    if (m_rootIsResponse && m_rootText.size() < kMaxRootText)
        m_rootText.append(text);
    // Text goes to every open element, so an outer one also holds its descendants' text:
    // "<A>x<B>y</B></A>" gives A "xy" and B "y".
    for (TallyNode *node : m_open)
        node->text.append(text);
}

QString TallyScanner::xmlError() const
{
    if (m_failed && !m_xml->hasError())
        return u"a document type declaration is not allowed"_s;
    if (m_xml->hasError())
        return m_xml->errorString();
    return m_sawRoot ? QString() : u"the text holds no element"_s;
}

// Records have already reached the handler by the time this throws, so a caller should not rely on
// them until it returns.
void TallyScanner::finish()
{
    if (!m_tail.isEmpty())
        feed(std::exchange(m_tail, {}));
    // The reader is never told that the data is over, so even a complete document ends in this
    // state. The depth tells a finished root from a cut one.
    const bool premature =
        m_xml->hasError() && m_xml->error() == QXmlStreamReader::Error::PrematureEndOfDocumentError;
    if (!m_failed && !m_sawRoot && (premature || !m_xml->hasError()))
        throw TallyException(u"Tally sent an empty answer. Check that the port belongs to TallyPrime."_s);
    // Text that ended inside the root is cut short; after the root, more could only have been comments.
    if (m_failed || (m_xml->hasError() && !(premature && m_depth == 0)))
        throw TallyException(
            u"Tally sent something that is not XML. Check that the port belongs to TallyPrime."_s);
    // An error element that is blank after trimming does not count, so a blank LINEERROR gives way
    // to the ERRORMSG.
    QString error = m_lineError ? m_lineError->trimmed() : QString();
    if (error.isEmpty() && m_errorMessage)
        error = m_errorMessage->trimmed();
    if (!error.isEmpty())
        throw TallyException(u"Tally: "_s + error.replace(u'\n', u' '));
    if (m_rootIsResponse)
        throw TallyException(u"Tally: "_s + m_rootText.trimmed());
}

} // namespace orvane
