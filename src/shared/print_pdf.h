#pragma once

#include "shared/pdf/rendered_pdf.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace orvane {

// Opens the print dialog over `parent` (the document's own page size offered) for a finished PDF under
// the job name and returns it; it deletes itself when closed. When the user confirms, the PDF's pages are
// printed as they are laid out; `onFailed` gets the reason when printing fails. Cancelling, or the lock
// closing the dialog, prints nothing and calls nothing. Throws std::runtime_error, before any dialog
// opens, when the PDF cannot be read.
QDialog *printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                  std::function<void(const QString &problem)> onFailed);

// How a printout drawn by its own page painter is getting on; each is called on the caller's thread, and
// none once `parent` is gone.
struct PrintProgress
{
    std::function<void(int printed, int pages)> progress; // before each page and once all are printed
    std::function<void()> finished; // after the last page, or after a failure
};

// As above, but the confirmed pages are drawn by `pages` as text and shapes on the paper itself (no
// pictures), on a worker thread: the caller's thread keeps answering while they print, and the job runs to
// its end also when `parent` goes.
QDialog *printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                  std::function<void(const QString &problem)> onFailed,
                  std::shared_ptr<const PdfPagePainter> pages, PrintProgress progress);

} // namespace orvane
