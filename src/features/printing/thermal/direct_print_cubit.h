#pragma once

#include "core/state/cubit.h"
#include "features/printing/thermal/direct_print_state.h"
#include "features/printing/thermal/printer_store.h"
#include "features/printing/thermal/receipt_transport.h"

#include <QByteArray>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orvane {

// The receipt-printer choices of the preview's button and the print under way. Every save writes the store
// first and changes the state only when the write went through; a second print while one is sent is ignored.
class DirectPrintCubit : public Cubit<DirectPrintState>
{
    Q_OBJECT

public:
    using BytesFor = std::function<QCoro::Task<QByteArray>(PrinterPrefs)>;

    explicit DirectPrintCubit(std::shared_ptr<PrinterStore> store, QObject *parent = nullptr);

    QCoro::Task<> load();
    // Each gives whether the store took the write.
    QCoro::Task<bool> saveHost(QString host);
    QCoro::Task<bool> saveBluetooth(BluetoothPrinterInfo printer);
    QCoro::Task<bool> savePrefs(PrinterPrefs prefs);
    QCoro::Task<> print(std::shared_ptr<ReceiptTransport> transport, BytesFor bytes);
    // Whether the saved choices outlive this run of the program (not without a keychain service).
    bool choicesLast() const;

private:
    std::shared_ptr<PrinterStore> m_store;
};

} // namespace orvane
