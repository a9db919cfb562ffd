#pragma once

#include <QByteArray>

#include <optional>

namespace orvane {

struct Firm;
struct Invoice;

// An invoice as one PDF page exactly as wide as the firm's receipt roll (`thermalWidth` millimetres) and as
// tall as its content. Money always prints in rupees. Throws std::runtime_error when the PDF cannot be made.
QByteArray buildThermalReceiptPdf(const Invoice &invoice, const Firm &firm,
                                  const std::optional<QByteArray> &logo);

} // namespace orvane
