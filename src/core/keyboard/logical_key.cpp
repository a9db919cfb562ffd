/*
 * Translates Qt key codes into the 64-bit numbers that identify keys in stored shortcuts, and
 * turns such numbers back into text for display. Each direction tries the shared table first, then
 * the F-key range, then characters, and last the `otherBase` range, so a table row wins over the
 * general rules.
 */
#include "core/keyboard/logical_key.h"

#include <QKeySequence>

#include <iterator>

namespace orvane::LogicalKey {

namespace {

struct KeyRow
{
    int qtKey;
    quint64 logical;
    const char *label;
};

// The one table between Qt key codes and the logical keys the program names. F-keys, character keys and
// Qt's other special keys are mapped by rule below.
constexpr KeyRow keyTable[] = {
    {Qt::Key_Backspace, backspace, "Backspace"},
    {Qt::Key_Tab, tab, "Tab"},
    {Qt::Key_Backtab, tab, "Tab"},
    {Qt::Key_Return, enter, "Enter"},
    {Qt::Key_Enter, numpadEnter, "Enter"},
    {Qt::Key_Escape, escape, "Esc"},
    {Qt::Key_Delete, del, "Delete"},
    {Qt::Key_Down, arrowDown, "Arrow Down"},
    {Qt::Key_Left, arrowLeft, "Arrow Left"},
    {Qt::Key_Right, arrowRight, "Arrow Right"},
    {Qt::Key_Up, arrowUp, "Arrow Up"},
    {Qt::Key_End, end, "End"},
    {Qt::Key_Home, home, "Home"},
    {Qt::Key_PageDown, pageDown, "Page Down"},
    {Qt::Key_PageUp, pageUp, "Page Up"},
    {Qt::Key_Insert, insert, "Insert"},
    {Qt::Key_Print, printScreen, "Print Screen"},
};

constexpr int qtSpecialStart = 0x01000000;
// F25 and above fall outside this range and get an `otherBase` number instead.
constexpr int fKeyCount = 24;

} // namespace

bool isModifierQtKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

std::optional<quint64> fromQtKey(int qtKey)
{
    if (qtKey == 0 || qtKey == Qt::Key_unknown || isModifierQtKey(qtKey))
        return std::nullopt;
    for (const auto &row : keyTable) {
        if (row.qtKey == qtKey)
            return row.logical;
    }
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + fKeyCount)
        return fKey(qtKey - Qt::Key_F1 + 1);
    // Codes below the special range are code points, and Qt gives letters in upper case: Qt::Key_N
    // (78) becomes 110, which is `keyN`.
    if (qtKey < qtSpecialStart)
        return quint64(QChar::toLower(char32_t(qtKey)));
    return otherBase + quint64(qtKey);
}

QString displayLabel(quint64 key)
{
    for (const auto &row : keyTable) {
        if (row.logical == key)
            return QString::fromLatin1(row.label);
    }
    if (key >= f1 && key < f1 + fKeyCount)
        return QStringLiteral("F") + QString::number(key - f1 + 1);
    if (isCharacter(key)) {
        const auto code = char32_t(key);
        // Space counts as printable for QChar, so the comparison with 0x20 is what leaves it, like
        // the control characters, without a label.
        if (code > 0x20 && code != 0x7f && QChar::isPrint(code))
            return QString::fromUcs4(&code, 1);
        return {};
    }
    // Reverses the last step of fromQtKey; the upper bound keeps the difference within 32 bits
    // before the cast.
    if (key > otherBase && key < otherBase + Q_UINT64_C(0x100000000))
        return QKeySequence(int(key - otherBase)).toString(QKeySequence::PortableText);
    return {};
}

} // namespace orvane::LogicalKey
