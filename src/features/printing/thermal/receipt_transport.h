#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace orvane {

// Carries a finished receipt stream to one printer. Each send connects, writes and lets go: nothing is kept
// between prints. A send fails with PrinterException.
class ReceiptTransport
{
public:
    virtual ~ReceiptTransport() = default;

    virtual bool available() const = 0;
    virtual QString label() const = 0;
    virtual QCoro::Task<> send(QByteArray bytes) = 0;
};

// Consecutive pieces of `size` bytes (at least 1), the last one shorter; none for no bytes.
QList<QByteArray> splitBytes(const QByteArray &bytes, qsizetype size);

// Further transports offered beside the network printer and the remembered Bluetooth printer: none here.
QList<std::shared_ptr<ReceiptTransport>> availableTransports();

} // namespace orvane
