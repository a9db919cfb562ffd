/*
 * Drives the split-payment editor through real widgets in a shown window. The editor does not keep
 * the parts itself: it signals what the user did, the owner here changes its own list and hands
 * the whole list back through setParts, and the editor then brings its rows into line. Tests act
 * by click, key press or emitted combo box signal, then look at the rows, the owner's parts, the
 * log of signals or the keyboard focus. A part is known throughout by its key, not by its
 * position.
 */
#include "data/models/bank_account.h"
#include "shared/bank_account_field.h"
#include "shared/split_parts_editor.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;
using namespace Qt::StringLiterals;

namespace {

BankAccount account(const QString &id, const QString &name)
{
    BankAccount a;
    a.id = id;
    a.name = name;
    return a;
}

// A window with a box before and after the editor (which stands in a slot of its own, as in the forms), and
// an owner that keeps the parts the way the forms' holders do (the shared split-part rules) and hands every
// change back to the editor.
struct Owner
{
    // Must stay the first member: the widgets below are created as its children while the members
    // are initialised in order, and it deletes them when the owner goes.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QWidget *slot = new QWidget(&window);
    SplitPartsEditor *editor = new SplitPartsEditor(slot);
    QLineEdit *after = new QLineEdit(&window);
    // The payment mode of the main amount. New parts are chosen around it: with cash here, the
    // first part added starts as bank and the second as upi.
    QString firstMode = u"cash"_s;
    QList<PartDraft> parts;
    QList<BankAccount> accounts;
    // Counts up and is not wound back when a part is removed, so a key is not given to a second
    // part and a row cannot be mistaken for an earlier one.
    int nextKey = 0;
    // One entry per signal in the order received, which lets a test check both what was reported
    // and that nothing else was.
    QStringList log;

    explicit Owner(QList<BankAccount> bankAccounts = {})
        : accounts(std::move(bankAccounts))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(slot);
        (new QVBoxLayout(slot))->addWidget(editor);
        layout->addWidget(after);
        QObject::connect(editor, &SplitPartsEditor::addRequested, editor, [this] {
            log << u"add"_s;
            // The new part is worked out from the list as it stands before the append, so the
            // modes already taken are known when its own mode is picked.
            parts.append(split_parts::newPart(nextKey++, firstMode, parts, accounts));
            show();
        });
        QObject::connect(editor, &SplitPartsEditor::removeRequested, editor, [this](int key) {
            log << u"remove %1"_s.arg(key);
            parts.removeIf([key](const PartDraft &p) { return p.key == key; });
            show();
        });
        QObject::connect(editor, &SplitPartsEditor::modeChanged, editor,
                         [this](int key, const QString &mode) {
                             log << u"mode %1 %2"_s.arg(key).arg(mode);
                             // Goes through the shared rule instead of setting the mode alone,
                             // because the bank account depends on it: a change to cash clears the
                             // account, and a change to upi with a single account picks that one.
                             change(key, [&](PartDraft &p) { p = split_parts::withMode(p, mode, accounts); });
                         });
        QObject::connect(editor, &SplitPartsEditor::bankAccountChanged, editor,
                         [this](int key, const std::optional<QString> &id) {
                             // An empty choice is logged as "none", so a cleared account can be
                             // told from an account id.
                             log << u"bank %1 %2"_s.arg(key).arg(id.value_or(u"none"_s));
                             change(key, [&](PartDraft &p) { p.bankAccountId = id; });
                         });
        QObject::connect(editor, &SplitPartsEditor::amountChanged, editor,
                         [this](int key, const QString &text) {
                             log << u"amount %1 %2"_s.arg(key).arg(text);
                             change(key, [&](PartDraft &p) { p.amount = text; });
                         });
        window.resize(700, 500);
        window.show();
        // Keyboard focus is given only within the active window, and isVisible() is true only for
        // widgets whose window is shown, so both steps come before any test acts.
        QApplication::setActiveWindow(&window);
        // This is the owner's own show(), not the window's: it gives the editor its first, empty
        // list of parts.
        show();
    }

    // Applies the edit to the part with this key and hands the list back even if no part matched.
    // Tests also call it directly to play a change that did not start in the editor.
    void change(int key, const std::function<void(PartDraft &)> &edit)
    {
        for (PartDraft &p : parts)
            if (p.key == key)
                edit(p);
        show();
    }

    void show() { editor->setParts(parts, accounts); }

    // A click is handled before click() returns, so the owner has added one part and refreshed the
    // editor before the next click comes.
    void addParts(int n)
    {
        for (int i = 0; i < n; ++i)
            editor->addButton()->click();
    }
};

void focusAndWait(QWidget *w)
{
    // The Tab reason makes the widget react as if the user had tabbed into it. Focus can arrive
    // later than the call, hence the bounded wait. ASSERT_TRUE needs a function that returns
    // nothing, and it leaves only this helper when it fails.
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }, test::waitBound()));
}

} // namespace

