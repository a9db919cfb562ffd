/*
 * Pins down the byte stream that EscPos builds for a receipt printer, from the opening commands
 * through text, wrapping and two-sided lines to QR codes and raster images. Expected streams are
 * spelled as decimal byte values, and body() drops the opening commands so that a case compares
 * just what the call under test appended. The number of bytes dropped must fit the code page: 2
 * for ascii, which sends a bare initialise command. kTextOn and kTextOff frame a plain printed
 * line, so changing the order or number of style commands in EscPos shifts the expectations of
 * several tests at once.
 */
#include "features/printing/thermal/esc_pos.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Takes ints so that values above 127 can be listed without narrowing errors. The cast through
// quint8 keeps the low eight bits, so 250 becomes byte 0xfa whether or not char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(quint8(v)));
    return out;
}

// The stream after the opening commands.
QByteArray body(const EscPos &p, qsizetype head)
{
    return p.toBytes().mid(head);
}

// Left alignment, bold off and normal size, sent before the text even when nothing is styled.
const QByteArray kTextOn = bytes({27, 97, 0, 27, 69, 0, 29, 33, 0});
// The resets come in the reverse order of kTextOn: size, bold, then alignment. They follow the
// newline of the line they close.
const QByteArray kTextOff = bytes({29, 33, 0, 27, 69, 0, 27, 97, 0});

TEST(EscPos, OpensWithInitialiseAndTheCharacterTable)
{
    // ESC t selects a character table and follows ESC @, which would reset it. The names ascii and
    // latin9 are expected to send no table command, so the printer stays on its default table.
    const struct
    {
        QString page;
        QByteArray head;
    } cases[] = {{u"ascii"_s, bytes({27, 64})},
                 {u"cp437"_s, bytes({27, 64, 27, 116, 0})},
                 {u"cp858"_s, bytes({27, 64, 27, 116, 19})},
                 {u"cp1252"_s, bytes({27, 64, 27, 116, 16})},
                 {u"latin9"_s, bytes({27, 64})}};
    for (const auto &c : cases)
        EXPECT_EQ(EscPos(c.page, 32).toBytes(), c.head) << c.page.toStdString();
}

TEST(EscPos, FixedCommands)
{
    const struct
    {
        const char *name;
        // A pointer to member lets the commands that take no arguments share one loop.
        void (EscPos::*op)();
        QByteArray out;
    } cases[] = {
        {"feed", &EscPos::feed, bytes({27, 100, 4})},
        {"cut", &EscPos::cut, bytes({29, 86, 66, 0})},
        {"drawer", &EscPos::drawer, bytes({27, 112, 0, 25, 250, 27, 112, 1, 25, 250})},
        {"rule", &EscPos::rule, kTextOn + "--------\n" + kTextOff},
    };
    for (const auto &c : cases) {
        // Eight columns make the rule exactly eight dashes long, and the ascii page makes the head
        // 2 bytes.
        EscPos p(u"ascii"_s, 8);
        (p.*c.op)();
        EXPECT_EQ(body(p, 2), c.out) << c.name;
    }
}

TEST(EscPos, TextStylesWrapTheLinesAndResetAfter)
{
    EscPos p(u"ascii"_s, 32);
    p.text(u"Hi"_s, true, true, true);
    // 17 is 0x11, which sets double width in the high half of the size byte and double height in
    // the low half.
    EXPECT_EQ(body(p, 2), bytes({27, 97, 1, 27, 69, 1, 29, 33, 17}) + "Hi\n" + kTextOff);
    EscPos empty(u"ascii"_s, 32);
    // Empty text still prints one blank line inside the full style frame, so it can be used as a
    // spacer.
    empty.text(QString());
    EXPECT_EQ(body(empty, 2), kTextOn + "\n" + kTextOff);
}

