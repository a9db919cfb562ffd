/*
 * Checks how a key press becomes a combination of one key number and three modifiers, how that
 * value is stored as text and shown to the user, and which combinations are ordinary typing or
 * reserved. The command table comes first because its built-in keys are themselves combinations.
 * Two parameterized suites feed rows of plain data through a single test body, one for key events
 * and one for the typing and reserved rules. The text tests encode a value and decode it again, so
 * a saved shortcut must come back as the same combination.
 */
#include "core/keyboard/app_command.h"
#include "core/keyboard/key_combo.h"
#include "core/keyboard/logical_key.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

namespace LK = LogicalKey;

// The flags run ctrl, shift, alt, while the text forms put alt before shift. So combo(97, false,
// false, true) is Alt + A, and the last flag is easy to mistake for shift.
KeyCombo combo(quint64 key, bool ctrl = false, bool shift = false, bool alt = false)
{
    return KeyCombo {key, ctrl, shift, alt};
}

// Sends a synthetic press through KeyCombo::fromEvent. The event carries no text, so the mapping
// has to work from the Qt key code and the modifiers. The result is empty when the press does not
// form a combination.
std::optional<KeyCombo> fromPress(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QKeyEvent event(QEvent::KeyPress, qtKey, mods);
    return KeyCombo::fromEvent(event);
}

// --- the command table -----------------------------------------------------------------------------

TEST(AppCommandTable, HasTheTwentyOneCommandsInOrderWithTheirStoredNames)
{
    // The position in this list matters: each name is compared with the command at the same index,
    // so inserting or moving a command means changing the list at the same place.
    const QStringList names {u"newRecord"_s,   u"save"_s,         u"saveAndComplete"_s,
                             u"submit"_s,      u"print"_s,        u"payment"_s,
                             u"refresh"_s,     u"find"_s,         u"lookup"_s,
                             u"quickSearch"_s, u"edit"_s,         u"editSelected"_s,
                             u"delete"_s,      u"firstRecord"_s,  u"lastRecord"_s,
                             u"cancel"_s,      u"shortcutHelp"_s, u"addRow"_s,
                             u"removeRow"_s,   u"duplicateRow"_s, u"adjustStock"_s};
    // An assertion and not an expectation, because the loop below reads the table by index and
    // would run past the end of a shorter one.
    ASSERT_EQ(AppCommand::values().size(), 21);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto command = AppCommand::values().at(i);
        EXPECT_EQ(command.name(), names.at(i));
        // Looks the command up by its stored name and must arrive at the same command, which also
        // shows that no two commands share a name.
        EXPECT_EQ(AppCommand::byId(names.at(i)), command);
    }
    // Names are matched with their case: "delete" is in the table and "Delete" is not. An unknown
    // or empty name gives an empty result, not a default command.
    EXPECT_FALSE(AppCommand::byId(QStringLiteral("Delete")));
    EXPECT_FALSE(AppCommand::byId(QString()));
}

