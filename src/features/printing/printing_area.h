#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/printing/pdf/print_render.h"
#include "features/printing/pdf_preview_screen.h"

#include <QList>

#include <optional>
#include <utility>

namespace orvane {

class AppContext;

// What the printing pages share: the repositories a printout reads.
struct PrintingArea
{
    explicit PrintingArea(AppContext &app);

    PrintSources sources();

    InvoicesRepository invoices;
    FirmRepository firm;
    FilesRepository files;
    PartiesRepository parties;
    AccountingRepository accounting;
    PaymentsRepository payments;

    // Previews that a page without a preview route of its own opens over the window (a report, a label
    // sheet), under "/print-preview/<token>". The last few are kept, so going back to one still finds it.
    QString keepPreview(PdfPreviewSpec spec);
    std::optional<PdfPreviewSpec> preview(const QString &token) const;

private:
    QList<std::pair<QString, PdfPreviewSpec>> m_previews;
    int m_nextPreview = 0;
};

} // namespace orvane
