/*
 * Drives the widgets that show or receive keys: shortcut labels, key chips and the scan field.
 * Labels and scan field read their behaviour from a preferences cubit, so the tests change a
 * setting there and then look at the widget. The scan field tests type into whichever widget has
 * focus and record what its callbacks receive. The base fixture installs the shortcut handling
 * first, because Enter has to pass through it as it does in the running application.
 */
#include "keyboard_fixture.h"

#include "core/id_stream.h"
#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/logical_key.h"
#include "core/keyboard/scan_field.h"
#include "core/keyboard/shortcut_label.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using C = AppCommand;

class KeyVisuals : public test::KeyboardWidgetTest
{
protected:
    // The base set-up installs the shortcuts before the cubit is made. Loading with no user from
    // an empty store leaves the default settings, which the first label check relies on.
    void SetUp() override
    {
        KeyboardWidgetTest::SetUp();
        cubit = std::make_shared<KeyboardPrefsCubit>(store, &userIds);
        cubit->loadFor(std::nullopt);
    }

    test::MemoryPrefsStore store;
    // The cubit keeps working with this stream by address. Members are destroyed in reverse order,
    // so declaring the cubit last makes it go first.
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> cubit;
};

// --- shortcut labels -------------------------------------------------------------------------------

TEST_F(KeyVisuals, LabelsShowTheirKeyByModeAndFollowChanges)
{
    struct Label
    {
        const char *text;
        AppCommand command;
        bool primary;
        bool always;
    };
    const Label table[] = {{"Save", C::submit, true, false},
                           {"ADD ROW", C::addRow, false, false},
                           {"Add", C::newRecord, true, false},
                           {"ADJUST ITEM", C::adjustStock, false, false},
                           {"Search", C::quickSearch, false, true}};
    std::vector<std::unique_ptr<ShortcutLabel>> labels;
    for (const auto &l : table)
        labels.push_back(std::make_unique<ShortcutLabel>(QString::fromLatin1(l.text), l.command, cubit.get(),
                                                         l.primary, l.always));
    // Collects one flag per label in table order, so a whole mode can be compared in one line.
    const auto shown = [&labels] {
        QList<bool> out;
        for (const auto &label : labels)
            out << label->isKeyShown();
        return out;
    };
    // Each mode adds labels to the one before. Standard shows the key only where always is set,
    // keyboardFirst adds the primary labels, and keyboardOnly shows all five.
    EXPECT_EQ(shown(), (QList<bool> {false, false, false, false, true}));
    test::runTask(cubit->setMode(KeyboardMode::keyboardFirst));
    EXPECT_EQ(shown(), (QList<bool> {true, false, true, false, true}));
    test::runTask(cubit->setMode(KeyboardMode::keyboardOnly));
    EXPECT_EQ(shown(), (QList<bool> {true, true, true, true, true}));

    const auto &search = labels.back();
    // The visible text separates keys with a space, while the accessible text uses the full label
    // with plus signs.
    EXPECT_EQ(search->keyText(), u"Ctrl K"_s);
    EXPECT_EQ(search->accessibleText(), u"Search, shortcut Ctrl + K"_s);
    // Turning the command off leaves no key to show, which outranks the always flag. The
    // accessible text then drops its shortcut part as well.
    test::runTask(cubit->turnOff(C::quickSearch));
    EXPECT_FALSE(search->isKeyShown());
    EXPECT_EQ(search->accessibleText(), u"Search"_s);

    // Without a cubit there is no key to look up, so even an always label shows plain text.
    const ShortcutLabel withoutPrefs(u"Search"_s, C::quickSearch, nullptr, false, true);
    EXPECT_FALSE(withoutPrefs.isKeyShown());
}

TEST_F(KeyVisuals, LabelPlacedInAButtonNamesIt)
{
    test::runTask(cubit->setMode(KeyboardMode::keyboardFirst));
    QPushButton button(u"Save"_s);
    auto *label = new ShortcutLabel(u"Save"_s, C::submit, cubit.get(), true);
    // Placing the label empties the button's own text, which would otherwise be drawn along with
    // the label. The accessible name has to move to the button in exchange and must follow later
    // mode changes.
    label->placeIn(&button);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.accessibleName(), u"Save, shortcut F10"_s);
    test::runTask(cubit->setMode(KeyboardMode::standard));
    EXPECT_EQ(button.accessibleName(), u"Save"_s);
}

// A style sheet given after placing (a bold text on a filled button) widens the button with the text.
TEST_F(KeyVisuals, AButtonFollowsItsLabelsStyledWidth)
{
    QPushButton button;
    auto *label = new ShortcutLabel(u"Update"_s, C::submit, nullptr, true);
    label->placeIn(&button);
    label->setStyleSheet(u"QLabel { font-size: 22px; font-weight: 700; }"_s);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Handles the events still queued after the window appears, so that the sizes are read once
    // the new style has taken effect.
    QCoreApplication::processEvents();
    // The button keeps at least 24 pixels more than the label asks for: a label 100 wide needs a
    // minimum of 124.
    EXPECT_GE(button.minimumWidth(), label->sizeHint().width() + 24);
    EXPECT_GE(button.width(), label->sizeHint().width());
}

// --- key chips -------------------------------------------------------------------------------------

