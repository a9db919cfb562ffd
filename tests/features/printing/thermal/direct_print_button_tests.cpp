/*
 * Exercises the print button as a user would, through its dialog, the Bluetooth picker and the
 * notices, with fakes for the printers, the scanner and the secure store. ButtonRig puts the
 * button on a visible page; a test opens the dialog from it, chooses a printer and then waits on
 * the cubit's attempts count, which rises when a print has an outcome. Saving comes before
 * sending, so a refused write means no print. The rig keeps its store between dialogs, which is
 * how the tests see that a choice is remembered.
 */
#include "fake_ble_scanner.h"
#include "features/printing/bluetooth_picker.h"
#include "features/printing/direct_print_button.h"
#include "features/printing/printer_choice_dialog.h"
#include "features/printing/thermal/bluetooth_links.h"
#include "shared/gradient_progress_bar.h"
#include "shared/notices.h"
#include "support/fake_receipt_printer.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// A Low Energy printer that takes writes on one characteristic and records what it was sent.
class RecordingBle : public BleClient
{
public:
    QCoro::Task<> connect(QString deviceId, std::chrono::milliseconds) override
    {
        log << u"connect "_s + deviceId;
        co_return;
    }
    QCoro::Task<QList<BleServiceInfo>> discover() override
    {
        // One service with one characteristic that takes acknowledged writes, just enough for the
        // transport to find a place to print to.
        co_return QList<BleServiceInfo> {{u"ffe0"_s, {{u"ffe1"_s, true, false}}}};
    }
    int mtu() const override { return 23; }
    QCoro::Task<> write(QString, QString, QByteArray piece, bool) override
    {
        // Pieces are joined, so the tests compare whole receipts whatever the piece size. Nothing
        // clears the buffer between prints.
        received += piece;
        co_return;
    }
    QCoro::Task<> disconnect() override
    {
        log << u"disconnect"_s;
        co_return;
    }
    QStringList log;
    QByteArray received;
};

// Reports Bluetooth as off and refuses everything, so a print that succeeds in these tests must
// have gone over the Low Energy link.
class NoClassic : public ClassicPrinterLink
{
public:
    bool bluetoothOn() const override { return false; }
    QCoro::Task<bool> connect(QString) override { co_return false; }
    QCoro::Task<bool> write(QByteArray) override { co_return false; }
    QCoro::Task<> disconnect() override { co_return; }
};

// A secure store that can be told to refuse writes.
class RefusingStore : public test::MemorySecureStore
{
public:
    QCoro::Task<> write(QString key, QString value) override
    {
        // Thrown before the base class is reached, so a refused value leaves the stored ones
        // untouched.
        if (refuse)
            throw std::runtime_error("The name org.freedesktop.secrets was not provided");
        co_await test::MemorySecureStore::write(key, value);
    }
    bool refuse = false;
};

// The button's initialiser uses secure and page, so both must be declared above it. Members are
// destroyed in reverse order, which also lets the store outlive the page.
struct ButtonRig
{
    ButtonRig()
    {
        page.resize(400, 200);
        page.show();
        test::waitOrStop([&] { return button->cubit().state() == DirectPrintState {}; },
                         "the button to settle");
    }

    // Returns null if no dialog appears in time, so callers assert on the result. It takes
    // whatever dialog it finds under the page, so a previous one must be gone before this is
    // called again, or the old dialog would be returned.
    PrinterChoiceDialog *open()
    {
        QTest::mouseClick(button->button(), Qt::LeftButton);
        PrinterChoiceDialog *dialog = nullptr;
        test::waitUntil([&] { return (dialog = page.findChild<PrinterChoiceDialog *>()) != nullptr; });
        return dialog;
    }

    // Null while no picker is open. The search covers the page's whole tree, so the picker is
    // found even when it belongs to the dialog.
    BluetoothPicker *picker() const { return page.findChild<BluetoothPicker *>(); }

    RefusingStore secure;
    QList<PrinterPrefs> asked;
    QWidget page;
    std::shared_ptr<RecordingBle> ble = std::make_shared<RecordingBle>();
    std::shared_ptr<test::FakeBleScanner> scanner = std::make_shared<test::FakeBleScanner>();
    DirectPrintButton *button = new DirectPrintButton(
        secure,
        [this](PrinterPrefs prefs) -> QCoro::Task<QByteArray> {
            // Keeps the options each receipt was requested with, so a test can check both how
            // often the bytes were built and for which choices.
            asked.append(prefs);
            // The explicit length of 9 counts the escape byte, the @ and the seven letters of
            // "receipt".
            co_return QByteArray("\x1b@receipt", 9);
        },
        &page,
        BluetoothLinks {[this] { return ble; }, [] { return std::make_shared<NoClassic>(); },
                        [this] {
                            return scanner;
                        }});
};

