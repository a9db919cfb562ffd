/*
 * Sends key presses to small windows and checks which command answers, or what happens when none
 * does. A press is turned into a command, which is offered to the keyboard scopes from the focus
 * outwards until one has a handler that can act; the handlers here only write to a list, so the
 * tests compare both what ran and in which order. Later tests leave the scopes out and check the
 * fallbacks: finding a search box, pressing a dialog's main button, and Enter on a focused button.
 * Each window must be shown and the focus set before the keys are sent, since the focus decides
 * where the search begins.
 */
#include "keyboard_fixture.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/logical_key.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

namespace LK = LogicalKey;
using C = AppCommand;

// Shared ground for the routing tests. A test either calls givenScreenAnsweringEverything() and
// reads ran, or builds its own window and leaves button and box null. What is put in window
// belongs to it, so replacing the window ends the life of the widgets inside.
class ShortcutRouting : public test::KeyboardWidgetTest
{
protected:
    // A screen whose one scope answers every command by recording it; focus rests on a plain button.
    void givenScreenAnsweringEverything()
    {
        KeyboardScope::Handlers handlers;
        // With a handler for every listed command, an empty ran means that the key led to no
        // command, not that nobody was there to answer. The command is captured by value because
        // the loop variable is gone by the time a key is pressed.
        for (const auto command : AppCommand::values())
            handlers.insert(command, [this, command] { ran << command; });
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        button = new QPushButton(u"Row"_s);
        box = new QLineEdit;
        layout->addWidget(button);
        layout->addWidget(box);
        window = std::make_unique<KeyboardScope>(u"Screen"_s, handlers, content);
        show(window.get());
        // A plain button has no use for typed text, so keys such as Delete or the question mark
        // can act as shortcuts here; in box they would edit the text.
        button->setFocus();
    }

    // Commands in the order they ran, with duplicates kept, so a command that runs twice for one
    // press shows up as two entries.
    QList<AppCommand> ran;
    QPushButton *button = nullptr;
    QLineEdit *box = nullptr;
};

struct PressCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // Empty when the key must run nothing at all.
    std::optional<AppCommand> command;
};