TEST_F(KeyVisuals, KeyChipsSplitCombinationsAndTexts)
{
    // The text is split at its plus signs, and the accessible name says "plus" in words. The chip
    // is made without a parent, so the unique_ptr owns it.
    std::unique_ptr<KeyChip> fromText(KeyChip::text(u"Shift + Tab"_s));
    EXPECT_EQ(fromText->parts(), (QStringList {u"Shift"_s, u"Tab"_s}));
    EXPECT_EQ(fromText->accessibleName(), u"Shift plus Tab"_s);
    // The second argument asks for the dense form, which must come out lower than the regular chip
    // of the same combination.
    std::unique_ptr<KeyChip> fromCombo(KeyChip::combo(KeyCombo {LogicalKey::keyF, true, true, false}, true));
    EXPECT_EQ(fromCombo->parts(), (QStringList {u"Ctrl"_s, u"Shift"_s, u"F"_s}));
    EXPECT_TRUE(fromCombo->isDense());
    std::unique_ptr<KeyChip> regular(KeyChip::combo(KeyCombo {LogicalKey::keyF, true, true, false}));
    EXPECT_LT(fromCombo->sizeHint().height(), regular->sizeHint().height());
    EXPECT_GT(regular->sizeHint().width(), fromText->sizeHint().width() / 2);
}

// --- scan field ------------------------------------------------------------------------------------

class ScanFieldTest : public KeyVisuals
{
protected:
    // Builds a scan field with a quantity box below it, the only other place focus can move to.
    // Only the code 8901 counts as found, and each submitted code is recorded before the answer,
    // so unknown ones appear in the list too.
    void givenScanField(bool withOnScanned)
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        scan = new ScanField(
            [this](const QString &code) {
                scanned << code;
                return code == u"8901"_s;
            },
            u"Scan or type item code"_s, cubit.get());
        scan->setOnChanged([this](const QString &text) { changes << text; });
        scan->setShowError([this](const QString &message) { errors << message; });
        // The callback reads qty when it runs, not when it is set, so assigning qty two lines
        // later is early enough.
        if (withOnScanned)
            scan->setOnScanned([this] { qty->setFocus(); });
        qty = new QLineEdit;
        layout->addWidget(scan);
        layout->addWidget(qty);
        // The window owns the content and, through it, both fields; scan and qty are plain
        // pointers that end with it.
        window.reset(content);
        show(content);
        // Focus is set once the window is active, because the typing helpers send their keys to
        // the focused widget.
        scan->setFocus();
    }

    ScanField *scan = nullptr;
    QLineEdit *qty = nullptr;
    QStringList scanned;
    QStringList changes;
    QStringList errors;
};

TEST_F(ScanFieldTest, FoundCodeClearsTheBoxAndKeepsFocusForTheNextScan)
{
    givenScanField(false);
    // The spaces around the code are typed on purpose: the callback must receive the trimmed
    // "8901".
    type(u"  8901 "_s);
    press(Qt::Key_Return);
    type(u"8901"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(scanned, (QStringList {u"8901"_s, u"8901"_s}));
    EXPECT_TRUE(scan->text().isEmpty());
    // Clearing the box after a hit is reported through the change callback as well, so the last
    // change is an empty text.
    EXPECT_EQ(changes.last(), QString());
    EXPECT_EQ(focused(), scan);
    EXPECT_TRUE(errors.isEmpty());

    // Only blanks trim down to nothing, and Enter then submits no code.
    type(u"   "_s);
    press(Qt::Key_Return);
    EXPECT_EQ(scanned.size(), 2);
}

TEST_F(ScanFieldTest, UnknownCodeStaysSelectedAndTheNextScanReplacesIt)
{
    givenScanField(false);
    type(u"777"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(errors, QStringList {u"No item has the code \"777\"."_s});
    // The selection is what lets the next scan overwrite the old code. Without it the second scan
    // would arrive as "7778901".
    EXPECT_EQ(scan->selectedText(), u"777"_s);
    type(u"8901"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(scanned, (QStringList {u"777"_s, u"8901"_s}));
    EXPECT_TRUE(scan->text().isEmpty());
}

TEST_F(ScanFieldTest, ReturnToTheBoxCanBeTurnedOffWhereTheScreenSaysWhereToGo)
{
    // Two things are needed for focus to leave the box: the setting turned off, and a callback
    // that moves focus elsewhere.
    test::runTask(cubit->setBarcodeReturnFocus(false));
    givenScanField(true);
    type(u"8901"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), qty);
}

TEST_F(ScanFieldTest, WithoutAPlaceToGoFocusReturnsAnyway)
{
    // The same setting without a callback leaves focus in the box, so the user is not left without
    // a target.
    test::runTask(cubit->setBarcodeReturnFocus(false));
    givenScanField(false);
    type(u"8901"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), scan);
}

TEST_F(ScanFieldTest, EnterBehaviourDecidesBetweenSubmittingAndMovingOn)
{
    givenScanField(false);
    // Both behaviours let Enter reach the scan field and submit. They run before nextField, which
    // moves focus to the quantity box and would make later typing land there.
    for (const auto behavior : {EnterBehavior::contextAware, EnterBehavior::off}) {
        enter.apply(behavior);
        type(u"8901"_s);
        press(Qt::Key_Return);
    }
    EXPECT_EQ(scanned.size(), 2);
    enter.apply(EnterBehavior::nextField);
    type(u"8901"_s);
    press(Qt::Key_Return);
    // Still two: with nextField, Enter moved on and the typed code was not submitted.
    EXPECT_EQ(scanned.size(), 2);
    EXPECT_EQ(focused(), qty);
}

} // namespace
} // namespace orvane