// ---- The add button ------------------------------------------------------------------------------------

struct AddButtonCase
{
    const char *name;
    int parts;
    bool shown;
    const char *text;
};

class SplitPartsAddButton : public ::testing::TestWithParam<AddButtonCase>
{ };

TEST_P(SplitPartsAddButton, TextAndVisibilityFollowThePartCount)
{
    Owner owner;
    owner.addParts(GetParam().parts);
    // Stops here if the clicks did not produce the expected rows, since the button's state would
    // then be judged for the wrong count.
    ASSERT_EQ(owner.editor->shownKeys().size(), GetParam().parts);
    EXPECT_EQ(owner.editor->addButton()->isVisible(), GetParam().shown);
    EXPECT_EQ(owner.editor->addButton()->text(), QString::fromUtf8(GetParam().text));
}

// Covers both edges: the longer text belongs to an editor without parts, and the button disappears
// at four parts. Its text is still compared while it is hidden.
INSTANTIATE_TEST_SUITE_P(Counts, SplitPartsAddButton,
                         ::testing::Values(AddButtonCase {"none", 0, true,
                                                          "Add another payment type (split payment)"},
                                           AddButtonCase {"one", 1, true, "Add another payment type"},
                                           AddButtonCase {"three", 3, true, "Add another payment type"},
                                           AddButtonCase {"four", 4, false, "Add another payment type"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SplitPartsEditor, RemovingTheFourthPartBringsTheButtonBackAndTheFirstTextCanBeSet)
{
    Owner owner;
    owner.editor->setFirstAddText(u"Add another payment type (split)"_s);
    EXPECT_EQ(owner.editor->addButton()->text(), u"Add another payment type (split)"_s);
    owner.addParts(4);
    EXPECT_FALSE(owner.editor->addButton()->isVisible());
    // Leaves three parts, one below the number at which the button hides.
    owner.editor->removeButton(owner.editor->shownKeys().last())->click();
    EXPECT_TRUE(owner.editor->addButton()->isVisible());
    // The click removes the part from the owner's list before it returns, so the loop moves on to
    // a new first part and ends when the list is empty. The custom text must then be back, since
    // it belongs to the state without parts.
    while (!owner.parts.isEmpty())
        owner.editor->removeButton(owner.parts.first().key)->click();
    EXPECT_EQ(owner.editor->addButton()->text(), u"Add another payment type (split)"_s);
}

// ---- Rows and what they report -------------------------------------------------------------------------

TEST(SplitPartsEditor, EveryActionReportsItsPartKey)
{
    Owner owner({account(u"b1"_s, u"HDFC"_s), account(u"b2"_s, u"SBI"_s)});
    owner.addParts(2); // keys 0 (bank) and 1 (upi): the main mode is cash
    ASSERT_EQ(owner.editor->shownKeys(), (QList<int> {0, 1}));
    EXPECT_EQ(owner.editor->modeBox(0)->currentData().toString(), u"bank"_s);
    EXPECT_EQ(owner.editor->modeBox(1)->currentData().toString(), u"upi"_s);

    // Characters arrive one by one, and after each the owner hands the parts back to the editor.
    // The text must survive this round trip in mid-typing, even the unfinished "12.", which is why
    // the log below holds four amounts.
    QTest::keyClicks(owner.editor->amountBox(1), u"12.5"_s);
    QComboBox *accounts = owner.editor->bankField(0)->comboBox();
    ASSERT_NE(accounts, nullptr);
    // Emits the combo box's signal as a user's choice would. The index is 0-based over the
    // accounts, so 1 stands for b2, as the log confirms.
    accounts->activated(1);
    QComboBox *mode = owner.editor->modeBox(1);
    mode->activated(mode->findData(u"cheque"_s));
    owner.editor->removeButton(0)->click();

    EXPECT_EQ(owner.log,
              (QStringList {u"add"_s, u"add"_s, u"amount 1 1"_s, u"amount 1 12"_s, u"amount 1 12."_s,
                            u"amount 1 12.5"_s, u"bank 0 b2"_s, u"mode 1 cheque"_s, u"remove 0"_s}));
    EXPECT_EQ(owner.editor->shownKeys(), (QList<int> {1}));
    // Part 1 is first in the list now that part 0 is gone, and its amount has outlived the change
    // of mode to cheque.
    EXPECT_EQ(owner.parts.first().amount, u"12.5"_s);
    EXPECT_EQ(owner.editor->amountBox(1)->text(), u"12.5"_s);
}

TEST(SplitPartsEditor, TheBankFieldFollowsTheMode)
{
    Owner owner({account(u"b1"_s, u"HDFC"_s)});
    owner.addParts(1);
    const int key = owner.parts.first().key;
    ASSERT_EQ(owner.parts.first().mode, u"bank"_s);
    EXPECT_TRUE(owner.editor->bankField(key)->isVisible());
    // The firm's only account is taken for a bank mode.
    EXPECT_EQ(owner.editor->bankField(key)->selectedId(), u"b1"_s);

    QComboBox *mode = owner.editor->modeBox(key);
    // The entry is looked up by its stored data, not its label or position, so the test does not
    // depend on wording or order.
    mode->activated(mode->findData(u"cash"_s));
    EXPECT_FALSE(owner.editor->bankField(key)->isVisible());
    // Hiding the field is not enough: the part must drop its account too, or a cash part would
    // still point at a bank. Going to upi afterwards picks the only account again.
    EXPECT_EQ(owner.parts.first().bankAccountId, std::nullopt);

    mode->activated(mode->findData(u"upi"_s));
    EXPECT_TRUE(owner.editor->bankField(key)->isVisible());
    EXPECT_EQ(owner.editor->bankField(key)->selectedId(), u"b1"_s);

    // A mode the owner changes by itself is shown too.
    owner.change(key, [&](PartDraft &p) { p = split_parts::withMode(p, u"card"_s, owner.accounts); });
    EXPECT_EQ(mode->currentData().toString(), u"card"_s);
    EXPECT_TRUE(owner.editor->bankField(key)->isVisible());
}

TEST(SplitPartsEditor, RemovingAMiddlePartKeepsTheOtherRowsAndTheirText)
{
    Owner owner;
    owner.addParts(3);
    const QList<int> keys = owner.editor->shownKeys();
    // The pointers are kept to prove further down that the rows left over are the same widgets,
    // not new ones filled with the same text. A rebuilt row would lose its cursor and focus.
    QLineEdit *first = owner.editor->amountBox(keys[0]);
    QLineEdit *third = owner.editor->amountBox(keys[2]);
    QTest::keyClicks(first, u"100"_s);
    QTest::keyClicks(owner.editor->amountBox(keys[1]), u"50"_s);
    QTest::keyClicks(third, u"7"_s);

    owner.editor->removeButton(keys[1])->click();

    EXPECT_EQ(owner.editor->shownKeys(), (QList<int> {keys[0], keys[2]}));
    EXPECT_EQ(owner.editor->amountBox(keys[0]), first);
    EXPECT_EQ(owner.editor->amountBox(keys[2]), third);
    EXPECT_EQ(first->text(), u"100"_s);
    EXPECT_EQ(third->text(), u"7"_s);
    // A key without a row gives a null box, so a caller must check before using it.
    EXPECT_EQ(owner.editor->amountBox(keys[1]), nullptr);
    // A part the owner replaces under a new key starts from the owner's text, not the old row's.
    owner.parts[0] = PartDraft {99, u"cheque"_s, std::nullopt, u"5"_s};
    owner.show();
    EXPECT_EQ(owner.editor->amountBox(99)->text(), u"5"_s);
    EXPECT_EQ(owner.editor->modeBox(99)->currentData().toString(), u"cheque"_s);
}

TEST(SplitPartsEditor, TheSymbolStandsBeforeEveryAmount)
{
    Owner owner;
    owner.addParts(1);
    // The symbol's label shares a parent with the amount box, so it is found from there without
    // the editor having to expose it.
    auto symbolOf = [&](int key) {
        return owner.editor->amountBox(key)->parentWidget()->findChild<QLabel *>()->text();
    };
    EXPECT_EQ(symbolOf(0), u"₹ "_s);
    owner.editor->setSymbol(u"$"_s);
    owner.addParts(1);
    // The symbol is set without a space and the editor adds one. Both the row made before the
    // change and the one made after it must show the new symbol.
    EXPECT_EQ(symbolOf(0), u"$ "_s);
    EXPECT_EQ(symbolOf(1), u"$ "_s);
}

// ---- Keyboard ------------------------------------------------------------------------------------------

TEST(SplitPartsEditor, TabWalksTheRowsInOrderBetweenItsNeighbours)
{
    Owner owner({account(u"b1"_s, u"HDFC"_s), account(u"b2"_s, u"SBI"_s)});
    owner.addParts(2); // bank (with an account choice), then upi
    // A part whose mode changes later gets a new account choice; it must still sit in its row's place.
    owner.editor->modeBox(0)->activated(owner.editor->modeBox(0)->findData(u"cheque"_s));
    owner.editor->modeBox(0)->activated(owner.editor->modeBox(0)->findData(u"card"_s));
    SplitPartsEditor *e = owner.editor;
    // Collected after the mode changes on purpose: the account choice may have been replaced by
    // them, and a pointer taken earlier could belong to a widget that is gone.
    const QList<QWidget *> expected {owner.before,
                                     e->modeBox(0),
                                     e->bankField(0)->comboBox(),
                                     e->amountBox(0),
                                     e->removeButton(0),
                                     e->modeBox(1),
                                     e->bankField(1)->comboBox(),
                                     e->amountBox(1),
                                     e->removeButton(1),
                                     e->addButton(),
                                     owner.after};
    QCoreApplication::processEvents(); // an account choice made for a shown row appears with the next event
    focusAndWait(owner.before);
    for (int i = 1; i < expected.size(); ++i) {
        // The key goes to whatever holds the focus now, so the walk follows the real chain, and
        // the first failing step is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "step " << i;
    }
}

TEST(SplitPartsEditor, AddingAndRemovingFromTheKeyboardKeepsTheFocusInTheEditor)
{
    Owner owner;
    focusAndWait(owner.editor->addButton());
    // Space presses a focused button. The focus must then move to the new row's mode box, ready
    // for the arrow key that follows.
    QTest::keyClick(owner.editor->addButton(), Qt::Key_Space);
    ASSERT_EQ(owner.parts.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), owner.editor->modeBox(0));
    // The new row's mode can be changed with the arrow keys at once.
    QTest::keyClick(owner.editor->modeBox(0), Qt::Key_Down);
    EXPECT_EQ(owner.parts.first().mode, u"upi"_s);

    // Adds keys 1 and 2 to the row 0 already there, so the removals below cover a middle row, the
    // last of several and the only one left.
    owner.addParts(2);
    focusAndWait(owner.editor->removeButton(1));
    QTest::keyClick(owner.editor->removeButton(1), Qt::Key_Space);
    EXPECT_EQ(owner.editor->shownKeys(), (QList<int> {0, 2}));
    // With a row below the removed one, the focus goes to that row's mode box. Without one it goes
    // back to the amount of the row above, and with no rows at all to the add button. Otherwise it
    // would be lost with the removed widget.
    EXPECT_EQ(QApplication::focusWidget(), owner.editor->modeBox(2));

    focusAndWait(owner.editor->removeButton(2));
    QTest::keyClick(owner.editor->removeButton(2), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), owner.editor->amountBox(0));

    focusAndWait(owner.editor->removeButton(0));
    QTest::keyClick(owner.editor->removeButton(0), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), owner.editor->addButton());
    // Carries out any pending deleteLater() calls now, while the window and the owner still exist,
    // so that trouble in deleting a removed row shows up inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With no bank account, a part by bank offers to add one where the screen can, and Tab reaches the offer
