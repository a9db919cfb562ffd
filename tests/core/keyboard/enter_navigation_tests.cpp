/*
 * Checks where the focus goes on Enter under several settings, then how Tab runs through numbered
 * sections and which field a screen focuses on opening. The Enter tests start from one dialog with
 * the focus on the name; they apply a setting, press a key and compare focused() with the expected
 * field. The dialog's default button counts its clicks in saves, which tells an Enter that was
 * used up from one that got through. Tests that put their own page in window delete that dialog
 * with its fields, so the fixture's field pointers must not be used after that.
 */
#include "keyboard_fixture.h"

#include "core/id_stream.h"
#include "core/keyboard/enter_key_behavior.h"
#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_section.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/pick_on_enter.h"
#include "core/keyboard/skip_on_enter.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// name, [Check button], code (read-only), qty, [SkipOnEnter: GST rate], state (drop-down), notes
// (multi-line), search (search box), last, [Save button] — in a dialog whose default button is Save.
class EnterNavigation : public test::KeyboardWidgetTest
{
protected:
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        auto *dialog = new QDialog;
        auto *form = new QFormLayout(dialog);
        name = new QLineEdit;
        check = new QPushButton(u"Check"_s);
        // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
        // would take over as the default. With this off, an Enter that reaches the dialog clicks
        // Save and nothing else.
        check->setAutoDefault(false);
        code = new QLineEdit(u"C-1"_s);
        code->setReadOnly(true);
        qty = new QSpinBox;
        gst = new QComboBox;
        gst->addItems({u"5%"_s, u"18%"_s});
        state = new QComboBox;
        state->addItems({u"Kerala"_s, u"Goa"_s});
        notes = new QPlainTextEdit;
        search = new QLineEdit;
        setTextInputAction(search, TextInputAction::search);
        last = new QLineEdit;
        save = new QPushButton(u"Save"_s);
        save->setDefault(true);
        form->addRow(u"Name"_s, name);
        form->addRow(check);
        form->addRow(u"Code"_s, code);
        form->addRow(u"Qty"_s, qty);
        // The GST drop-down is the same kind of widget as the State one after it, so passing the
        // first and stopping at the second shows the wrapper at work.
        form->addRow(u"GST"_s, new SkipOnEnter(gst));
        form->addRow(u"State"_s, state);
        form->addRow(u"Notes"_s, notes);
        form->addRow(u"Search"_s, search);
        form->addRow(u"Last"_s, last);
        form->addRow(save);
        QObject::connect(save, &QPushButton::clicked, dialog, [this] { ++saves; });
        window.reset(dialog);
        show(dialog);
        name->setFocus();
    }

    QLineEdit *name = nullptr;
    QPushButton *check = nullptr;
    QLineEdit *code = nullptr;
    QSpinBox *qty = nullptr;
    QComboBox *gst = nullptr;
    QComboBox *state = nullptr;
    QPlainTextEdit *notes = nullptr;
    QLineEdit *search = nullptr;
    QLineEdit *last = nullptr;
    QPushButton *save = nullptr;
    int saves = 0;
};

// From name, the first Enter passes Check and the read-only code and stops at qty; the second,
// from the number pad, passes GST and stops at state. Enter is pressed four times in all and saves
// ends at 1, so the first three did not reach the default button.
TEST_F(EnterNavigation, AutomaticStepsOverButtonsReadOnlyAndSkippedParts)
{
    enter.apply(EnterBehavior::contextAware);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), qty);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focused(), state); // the drop-down outside SkipOnEnter is a stop
    notes->setFocus();
    press(Qt::Key_Return); // the multi-line note keeps its new line
    EXPECT_EQ(focused(), notes);
    EXPECT_EQ(notes->toPlainText(), u"\n"_s);
    search->setFocus();
    press(Qt::Key_Return); // a search box keeps Enter
    EXPECT_EQ(focused(), search);
    EXPECT_EQ(saves, 1); // ...and the dialog saw it
}

// After last, the next field would be the first one again, and Enter does not wrap round. saves
// staying at 0 shows the key was used up; had it gone on to the dialog, Save would have counted 1.
TEST_F(EnterNavigation, LastFieldKeepsFocusAndConsumesTheKey)
{
    enter.apply(EnterBehavior::contextAware);
    last->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), last);
    EXPECT_EQ(saves, 0);
}