// GoogleTest finds this function through the type of its argument and uses it to print the
// parameter, so a failure shows the case's name and not its raw bytes.
void PrintTo(const PressCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShortcutRoutingTable : public ShortcutRouting, public ::testing::WithParamInterface<PressCase>
{ };

// Compares the whole list and not just its first entry, so a press that ran the right command and
// then another one fails too.
TEST_P(ShortcutRoutingTable, BuiltInKeysReachTheirCommand)
{
    givenScreenAnsweringEverything();
    const auto &c = GetParam();
    press(c.key, c.mods);
    if (c.command)
        EXPECT_EQ(ran, QList<AppCommand> {*c.command});
    else
        EXPECT_TRUE(ran.isEmpty());
}

// The last argument makes each case's name part of its test's name. GoogleTest takes only letters,
// digits and underscores there and wants no duplicates, hence CtrlSlash spelled out. Some commands
// have more than one key: F5 and Ctrl + R both refresh. Ctrl + D stands for two commands, and as
// this screen answers both, the case pins down that duplicateRow comes before delete_. The cases
// without a command cover a held Windows key, which spoils even the bound Ctrl + N, an unbound key
// and a plain letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutRoutingTable,
    ::testing::Values(PressCase {"CtrlN", Qt::Key_N, Qt::ControlModifier, C::newRecord},
                      PressCase {"CtrlEnter", Qt::Key_Return, Qt::ControlModifier, C::saveAndComplete},
                      PressCase {"CtrlKeypadEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier,
                                 C::saveAndComplete},
                      PressCase {"F10", Qt::Key_F10, Qt::NoModifier, C::submit},
                      PressCase {"F5", Qt::Key_F5, Qt::NoModifier, C::refresh},
                      PressCase {"CtrlR", Qt::Key_R, Qt::ControlModifier, C::refresh},
                      PressCase {"CtrlSlash", Qt::Key_Slash, Qt::ControlModifier, C::shortcutHelp},
                      PressCase {"QuestionMark", Qt::Key_Question, Qt::ShiftModifier, C::shortcutHelp},
                      PressCase {"CtrlDReachesTheRowFirst", Qt::Key_D, Qt::ControlModifier, C::duplicateRow},
                      PressCase {"Insert", Qt::Key_Insert, Qt::NoModifier, C::addRow},
                      PressCase {"Delete", Qt::Key_Delete, Qt::NoModifier, C::removeRow},
                      PressCase {"AltA", Qt::Key_A, Qt::AltModifier, C::adjustStock},
                      PressCase {"Esc", Qt::Key_Escape, Qt::NoModifier, C::cancel},
                      PressCase {"CtrlEnd", Qt::Key_End, Qt::ControlModifier, C::lastRecord},
                      PressCase {"WindowsKeyHeld", Qt::Key_N, Qt::MetaModifier | Qt::ControlModifier,
                                 std::nullopt},
                      PressCase {"UnboundKey", Qt::Key_F12, Qt::NoModifier, std::nullopt},
                      PressCase {"PlainLetter", Qt::Key_N, Qt::NoModifier, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A custom entry replaces all the built-in keys of its command, and an empty one leaves the
// command with no key. Of the five presses only two run something: Ctrl + Shift + F finds and F9
// refreshes.
TEST_F(ShortcutRouting, ReboundAndTurnedOffKeys)
{
    givenScreenAnsweringEverything();
    KeyboardPrefs prefs;
    prefs.custom[C::find] = KeyCombo {LK::keyF, true, true, false};
    prefs.custom[C::print] = std::nullopt;
    // Refresh has two built-in keys, F5 and Ctrl + R, so moving it to F9 also tests that the
    // second one goes.
    prefs.custom[C::refresh] = KeyCombo::plain(LK::fKey(9));
    shortcuts.setPrefs(prefs);

    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_F, Qt::ControlModifier); // its old key does nothing now
    press(Qt::Key_P, Qt::ControlModifier);
    press(Qt::Key_R, Qt::ControlModifier); // a moved command loses its further key
    press(Qt::Key_F9);
    EXPECT_EQ(ran, (QList<AppCommand> {C::find, C::refresh}));
}

TEST_F(ShortcutRouting, ReleasesNeverRunAndRepeatsAreSwallowed)
{
    givenScreenAnsweringEverything();
    QTest::keyRelease(button, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(ran.isEmpty());

    // Built by hand because the last argument, which marks a key held down, has to differ between
    // the first press and the repeats.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, u"s"_s, false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, u"s"_s, true);
    QApplication::sendEvent(button, &first);
    QApplication::sendEvent(button, &repeat);
    QApplication::sendEvent(button, &repeat);
    EXPECT_EQ(ran, QList<AppCommand> {C::save});
    // A repeat runs nothing but still has to be accepted; an ignored key press would travel on to
    // the parent widgets.
    EXPECT_TRUE(repeat.isAccepted());
}

// The same keys are tried in both places. In the box the question mark is text and Delete removes
// the b to the right of the cursor, leaving "a?"; on the button they run shortcutHelp and
// removeRow.
TEST_F(ShortcutRouting, TypingKeysInATextBoxGoToTheBox)
{
    givenScreenAnsweringEverything();
    box->setFocus();
    type(u"a?b"_s);
    press(Qt::Key_Left);
    press(Qt::Key_Delete);
    EXPECT_EQ(box->text(), u"a?"_s);
    EXPECT_TRUE(ran.isEmpty());
    press(Qt::Key_S, Qt::ControlModifier); // not a typing key: still a shortcut
    EXPECT_EQ(ran, QList<AppCommand> {C::save});

    // Without this the save recorded above would still head the list compared below.
    ran.clear();
    button->setFocus();
    press(Qt::Key_Question, Qt::ShiftModifier);
    press(Qt::Key_Delete);
    EXPECT_EQ(ran, (QList<AppCommand> {C::shortcutHelp, C::removeRow}));
}

// Nests three scopes, Line in Editor in App, with the focus on a button in the innermost. Save is
// answered by both Line and Editor, so one entry for it shows that the search stops at the first
// answer.
TEST_F(ShortcutRouting, NearestScopeWinsAndOuterScopesAnswerTheRest)
{
    QStringList log;
    auto *inner = new KeyboardScope(u"Line"_s);
    auto *field = new QPushButton(u"Item"_s);
    inner->setChild(field);
    inner->setHandler(C::duplicateRow, [&log] { log << u"line:duplicate"_s; });
    inner->setHandler(C::save, [&log] { log << u"line:save"_s; });
    inner->setHandler(C::print, nullptr); // unavailable here: the search goes on outwards
    auto *outer = new KeyboardScope(u"Editor"_s, {}, inner);
    outer->setHandler(C::save, [&log] { log << u"editor:save"_s; });
    outer->setHandler(C::delete_, [&log] { log << u"editor:delete"_s; });
    outer->setHandler(C::print, [&log] { log << u"editor:print"_s; });
    window = std::make_unique<KeyboardScope>(u"App"_s,
                                             KeyboardScope::Handlers {{C::shortcutHelp,
                                                                       [&log] {
                                                                           log << u"app:help"_s;
                                                                       }}},
                                             outer);
    show(window.get());
    field->setFocus();

    // The list runs from the focus outwards, innermost scope first, which is also the order in
    // which the scopes are asked.
    EXPECT_EQ(activeKeyboardScopes(),
              (QList<KeyboardScope *> {inner, outer, static_cast<KeyboardScope *>(window.get())}));
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_D, Qt::ControlModifier);
    press(Qt::Key_P, Qt::ControlModifier);
    press(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList {u"line:save"_s, u"line:duplicate"_s, u"editor:print"_s, u"app:help"_s}));

    // Away from the line, Ctrl + D reaches whatever answers delete.
    log.clear();
    // With the focus on the editor scope itself, the line below it is no longer on the path.
    // Nobody answers duplicateRow then, so Ctrl + D falls through to its second command, delete_.
    outer->setFocus();
    EXPECT_EQ(activeKeyboardScopes().first(), outer);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log, QStringList {u"editor:delete"_s});

    // An action that waits for something the screen lacks (a chosen row) is not offered and passes the key
    // on outwards until it can act.
    bool chosen = false;
    inner->setHandler(C::edit, [&log] { log << u"line:edit"_s; });
    // The condition is asked again whenever it matters and not stored once: changing chosen alters
    // both commands() and the routing with no further call to the scope.
    inner->setAvailableWhen({C::edit}, [&chosen] { return chosen; });
    outer->setHandler(C::edit, [&log] { log << u"editor:edit"_s; });
    field->setFocus();
    log.clear();
    EXPECT_FALSE(inner->commands().contains(C::edit));
    press(Qt::Key_E, Qt::ControlModifier);
    chosen = true;
    EXPECT_TRUE(inner->commands().contains(C::edit));
    press(Qt::Key_E, Qt::ControlModifier);
    // The same key was pressed twice: while chosen was false the editor answered, and once it was
    // true the line did.
    EXPECT_EQ(log, (QStringList {u"editor:edit"_s, u"line:edit"_s}));
}