TEST(DirectPrintButton, ChoosesAPrinterOnceAndRemembersIt)
{
    ButtonRig rig;
    test::FakeReceiptPrinter printer;
    PrinterChoiceDialog *dialog = rig.open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Print to a receipt printer"_s);
    EXPECT_TRUE(dialog->address()->text().isEmpty());
    EXPECT_EQ(dialog->codePage()->currentText(), u"Plain (works on every printer)"_s);
    EXPECT_FALSE(dialog->drawer()->isChecked());
    EXPECT_FALSE(dialog->logo()->isChecked());
    EXPECT_TRUE(dialog->qr()->isChecked());

    // Print with nothing typed does nothing and stores nothing.
    QTest::keyClicks(dialog->address(), u"   "_s);
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    // Lets pending work run first. Checking straight after the key press could pass simply because
    // a store or print had not happened yet.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(rig.secure.values.contains(u"receipt_printer_host"_s));

    // An option is stored the moment it changes.
    dialog->drawer()->click();
    dialog->codePage()->setCurrentIndex(1);
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand to stand for the user picking the entry.
    Q_EMIT dialog->codePage()->activated(1);
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().prefs.codePage == u"cp437"_s; }));
    // The drawer option was changed before the code page and is still in the stored text, so the
    // second save did not overwrite the first.
    EXPECT_TRUE(rig.secure.values.value(u"receipt_printer_prefs"_s).contains(u"\"openDrawer\":true"_s));

    // Removes the spaces typed earlier. The address is then typed with spaces around it, and the
    // stored value checked below has none.
    dialog->address()->clear();
    QTest::keyClicks(dialog->address(), u"  "_s + printer.address() + u" "_s);
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 1; }));
    EXPECT_EQ(rig.button->cubit().state().message, u"Sent to the printer"_s);
    // The cubit can report success before the fake printer has read everything. Waiting for the
    // client to close makes the comparison of the received bytes reliable.
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedByClient; }));
    EXPECT_EQ(printer.received, QByteArray("\x1b@receipt", 9));
    EXPECT_EQ(rig.secure.values.value(u"receipt_printer_host"_s), printer.address());
    ASSERT_EQ(rig.asked.size(), 1);
    // In field order: code page, drawer, logo, QR. The first two were changed above and the last
    // two are still the defaults.
    EXPECT_EQ(rig.asked.first(), (PrinterPrefs {u"cp437"_s, true, false, true}));

    // The next receipt goes to the remembered address without typing it again.
    PrinterChoiceDialog *again = nullptr;
    // The first dialog has to disappear before open() looks for one, or the check of the
    // remembered address would run against the field typed into earlier.
    ASSERT_TRUE(test::waitUntil([&] { return rig.page.findChild<PrinterChoiceDialog *>() == nullptr; }));
    again = rig.open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->address()->text(), printer.address());
    EXPECT_EQ(again->codePage()->currentText(), u"CP437 (USA, most printers)"_s);
    again->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 2; }));
    // The second print makes its own connection rather than reusing the first.
    EXPECT_EQ(printer.connections, 2);
}

// ---- Bluetooth ----------------------------------------------------------------------------------------

TEST(DirectPrintButton, ChoosesABluetoothPrinterFromTheSearchAndPrintsToItAgain)
{
    ButtonRig rig;
    PrinterChoiceDialog *dialog = rig.open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->chooseBluetooth());
    EXPECT_EQ(dialog->chooseBluetooth()->text(), u"Choose a Bluetooth printer"_s);
    // Nothing is remembered yet, so there is no printer this button could print to.
    EXPECT_FALSE(dialog->printToBluetooth()->isVisible());

    dialog->chooseBluetooth()->click();
    BluetoothPicker *picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = rig.picker()) != nullptr; }));
    EXPECT_EQ(picker->windowTitle(), u"Choose a Bluetooth printer"_s);
    EXPECT_TRUE(picker->progress()->isVisible());
    // A new search cannot be asked for from the picker while one is running. The button comes back
    // when the scanner ends.
    EXPECT_FALSE(picker->searchAgain()->isEnabled());
    rig.scanner->hear({{u"AA:01"_s, u"Till printer"_s, QString()}, {u"AA:02"_s, u"kitchen"_s, QString()}});
    ASSERT_EQ(picker->list()->count(), 2);
    // Sorting ignores case, so "kitchen" precedes "Till printer" although a capital T sorts before
    // a small k by code.
    EXPECT_EQ(picker->list()->item(0)->text(), u"kitchen\nBluetooth Low Energy"_s);
    rig.scanner->end();
    EXPECT_FALSE(picker->progress()->isVisible());
    EXPECT_TRUE(picker->searchAgain()->isEnabled());
    EXPECT_FALSE(picker->emptyLabel()->isVisible());

    // Down to the second printer and Enter: remembered, and the receipt goes to it.
    picker->list()->setFocus();
    // Starting from the first row, Down moves to "Till printer", whose id is AA:01. The connect
    // entry in the log below confirms that this row was the one used.
    QTest::keyClick(picker->list(), Qt::Key_Down);
    QTest::keyClick(picker->list(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 1; }));
    EXPECT_EQ(rig.button->cubit().state().message, u"Sent to the printer"_s);
    EXPECT_EQ(rig.ble->received, QByteArray("\x1b@receipt", 9));
    EXPECT_EQ(rig.ble->log, (QStringList {u"connect AA:01"_s, u"disconnect"_s}));
    // This comparison covers id and kind but not the name, which is why the stored text is
    // searched for the name next.
    EXPECT_EQ(rig.button->cubit().state().bluetooth,
              (BluetoothPrinterInfo {u"AA:01"_s, u"Till printer"_s, false}));
    EXPECT_TRUE(rig.secure.values.value(u"receipt_printer_bluetooth"_s).contains(u"\"Till printer\""_s));
    EXPECT_FALSE(rig.scanner->listened()); // the search ended with the picker

    // Next time the remembered printer is one press away.
    ASSERT_TRUE(test::waitUntil([&] { return rig.page.findChild<PrinterChoiceDialog *>() == nullptr; }));
    // The old pointer belongs to a dialog that has been closed, so it is replaced before any
    // further use.
    dialog = rig.open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->printToBluetooth()->isVisible());
    EXPECT_EQ(dialog->printToBluetooth()->text(), u"Print to Till printer"_s);
    EXPECT_EQ(dialog->chooseBluetooth()->text(), u"Choose another"_s);
    dialog->printToBluetooth()->click();
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 2; }));
    // The buffer still holds the first receipt, so two prints of 9 bytes make 18.
    EXPECT_EQ(rig.ble->received, QByteArray("\x1b@receipt\x1b@receipt", 18));
}