// between the part's type and its amount.
TEST(SplitPartsEditor, APartByBankWithoutAnAccountOffersToAddOne)
{
    Owner owner;
    int asked = 0;
    // Set before the part is added, so the row is built with the offer already possible.
    owner.editor->setOnAddBankAccount([&] { ++asked; });
    owner.addParts(1);
    const int key = owner.editor->shownKeys().first();
    ASSERT_EQ(owner.parts.first().mode, u"bank"_s);
    // This button belongs to the row's bank field and is not the editor's own add button.
    QPushButton *add = owner.editor->bankField(key)->addButton();
    ASSERT_NE(add, nullptr);
    focusAndWait(owner.editor->modeBox(key));
    QTest::keyClick(owner.editor->modeBox(key), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), add);
    // Pressing the offer calls the handler once and leaves the focus where it is, so the Tab below
    // can carry on from the same button.
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(asked, 1);
    QTest::keyClick(add, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), owner.editor->amountBox(key));
}

// The note of a part by bank without an account wraps in its narrow column; its row is tall enough to show
// every line of it.
TEST(SplitPartsEditor, TheNoteOfAPartWithoutABankAccountShowsWhole)
{
    Owner owner;
    owner.addParts(1);
    const int key = owner.editor->shownKeys().first();
    ASSERT_EQ(owner.parts.first().mode, u"bank"_s);
    QLabel *note = owner.editor->bankField(key)->findChild<QLabel *>();
    ASSERT_NE(note, nullptr);
    // The width is known only once the layout has run, and the height needed for wrapped text
    // depends on that width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible() && note->width() > 0; }, test::waitBound()));
    QApplication::processEvents();
    const int needed = note->heightForWidth(note->width());
    // Makes sure the text takes more than one line here; on a single line the checks below would
    // pass without showing anything about wrapping.
    ASSERT_GT(needed, note->fontMetrics().height()) << "the note wraps";
    EXPECT_GE(note->height(), needed);
    // Turns the bottom edge of the text into the coordinates of the widget around the field. With
    // the note starting at 10 and needing 40, that widget must be at least 50 high, or the last
    // line would be cut off.
    EXPECT_GE(owner.editor->bankField(key)->parentWidget()->height(),
              note->mapTo(owner.editor->bankField(key)->parentWidget(), QPoint(0, needed)).y());
}