// When the focused widget lies outside a scope but contains some, the search also looks down, and
// takes the outermost one it meets. Inner is left out because it lies within Page; App follows
// because it encloses the focused widget.
TEST_F(ShortcutRouting, FocusAboveTheScopesFindsTheOutermostScopeBelowIt)
{
    auto *page = new QWidget;
    page->setFocusPolicy(Qt::StrongFocus);
    auto *pageLayout = new QVBoxLayout(page);
    auto *inner = new KeyboardScope(u"Inner"_s, {}, new QPushButton(u"x"_s));
    auto *outer = new KeyboardScope(u"Page"_s, {}, inner);
    pageLayout->addWidget(outer);
    window = std::make_unique<KeyboardScope>(u"App"_s, KeyboardScope::Handlers {}, page);
    show(window.get());
    page->setFocus();
    EXPECT_EQ(activeKeyboardScopes(),
              (QList<KeyboardScope *> {outer, static_cast<KeyboardScope *>(window.get())}));

    // A scope that holds focus itself is the innermost one.
    auto *autofocused = new KeyboardScope(u"Auto"_s);
    // Nothing below calls setFocus(); the scope has to take the focus by itself when the window is
    // shown.
    autofocused->setAutofocus(true);
    auto other = std::make_unique<QWidget>();
    (new QVBoxLayout(other.get()))->addWidget(autofocused);
    window.reset();
    window = std::move(other);
    show(window.get());
    EXPECT_EQ(focused(), autofocused);
    // The new window is a plain widget and no longer the App scope, so the list holds this one
    // scope and nothing around it.
    EXPECT_EQ(activeKeyboardScopes(), QList<KeyboardScope *> {autofocused});
}

