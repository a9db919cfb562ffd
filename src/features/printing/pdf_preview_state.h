#pragma once

#include "core/change_bus.h"
#include "shared/pdf/rendered_pdf.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace orvane {

// What the preview page shows: the rendered PDF of the chosen layout, or why there is none.
struct PdfPreviewState
{
    LoadStatus status = LoadStatus::loading;
    std::optional<QByteArray> bytes;
    QString fileName = QStringLiteral("document.pdf");
    std::optional<QString> layout;
    std::optional<QString> error;
    // How the PDF's pages print as text and shapes; none: they print as rendered pictures.
    std::shared_ptr<const PdfPagePainter> pages;
    // While the printout goes to the printer: the pages printed so far and how many there are.
    std::optional<std::pair<int, int>> printing;

    bool operator==(const PdfPreviewState &) const = default;
};

} // namespace orvane
