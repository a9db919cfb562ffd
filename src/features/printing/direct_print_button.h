#pragma once

#include "features/printing/thermal/bluetooth_platform.h"
#include "features/printing/thermal/direct_print_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QPushButton;

namespace orvane {

class InlineSpinner;
class SecureStore;

// "Print to Receipt Printer": asks for the printer and the receipt options, then sends the receipt that
// `bytes` makes for those options, and tells how it went. Its holder lives as long as the button.
class DirectPrintButton : public QWidget
{
    Q_OBJECT

public:
    // `bluetooth` gives the Bluetooth links (the platform's unless a test passes fakes).
    DirectPrintButton(SecureStore &store, DirectPrintCubit::BytesFor bytes, QWidget *parent = nullptr,
                      BluetoothLinks bluetooth = BluetoothLinks::platform());

    DirectPrintCubit &cubit() const { return *m_cubit; }
    QPushButton *button() const { return m_button; }

    // Opens the printer-choice dialog; a chosen printer starts the print.
    void choose();

private:
    void render(const DirectPrintState &state);

    DirectPrintCubit::BytesFor m_bytes;
    BluetoothLinks m_bluetooth;
    BoundHolder<DirectPrintCubit> m_cubit;
    QPushButton *m_button;
    InlineSpinner *m_spinner;
    int m_shownAttempts = 0;
};

} // namespace orvane
