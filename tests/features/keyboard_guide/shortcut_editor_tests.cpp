/*
 * Checks the dialog in which a user presses a new key for a command. Key events go to its capture
 * box, which turns them into a combination; the line below then says why that cannot be used or
 * shows the general hint, and Save is enabled to match. Nothing reaches the preferences before
 * Save or Turn off. The table-driven test covers what single presses lead to, and the others cover
 * focus, cancelling, storing and turning off.
 */
#include "core/id_stream.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "features/keyboard_guide/shortcut_editor.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The line's text when there is nothing to object to, so it stands both for no capture and for a
// capture that may be saved.
const QString tabHint = QStringLiteral("Tab moves to the buttons; Esc cancels.");

// One key event of a case. The defaults allow a plain key to be written as {Qt::Key_F9}.
struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool repeat = false;
};

// The events go straight to the target whether or not it has the focus, and they have been handled
// when the call returns.
void press(QWidget *target, const Press &p)
{
    QKeyEvent down(QEvent::KeyPress, p.key, p.modifiers, QString(), p.repeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, p.key, p.modifiers, QString(), p.repeat);
    QApplication::sendEvent(target, &up);
}

class EditorTest : public testing::Test
{
protected:
    EditorTest()
    {
        prefs = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        prefs->loadFor(QStringLiteral("u1"));
    }
    // The editors are local to the tests, so they are gone before the cubit is closed here.
    ~EditorTest() override { prefs->close(); }

    std::unique_ptr<ShortcutEditor> open(AppCommand command)
    {
        auto editor = std::make_unique<ShortcutEditor>(command, prefs);
        editor->show();
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        // The box's hint depends on whether it has the focus, and the focus may come only after
        // the window is active, so the editor is handed out after this wait.
        test::waitUntil([&] { return editor->captureBox()->hasFocus(); });
        return editor;
    }
    QString hint(ShortcutEditor &editor)
    {
        // The label is found by its object name. If it is missing the result is an empty string,
        // so a comparison fails instead of a null pointer being used.
        auto *label = editor.captureBox()->findChild<QLabel *>(QStringLiteral("captureHint"));
        return label ? label->text() : QString();
    }

    test::MemoryPrefsStore store;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> prefs;
};

// A case gives the presses in order and the state expected after the last one. A refused key still
// has its parts listed, since the box shows what was pressed even when it cannot be saved.
struct CaptureCase
{
    const char *name;
    QList<Press> presses;
    QStringList parts; // empty: nothing captured
    QString line; // the whole line, or its end after "…"
    bool saveAllowed;
};

// EditorTest already derives from testing::Test, so just the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CaptureTest : public EditorTest, public testing::WithParamInterface<CaptureCase>
{ };

TEST_P(CaptureTest, ThePressedKeysGiveTheCaptureAndItsLine)
{
    const auto &c = GetParam();
    auto editor = open(AppCommand::print);
    for (const auto &p : c.presses)
        press(editor->captureBox(), p);
    // The capture is optional, so "nothing captured" is compared as an empty list.
    EXPECT_EQ(editor->captured() ? editor->captured()->parts() : QStringList(), c.parts);
    // A leading "…" means that only the end of the line is compared. mid(1) drops that one
    // character, so for a plain Q the check leaves open how the line begins.
    if (c.line.startsWith(QString::fromUtf8("…")))
        EXPECT_TRUE(editor->line()->text().endsWith(c.line.mid(1))) << qPrintable(editor->line()->text());
    else
        EXPECT_EQ(editor->line()->text(), c.line);
    EXPECT_EQ(editor->saveButton()->isEnabled(), c.saveAllowed);
    // The line has the room its text needs, under the box, never across the box's border.
    QApplication::processEvents();
    QLabel *line = editor->line();
    // Both rectangles are converted to the editor's coordinates, because positions relative to
    // different parents cannot be compared.
    const QRect box(editor->captureBox()->mapTo(editor.get(), QPoint()), editor->captureBox()->size());
    const QRect lineRect(line->mapTo(editor.get(), QPoint()), line->size());
    // QRect::bottom() is top + height - 1. A box from 10 with height 40 has its bottom at 49, and
    // a line right below it starts at 50.
    EXPECT_GE(lineRect.top(), box.bottom()) << qPrintable(line->text());
    EXPECT_GE(line->height(), line->heightForWidth(line->width())) << qPrintable(line->text());
    EXPECT_TRUE(editor->rect().contains(lineRect)) << qPrintable(line->text());
    // Whatever was pressed, nothing is stored before Save.
    EXPECT_TRUE(prefs->state().custom.empty());
    EXPECT_TRUE(editor->isVisible());
}