TEST_F(ShortcutRouting, AScopeWithACommandSourceLendsThePageItsNeighbours)
{
    // A shell: a navigation button beside a page whose scope answers new, save, cancel and delete.
    QStringList log;
    auto *frame = new QWidget;
    auto *row = new QHBoxLayout(frame);
    auto *nav = new QPushButton(u"Parties"_s);
    auto *pageField = new QLineEdit;
    auto *page = new KeyboardScope(u"Page"_s, {}, pageField);
    // Each handler logs its command's own name, which for delete_ is "delete", without the
    // underscore. The command is captured by value, as it changes with each turn of the loop.
    for (const C command : {C::newRecord, C::save, C::cancel, C::delete_, C::lookup})
        page->setHandler(command, [&log, command] { log << u"page:"_s + command.name(); });
    row->addWidget(nav);
    row->addWidget(page);
    auto *shell = new KeyboardScope(u"App"_s, {}, frame);
    shell->setHandler(C::quickSearch, [&log] { log << u"app:quickSearch"_s; });
    // Puts the page on the path whenever the focus is in the shell but beside the page, which is
    // why page comes before shell in the list checked below.
    shell->setCommandSource(page);
    window.reset(shell);
    show(shell);

    nav->setFocus();
    EXPECT_EQ(activeKeyboardScopes(), (QList<KeyboardScope *> {page, shell}));
    // New and save reach the page; Escape, delete and the lookup of a field act only where the focus is.
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_Escape);
    press(Qt::Key_D, Qt::ControlModifier);
    press(Qt::Key_F4);
    press(Qt::Key_K, Qt::ControlModifier);
    // Six presses leave three entries. Escape, Ctrl + D and F4 find handlers on the page, yet
    // those commands are not lent out, and the shell has no answer of its own for them.
    EXPECT_EQ(log, (QStringList {u"page:newRecord"_s, u"page:save"_s, u"app:quickSearch"_s}));

    // Inside the page everything it answers is its own.
    log.clear();
    pageField->setFocus();
    press(Qt::Key_Escape);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log, (QStringList {u"page:cancel"_s, u"page:delete"_s}));

    // Without a source, the page is out of reach from beside it.
    log.clear();
    // Clearing the source takes effect at once. The page still has its handler for newRecord, so
    // an empty log shows that it was not asked.
    shell->setCommandSource(nullptr);
    nav->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(log.isEmpty());
}

// A scope can hold the focus, but a click on a label inside it must not hand it over, or the user
// would lose their place in the field by clicking next to it.
TEST_F(ShortcutRouting, AClickOnABlankPartOfAScopeLeavesTheFocusWhereItWas)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *heading = new QLabel(u"Parties"_s);
    auto *field = new QLineEdit;
    layout->addWidget(heading);
    layout->addWidget(field);
    window = std::make_unique<KeyboardScope>(u"Page"_s, KeyboardScope::Handlers {}, content);
    show(window.get());
    field->setFocus();
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_EQ(focused(), field);
    // Given on purpose, the scope still takes it.
    window->setFocus();
    EXPECT_EQ(focused(), window.get());
}