TEST(AppCommandTable, BuiltInKeysAreAsListed)
{
    EXPECT_EQ(AppCommand(AppCommand::newRecord).defaultKey(), combo(LK::keyN, true));
    EXPECT_EQ(AppCommand(AppCommand::saveAndComplete).defaultKey(), combo(LK::enter, true));
    // The number is F10: fKey(24) is 4294969368, and 14 less is 4294969354. Written out, it checks
    // the key without relying on fKey.
    EXPECT_EQ(AppCommand(AppCommand::submit).defaultKey(), combo(4294969354ull));
    EXPECT_EQ(AppCommand(AppCommand::lastRecord).defaultKey(), combo(LK::end, true));
    EXPECT_EQ(AppCommand(AppCommand::cancel).defaultKey(), combo(LK::escape));
    EXPECT_EQ(AppCommand(AppCommand::adjustStock).defaultKey(), combo(LK::keyA, false, false, true));
    // Further keys are kept apart from the default key, so the list holds Ctrl + R but not the
    // command's own default.
    EXPECT_EQ(AppCommand(AppCommand::refresh).alsoKeys(), QList<KeyCombo> {combo(LK::keyR, true)});
    // Three forms of the same wish are listed: the question mark with Shift, without it, and the
    // slash key with Shift. The comparison is between lists, so their order counts too.
    const QList<KeyCombo> help {combo(LK::question, false, true), combo(LK::question),
                                combo(LK::slash, false, true)};
    EXPECT_EQ(AppCommand(AppCommand::shortcutHelp).alsoKeys(), help);
    EXPECT_TRUE(AppCommand(AppCommand::save).alsoKeys().isEmpty());

    const AppCommand duplicate = AppCommand::duplicateRow;
    EXPECT_EQ(duplicate.area(), ShortcutArea::rows);
    // Both commands sit on the same default key on purpose. The table records the pairing through
    // sharesKeyWith, and the row command is the one that names its partner.
    EXPECT_EQ(duplicate.sharesKeyWith(), AppCommand(AppCommand::delete_));
    EXPECT_EQ(duplicate.defaultKey(), AppCommand(AppCommand::delete_).defaultKey());
    EXPECT_EQ(duplicate.label(), QStringLiteral("Duplicate item row"));
    EXPECT_EQ(AppCommand(AppCommand::adjustStock).section(), ShortcutSection::inventory);
    EXPECT_EQ(AppCommand(AppCommand::cancel).group(), QStringLiteral("Windows/Dialogs"));
    // The purchase and reports sections exist in the enum, but no command may belong to them.
    for (const auto command : AppCommand::values()) {
        EXPECT_NE(command.section(), ShortcutSection::purchase);
        EXPECT_NE(command.section(), ShortcutSection::reports);
        EXPECT_FALSE(command.description().isEmpty());
    }
}

TEST(AppCommandTable, FixedKeyNumbers)
{
    // The numbers are spelled out because encode writes them into stored text. If a constant
    // changed, a shortcut saved earlier would decode to another key, or to none that is known.
    EXPECT_EQ(LK::tab, 4294967305ull);
    EXPECT_EQ(LK::del, 4294967423ull);
    EXPECT_EQ(LK::arrowDown, 4294968065ull);
    EXPECT_EQ(LK::pageUp, 4294968072ull);
    EXPECT_EQ(LK::insert, 4294968327ull);
    EXPECT_EQ(LK::printScreen, 4294968840ull);
    EXPECT_EQ(LK::fKey(24), 4294969368ull);
    EXPECT_EQ(LK::numpadEnter, 8589935117ull);
}

// --- from a key event ------------------------------------------------------------------------------

struct EventCase
{
    const char *name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    // Empty means that the press must give no combination at all.
    std::optional<KeyCombo> expected;
};

// GoogleTest finds this overload through the namespace of EventCase, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.name;
}

class FromEvent : public ::testing::TestWithParam<EventCase>
{ };

TEST_P(FromEvent, MapsQtKeysToLogicalKeys)
{
    const auto &c = GetParam();
    // Comparing the optionals covers both outcomes in one line: an empty result equals only an
    // empty expectation, and a value must match in key and modifiers.
    EXPECT_EQ(fromPress(c.qtKey, c.mods), c.expected);
}