// Under contextAware the marked box gets Enter itself, and returnPressed raises submitted to 1.
// Under nextField the key is taken before the line edit sees it, so the count is still 1 after the
// second press.
TEST_F(EnterNavigation, BoxWithItsOwnSubmitKeepsEnterUnlessNextField)
{
    int submitted = 0;
    setHasOwnSubmit(last);
    QObject::connect(last, &QLineEdit::returnPressed, last, [&submitted] { ++submitted; });
    enter.apply(EnterBehavior::contextAware);
    last->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(submitted, 1);

    enter.apply(EnterBehavior::nextField);
    press(Qt::Key_Return); // wraps to the start: stays, nothing submitted
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(focused(), last);
    // Under contextAware a search box keeps Enter; nextField moves on from it too, here to last.
    search->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), last);
}

// Check comes straight after name. The contextAware test passes it and stops at qty, while this
// setting stops on it as Tab would.
TEST_F(EnterNavigation, TabBehaviourLandsOnButtons)
{
    enter.apply(EnterBehavior::tab);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), check);
}

// The line edit does not use Enter up, so it goes on to the dialog and clicks Save once, with the
// focus unmoved.
TEST_F(EnterNavigation, OffLeavesEnterToTheField)
{
    enter.apply(EnterBehavior::off);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), name);
    EXPECT_EQ(saves, 1);
}

TEST_F(EnterNavigation, ModifiedEnterAndComposingTextAreNotHandled)
{
    enter.apply(EnterBehavior::nextField);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focused(), name);

    // Composing text with no commit string is shown in the box but is not part of text(). Enter
    // belongs to the input method at this point, so the focus must stay.
    QInputMethodEvent composing(u"e"_s, {});
    QApplication::sendEvent(name, &composing);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), name);

    // This event carries no composing text, which ends the composition and puts the accented
    // letter into the box. Enter then moves on to qty, and text() holds that one letter without
    // the composed "e".
    QInputMethodEvent commit;
    commit.setCommitString(u"é"_s);
    QApplication::sendEvent(name, &commit);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), qty);
    EXPECT_EQ(name->text(), u"é"_s);
}

// contextAware would take Enter from name to qty; the action set on name holds it there. qty still
// reads automatic, so the action does not spread to a neighbouring field.
TEST_F(EnterNavigation, ActionCanBeSetForAPartOfTheScreen)
{
    enter.apply(EnterBehavior::contextAware);
    EnterKeyBehavior::set(name, EnterKeyAction::ignore);
    EXPECT_EQ(EnterKeyBehavior::of(name), EnterKeyAction::ignore);
    EXPECT_EQ(EnterKeyBehavior::of(qty), EnterKeyAction::automatic);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), name);
}

// --- picks -----------------------------------------------------------------------------------------

TEST_F(EnterNavigation, PickingASuggestionMovesOnUnlessEnterNavigationIsOff)
{
    // The party picker: a box inside PickOnEnter keeps Enter itself.
    auto *picker = new QLineEdit;
    auto *field = new PickOnEnter(picker);
    auto *after = new QLineEdit;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(field);
    layout->addWidget(after);
    window.reset(page);
    show(page);

    for (const auto behavior : {EnterBehavior::contextAware, EnterBehavior::off}) {
        enter.apply(behavior);
        // The first round ends with the focus on after, so each round has to put it back on the
        // picker.
        picker->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), picker);
        QString chosen;
        // The callback has run by the time submit returns, as chosen is checked before a frame
        // passes. The focus is looked at a frame later, and with Enter navigation off it stays on
        // the picker.
        PickOnEnter::submit(picker, [&chosen] { chosen = u"Asha Traders"_s; });
        EXPECT_EQ(chosen, u"Asha Traders"_s);
        nextFrame();
        EXPECT_EQ(focused(), behavior == EnterBehavior::off ? static_cast<QWidget *>(picker) : after);
    }
}

