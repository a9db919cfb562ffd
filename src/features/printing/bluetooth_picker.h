/*
 * Declares a dialog that holds its own printer scan and hands the result out through chosen(),
 * which stays empty until a printer is activated, so a cancelled dialog reads as no choice. The
 * accessors return widgets that belong to the dialog and die with it.
 */
#pragma once

#include "features/printing/thermal/bluetooth_printer_info.h"
#include "features/printing/thermal/scan_cubit.h"
#include "shared/bound_holder.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvane {

class BleScanner;
class GradientProgressBar;

// "Choose a Bluetooth printer": searches for printers while it is open and closes with the one chosen.
class BluetoothPicker : public QDialog
{
    Q_OBJECT

public:
    BluetoothPicker(std::shared_ptr<BleScanner> scanner, QWidget *parent = nullptr);
    ~BluetoothPicker() override;

    const std::optional<BluetoothPrinterInfo> &chosen() const { return m_chosen; }
    ScanCubit &cubit() const { return *m_cubit; }

    QListWidget *list() const { return m_list; }
    QPushButton *searchAgain() const { return m_again; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *emptyLabel() const { return m_empty; }
    GradientProgressBar *progress() const { return m_progress; }

private:
    void render(const ScanState &state);

    BoundHolder<ScanCubit> m_cubit;
    std::optional<BluetoothPrinterInfo> m_chosen;
    // The devices behind the list's rows, in row order: a row number is an index into it, so both
    // must change together.
    QList<BluetoothPrinterInfo> m_shown;
    GradientProgressBar *m_progress;
    QLabel *m_error;
    QLabel *m_empty;
    QListWidget *m_list;
    QPushButton *m_again;
};

} // namespace orvane
