/*
 * Checks how Tally answers are decoded from bytes to text and how that text is parsed, both whole
 * and split into pieces. Two tables of cases drive decodeTally and parseTally, with error cases
 * compared by the exact message of the TallyException. The scanner tests feed a TallyScanner
 * directly, gather PARENT texts in its callback, and expect the same list wherever the input was
 * divided.
 */
#include "data/tally/tally_decoder.h"
#include "data/tally/tally_document.h"
#include "data/tally/tally_exception.h"
#include "data/tally/tally_readers.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Decoding
// ----------------------------------------------------------------------------------------------------

struct DecodeCase
{
    std::string name;
    QByteArray bytes;
    QString text;
};

// GoogleTest finds this overload through the argument's namespace, so a failing case is reported
// by its name and not as a dump of the struct's bytes.
void PrintTo(const DecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecodeTally : public testing::TestWithParam<DecodeCase>
{ };

TEST_P(DecodeTally, WholeAndInPieces)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(decodeTally(c.bytes), c.text);
    // Cut anywhere, the pieces decode to the same text.
    for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
        // A decoder carries state from one piece to the next, so each cut needs a fresh one. The
        // first and last cuts leave one piece empty, which must change nothing.
        TallyDecoder decoder;
        QString text = decoder.add(QByteArrayView(c.bytes).first(cut));
        text += decoder.add(QByteArrayView(c.bytes).sliced(cut));
        // The text from finish() counts too: a lone 0xFF might be the start of the FF FE mark, so
        // its meaning can depend on the input having ended.
        text += decoder.finish();
        EXPECT_EQ(text, c.text) << "cut at " << cut;
    }
}

