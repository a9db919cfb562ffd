#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace orvane {

// Turns Tally's answer bytes into text, piece by piece. Tally answers in UTF-16LE (with or without a
// byte-order mark) or in UTF-8; the first bytes decide which.
class TallyDecoder
{
public:
    // The text of the bytes so far. A code unit or character cut by the end of a piece waits for the next.
    QString add(QByteArrayView bytes);
    // The text still held back, once the last piece is in.
    QString finish();

private:
    enum class Mode { Undecided, Utf16, Utf8 };

    QString decide(bool last);
    QString utf16(QByteArrayView bytes);

    Mode m_mode = Mode::Undecided;
    QByteArray m_head; // the first bytes, until the mode is known
    int m_oddByte = -1; // a UTF-16 code unit's first byte waiting for its second
    QStringDecoder m_utf8 {QStringDecoder::Utf8};
};

// The whole answer at once.
QString decodeTally(QByteArrayView bytes);

} // namespace orvane
