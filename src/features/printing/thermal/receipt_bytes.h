#pragma once

#include "features/printing/thermal/mono_image.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

struct Firm;
struct Invoice;

// The choices of one printed receipt, made from the remembered printer preferences.
struct ReceiptOptions
{
    QString codePage = QStringLiteral("ascii");
    bool openDrawer = false;
    std::optional<MonoImage> logo; // none: no logo wanted, none stored, or not readable
    bool qr = true; // the UPI payment code or the e-invoice code
};

// Lays a document of any kind out as a till receipt: logo, firm header, document header, lines, totals,
// payments, terms, QR code and footer, 48 characters a line on rolls wider than 58 mm, else 32; then the
// feed, the cut and, when asked, the drawer pulse.
QByteArray buildReceiptBytes(const Invoice &invoice, const Firm &firm, const ReceiptOptions &options);

} // namespace orvane
