/*
 * Sends key presses and wheel events to live widgets and checks where the focus, the values and
 * the dialogs end up. Tests on the FormKeysTest fixture run with the keyboard shortcuts and Enter
 * navigation installed, while the wheel tests install only WheelGuard. A test builds its widgets,
 * shows and activates them, sends input and then reads the result. Focus changes, saves and popups
 * may finish only once the event loop has run, so those checks wait for a condition, and checks
 * that nothing happened first let queued work finish.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/open_dialog.h"
#include "shared/submit_dialog.h"
#include "shared/wheel_guard.h"

#include "core/keyboard/keyboard_scope.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The keyboard framework installed as start-up installs it.
class FormKeysTest : public ::testing::Test
{
protected:
    // The Enter navigation is handed over before install(), so the shortcuts already have it when
    // they begin to act.
    void SetUp() override
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }
    // Uninstalls after each test, while both members still exist, so tests outside this fixture do
    // not run under its shortcuts.
    void TearDown() override { shortcuts.uninstall(); }

    // Shows the widget and waits until it is the active window, since key focus belongs to the
    // active window. A failed ASSERT_TRUE ends only this helper: the failure is recorded, but the
    // calling test carries on.
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // shortcuts holds the address of enter, and members are destroyed in reverse order, so enter
    // goes first. That is in order because TearDown has uninstalled the shortcuts by then.
    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
};

TEST(AppIconsTest, EveryIconOfTheKitDrawsSomething)
{
    ASSERT_FALSE(AppIcons::fontFamily().isEmpty()) << "the icon font is compiled in";
    const QStringList names = AppIcons::names();
    ASSERT_GE(names.size(), 30);
    QSet<QByteArray> looks;
    for (const QString &name : names) {
        // Each icon is drawn in the same colour and size, so any difference between two images
        // comes from the glyph alone.
        const QImage image = AppIcons::named(name, Qt::black).pixmap(48, 48).toImage();
        // Counts the pixels that are more than half opaque; each comparison adds 0 or 1. Faint
        // edge smoothing stays out of the count, so a thin outline cannot pass on blurred pixels.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        // A missing glyph draws nothing or the font's empty box, a thin outline.
        EXPECT_GT(inked, 40) << name.toStdString();
        // The QByteArray copies the pixels, so the entry outlives the image of this round. The set
        // keeps equal images once: 30 names with one identical pair would leave 29 looks.
        looks.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes())));
    }
    EXPECT_EQ(looks.size(), names.size()) << "no two icons look the same (log out and lock now differ)";
    // An unknown name has to give a null icon, so a caller can tell it from a drawn one.
    EXPECT_TRUE(AppIcons::named(QStringLiteral("no_such_icon")).isNull());
}

TEST_F(FormKeysTest, ADialogOpensInItsFirstFieldWithSaveAndCancelAfterTheLast)
{
    // These stay null until the dialog runs the builder callback, which must have happened before
    // the focus check below reads name.
    QLineEdit *name = nullptr;
    QComboBox *kind = nullptr;
    QLineEdit *code = nullptr;
    int saves = 0;
    SubmitDialog<int> dialog(
        QStringLiteral("Add Company"),
        [&](std::function<void()>) {
            // The fields are created without a parent and handed over in the returned list. The
            // order of that list is the Tab order expected below.
            name = new QLineEdit;
            kind = new QComboBox;
            kind->addItems({QStringLiteral("Retail"), QStringLiteral("Wholesale")});
            code = new QLineEdit;
            return QList<QWidget *> {name, kind, code};
        },
        [&saves]() -> QCoro::Task<int> {
            // Counts the runs of the save, so the test can tell one save from none or several.
            ++saves;
            co_return 1;
        });
    activate(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&name] { return name->hasFocus(); }, test::waitBound())) << "not Cancel";
    // Typed into whichever widget has the focus, not into name directly: if Cancel had the focus,
    // the space would press it and the dialog would close.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A b"));
    EXPECT_EQ(name->text(), QStringLiteral("A b")) << "a typed space does not press Cancel";
    EXPECT_TRUE(dialog.isVisible());

    // The focus starts on entry 0, so four Tabs visit entries 1 to 4: kind, code, Cancel, Save.
    // Cancel comes before Save.
    const QList<QWidget *> order = {name, kind, code, dialog.cancelButton(), dialog.saveButton()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order.at(i)) << "Tab stop " << i;
    }

    // Enter: on the drop-down it moves on, in the last field it saves.
    kind->setFocus();
    // Down steps the closed drop-down from Retail (0) to Wholesale (1). Return must then leave
    // that choice alone and only move the focus to code.
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Return);
    EXPECT_EQ(kind->currentText(), QStringLiteral("Wholesale"));
    EXPECT_TRUE(code->hasFocus());
    QTest::keyClick(code, Qt::Key_Return);
    // The save is a coroutine started from the key press, so its count is awaited rather than read
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&saves] { return saves == 1; }, test::waitBound()));
}

// A dialog opened the shared way starts in its first field, not on a close button made before it; a
// button there that is kept from being the default is still pressed by Enter when it has the focus.
TEST_F(FormKeysTest, ADialogOpensOnItsFieldAndEnterPressesAFocusedNonDefaultButton)
{
    QWidget page;
    activate(&page);
    auto *dialog = new QDialog(&page);
    auto *layout = new QVBoxLayout(dialog);
    // Created and laid out before the amount field, so it comes first in Qt's own focus order;
    // openDialog has to pass over it.
    auto *close = new QToolButton(dialog);
    close->setText(QStringLiteral("Close"));
    // Strong focus lets the button take the focus by Tab and by click, which makes it a real
    // candidate for the first focus.
    close->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    auto *amount = new QLineEdit(dialog);
    auto *autoLink = new QPushButton(QStringLiteral("Auto link"), dialog);
    // A push button in a QDialog is auto-default unless told otherwise and would become the
    // default on gaining the focus. With that off, Save stays the default, so Enter reaching
    // autoLink depends on the focus alone.
    autoLink->setAutoDefault(false);
    int linked = 0;
    QObject::connect(autoLink, &QPushButton::clicked, [&linked] { ++linked; });
    auto *save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setAutoDefault(false);
    save->setDefault(true);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    for (QWidget *w : {static_cast<QWidget *>(close), static_cast<QWidget *>(amount),
                       static_cast<QWidget *>(autoLink), static_cast<QWidget *>(save)})
        layout->addWidget(w);
    // Becomes null if the dialog is deleted during the test, and deleting null at the end does
    // nothing, so there is no double delete.
    QPointer<QDialog> alive(dialog);
    openDialog(dialog, &page);
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), amount) << "not the close button";

    autoLink->setFocus();
    QTest::keyClick(autoLink, Qt::Key_Return);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(saved, 0) << "Enter went to the focused button, not the default one";
    EXPECT_TRUE(dialog->isVisible());
    delete alive.data();
}

TEST_F(FormKeysTest, TheSaveCommandSavesADialogFromAnyField)
{
    QLineEdit *name = nullptr;
    int saves = 0;
    // Made on the heap because WA_DeleteOnClose lets the dialog delete itself once it closes; a
    // stack object must never be deleted that way. The QPointer below makes the final delete
    // harmless in either case.
    auto *dialog = new SubmitDialog<int>(
        QStringLiteral("Add Unit"),
        [&](std::function<void()>) {
            name = new QLineEdit;
            // The second field makes name not the last one, where Enter would move on rather than
            // save; the save must therefore come from Ctrl+S.
            return QList<QWidget *> {name, new QLineEdit};
        },
        [&saves]() -> QCoro::Task<int> {
            ++saves;
            co_return 1;
        });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> alive(dialog);
    activate(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&name] { return name->hasFocus(); }, test::waitBound()));
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&saves] { return saves == 1; }, test::waitBound()))
        << "Ctrl+S from the first field";
    delete alive.data();
}

// Enter in an open list picks and only picks: the drop-down keeps the focus and the Tab after it goes to the
// next field. Enter on the closed drop-down moves on.
TEST_F(FormKeysTest, EnterInAnOpenDropDownListOnlyPicks)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *state = new QComboBox(&window);
    state->addItems({QString(), QStringLiteral("Gujarat (24)"), QStringLiteral("Delhi (07)")});
    auto *next = new QLineEdit(&window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(state);
    layout->addWidget(next);
    layout->addWidget(after);
    activate(&window);
    state->setFocus();
    state->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([state] { return state->view()->isVisible(); }, test::waitBound()));
    // The platform may report no focus widget while the popup is up, so the list view serves as
    // the target for the keys.
    QWidget *list =
        QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(state->view());
    // The list opens on row 0, so two Downs highlight row 2, Delhi (07), and Return picks it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Return);
    EXPECT_EQ(state->currentText(), QStringLiteral("Delhi (07)"));
    ASSERT_TRUE(test::waitForQueuedWork()); // a move made after the list closed would be made by now
    // Asks the window for its own remembered focus child, not the application for its focus
    // widget: the window keeps that answer even while it is not the active one.
    EXPECT_EQ(window.focusWidget(), state) << "the pick moved the focus on";
    // (The offscreen platform leaves the activation with the closed list; a desktop gives it back.)
    activate(&window);
    QTest::keyClick(state, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), next);

    state->setFocus();
    // The list is closed now, so the same key that only picked before has to move the focus to the
    // next field.
    QTest::keyClick(state, Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), next) << "Enter on the closed drop-down moves on";
}

TEST_F(FormKeysTest, SaveKeysAndEscapeReachTheFormsScope)
{
    int saves = 0;
    int cancels = 0;
    auto *content = new QWidget;
    auto *box = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(box);
    // The unique_ptr owns the returned page and deletes it at the end of the test. The two
    // callbacks refer to the counters above, which are declared first and so outlive the page.
    std::unique_ptr<QWidget> page(FormKeys::scope(
        content, [&saves] { ++saves; }, [&cancels] { ++cancels; }));
    activate(page.get());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    // F10 is the second save key: together with Ctrl+S it brings saves to 2, while Escape alone
    // raises cancels to 1.
    QTest::keyClick(box, Qt::Key_F10);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(cancels, 1);
}

TEST(WheelGuardTest, TheWheelOverAnUnfocusedValueScrollsThePageAndKeepsTheValue)
{
    // Every test that depends on the guard installs it for itself, so each also works when run
    // alone. Nothing removes it afterwards, so install() is called repeatedly when the tests share
    // a process.
    WheelGuard::install();
    QScrollArea area;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *type = new QComboBox(page);
    type->addItems({QStringLiteral("Select"), QStringLiteral("Retail"), QStringLiteral("Others")});
    auto *count = new QSpinBox(page);
    count->setValue(5);
    auto *other = new QLineEdit(page);
    layout->addWidget(other);
    layout->addWidget(type);
    layout->addWidget(count);
    // Makes the page far taller than the 300-pixel area, so the scroll bar has room to move.
    // Without it the scroll checks below could not pass.
    layout->addSpacing(2000);
    // The area takes ownership of the page. The layout is already in place, as QScrollArea
    // requires of a widget whose layout is to set its size.
    area.setWidget(page);
    area.resize(300, 300);
    area.show();
    QApplication::setActiveWindow(&area);
    // Parks the focus on a third field, so both the drop-down and the spin box are unfocused when
    // the wheel turns over them.
    other->setFocus();

    const auto wheel = [](QWidget *target) {
        const QPoint at = target->rect().center();
        // An angle delta of -120 is one notch of an ordinary wheel towards the user: it scrolls a
        // page down, or steps a drop-down to its next entry.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(type);
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the page scrolled instead";
    // Remembers the position after the first notch, because the second check has to show further
    // movement, not merely a page that is already scrolled.
    const int scrolled = area.verticalScrollBar()->value();
    wheel(count);
    EXPECT_EQ(count->value(), 5);
    EXPECT_GT(area.verticalScrollBar()->value(), scrolled);

    type->setFocus();
    // The same notch now moves the choice from 0 to 1, since having the focus is what lets a value
    // react.
    wheel(type);
    EXPECT_EQ(type->currentIndex(), 1) << "a focused drop-down still takes the wheel";
}

// A closed drop-down passes Page Up and Page Down, with or without Ctrl, on to the window (the keys that
// turn its tabs) instead of changing its value unseen; a typed letter changes nothing either, while Up and
// Down still choose and, once the list is open, typing finds an entry.
TEST(WheelGuardTest, AClosedDropDownPassesThePageKeysOnAndKeepsItsValue)
{
    // Stands around the drop-downs and records the keys they do not use: Qt offers an unaccepted
    // key press to the parent widget.
    class Window : public QWidget
    {
    public:
        QList<QKeyCombination> seen;

    protected:
        void keyPressEvent(QKeyEvent *event) override
        {
            // QTest sends Ctrl and Shift as key presses of their own before the key they modify.
            // Leaving them out keeps one entry in seen for each key under test.
            if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
                seen << event->keyCombination();
        }
    };
    WheelGuard::install();
    Window window;
    auto *layout = new QVBoxLayout(&window);
    auto *state = new QComboBox(&window);
    state->addItems({QStringLiteral("Gujarat"), QStringLiteral("Karnataka"), QStringLiteral("Maharashtra"),
                     QStringLiteral("Tamil Nadu")});
    // The editable box is tested too because its keys go by way of its line edit, a different path
    // from the plain box.
    auto *place = new QComboBox(&window);
    place->setEditable(true);
    place->addItems({QStringLiteral("Pune"), QStringLiteral("Nagpur"), QStringLiteral("Nashik")});
    layout->addWidget(state);
    layout->addWidget(place);
    window.show();
    QApplication::setActiveWindow(&window);
    const QKeyCombination pageKeys[] = {Qt::ControlModifier | Qt::Key_PageDown,
                                        Qt::ControlModifier | Qt::Key_PageUp,
                                        QKeyCombination(Qt::Key_PageDown), QKeyCombination(Qt::Key_PageUp)};
    for (QComboBox *box : {state, place}) {
        box->setFocus();
        for (const QKeyCombination key : pageKeys) {
            // Starts from the second entry, so a move in either direction would show; from the
            // first entry a Page Up that was wrongly taken would change nothing.
            box->setCurrentIndex(1);
            window.seen.clear();
            QTest::keyClick(box, key.key(), key.keyboardModifiers());
            EXPECT_EQ(box->currentIndex(), 1) << box->isEditable() << " " << key.toCombined();
            // Comparing the whole list checks that the key arrived exactly once with its modifiers
            // intact: neither swallowed nor delivered twice.
            EXPECT_EQ(window.seen, QList<QKeyCombination> {key})
                << box->isEditable() << " " << key.toCombined();
        }
    }
    state->setFocus();
    // The loop left index 1, so Down gives 2, Maharashtra, the entry the letter checks start from.
    QTest::keyClick(state, Qt::Key_Down);
    EXPECT_EQ(state->currentIndex(), 2);
    int picked = 0;
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so picked counts
    // only what the keys did.
    QObject::connect(state, &QComboBox::activated, state, [&picked] { ++picked; });
    window.seen.clear();
    // Each letter begins an entry other than the current Maharashtra, so a search by letter would
    // visibly change the choice. Shift is tried as well because it produces a different text.
    for (const Qt::Key letter : {Qt::Key_T, Qt::Key_G, Qt::Key_K}) {
        QTest::keyClick(state, letter);
        QTest::keyClick(state, letter, Qt::ShiftModifier);
    }
    EXPECT_EQ(state->currentText(), QStringLiteral("Maharashtra")) << "a letter on the closed box";
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(window.seen.isEmpty()) << "nothing around the box searches with the letter either";
    QTest::keyClick(state, Qt::Key_Up);
    EXPECT_EQ(state->currentIndex(), 1);

    // Space still opens the list; opened (here with F4), the list takes the letter and Enter chooses.
    QTest::keyClick(state, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([state] { return state->view()->isVisible(); }));
    state->hidePopup();
    state->setCurrentIndex(0);
    // The Up above counted as a choice, so the count starts again before the pick from the open
    // list.
    picked = 0;
    QTest::keyClick(state, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([state] { return state->view()->isVisible(); }));
    // In the open list T jumps from Gujarat to Tamil Nadu, and Return then confirms it as a single
    // pick.
    QTest::keyClick(state->view(), Qt::Key_T);
    QTest::keyClick(state->view(), Qt::Key_Return);
    EXPECT_EQ(state->currentText(), QStringLiteral("Tamil Nadu"));
    EXPECT_EQ(picked, 1);
    // An editable drop-down takes letters as its text.
    place->setFocus();
    place->lineEdit()->clear();
    // No entry begins with this text, so completion cannot add to it and the box must show exactly
    // what was typed.
    QTest::keyClicks(place, QStringLiteral("Wai"));
    EXPECT_EQ(place->currentText(), QStringLiteral("Wai"));
}

// Ctrl+Home and Ctrl+End are the window's jumps to the first and last record: a closed drop-down passes them
// on instead of taking its first or last entry. In a form Up, Down, Home and End still step the choice; in a
// grid's row (a line's tax rate) they pass on too, to move between rows, while Alt+Down still opens the list.
TEST(WheelGuardTest, AClosedDropDownPassesTheJumpKeysOnAndAGridsPassesTheArrowsToo)
{
    class Window : public QWidget
    {
    public:
        QList<QKeyCombination> seen;

    protected:
        // Only Ctrl is left out here, as it is the only modifier the cases below use.
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() != Qt::Key_Control)
                seen << event->keyCombination();
        }
    };
    WheelGuard::install();
    Window window;
    auto *layout = new QVBoxLayout(&window);
    auto *inForm = new QComboBox(&window);
    auto *inGrid = new QComboBox(&window);
    // The mark is the only difference between the two boxes, so any difference in how they treat
    // the arrows comes from it.
    WheelGuard::markGridCell(inGrid);
    for (QComboBox *box : {inForm, inGrid}) {
        box->addItems({QStringLiteral("NONE"), QStringLiteral("GST@5%"), QStringLiteral("GST@12%"),
                       QStringLiteral("GST@18%")});
        layout->addWidget(box);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    struct Case
    {
        QComboBox *box;
        QKeyCombination key;
        int after; // the entry shown after the key, from the second
    };
    // Every case starts at index 1. In the form Down gives 2 and Home gives 0; where the expected
    // index is still 1, the box must not have used the key.
    const Case cases[] = {
        {inForm, Qt::ControlModifier | Qt::Key_Home, 1}, {inForm, Qt::ControlModifier | Qt::Key_End, 1},
        {inForm, QKeyCombination(Qt::Key_Down), 2},      {inForm, QKeyCombination(Qt::Key_Home), 0},
        {inGrid, QKeyCombination(Qt::Key_Down), 1},      {inGrid, QKeyCombination(Qt::Key_Up), 1},
        {inGrid, QKeyCombination(Qt::Key_Home), 1},      {inGrid, QKeyCombination(Qt::Key_End), 1},
        {inGrid, Qt::ControlModifier | Qt::Key_End, 1},
    };
    for (const Case &c : cases) {
        // Adds the key and the kind of box to any failure message, since all cases share the same
        // checks.
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + (c.box == inGrid ? " in a grid" : ""));
        c.box->setFocus();
        c.box->setCurrentIndex(1);
        window.seen.clear();
        QTest::keyClick(c.box, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(c.box->currentIndex(), c.after);
        // An unchanged index alone could also mean that the key was lost, so these cases must find
        // it in the window as well.
        if (c.after == 1)
            EXPECT_EQ(window.seen, QList<QKeyCombination> {c.key}) << "passed on to the window";
    }
    inGrid->setFocus();
    QTest::keyClick(inGrid, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([inGrid] { return inGrid->view()->isVisible(); }));
    // The last case left the box at index 1, so one Down in the open list highlights index 2,
    // GST@12%.
    QTest::keyClick(inGrid->view(), Qt::Key_Down);
    QTest::keyClick(inGrid->view(), Qt::Key_Return);
    EXPECT_EQ(inGrid->currentText(), QStringLiteral("GST@12%")) << "the open list takes the arrows";
}

TEST(FieldMessages, AnEmailIsJudgedOnLeavingAndTheMessageKeepsItsRoom)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *email = new QLineEdit(&window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(email);
    // With Judge::onLeave the field is not marked while it is first being filled in; the default
    // mode judges it as soon as it is edited.
    FieldValidator::attach(email, Validators::email(QStringLiteral("Email")), nullptr,
                           FieldValidator::Judge::onLeave);
    layout->addWidget(after);
    layout->addStretch();
    window.resize(800, 300); // wide enough for the message on one line
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    // Read after the events have run, so the layout is settled and this is the true position
    // before any message appears.
    const int below = after->y();

    email->setFocus();
    QTest::keyClicks(email, QStringLiteral("a"));
    auto *message = window.findChild<QLabel *>();
    // The label exists before the field has been judged, with an empty text. That is how its room
    // can be kept from the start.
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(email->property("invalid").toBool()) << "not judged after one character";
    EXPECT_TRUE(message->text().isEmpty());

    QTest::keyClick(email, Qt::Key_Tab); // leaves the field
    EXPECT_TRUE(email->property("invalid").toBool());
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(message->text().isEmpty()) << "the message stands under the field";
    EXPECT_GT(message->y(), email->y());
    // Lets the layout react to the new text first; without this a shift of the form could go
    // unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(after->y(), below) << "the form does not move when the message appears";

    email->setFocus();
    QTest::keyClicks(email, QStringLiteral("@x.in"));
    EXPECT_FALSE(email->property("invalid").toBool()) << "once marked, fixing it clears the mark at once";

    email->setText(QStringLiteral("bad"));
    // Validating the form judges the field although it was not left, since setText involves no
    // focus change.
    EXPECT_FALSE(validateForm(&window, &window));
    // Clears the mark and the message but not the value: the field still holds bad and would fail
    // the next validation.
    clearValidation(&window);
    EXPECT_FALSE(email->property("invalid").toBool());
    EXPECT_TRUE(message->text().isEmpty());
}

} // namespace

// Ctrl+S while "Discard changes?" asks over a form neither discards nor leaves the question: a destructive
// button is never the main action the save keys press.
TEST_F(FormKeysTest, TheSaveKeysOnTheDiscardQuestionDiscardNothing)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *name = new QLineEdit(&form);
    layout->addWidget(name);
    activate(&form);
    bool discarded = false;
    // Held in a QPointer because the question may delete itself when it closes; the checks below
    // test it before use.
    QPointer<QDialog> question = confirmDiscard(&form, [&] { discarded = true; });
    ASSERT_TRUE(test::waitUntil([&] { return question && question->isVisible(); }));
    activate(question);
    auto *keepEditing = question->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(keepEditing, nullptr);
    // Puts the focus on the button that keeps the form, so neither focus nor Enter could explain a
    // press of Discard.
    keepEditing->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == keepEditing; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Gives a click that was merely queued the chance to happen, so the check that nothing was
    // discarded means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(discarded) << "Ctrl+S pressed Discard";
    EXPECT_TRUE(form.isVisible());
    // Closes the question before the form and the flag its callback refers to go out of scope.
    if (question)
        question->reject();
}

namespace {

// A calendar opened with Space in a date box takes the highlighted day on Enter at once, as after moving to
// a day: the field's own date when nothing was moved, the next day after Right. The Space that opened it,
// held a little so that it repeats into the calendar (or handed on to the calendar as it opens), is not
// typing: it neither shows the calendar's message nor keeps Enter from taking the day.
TEST_F(FormKeysTest, EnterAtOnceInACalendarOpenedWithSpaceTakesTheHighlightedDay)
{
    // Finds the visible date picker belonging to this field, or null. It is used both to wait for
    // the calendar to open and, after Enter, to confirm that it has closed.
    const auto calendarOver = [](QWidget *field) -> QDialog * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()
                && d->objectName() == QStringLiteral("datePicker") && d->parent() == field)
                return d;
        return nullptr;
    };
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "after Right" : "at once");
        QDialog form;
        auto *layout = new QVBoxLayout(&form);
        auto *before = new QLineEdit(&form);
        QStringList picked;
        auto *field = new DateField(
            QStringLiteral("Date"), QStringLiteral("2025-03-05"),
            [&picked](const QString &iso) { picked << iso; }, &form);
        auto *after = new QLineEdit(&form);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        activate(&form);
        // Enters the box as the Tab key would, so the Space below acts on a field reached from the
        // keyboard.
        field->editor()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field->editor(), Qt::Key_Space);
        QDialog *calendar = nullptr;
        // The assignment inside the condition keeps the dialog that was found, so calendar is not
        // null once the wait succeeds.
        ASSERT_TRUE(test::waitUntil([&] { return (calendar = calendarOver(field)) != nullptr; }));
        QApplication::setActiveWindow(calendar);
        ASSERT_TRUE(QTest::qWaitForWindowActive(calendar));
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : calendar;
        QTest::keyPress(keys, Qt::Key_Space, Qt::NoModifier);
        // QTest::keyPress sends no auto-repeat, so the repeated press is built by hand; the final
        // true marks it as one. Press, repeat and release together act out a held Space.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(keys, &repeated);
        QTest::keyRelease(keys, Qt::Key_Space, Qt::NoModifier);
        auto *message = calendar->findChild<QLabel *>(QStringLiteral("refusedKey"));
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->isVisible()) << "the opening Space was taken for typing";
        if (moved)
            QTest::keyClick(keys, Qt::Key_Right);
        // The focus is looked up again because Right may have moved it to another widget inside
        // the calendar.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : calendar, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(calendarOver(field), nullptr) << "Enter left the calendar open";
        // The callback must have run exactly once: with 2025-03-05 when nothing moved, or
        // 2025-03-06 after one Right.
        EXPECT_EQ(picked, QStringList {moved ? QStringLiteral("2025-03-06") : QStringLiteral("2025-03-05")});
        EXPECT_EQ(field->value(), moved ? QStringLiteral("2025-03-06") : QStringLiteral("2025-03-05"));
    }
}

} // namespace
