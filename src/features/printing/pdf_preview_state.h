#pragma once

#include "core/change_bus.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

// What the preview page shows: the rendered PDF of the chosen layout, or why there is none.
struct PdfPreviewState
{
    LoadStatus status = LoadStatus::loading;
    std::optional<QByteArray> bytes;
    QString fileName = QStringLiteral("document.pdf");
    std::optional<QString> layout;
    std::optional<QString> error;

    bool operator==(const PdfPreviewState &) const = default;
};

} // namespace orvane