TEST(EscPos, FoldsEachCharacterToTheCodePage)
{
    // Byte printed for one character, per code page.
    const struct
    {
        QString in;
        // An expected value may be longer than one byte, as ₹ becomes the three characters "Rs.".
        // A character the page lacks falls back to a look-alike where one is listed, such as x for
        // ×, and otherwise to a question mark.
        QByteArray ascii, cp437, cp858, cp1252;
    } cases[] = {
        {u"é"_s, "e", "\x82", "\x82", "\xe9"},
        {u"€"_s, "?", "?", "\xd5", "\x80"},
        {u"₹"_s, "Rs.", "Rs.", "Rs.", "Rs."},
        {u"×"_s, "x", "x", "\x9e", "\xd7"},
        {u"·"_s, "-", "-", "-", "\xb7"},
        {u"\t"_s, "?", "?", "?", "?"},
        {u"\r"_s, "?", "?", "?", "?"},
        {u"😀"_s, "?", "?", "?", "?"},
        {u"क"_s, "?", "?", "?", "?"},
        {u"\x1b\x1d"_s, "??", "??", "??", "??"}, // control bytes in a name never become commands
        {u"a\u00a0b"_s, "a b", "a b", "a b", "a b"},
    };
    const QString pages[] = {u"ascii"_s, u"cp437"_s, u"cp858"_s, u"cp1252"_s};
    for (const auto &c : cases) {
        // The order here must match pages, because the same index picks the page and its expected
        // bytes.
        const QByteArray expected[] = {c.ascii, c.cp437, c.cp858, c.cp1252};
        for (int i = 0; i < 4; ++i) {
            EscPos p(pages[i], 32);
            // Measured before any text is added, since the head is 2 bytes for ascii but 5 for the
            // pages that send a table command.
            const qsizetype head = p.toBytes().size();
            p.text(c.in);
            EXPECT_EQ(body(p, head), kTextOn + expected[i] + "\n" + kTextOff)
                << c.in.toStdString() << " in " << pages[i].toStdString();
        }
    }
    // The static form returns text instead of bytes and needs no printer stream. One mixed string
    // checks é, ₹ and the long dash together while digits and commas pass through.
    EXPECT_EQ(EscPos::ascii(u"Café ₹ 1,250.00 — Thank you"_s, QString()), u"Cafe Rs. 1,250.00 - Thank you"_s);
}