// --- fallbacks -------------------------------------------------------------------------------------

TEST_F(ShortcutRouting, FindFocusesTheTopLeftSearchBox)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *name = new QLineEdit;
    auto *readOnlySearch = new QLineEdit;
    readOnlySearch->setReadOnly(true);
    setTextInputAction(readOnlySearch, TextInputAction::search);
    auto *search = new QLineEdit;
    setTextInputAction(search, TextInputAction::search);
    auto *lowerSearch = new QLineEdit;
    setTextInputAction(lowerSearch, TextInputAction::search);
    for (auto *w : {name, readOnlySearch, search, lowerSearch})
        layout->addWidget(w);
    window.reset(content);
    show(content);
    name->setFocus();

    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focused(), search);
    // Sent as an event of its own so that its accepted flag can be read afterwards. With the focus
    // already in the search box, the key must move nothing.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(search, &again);
    EXPECT_EQ(focused(), search);
    EXPECT_FALSE(again.isAccepted()); // ignored: nothing else to do
}

// The dialog has no scope, so both save and submit fall back to clicking a button. Save is neither
// the first nor the last in the row, so it has to be told apart by the others' traits: Cancel is
// flat, Delete is destructive and Later is disabled.
TEST_F(ShortcutRouting, SaveInADialogPressesItsMainButton)
{
    auto *dialog = new QDialog;
    auto *layout = new QVBoxLayout(dialog);
    auto *field = new QLineEdit;
    auto *cancel = new QPushButton(u"Cancel"_s);
    cancel->setFlat(true);
    auto *remove = new QPushButton(u"Delete"_s);
    setButtonStyle(remove, ButtonStyle::destructive);
    auto *save = new QPushButton(u"Save"_s);
    auto *disabled = new QPushButton(u"Later"_s);
    disabled->setEnabled(false);
    auto *row = new QHBoxLayout;
    for (auto *b : {cancel, save, remove, disabled})
        row->addWidget(b);
    layout->addWidget(field);
    layout->addLayout(row);
    int saved = 0;
    int removed = 0;
    QObject::connect(save, &QPushButton::clicked, dialog, [&saved] { ++saved; });
    QObject::connect(remove, &QPushButton::clicked, dialog, [&removed] { ++removed; });
    window.reset(dialog);
    show(dialog);
    field->setFocus();

    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_F10);
    // One click for Ctrl + S and one for F10, which stands for submit.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(removed, 0);
}

// A button that does its own thing on Enter.
class OwnEnterButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Counts the Return presses handled here; these do not emit clicked, so the test can tell them
    // from a click.
    int ownEnters = 0;

protected:
    // Accepting Return and going back without the base class keeps the key from turning into a
    // click. Other keys, the keypad's Enter among them, behave as on a normal button.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return) {
            ++ownEnters;
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

