/*
 * Keeps the printer choices under three fixed keys of the secure store, the host as plain text and
 * the other two as compact JSON. Nothing is cached, so each read goes to the store.
 */
#include "features/printing/thermal/printer_store.h"

#include "core/secure_store.h"

#include <QJsonDocument>

namespace orvane {

namespace {

// Changing a key leaves the values already saved under the old one unread.
const QString kHost = QStringLiteral("receipt_printer_host");
const QString kBluetooth = QStringLiteral("receipt_printer_bluetooth");
const QString kPrefs = QStringLiteral("receipt_printer_prefs");

QString compact(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace

// The store is borrowed, not owned, and must outlive this object and its running tasks.
PrinterStore::PrinterStore(SecureStore &store)
    : m_store(&store)
{ }

QCoro::Task<std::optional<QString>> PrinterStore::host()
{
    co_return co_await m_store->read(kHost);
}

QCoro::Task<> PrinterStore::saveHost(QString host)
{
    // Trimming turns a blank entry into empty text, which is written like any other host and not
    // removed.
    co_await m_store->write(kHost, host.trimmed());
}

QCoro::Task<std::optional<BluetoothPrinterInfo>> PrinterStore::bluetooth()
{
    const std::optional<QString> text = co_await m_store->read(kBluetooth);
    if (!text)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    co_return doc.isObject() ? BluetoothPrinterInfo::fromJson(doc.object()) : std::nullopt;
}

QCoro::Task<> PrinterStore::saveBluetooth(BluetoothPrinterInfo printer)
{
    co_await m_store->write(kBluetooth, compact(printer.toJson()));
}

QCoro::Task<PrinterPrefs> PrinterStore::prefs()
{
    const std::optional<QString> text = co_await m_store->read(kPrefs);
    co_return PrinterPrefs::fromText(text);
}

QCoro::Task<> PrinterStore::savePrefs(PrinterPrefs prefs)
{
    co_await m_store->write(kPrefs, compact(prefs.toJson()));
}

bool PrinterStore::lasting() const
{
    return m_store->keepsAcrossRestarts();
}

} // namespace orvane
