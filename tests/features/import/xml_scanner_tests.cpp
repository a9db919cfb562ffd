/*
 * Feeds XML to XmlScanner in pieces and compares the events it reports with those of the uncut
 * document. Recorder turns the callbacks into a flat list, and scan plays the caller's part: it
 * carries unused bytes over to the next feed and ends with finish. The lookup of a single
 * attribute in a tag's raw attribute text is tested on its own.
 */
#include "core/api_exception.h"
#include "features/import/xml_scanner.h"

#include <QList>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Writes down what the scanner reports, one entry per element event, with the text between them joined.
class Recorder : public XmlScanner::Handler
{
public:
    QList<QByteArray> events;

    void startElement(QByteArrayView name, QByteArrayView attributes) override
    {
        // Pending text is written out first, so that it stands before the tag that ended it. The
        // views are copied because they own no bytes, and the buffer fed to the scanner changes
        // between calls.
        flush();
        events.append("<" + name.toByteArray() + "|" + attributes.toByteArray() + ">");
    }
    void endElement() override
    {
        flush();
        events.append("</>");
    }
    bool wantsText() const override { return true; }
    // One run of text may arrive in several pieces, depending on where the input was cut. Joining
    // them here keeps the list of events the same for every cut.
    void text(QByteArrayView piece) override { m_text += piece.toByteArray(); }
    void flush()
    {
        if (!m_text.isEmpty())
            events.append("text:" + m_text);
        m_text.clear();
    }

private:
    QByteArray m_text;
};

// Feeds the pieces as a part's reader does: what a call leaves unused comes again before the next piece.
QList<QByteArray> scan(const QList<QByteArray> &pieces)
{
    Recorder recorder;
    XmlScanner scanner(recorder);
    QByteArray pending;
    for (const QByteArray &piece : pieces) {
        pending += piece;
        // feed returns how many bytes it used. The rest, such as half a tag, stays at the front of
        // pending and is offered again with the next piece.
        pending.remove(0, scanner.feed(pending));
    }
    // The scanner is told how many bytes were left over at the end of the input.
    scanner.finish(pending.size());
    recorder.flush();
    return recorder.events;
}

TEST(XmlScanner, ReportsTheSameWhereverTheBytesAreCut)
{
    // Each part is a trap for a cut or a careless search: a ">" inside a quoted value, a comment
    // holding "--", a CDATA section whose content ends in "]]", a processing instruction that
    // looks like a tag, and a two-byte letter.
    const QByteArray document = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- a -- comment -->"
                                "<w x='a>b' y=\"&amp;\"><row><c r=\"A1\"/>"
                                "<v>A &amp; B&#x263A;&#65;\r\nC\rD&lt;</v><t><![CDATA[<b>]]]]></t>"
                                "<?pi <c>?><t>Caf\xC3\xA9</t></row></w>\r\n";
    const QList<QByteArray> whole = scan({document});
    // Attributes are reported raw, with their leading space and "&amp;" untouched, while text is
    // decoded and both CR LF and a lone CR become LF. A self-closing tag gives a start and an end.
    // The literal is split after \xBA because the A that follows would be read as another hex
    // digit.
    const QList<QByteArray> expected {"<w| x='a>b' y=\"&amp;\">",
                                      "<row|>",
                                      "<c| r=\"A1\">",
                                      "</>",
                                      "<v|>",
                                      "text:A & B\xE2\x98\xBA"
                                      "A\nC\nD<",
                                      "</>",
                                      "<t|>",
                                      "text:<b>]]",
                                      "</>",
                                      "<t|>",
                                      "text:Caf\xC3\xA9",
                                      "</>",
                                      "</>",
                                      "</>"};
    EXPECT_EQ(whole, expected);
    // The bounds include 0 and the full size, so an empty first piece and an empty last one are
    // tried too.
    for (qsizetype cut = 0; cut <= document.size(); ++cut)
        EXPECT_EQ(scan({document.left(cut), document.mid(cut)}), whole) << "cut at " << cut;
    QList<QByteArray> bytes;
    for (const char c : document)
        bytes.append(QByteArray(1, c));
    EXPECT_EQ(scan(bytes), whole);
}

TEST(XmlScanner, FindsAttributesByTheirWrittenName)
{
    QByteArray scratch;
    // The prefix is part of the name, so "t" must pass over the earlier "x:t" and find "a&amp;b",
    // which is returned decoded. An empty value is still present, unlike "s", which occurs only as
    // a value.
    const QByteArray attributes = " r=\"B7\"  x:t = 's' t=\"a&amp;b\" empty=''";
    EXPECT_EQ(XmlScanner::attribute(attributes, "r", scratch), QByteArrayView("B7"));
    EXPECT_EQ(XmlScanner::attribute(attributes, "t", scratch), QByteArrayView("a&b"));
    EXPECT_EQ(XmlScanner::attribute(attributes, "x:t", scratch), QByteArrayView("s"));
    EXPECT_EQ(XmlScanner::attribute(attributes, "empty", scratch), QByteArrayView(""));
    EXPECT_FALSE(XmlScanner::attribute(attributes, "s", scratch).has_value());
    // None of these contains "t", so the error comes from the malformed text passed on the way: no
    // value, no quotes, no closing quote, no name.
    for (const char *broken : {" r", " r=B7", " r=\"B7", " =\"x\""})
        EXPECT_THROW(XmlScanner::attribute(broken, "t", scratch), FormatError) << broken;
}

} // namespace
} // namespace orvane