TEST(EscPos, WrapsWordsAndCutsLongOnes)
{
    // 70 has no even split at either width: 32 + 32 + 6, and four times 16 + 6, so the short last
    // piece is checked as well.
    const QString word(70, u'w');
    // Leading and doubled spaces survive when the line fits, which keeps indented item details in
    // place. The space at a break is dropped: "one two" fills exactly 7 columns and "three" starts
    // flush. A line of spaces alone becomes empty but still keeps its row.
    const struct
    {
        QString in;
        int width;
        QStringList out;
    } cases[] = {
        {word, 32, {QString(32, u'w'), QString(32, u'w'), QString(6, u'w')}},
        {word,
         16,
         {QString(16, u'w'), QString(16, u'w'), QString(16, u'w'), QString(16, u'w'), QString(6, u'w')}},
        {u"  2 pcs x 10"_s, 32, {u"  2 pcs x 10"_s}},
        {u"one two three"_s, 7, {u"one two"_s, u"three"_s}},
        {u"a  b"_s, 10, {u"a  b"_s}},
        {u"x\n   \ny"_s, 10, {u"x"_s, QString(), u"y"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscPos::wrap(c.in, c.width, QString()), c.out) << c.in.toStdString() << " at " << c.width;

    EscPos big(u"ascii"_s, 32);
    big.text(word, false, false, true);
    // Counting newline bytes is enough because no style command sent here contains the value 10.
    // The 70 characters take four full lines of 16 and one of 6.
    EXPECT_EQ(big.toBytes().count('\n'), 5); // 16 characters a line at double width
}

TEST(EscPos, PairsFillTheLineOrPutTheRightTextBelow)
{
    // The first case fits as 17 + 25 + 6 = 48. With 20 columns, an 18-character amount leaves no
    // room beside the left text, so it goes below, right-aligned behind 2 spaces. A 10-character
    // amount does leave room for "today", so the left text wraps and the amount shares its last
    // line: 5 + 5 + 10 = 20.
    const struct
    {
        QString left, right;
        int columns;
        QStringList lines;
    } cases[] = {
        {u"Item (Qty x Rate)"_s, u"Amount"_s, 48, {u"Item (Qty x Rate)"_s + QString(25, u' ') + u"Amount"_s}},
        {u"  2 x 10"_s, u"20"_s, 16, {u"  2 x 10      20"_s}},
        {u"Received (UPI)"_s, u"Rs. 1,23,45,678.00"_s, 20, {u"Received (UPI)"_s, u"  Rs. 1,23,45,678.00"_s}},
        {u"Received today"_s, u"Rs. 500.00"_s, 20, {u"Received"_s, u"today     Rs. 500.00"_s}},
    };
    for (const auto &c : cases) {
        EscPos p(u"ascii"_s, c.columns);
        p.pair(c.left, c.right);
        QByteArray expected;
        for (const QString &line : c.lines)
            expected += kTextOn + line.toLatin1() + "\n" + kTextOff;
        EXPECT_EQ(body(p, 2), expected) << c.left.toStdString();
    }
    EscPos exact(u"ascii"_s, 48);
    exact.pair(u"Item (Qty x Rate)"_s, u"Amount"_s);
    // 48 printed characters and one newline: a line even one character too long would make the
    // printer wrap it.
    EXPECT_EQ(body(exact, 2).size(), kTextOn.size() + 48 + 1 + kTextOff.size());
}

TEST(EscPos, QrKeepsItsDataInsideTheCountedStore)
{
    // Centres the code, then selects the QR model. The two bytes after 107 are a length, low byte
    // first, so 4, 0 announces the four bytes that follow.
    const QByteArray head = bytes({27, 97, 1, 29, 40, 107, 4, 0, 49, 65, 50, 0});
    const struct
    {
        int size;
        // The dot size is clamped to 1 to 16, so 0 is sent as 1 and 20 as 16.
        int sent;
    } sizes[] = {{0, 1}, {6, 6}, {20, 16}};
    // The store command announces 43 bytes: these 40 plus its own three parameters 49, 80, 48. The
    // ₹ must become a single question mark here, not "Rs.", or the data would outgrow the count
    // and the printer would take the rest as text or commands. The escape byte may stay because it
    // lies within the count.
    const QString data = QString(38, u'A') + u"\x1b"_s + u"₹"_s; // 40 units
    for (const auto &s : sizes) {
        EscPos p(u"ascii"_s, 32);
        p.qr(data, s.size);
        const QByteArray expected = head + bytes({29, 40, 107, 3, 0, 49, 67, s.sent})
            + bytes({29, 40, 107, 3, 0, 49, 69, 49}) + bytes({29, 40, 107, 43, 0, 49, 80, 48})
            + QByteArray(38, 'A') + "\x1b?" + bytes({29, 40, 107, 3, 0, 49, 81, 48, 10, 27, 97, 0});
        EXPECT_EQ(body(p, 2), expected) << s.size;
    }
}

TEST(EscPos, ImageHeaderCountsBytesAndRows)
{
    // 35 bytes a row for 120 rows gives 4,200 bytes of picture, and a width of 280 dots.
    MonoImage raster {35, 120, QByteArray(35 * 120, '\x5a')};
    EscPos p(u"ascii"_s, 48);
    p.image(raster);
    const QByteArray out = body(p, 2);
    // Three bytes of centring and eight of raster header. Width in bytes and height in rows are
    // sent low byte first, as 35, 0 and 120, 0.
    EXPECT_EQ(out.left(11), bytes({27, 97, 1, 29, 118, 48, 0, 35, 0, 120, 0}));
    EXPECT_EQ(out.mid(11, 4200), raster.data);
    // The picture is followed by a newline and a return to left alignment, so later output does
    // not stay centred.
    EXPECT_EQ(out.mid(11 + 4200), bytes({10, 27, 97, 0}));
}

} // namespace
} // namespace orvane