TEST(DirectPrintButton, PickerSaysWhenNothingWasFoundOrTheSearchFailed)
{
    ButtonRig rig;
    PrinterChoiceDialog *dialog = rig.open();
    ASSERT_TRUE(dialog);
    dialog->chooseBluetooth()->click();
    BluetoothPicker *picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = rig.picker()) != nullptr; }));
    rig.scanner->end();
    // The hint needs both an empty list and a finished search: it was hidden after a search that
    // found printers, and it disappears again below as soon as a new one starts.
    EXPECT_TRUE(picker->emptyLabel()->isVisible());
    EXPECT_EQ(picker->emptyLabel()->text(),
              u"No printers found. Switch the printer on, keep it close, and search again."_s);

    picker->searchAgain()->click();
    EXPECT_FALSE(picker->emptyLabel()->isVisible());
    rig.scanner->hear({{u"AA:01"_s, u"Till printer"_s, QString()}});
    // Fails after one printer was heard, so the error text and the list have to be shown together.
    rig.scanner->fail(u"Input/output error"_s);
    EXPECT_TRUE(picker->errorLabel()->isVisible());
    EXPECT_EQ(
        picker->errorLabel()->text(),
        u"Could not search for Bluetooth printers: Input/output error. Is Bluetooth on, and allowed for this "
        u"app?"_s);
    EXPECT_EQ(picker->list()->count(), 1); // what was found stays
    EXPECT_TRUE(picker->searchAgain()->isEnabled());

    // Cancel: no printer chosen, nothing stored, the search let go.
    picker->reject();
    // Gives a wrongly triggered save or print the chance to happen before its absence is checked.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(rig.button->cubit().state().bluetooth, std::nullopt);
    EXPECT_FALSE(rig.secure.values.contains(u"receipt_printer_bluetooth"_s));
    // Cancelling closes the picker alone. The user is back in the printer dialog and can still
    // type an address.
    EXPECT_TRUE(dialog->isVisible());
}

// ---- A store that cannot keep the choice ----------------------------------------------------------------

TEST(DirectPrintButton, SaysWhenThePrinterCannotBeRemembered)
{
    ButtonRig rig;
    // Without a keychain service the note under the address says the choice lasts only this session.
    rig.secure.lasting = false;
    PrinterChoiceDialog *dialog = rig.open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rememberNote()->text(),
              u"Remembered only until Orvane closes: this computer has no secure credential store."_s);

    // A store that refuses the write: a red notice, the dialog stays open with the address, nothing is sent.
    rig.secure.refuse = true;
    // No printer needs to listen at this address, because the refused save ends the attempt before
    // anything is sent.
    QTest::keyClicks(dialog->address(), u"127.0.0.1:9"_s);
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] {
        return currentNoticeText(dialog) == u"Could not save the printer on this device. Try again."_s;
    }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->address()->text(), u"127.0.0.1:9"_s);
    // A failed save is not counted as a print: attempts stays at 0 and the notice is the only sign
    // of it.
    EXPECT_EQ(rig.button->cubit().state().attempts, 0);

    // The click ticks the box at once, while the write behind it is refused. The wait is for the
    // new notice text, since the one about the address may still be showing.
    dialog->logo()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return currentNoticeText(dialog)
            == u"Could not save the receipt options on this device. Try again."_s;
    }));
    EXPECT_FALSE(dialog->logo()->isChecked()); // shows the options the store still holds
}

} // namespace
} // namespace orvane
