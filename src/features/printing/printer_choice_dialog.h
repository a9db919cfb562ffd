#pragma once

#include "features/printing/thermal/bluetooth_platform.h"
#include "features/printing/thermal/direct_print_cubit.h"
#include "features/printing/thermal/receipt_transport.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

// "Print to a receipt printer": the printer's network address (and, where the build offers Bluetooth, a
// Bluetooth printer) and the four receipt options, remembered on this device through the button's holder.
// Accepted with the transport to print through.
class PrinterChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    PrinterChoiceDialog(std::shared_ptr<DirectPrintCubit> cubit, BluetoothLinks links,
                        QWidget *parent = nullptr);

    std::shared_ptr<ReceiptTransport> chosen() const { return m_chosen; }

    QLineEdit *address() const { return m_address; }
    QPushButton *printButton() const { return m_print; }
    QComboBox *codePage() const { return m_codePage; }
    QCheckBox *drawer() const { return m_drawer; }
    QCheckBox *logo() const { return m_logo; }
    QCheckBox *qr() const { return m_qr; }
    QLabel *rememberNote() const { return m_rememberNote; }
    // Null where Bluetooth is not offered.
    QPushButton *printToBluetooth() const { return m_printBluetooth; }
    QPushButton *chooseBluetooth() const { return m_chooseBluetooth; }

    void printToAddress();
    // Opens the Bluetooth picker; a printer chosen there is remembered and printed to.
    void pickBluetooth();

private:
    void render(const DirectPrintState &state);
    void savePrefs(PrinterPrefs prefs);
    void choose(std::shared_ptr<ReceiptTransport> transport);
    void printBluetooth(BluetoothPrinterInfo printer);

    std::shared_ptr<DirectPrintCubit> m_cubit;
    BluetoothLinks m_links;
    std::shared_ptr<ReceiptTransport> m_chosen;
    QLineEdit *m_address;
    QPushButton *m_print;
    QComboBox *m_codePage;
    QCheckBox *m_drawer;
    QCheckBox *m_logo;
    QCheckBox *m_qr;
    QLabel *m_rememberNote;
    QPushButton *m_printBluetooth = nullptr;
    QPushButton *m_chooseBluetooth = nullptr;
};

} // namespace orvane
