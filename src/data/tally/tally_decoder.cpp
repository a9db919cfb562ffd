/*
 * Turns the bytes of a Tally answer into text, judging from the first bytes whether they are
 * UTF-16LE or UTF-8. add() takes the answer in pieces and holds them back until decide() can fix
 * the mode for the rest. finish() must come last: it decides for shorter input and flushes the
 * UTF-8 decoder.
 */
#include "data/tally/tally_decoder.h"

namespace orvane {

QString TallyDecoder::add(QByteArrayView bytes)
{
    if (m_mode == Mode::Undecided) {
        m_head.append(bytes.data(), bytes.size());
        // Four bytes are needed because the test for UTF-16 without a mark looks at the second and
        // the fourth.
        return m_head.size() >= 4 ? decide(false) : QString();
    }
    return m_mode == Mode::Utf16 ? utf16(bytes) : m_utf8.decode(bytes);
}

QString TallyDecoder::finish()
{
    QString out = m_mode == Mode::Undecided ? decide(true) : QString();
    if (m_mode == Mode::Utf8)
        out += m_utf8.decode(QByteArrayView()); // a cut sequence at the very end becomes a replacement
    return out; // an odd last byte of UTF-16 is dropped
}

QString TallyDecoder::decide(bool last)
{
    const QByteArray head = std::exchange(m_head, {});
    const auto byte = [&head](qsizetype i) {
        return static_cast<unsigned char>(head.at(i));
    };
    if (head.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        m_mode = Mode::Utf16;
        return utf16(QByteArrayView(head).sliced(2));
    }
    // UTF-16LE without a mark: the first two characters lie between U+0001 and U+00FF.
    if (head.size() >= 4 && byte(1) == 0 && byte(3) == 0 && byte(0) != 0) {
        m_mode = Mode::Utf16;
        return utf16(head);
    }
    m_mode = Mode::Utf8;
    QString out = m_utf8.decode(head);
    if (last)
        out += m_utf8.decode(QByteArrayView());
    return out;
}

QString TallyDecoder::utf16(QByteArrayView bytes)
{
    QString out;
    out.reserve((bytes.size() + 1) / 2);
    qsizetype i = 0;
    if (m_oddByte >= 0 && !bytes.isEmpty()) {
        // Joins a character split between two pieces: 0x41 kept from the last call and 0x00 now
        // give U+0041, the letter A.
        out.append(QChar(char16_t(m_oddByte | (static_cast<unsigned char>(bytes[0]) << 8))));
        m_oddByte = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        out.append(QChar(char16_t(low | (high << 8))));
    }
    // A byte left without its partner waits in m_oddByte for the next call.
    if (i < bytes.size())
        m_oddByte = static_cast<unsigned char>(bytes[i]);
    return out;
}

QString decodeTally(QByteArrayView bytes)
{
    TallyDecoder decoder;
    QString out = decoder.add(bytes);
    out += decoder.finish();
    return out;
}

} // namespace orvane