// Cases with zero bytes pass an explicit length, because a QByteArray built from a plain literal
// stops at the first zero. UTF-16 is read low byte first: 3D D8 00 DE gives D83D DE00, the
// surrogate pair of U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTally,
    testing::Values(
        DecodeCase {"Utf16WithMark", QByteArray("\xFF\xFE<\0A\0", 6), u"<A"_s},
        DecodeCase {"Utf16WithoutMark", QByteArray("<\0A\0", 4), u"<A"_s},
        DecodeCase {"ZeroesElsewhereAreUtf8", QByteArray("<A\0\0", 4), QString::fromUtf8("<A\0\0", 4)},
        DecodeCase {"LoneFFIsAReplacement", QByteArray("\xFF"), QString(QChar(0xFFFD))},
        DecodeCase {"MarkAloneIsEmpty", QByteArray("\xFF\xFE"), QString()},
        DecodeCase {"OddLastByteDropped", QByteArray("\xFF\xFE<\0A", 5), u"<"_s},
        DecodeCase {"Utf8Rupee", QByteArray("\xE2\x82\xB9 5"), u"\u20B9 5"_s},
        DecodeCase {"Utf16Surrogates", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"_s}),
    [](const auto &info) { return info.param.name; });

// Parsing and Tally's errors
// ----------------------------------------------------------------------------------

struct ParseCase
{
    std::string name;
    QString text;
    QString error; // empty: parses
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseTally : public testing::TestWithParam<ParseCase>
{ };

const QString kNotXml = u"Tally sent something that is not XML. Check that the port belongs to TallyPrime."_s;
const QString kEmpty = u"Tally sent an empty answer. Check that the port belongs to TallyPrime."_s;

TEST_P(ParseTally, ErrorsInTheirOrder)
{
    const ParseCase &c = GetParam();
    try {
        parseTally(c.text);
        // Reached when nothing was thrown, so a case that expects an error fails here. A case that
        // expects none fails in the handler, where the message is compared with an empty string.
        EXPECT_TRUE(c.error.isEmpty()) << "expected " << c.error.toStdString();
    } catch (const TallyException &e) {
        EXPECT_EQ(e.message(), c.error);
    }
}

// Broken XML wins over any error element, then the first LINEERROR, then ERRORMSG. A blank first
// LINEERROR gives way to ERRORMSG even though a second LINEERROR holds text. Line feeds inside
// LINEERROR become blanks, while the text of a RESPONSE root keeps them and is trimmed at its
// ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTally,
    testing::Values(
        ParseCase {"Plain", u"<ENVELOPE><A>1</A></ENVELOPE>"_s, {}},
        ParseCase {"ControlReferenceRemoved", u"<E><NAME>Cash&#4;</NAME></E>"_s, {}},
        ParseCase {"NotXml", u"<E><A></E>"_s, kNotXml}, ParseCase {"HtmlPage", u"hello"_s, kNotXml},
        ParseCase {"EmptyBody", QString(), kEmpty},
        ParseCase {"OnlyDeclaration", u"<?xml version=\"1.0\"?>\n"_s, kEmpty},
        ParseCase {"CutShort", u"<E><A>1</A>"_s, kNotXml},
        ParseCase {"DtdRefused", u"<!DOCTYPE E [<!ENTITY x \"boom\">]><E>&x;</E>"_s, kNotXml},
        ParseCase {"LineErrorOnOneLine", u"<E><LINEERROR> No company\nopen </LINEERROR></E>"_s,
                   u"Tally: No company open"_s},
        ParseCase {"LineErrorBeforeErrorMsg",
                   u"<E><ERRORMSG>second</ERRORMSG><LINEERROR>first</LINEERROR></E>"_s, u"Tally: first"_s},
        ParseCase {"BlankLineErrorGivesWayToErrorMsg",
                   u"<E><LINEERROR>  </LINEERROR><LINEERROR>later</LINEERROR><ERRORMSG>msg</ERRORMSG></E>"_s,
                   u"Tally: msg"_s},
        ParseCase {"ResponseRootKeepsLineFeeds", u"<RESPONSE> Unknown\nRequest </RESPONSE>"_s,
                   u"Tally: Unknown\nRequest"_s},
        ParseCase {"ResponseRootWithLineError", u"<RESPONSE><LINEERROR>bad\nline</LINEERROR></RESPONSE>"_s,
                   u"Tally: bad line"_s},
        ParseCase {"NotXmlBeatsLineError", u"<E><LINEERROR>x</LINEERROR><F></E>"_s, kNotXml}),
    [](const auto &info) { return info.param.name; });

TEST(ParseTallyText, KeepsTabAndCarriageReturnReferencesAndDropsByteOrderMarks)
{
    const TallyDocument document =
        parseTally(u"\uFEFF<E><GROUP NAME=\"A&#9;B\"><PARENT>P&#13;&#31;&#1;</PARENT></GROUP></E>"_s);
    const TallyParents parents = parseParents(document, u"GROUP"_s);
    EXPECT_EQ(parents.value(u"A\tB"_s),
              u"P"_s); // &#13; kept, then trimmed away with the text; &#31; and &#1; gone
    // Here the carriage return stands between two letters, so trimming can't take it away and the
    // test shows that the reference itself survives.
    const TallyDocument inside =
        parseTally(u"<E><GROUP NAME=\"G\"><PARENT>a&#13;b&#0;</PARENT></GROUP></E>"_s);
    EXPECT_EQ(parseParents(inside, u"GROUP"_s).value(u"G"_s), u"a\rb"_s);
}

// The answer fed in any two pieces reads the same: a reference or a surrogate pair cut by the end of a piece
// is put back together.
TEST(TallyScannerPieces, CutAnywhereReadsTheSame)
{
    // The control reference goes, joining "Sun" and "dry"; the emoji after &#13; keeps the
    // carriage return from being trimmed. Cuts count UTF-16 units, so one of them falls between
    // the emoji's two halves.
    const QString text = u"<E><LEDGER NAME=\"X\"><PARENT>Sun&#4;dry&#13;\U0001F600</PARENT></LEDGER></E>"_s;
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        QStringList parents;
        TallyScanner scanner(
            {u"LEDGER"_s}, [&parents](const TallyNode &node) { parents.append(node.childText(u"PARENT")); });
        scanner.add(QStringView(text).left(cut));
        scanner.add(QStringView(text).mid(cut));
        scanner.finish();
        EXPECT_EQ(parents, QStringList {u"Sundry\r\U0001F600"_s}) << "cut at " << cut;
    }
}

// One big piece is parsed a slice at a time: a reference or a surrogate pair that a slice's end cuts is put
// back together too (slices of any power of two from 4,096 to 65,536 characters are met).
TEST(TallyScannerPieces, OneBigPieceReadsTheSameWhereverItsSlicesEnd)
{
    const QString head = u"<E><LEDGER NAME=\"X\"><PARENT>"_s;
    for (qsizetype slice = 4096; slice <= 65536; slice *= 2) {
        // `at` is where &#4; begins, and the emoji follows four units later. With a slice of 4,096
        // and `at` 4,091, the emoji's halves sit at 4,095 and 4,096, so the slice's end parts
        // them. The other positions move that end through both references.
        for (qsizetype at = slice - 7; at <= slice + 1; ++at) {
            const QString filler(at - head.size(), u'a');
            const QString text = head + filler + u"&#4;\U0001F600&#13;</PARENT></LEDGER></E>"_s;
            QStringList parents;
            TallyScanner scanner({u"LEDGER"_s}, [&parents](const TallyNode &node) {
                parents.append(node.childText(u"PARENT"));
            });
            scanner.add(text);
            scanner.finish();
            // The carriage return is the last character of the text here, so trimming removes it
            // and the expected value ends with the emoji.
            EXPECT_EQ(parents, QStringList {filler + u"\U0001F600"_s}) << "reference at " << at;
        }
    }
}

} // namespace
} // namespace orvane
