/*
 * Cuts a receipt's bytes into pieces for sending and picks the transports that report themselves
 * available.
 */
#include "features/printing/thermal/receipt_transport.h"

#include <algorithm>

namespace orvane {

QList<QByteArray> splitBytes(const QByteArray &bytes, qsizetype size)
{
    // With a size of 0, `at` would never advance and the division below would be by zero.
    size = std::max<qsizetype>(1, size);
    QList<QByteArray> pieces;
    // Rounds up: 10 bytes in pieces of 4 make (10 + 3) / 4 = 3.
    pieces.reserve((bytes.size() + size - 1) / size);
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces.append(bytes.mid(at, size));
    return pieces;
}

QList<std::shared_ptr<ReceiptTransport>> availableTransports()
{
    const QList<std::shared_ptr<ReceiptTransport>> candidates;
    QList<std::shared_ptr<ReceiptTransport>> offered;
    for (const auto &transport : candidates) {
        if (transport->available())
            offered.append(transport);
    }
    return offered;
}

} // namespace orvane