TEST_F(ShortcutRouting, EnterPressesTheFocusedButtonOfAPageWhenNothingElseTakesIt)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *print = new QPushButton(u"Print"_s);
    auto *more = new QToolButton;
    // A tool button does not take ownership of its menu, so the menu is given the button as its
    // parent to be deleted along with it.
    more->setMenu(new QMenu(more));
    more->menu()->addAction(u"Export"_s);
    auto *own = new OwnEnterButton(u"Own"_s);
    auto *check = new QCheckBox(u"Paid"_s);
    auto *count = new QLineEdit;
    // The list type is spelled out because the five pointers have different types, from which auto
    // could not work out a common one.
    for (QWidget *w : std::initializer_list<QWidget *> {print, more, own, check, count})
        layout->addWidget(w);
    int prints = 0;
    int owns = 0;
    QObject::connect(print, &QPushButton::clicked, content, [&prints] { ++prints; });
    QObject::connect(own, &QPushButton::clicked, content, [&owns] { ++owns; });
    window.reset(content);
    show(content);

    print->setFocus();
    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(prints, 2) << "Enter and the keypad's Enter press it, Shift + Enter does not";

    own->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(own->ownEnters, 1);
    EXPECT_EQ(owns, 0) << "a control that takes Enter itself is left alone";

    check->setFocus();
    press(Qt::Key_Return);
    // Enter is for pressing buttons and must not tick a check box.
    EXPECT_FALSE(check->isChecked());

    // Enter in a box whose action puts the focus on a button (a page it opens) is not that button's Enter.
    setHasOwnSubmit(count);
    // Runs while the Return press is still being handled, so the focus is already on print when
    // the key might be looked at again. That prints stays at 2 shows that one press does not act
    // twice.
    QObject::connect(count, &QLineEdit::returnPressed, content, [print] { print->setFocus(); });
    count->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(print->hasFocus());
    EXPECT_EQ(prints, 2);

    // A button with a menu opens it (the menu runs until closed).
    more->setFocus();
    bool menuShown = false;
    // Must be queued before the key press, because press() does not return while the menu is open.
    // The timer fires inside the menu's own event loop, notes that the menu is showing and closes
    // it, which lets the test go on.
    QTimer::singleShot(0, more, [more, &menuShown] {
        menuShown = more->menu()->isVisible();
        more->menu()->close();
    });
    press(Qt::Key_Return);
    EXPECT_TRUE(menuShown);
}

// The counterpart to the dialog test: a plain page also has a button labelled Save, but outside a
// dialog no button is picked to stand in for a missing handler.
TEST_F(ShortcutRouting, SaveOnAPageWithoutASaveActionDoesNothing)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *field = new QLineEdit;
    auto *save = new QPushButton(u"Save"_s);
    layout->addWidget(field);
    layout->addWidget(save);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, content, [&saved] { ++saved; });
    window.reset(content);
    show(content);
    field->setFocus();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, 0);
}

// A drop-down with no value yet, opened from the keyboard: the first Down highlights the first entry and
// Enter picks it; one that has a value moves on from it.
TEST_F(ShortcutRouting, TheFirstDownInAnUnchosenListHighlightsItsFirstEntry)
{
    // One round of the test: current is the index chosen before opening, where -1 means no value,
    // downs is how many times Down is pressed in the open list, and picked is the index expected
    // after Enter.
    struct Case
    {
        const char *name;
        int current;
        int downs;
        int picked;
    };
    // From no value, one Down gives entry 0 and two give entry 1. From entry 0, one Down moves on
    // to entry 1, so the first press must not be spent on highlighting what is already chosen.
    for (const Case &c : {Case {"no value, one Down", -1, 1, 0}, Case {"no value, two Downs", -1, 2, 1},
                          Case {"a value", 0, 1, 1}}) {
        SCOPED_TRACE(c.name);
        // Made anew on the stack for each round, so no highlight or open list carries over from
        // the case before.
        QWidget page;
        auto *choice = new QComboBox(&page);
        choice->setPlaceholderText(u"Account"_s);
        choice->addItems({u"Cash in hand"_s, u"Bank: Current Account"_s, u"Bank: Savings Account"_s});
        // Set after the entries are added, since an index beyond the end would not hold and adding
        // entries to an empty box can change the current one.
        choice->setCurrentIndex(c.current);
        show(&page);
        choice->setFocus();
        // Alt + Down opens the list without changing the value, so the Downs counted below all
        // happen inside it.
        QTest::keyClick(choice, Qt::Key_Down, Qt::AltModifier);
        // Stops the test if the list did not open, as the keys that follow are sent to its view.
        ASSERT_TRUE(choice->view()->isVisible());
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(choice->view(), Qt::Key_Down);
        QTest::keyClick(choice->view(), Qt::Key_Return);
        EXPECT_EQ(choice->currentIndex(), c.picked) << choice->currentText().toStdString();
    }
}

} // namespace
} // namespace orvane