TEST_F(EnterNavigation, PickingFromACompleterListMovesOn)
{
    auto *picker = new QLineEdit;
    auto *completer = new QCompleter(QStringList {u"Asha Traders"_s, u"Asian Paints"_s}, picker);
    picker->setCompleter(completer);
    auto *field = new PickOnEnter(picker);
    // Enter goes to the completer's popup here and not to the picker, so the wrapper has to know
    // the completer to move the focus on after a pick.
    field->watchCompleter(completer);
    auto *after = new QLineEdit;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(field);
    layout->addWidget(after);
    window.reset(page);
    show(page);
    enter.apply(EnterBehavior::contextAware);
    picker->setFocus();

    // A completer matches from the start of the text by default. "Asi" fits Asian Paints but not
    // Asha Traders, so a single row is listed and one Down lands on it.
    type(u"Asi"_s);
    ASSERT_TRUE(completer->popup()->isVisible());
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    nextFrame();
    EXPECT_EQ(picker->text(), u"Asian Paints"_s);
    EXPECT_EQ(focused(), after);
}

// --- ordered traversal -----------------------------------------------------------------------------

TEST_F(EnterNavigation, TabFollowsTheSectionsOfAnOrderedGroup)
{
    auto *topBar = new QLineEdit;
    auto *pageField = new QLineEdit;
    auto *sidebar = new QPushButton(u"Items"_s);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // The sections are laid out as 2, 3, 1, while the numbers put pageField first. From section 1,
    // Tab goes to topBar in 2 and then to sidebar in 3.
    layout->addWidget(new FocusSection(2, topBar));
    layout->addWidget(new FocusSection(3, sidebar));
    layout->addWidget(new FocusSection(1, pageField));
    window = std::make_unique<OrderedFocus>(content);
    show(window.get());
    pageField->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), topBar);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), sidebar);
    // Qt reports Shift with Tab as Key_Backtab with Shift still set, so the press is sent in that
    // form.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), topBar);
    enter.apply(EnterBehavior::contextAware);
    pageField->setFocus();
    // Enter follows the section numbers as Tab does, from 1 to 2.
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), topBar);
}

// --- first field on open ---------------------------------------------------------------------------

class FocusFirstFieldTest : public test::KeyboardWidgetTest
{
protected:
    // Sets the mode before the screen is built and shown, so the screen opens with it in force. A
    // button and a read-only box come before first, and right shares its row, so the search for a
    // typing box has to pass two widgets and then choose the left one of a pair.
    void givenScreen(KeyboardMode mode)
    {
        cubit = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        cubit->loadFor(std::nullopt);
        test::runTask(cubit->setMode(mode));
        auto *content = new QWidget;
        auto *layout = new QFormLayout(content);
        button = new QPushButton(u"Back"_s);
        readOnly = new QLineEdit;
        readOnly->setReadOnly(true);
        first = new QLineEdit;
        right = new QLineEdit;
        auto *row = new QHBoxLayout;
        row->addWidget(first);
        row->addWidget(right);
        layout->addRow(button);
        layout->addRow(readOnly);
        layout->addRow(row);
        screen = new FocusFirstField(cubit.get(), content);
        window.reset(screen);
        show(screen);
        // Gives the opening focus time to land before a test looks at it.
        nextFrame();
    }

    // The cubit is built from store and userIds, so both are declared before it: members are
    // destroyed in reverse order, and the cubit goes first.
    test::MemoryPrefsStore store;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> cubit;
    FocusFirstField *screen = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *readOnly = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *right = nullptr;
};

// Checked twice, because a new location is a second occasion for moving the focus. In standard
// mode neither opening the screen nor changing the key puts it on first.
TEST_F(FocusFirstFieldTest, StandardModeLeavesFocusAlone)
{
    givenScreen(KeyboardMode::standard);
    EXPECT_NE(focused(), first);
    screen->setRefocusKey(u"/items"_s);
    nextFrame();
    EXPECT_NE(focused(), first);
}

// The focus is put on right before each key change so that a move back can be seen. The first
// "/items" is a new key and brings the focus to first; the second equals the key already held and
// leaves it on right.
TEST_F(FocusFirstFieldTest, KeyboardFirstFocusesTheTopLeftTypingBoxAndAgainOnANewLocation)
{
    givenScreen(KeyboardMode::keyboardFirst);
    EXPECT_EQ(focused(), first);
    right->setFocus();
    screen->setRefocusKey(u"/items"_s);
    nextFrame();
    EXPECT_EQ(focused(), first);
    right->setFocus();
    screen->setRefocusKey(u"/items"_s); // the same location: nothing moves
    nextFrame();
    EXPECT_EQ(focused(), right);
}

} // namespace
} // namespace orvane