// Letters map to their lower-case number even with Shift, so Shift + N is 110 with the shift flag.
// Return and keypad Enter become one key, and Backtab becomes Tab with Shift. A modifier pressed
// alone gives nothing, and neither does a press with the Windows key held, even when Ctrl is down
// as well. The case name becomes part of the test name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    KeyCombo, FromEvent,
    ::testing::Values(
        EventCase {"CtrlN", Qt::Key_N, Qt::ControlModifier, combo(110, true)},
        EventCase {"ShiftLetterIsLowerCase", Qt::Key_N, Qt::ShiftModifier, combo(110, false, true)},
        EventCase {"CtrlShiftF", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, combo(102, true, true)},
        EventCase {"AltA", Qt::Key_A, Qt::AltModifier, combo(97, false, false, true)},
        EventCase {"F10", Qt::Key_F10, Qt::NoModifier, combo(4294969354ull)},
        EventCase {"Return", Qt::Key_Return, Qt::NoModifier, combo(LK::enter)},
        EventCase {"KeypadEnterIsEnter", Qt::Key_Enter, Qt::KeypadModifier, combo(LK::enter)},
        EventCase {"BacktabIsShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, combo(LK::tab, false, true)},
        EventCase {"Question", Qt::Key_Question, Qt::ShiftModifier, combo(63, false, true)},
        EventCase {"CtrlSlash", Qt::Key_Slash, Qt::ControlModifier, combo(47, true)},
        EventCase {"Insert", Qt::Key_Insert, Qt::NoModifier, combo(LK::insert)},
        EventCase {"CtrlAltShiftDelete", Qt::Key_Delete,
                   Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                   combo(LK::del, true, true, true)},
        EventCase {"ShiftAlone", Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
        EventCase {"ControlAlone", Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        EventCase {"CapsLock", Qt::Key_CapsLock, Qt::NoModifier, std::nullopt},
        EventCase {"WindowsKeyHeld", Qt::Key_N, Qt::MetaModifier, std::nullopt},
        EventCase {"WindowsKeyWithCtrl", Qt::Key_S, Qt::MetaModifier | Qt::ControlModifier, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// --- stored text form ------------------------------------------------------------------------------

TEST(KeyComboText, EncodesModifiersInFixedOrder)
{
    // The written order is ctrl, alt, shift, then the number, whatever the order of the
    // constructor's flags. One combination therefore has exactly one text.
    EXPECT_EQ(combo(110, true).encode(), QStringLiteral("ctrl+110"));
    EXPECT_EQ(combo(102, true, true).encode(), QStringLiteral("ctrl+shift+102"));
    EXPECT_EQ(combo(4294969354ull).encode(), QStringLiteral("4294969354"));
    EXPECT_EQ(combo(LK::del, true, true, true).encode(), QStringLiteral("ctrl+alt+shift+4294967423"));
}

TEST(KeyComboText, DecodesWhatItEncodesAndAnyModifierOrder)
{
    for (const auto &c : {combo(110, true), combo(LK::del, true, true, true), combo(LK::fKey(5)),
                          combo(97, false, false, true), combo(LK::numpadEnter, false, true)}) {
        EXPECT_EQ(KeyCombo::decode(c.encode()), c) << qPrintable(c.encode());
    }
    // Reading is more lenient than writing: modifiers may come in any order or twice.
    // "shift+ctrl+110" is read and then written back as "ctrl+shift+110".
    const auto reordered = KeyCombo::decode(QStringLiteral("shift+ctrl+110"));
    EXPECT_EQ(reordered, combo(110, true, true));
    EXPECT_EQ(reordered->encode(), QStringLiteral("ctrl+shift+110"));
    EXPECT_EQ(KeyCombo::decode(QStringLiteral("ctrl+ctrl+110")), combo(110, true));
    EXPECT_EQ(KeyCombo::decode(QStringLiteral("110")), combo(110));
}

TEST(KeyComboText, RejectsMalformedText)
{
    // Covers a missing number, one that is not numeric or is negative, an unknown modifier, an
    // empty part between plus signs, and a modifier in the wrong case. Each makes the whole text
    // fail; no part of it is kept.
    for (const char *text : {"", "ctrl+", "ctrl+x", "meta+110", "ctrl++110", "+110", "ctrl+-5", "Ctrl+110"})
        EXPECT_FALSE(KeyCombo::decode(QString::fromLatin1(text))) << text;
}

TEST(KeyComboText, UnknownNumberDecodesAndShowsAsQuestionMark)
{
    // A well-formed number without a known name is still accepted, and only its display falls back
    // to a question mark.
    const auto unknown = KeyCombo::decode(QStringLiteral("ctrl+4294999999"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->keyName(), QStringLiteral("?"));
    EXPECT_EQ(unknown->label(), QStringLiteral("Ctrl + ?"));
}

// --- display ---------------------------------------------------------------------------------------

TEST(KeyComboDisplay, LabelsAndParts)
{
    // Labels show letters in upper case although the stored number is the lower-case one: 102
    // appears as F.
    EXPECT_EQ(combo(102, true, true).label(), QStringLiteral("Ctrl + Shift + F"));
    EXPECT_EQ(combo(LK::del, true, true, true).label(), QStringLiteral("Ctrl + Alt + Shift + Delete"));
    EXPECT_EQ(combo(97, false, false, true).label(), QStringLiteral("Alt + A"));
    EXPECT_EQ(combo(LK::escape).label(), QStringLiteral("Esc"));
    EXPECT_EQ(combo(LK::fKey(10)).label(), QStringLiteral("F10"));
    EXPECT_EQ(combo(LK::pageDown).label(), QStringLiteral("PgDn"));
    EXPECT_EQ(combo(LK::arrowUp).label(), QStringLiteral("↑"));
    EXPECT_EQ(combo(LK::slash, true).label(), QStringLiteral("Ctrl + /"));
    EXPECT_EQ(combo(LK::question, false, true).label(), QStringLiteral("Shift + ?"));
    // The parts are the pieces of the label without the plus signs, for callers that draw each key
    // separately.
    EXPECT_EQ(combo(LK::keyK, true).parts(), (QStringList {u"Ctrl"_s, u"K"_s}));
    EXPECT_EQ(combo(LK::keyK, true).toString(), combo(LK::keyK, true).label());
}

TEST(KeyComboDisplay, EqualityAndHashFollowAllFourValues)
{
    EXPECT_NE(combo(110, true), combo(110, true, true));
    EXPECT_NE(combo(110, true), combo(111, true));
    // Equal values have to hash alike or a hash lookup would miss them. Nothing is asked of
    // unequal values, which may collide.
    EXPECT_EQ(qHash(combo(110, true)), qHash(combo(110, true)));
}

// --- typing keys and reserved keys -----------------------------------------------------------------

struct RuleCase
{
    const char *name;
    KeyCombo combo;
    bool typing;
    const char *reserved; // nullptr for none
};

void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyRules : public ::testing::TestWithParam<RuleCase>
{ };

TEST_P(KeyRules, TypingAndReserved)
{
    const auto &c = GetParam();
    // The two rules are independent, so both are checked for each row. Alt + Space counts as
    // typing and is also reserved, while Ctrl + N is neither.
    EXPECT_EQ(isTextEditingKey(c.combo), c.typing);
    const auto reason = reservedReason(c.combo);
    if (c.reserved)
        EXPECT_EQ(reason, QString::fromUtf8(c.reserved));
    else
        EXPECT_FALSE(reason) << qPrintable(*reason);
}

// Most reserved rules match the modifiers exactly. Alt + F4 is taken but Ctrl + Alt + F4 is free,
// and plain Enter is taken but Shift + Enter is free. Print Screen is reserved here with Ctrl held
// too. Rows with nullptr pin down combinations that a broader rule would wrongly refuse.
INSTANTIATE_TEST_SUITE_P(
    KeyCombo, KeyRules,
    ::testing::Values(
        RuleCase {"CtrlHomeTypes", combo(LK::home, true), true, nullptr},
        RuleCase {"CtrlEnterDoesNotType", combo(LK::enter, true), false, nullptr},
        RuleCase {"ShiftNTypes", combo(LK::keyN, false, true), true, nullptr},
        RuleCase {"CtrlNDoesNotType", combo(LK::keyN, true), false, nullptr},
        RuleCase {"PlainQuestionTypes", combo(LK::question), true, nullptr},
        RuleCase {"F5DoesNotType", combo(LK::fKey(5)), false, nullptr},
        RuleCase {"AltSpaceTypesAndIsWindows", combo(LK::space, false, false, true), true,
                  "Windows uses Alt + Space to switch or manage windows."},
        RuleCase {"AltF4", combo(LK::fKey(4), false, false, true), false,
                  "Windows uses Alt + F4 to close the app."},
        RuleCase {"AltTab", combo(LK::tab, false, false, true), false,
                  "Windows uses Alt + Tab to switch or manage windows."},
        RuleCase {"CtrlAltDelete", combo(LK::del, true, false, true), true,
                  "Ctrl + Alt + Delete belongs to Windows."},
        RuleCase {"CtrlShiftEsc", combo(LK::escape, true, true), false,
                  "Windows uses Ctrl + Shift + Esc for the Start menu or Task Manager."},
        RuleCase {"PrintScreen", combo(LK::printScreen, true), false, "Print Screen belongs to Windows."},
        RuleCase {"ShiftTab", combo(LK::tab, false, true), false, "Tab and Shift + Tab move between fields."},
        RuleCase {"Enter", combo(LK::enter), true, "Enter confirms or moves to the next field."},
        RuleCase {"ShiftEnterIsFree", combo(LK::enter, false, true), true, nullptr},
        RuleCase {"CtrlAltF4IsFree", combo(LK::fKey(4), true, false, true), false, nullptr},
        RuleCase {"AltShiftTabIsFree", combo(LK::tab, false, true, true), false, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
