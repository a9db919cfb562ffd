#include "features/printing/direct_print_button.h"
#include "features/printing/printer_choice_dialog.h"
#include "support/fake_receipt_printer.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

struct ButtonRig
{
    ButtonRig()
    {
        page.resize(400, 200);
        page.show();
        EXPECT_TRUE(test::waitUntil([&] { return button->cubit().state() == DirectPrintState {}; }));
    }

    PrinterChoiceDialog *open()
    {
        QTest::mouseClick(button->button(), Qt::LeftButton);
        PrinterChoiceDialog *dialog = nullptr;
        test::waitUntil([&] { return (dialog = page.findChild<PrinterChoiceDialog *>()) != nullptr; });
        return dialog;
    }

    test::MemorySecureStore secure;
    QList<PrinterPrefs> asked;
    QWidget page;
    DirectPrintButton *button = new DirectPrintButton(
        secure,
        [this](PrinterPrefs prefs) -> QCoro::Task<QByteArray> {
            asked.append(prefs);
            co_return QByteArray("\x1b@receipt", 9);
        },
        &page);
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
    QTest::qWait(20);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(rig.secure.values.contains(u"receipt_printer_host"_s));

    // An option is stored the moment it changes.
    dialog->drawer()->click();
    dialog->codePage()->setCurrentIndex(1);
    Q_EMIT dialog->codePage()->activated(1);
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().prefs.codePage == u"cp437"_s; }));
    EXPECT_TRUE(rig.secure.values.value(u"receipt_printer_prefs"_s).contains(u"\"openDrawer\":true"_s));

    dialog->address()->clear();
    QTest::keyClicks(dialog->address(), u"  "_s + printer.address() + u" "_s);
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 1; }));
    EXPECT_EQ(rig.button->cubit().state().message, u"Sent to the printer"_s);
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedByClient; }));
    EXPECT_EQ(printer.received, QByteArray("\x1b@receipt", 9));
    EXPECT_EQ(rig.secure.values.value(u"receipt_printer_host"_s), printer.address());
    ASSERT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.asked.first(), (PrinterPrefs {u"cp437"_s, true, false, true}));

    // The next receipt goes to the remembered address without typing it again.
    PrinterChoiceDialog *again = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return rig.page.findChild<PrinterChoiceDialog *>() == nullptr; }));
    again = rig.open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->address()->text(), printer.address());
    EXPECT_EQ(again->codePage()->currentText(), u"CP437 (USA, most printers)"_s);
    again->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return rig.button->cubit().state().attempts == 2; }));
    EXPECT_EQ(printer.connections, 2);
}

} // namespace
} // namespace orvane
