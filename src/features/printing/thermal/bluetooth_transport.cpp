/*
 * Sends a finished byte stream to one Bluetooth printer, by the path the printer's `classic` flag
 * selects. Both paths connect, cut the stream into pieces and write them in order, waiting for
 * each write before the next. An error on the way is kept until the disconnect has been tried, and
 * only then turned into the message for the user.
 */
#include "features/printing/thermal/bluetooth_transport.h"

#include "features/printing/thermal/printer_exception.h"

#include <QCoroTimer>

using namespace std::chrono_literals;

namespace orvane {

namespace {

// Throws the failure of a send: a printer's own message as it is, any other error as "Printing over Bluetooth
// failed: " with its text and `hint`.
[[noreturn]] void throwPrintFailure(std::exception_ptr failure, const QString &hint)
{
    // Rethrowing is how the stored exception gets its type back. `throw;` passes a
    // `PrinterException` on unchanged, and something not derived from `std::exception` matches no
    // handler and leaves as it is.
    try {
        std::rethrow_exception(failure);
    } catch (const PrinterException &) {
        throw;
    } catch (const std::exception &error) {
        throw PrinterException(QStringLiteral("Printing over Bluetooth failed: ")
                               + QString::fromUtf8(error.what()) + hint);
    }
}

} // namespace

BluetoothTransport::BluetoothTransport(BluetoothPrinterInfo printer, std::shared_ptr<BleClient> ble,
                                       std::shared_ptr<ClassicPrinterLink> classic)
    : m_printer(std::move(printer))
    , m_ble(std::move(ble))
    , m_classic(std::move(classic))
{ }

QCoro::Task<> BluetoothTransport::send(QByteArray bytes)
{
    if (m_printer.classic)
        co_await sendClassic(std::move(bytes));
    else
        co_await sendLowEnergy(std::move(bytes));
}

QCoro::Task<> BluetoothTransport::sendLowEnergy(QByteArray bytes)
{
    std::exception_ptr failure;
    try {
        co_await m_ble->connect(m_printer.id, 15s);
        const QList<BleServiceInfo> services = co_await m_ble->discover();
        // Gives the service's uuid as `first` and the characteristic's as `second`, or nothing
        // when no characteristic suits.
        const auto target = pickWriteCharacteristic(services);
        if (!target) {
            throw PrinterException(
                m_printer.name
                + QStringLiteral(
                    " does not accept print data over Bluetooth Low Energy. Pair it in your phone’s "
                    "Bluetooth settings and choose it from the paired list."));
        }
        // The target holds only uuids, so the characteristic is looked up again to learn how it
        // may be written. Should it not be found, the flag stays false and the write asks for a
        // response.
        bool withoutResponse = false;
        for (const BleServiceInfo &service : services) {
            if (service.uuid != target->first)
                continue;
            for (const BleCharacteristicInfo &c : service.characteristics) {
                if (c.uuid == target->second) {
                    withoutResponse = c.writeWithoutResponse;
                    break;
                }
            }
            break;
        }
        // The MTU is read here, after the connection is made, since it belongs to that connection.
        // Unacknowledged pieces are each followed by a pause, the last one too: 200 pieces add at
        // least 3 seconds.
        for (const QByteArray &piece : splitBytes(bytes, bleChunkSize(m_ble->mtu()))) {
            co_await m_ble->write(target->first, target->second, piece, withoutResponse);
            if (withoutResponse)
                co_await QCoro::sleepFor(15ms); // the printer has no acknowledgement to wait for
        }
    } catch (...) {
        // C++ allows no `co_await` inside a handler, so the exception is stored and the disconnect
        // awaited below, on success and failure alike.
        failure = std::current_exception();
    }
    try {
        co_await m_ble->disconnect();
    } catch (...) {
        // a failed disconnect changes nothing for the user
    }
    if (failure) {
        throwPrintFailure(failure,
                          QStringLiteral(". Is ") + m_printer.name
                              + QStringLiteral(" switched on, in range and not connected to another phone?"));
    }
}

QCoro::Task<> BluetoothTransport::sendClassic(QByteArray bytes)
{
    // Checked before anything is opened, so this error needs no disconnect and goes straight to
    // the caller.
    if (!m_classic->bluetoothOn())
        throw PrinterException(QStringLiteral("Bluetooth is off. Turn it on and try again."));
    std::exception_ptr failure;
    try {
        // The link reports refusal by returning false. The exception made from it passes through
        // the handler below and reaches the user without the "Printing over Bluetooth failed"
        // prefix.
        if (!co_await m_classic->connect(m_printer.id)) {
            throw PrinterException(QStringLiteral("Could not connect to ") + m_printer.name
                                   + QStringLiteral(". Is it switched on, in range and paired?"));
        }
        for (const QByteArray &piece : splitBytes(bytes, 4096)) {
            // Pieces before a refused one were already accepted, so part of the receipt may be on
            // paper.
            if (!co_await m_classic->write(piece))
                throw PrinterException(m_printer.name + QStringLiteral(" stopped accepting data."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await m_classic->disconnect();
    } catch (...) {
        // ignored, as for Low Energy
    }
    if (failure)
        throwPrintFailure(failure, QString());
}

} // namespace orvane
