#pragma once

#include "features/printing/thermal/direct_print_cubit.h"
#include "features/printing/thermal/receipt_transport.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

// "Print to a receipt printer": the printer's network address and the four receipt options, remembered on
// this device through the button's holder. Accepted with the transport to print through.
class PrinterChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    PrinterChoiceDialog(std::shared_ptr<DirectPrintCubit> cubit, QWidget *parent = nullptr);

    std::shared_ptr<ReceiptTransport> chosen() const { return m_chosen; }

    QLineEdit *address() const { return m_address; }
    QPushButton *printButton() const { return m_print; }
    QComboBox *codePage() const { return m_codePage; }
    QCheckBox *drawer() const { return m_drawer; }
    QCheckBox *logo() const { return m_logo; }
    QCheckBox *qr() const { return m_qr; }

    void printToAddress();

private:
    void render(const DirectPrintState &state);
    void savePrefs(PrinterPrefs prefs);

    std::shared_ptr<DirectPrintCubit> m_cubit;
    std::shared_ptr<ReceiptTransport> m_chosen;
    QLineEdit *m_address;
    QPushButton *m_print;
    QComboBox *m_codePage;
    QCheckBox *m_drawer;
    QCheckBox *m_logo;
    QCheckBox *m_qr;
};

} // namespace orvane