const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The cases end in one of three ways: no capture with Save off, a usable capture with Save on, or
// a capture that is refused with a reason. In "RepeatIgnored" Ctrl + Shift + P is captured and the
// repeated Ctrl + K is dropped, while in "LaterPressReplaces" the fresh F9 takes its place.
// "PresentKey" is refused because Ctrl + P already belongs to Print, the command being edited. The
// case names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Presses, CaptureTest,
    testing::Values(
        CaptureCase {"CtrlAlone", {{Qt::Key_Control, Qt::ControlModifier}}, {}, tabHint, false},
        CaptureCase {"CtrlShiftP",
                     {{Qt::Key_P, ctrlShift}},
                     {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("P")},
                     tabHint,
                     true},
        CaptureCase {
            "WindowsKeyHeld", {{Qt::Key_P, Qt::MetaModifier | Qt::ControlModifier}}, {}, tabHint, false},
        // A held key repeating leaves the first capture as it was.
        CaptureCase {"RepeatIgnored",
                     {{Qt::Key_P, ctrlShift}, {Qt::Key_K, Qt::ControlModifier, true}},
                     {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("P")},
                     tabHint,
                     true},
        CaptureCase {"LaterPressReplaces",
                     {{Qt::Key_P, ctrlShift}, {Qt::Key_F9}},
                     {QStringLiteral("F9")},
                     tabHint,
                     true},
        CaptureCase {"PresentKey",
                     {{Qt::Key_P, Qt::ControlModifier}},
                     {QStringLiteral("Ctrl"), QStringLiteral("P")},
                     QStringLiteral("That is already the shortcut for \"Print\"."),
                     false},
        CaptureCase {"PlainLetter",
                     {{Qt::Key_Q}},
                     {QStringLiteral("Q")},
                     QString::fromUtf8("… is needed for typing. Add Ctrl or Alt, or use a function key."),
                     false},
        CaptureCase {"TakenKey",
                     {{Qt::Key_S, Qt::ControlModifier}},
                     {QStringLiteral("Ctrl"), QStringLiteral("S")},
                     QStringLiteral("Shortcut already assigned to \"Save\". Choose another shortcut."),
                     false},
        CaptureCase {"ReservedKey",
                     {{Qt::Key_F4, Qt::AltModifier}},
                     {QStringLiteral("Alt"), QStringLiteral("F4")},
                     QStringLiteral("Windows uses Alt + F4 to close the app."),
                     false}),
    [](const testing::TestParamInfo<CaptureCase> &info) { return std::string(info.param.name); });

TEST_F(EditorTest, TabLeavesTheBoxAndShiftTabComesBackChangingTheHint)
{
    auto editor = open(AppCommand::print);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Shortcut for \"Print\""));
    EXPECT_EQ(hint(*editor), QString::fromUtf8("Waiting for keys…"));
    // Tab is kept for moving around the dialog, so the box lets it through and does not capture
    // it.
    QTest::keyClick(editor->captureBox(), Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return editor->cancelButton()->hasFocus(); }));
    EXPECT_EQ(hint(*editor), QStringLiteral("Click here or Shift+Tab back, then press the keys"));
    EXPECT_FALSE(editor->captured().has_value());
    QTest::keyClick(editor->cancelButton(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(test::waitUntil([&] { return editor->captureBox()->hasFocus(); }));
    EXPECT_EQ(hint(*editor), QString::fromUtf8("Waiting for keys…"));
}

TEST_F(EditorTest, EscClosesAndStoresNothingSaveStoresTheKey)
{
    auto editor = open(AppCommand::print);
    // A usable key is captured first, so that Esc has something to throw away.
    press(editor->captureBox(), {Qt::Key_P, ctrlShift});
    press(editor->captureBox(), {Qt::Key_Escape});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(prefs->state().custom.empty());

    editor = open(AppCommand::print);
    press(editor->captureBox(), {Qt::Key_P, ctrlShift});
    editor->saveButton()->click();
    // The editor closes once the save is through, so its closing is the sign that the preferences
    // can be read.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isVisible(); }));
    // keyOf() gives an optional, empty for a command that is turned off, so this line relies on
    // Print having a key.
    EXPECT_EQ(prefs->state().keyOf(AppCommand::print)->parts(),
              (QStringList {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("P")}));
    // Stored for the user: a new holder on the same store reads it back.
    KeyboardPrefsCubit again(store, nullptr);
    // This holder gets no id stream; it is used here just for reading the same user's preferences.
    again.loadFor(QStringLiteral("u1"));
    EXPECT_EQ(again.state().keyOf(AppCommand::print), prefs->state().keyOf(AppCommand::print));
}

TEST_F(EditorTest, TurnOffLeavesNoKeyAndATurnedOffCommandHasNoTurnOff)
{
    auto editor = open(AppCommand::payment);
    EXPECT_FALSE(editor->turnOffButton()->isHidden());
    editor->turnOffButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isVisible(); }));
    // Turning off leaves an entry without a key. That differs from having no entry, which means
    // the built-in key applies, so the count and the empty keyOf() are both checked.
    ASSERT_TRUE(test::waitUntil([&] { return prefs->state().custom.count(AppCommand::payment) == 1; }));
    EXPECT_FALSE(prefs->state().keyOf(AppCommand::payment).has_value());

    editor = open(AppCommand::payment);
    EXPECT_TRUE(editor->turnOffButton()->isHidden());
    // With no key now, any usable key may be saved, the old default too.
    press(editor->captureBox(), {Qt::Key_F8});
    // F8 is Payment's built-in key. While it was in use it would have been refused as already
    // being the shortcut.
    EXPECT_TRUE(editor->saveButton()->isEnabled());
}

} // namespace
} // namespace orvane
