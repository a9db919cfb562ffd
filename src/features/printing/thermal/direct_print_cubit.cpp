/*
 * Keeps the saved printer choices and the progress of a print in one state that listeners follow.
 * Loading and saving go through `request` to the store, and a successful save also sets the status
 * to idle and clears the message. `print` marks the state as submitting, has the caller's function
 * build the bytes from the current options, hands them to the transport and records the outcome.
 */
#include "features/printing/thermal/direct_print_cubit.h"

#include "core/api_exception.h"
#include "features/printing/thermal/printer_exception.h"

namespace orvane {

DirectPrintCubit::DirectPrintCubit(std::shared_ptr<PrinterStore> store, QObject *parent)
    : Cubit(DirectPrintState {}, parent)
    , m_store(std::move(store))
{ }

QCoro::Task<> DirectPrintCubit::load()
{
    auto self = selfAs<DirectPrintCubit>();
    std::shared_ptr<PrinterStore> store = m_store;
    // The three reads are requested before the first is awaited, each holding its own reference to
    // the store.
    auto hostTask = request([store] { return store->host(); });
    auto bluetoothTask = request([store] { return store->bluetooth(); });
    auto prefsTask = request([store] { return store->prefs(); });
    // Starts from defaults, so a successful load also resets status, message and attempts. It is
    // emitted only when all three reads succeed: one failure discards the other two results.
    DirectPrintState next;
    try {
        const std::optional<QString> host = co_await std::move(hostTask);
        next.bluetooth = co_await std::move(bluetoothTask);
        next.prefs = co_await std::move(prefsTask);
        next.address = host.value_or(QString());
    } catch (...) {
        co_return; // an unreadable store leaves the first state: no address, no printer, default options
    }
    emit(next);
}

QCoro::Task<bool> DirectPrintCubit::saveHost(QString host)
{
    auto self = selfAs<DirectPrintCubit>();
    // The trimmed text goes to both the store and the state, so they agree: " till-1 " becomes
    // "till-1" in each.
    const QString trimmed = host.trimmed();
    std::shared_ptr<PrinterStore> store = m_store;
    auto pending = request([store, trimmed] { return store->saveHost(trimmed); });
    try {
        co_await std::move(pending);
    } catch (...) {
        co_return false; // the store refused: nothing changes
    }
    // Read after the wait, not before, so another choice saved in the meantime is carried over and
    // not overwritten with its old value.
    DirectPrintState next = state();
    next.address = trimmed;
    next.status = SubmitStatus::idle;
    next.message.reset();
    emit(next);
    co_return true;
}

QCoro::Task<bool> DirectPrintCubit::saveBluetooth(BluetoothPrinterInfo printer)
{
    auto self = selfAs<DirectPrintCubit>();
    std::shared_ptr<PrinterStore> store = m_store;
    auto pending = request([store, printer] { return store->saveBluetooth(printer); });
    try {
        co_await std::move(pending);
    } catch (...) {
        co_return false;
    }
    DirectPrintState next = state();
    next.bluetooth = printer;
    next.status = SubmitStatus::idle;
    next.message.reset();
    emit(next);
    co_return true;
}

QCoro::Task<bool> DirectPrintCubit::savePrefs(PrinterPrefs prefs)
{
    auto self = selfAs<DirectPrintCubit>();
    std::shared_ptr<PrinterStore> store = m_store;
    auto pending = request([store, prefs] { return store->savePrefs(prefs); });
    try {
        co_await std::move(pending);
    } catch (...) {
        co_return false;
    }
    DirectPrintState next = state();
    next.prefs = prefs;
    next.status = SubmitStatus::idle;
    next.message.reset();
    emit(next);
    co_return true;
}

QCoro::Task<> DirectPrintCubit::print(std::shared_ptr<ReceiptTransport> transport, BytesFor bytes)
{
    // No `co_await` lies between this check and the emit of `submitting`, so two calls in a row on
    // one thread cannot both get through.
    if (state().status == SubmitStatus::submitting || isClosed())
        co_return;
    auto self = selfAs<DirectPrintCubit>();
    DirectPrintState next = state();
    next.status = SubmitStatus::submitting;
    next.message.reset();
    emit(next);

    // A copy taken at the start: options saved while the bytes are being built apply from the next
    // print on.
    const PrinterPrefs prefs = state().prefs;
    std::optional<QString> failure;
    try {
        auto pending = request([bytes, prefs] { return bytes(prefs); });
        const QByteArray stream = co_await std::move(pending);
        co_await transport->send(stream);
    } catch (const PrinterException &error) {
        // A printer's message is already worded for the user. Other errors, from building the
        // bytes or from the transport, get their text through `ApiException`.
        failure = error.message();
    } catch (...) {
        failure = ApiException::from(std::current_exception()).message();
    }
    // Taken afresh, because choices may have been saved while the print was under way.
    next = state();
    next.attempts += 1;
    next.status = failure ? SubmitStatus::failure : SubmitStatus::success;
    next.message = failure.value_or(QStringLiteral("Sent to the printer"));
    emit(next);
}

bool DirectPrintCubit::choicesLast() const
{
    return m_store->lasting();
}

} // namespace orvane

#include "moc_direct_print_cubit.cpp"
