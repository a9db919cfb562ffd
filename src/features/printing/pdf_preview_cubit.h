#pragma once

#include "core/state/cubit.h"
#include "features/printing/pdf_preview_state.h"
#include "shared/pdf/rendered_pdf.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

// Runs the renderer of a preview for the chosen layout and keeps its result. A result for a layout that is
// no longer chosen, or that arrives after the page closed, is dropped.
class PdfPreviewCubit : public Cubit<PdfPreviewState>
{
    Q_OBJECT

public:
    using Renderer = std::function<QCoro::Task<RenderedPdf>(std::optional<QString> layout)>;

    PdfPreviewCubit(Renderer renderer, std::optional<QString> layout, QObject *parent = nullptr);

    // Renders the current layout.
    QCoro::Task<> load();
    // Picks another layout and renders it; the layout already shown renders nothing.
    QCoro::Task<> layoutChanged(QString layout);
    // While the shown printout goes to the printer page by page: `printed` of `pages` done; none when it
    // has finished (or failed).
    void printProgress(std::optional<std::pair<int, int>> printing);

private:
    Renderer m_renderer;
    quint64 m_generation = 0;
};

} // namespace orvane
