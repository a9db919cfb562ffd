#include "shared/print_pdf.h"

#include "shared/open_dialog.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <stdexcept>

namespace orvane {

namespace {

// What the print dialog prints. A child of the dialog, so it goes after the dialog's own clean-up.
class PrintJob : public QObject
{
public:
    QPrinter printer {QPrinter::HighResolution};
    QBuffer buffer;
    QPdfDocument document;
};

// Draws the pages the dialog chose; an empty text when they went to the printer.
QString printPages(QPrinter &printer, QPdfDocument &document)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer could not be started");
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int last = printer.toPage() > 0 ? printer.toPage() - 1 : document.pageCount() - 1;
    last = std::min(last, document.pageCount() - 1);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = document.pagePointSize(i);
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const QImage image = document.render(i, size);
        QImage page(image.size(), QImage::Format_RGB32);
        page.fill(Qt::white); // pages render on a transparent background
        QPainter onWhite(&page);
        onWhite.drawImage(0, 0, image);
        onWhite.end();
        painter.drawImage(QRect(target.topLeft(), size), page);
    }
    painter.end();
    return {};
}

} // namespace

QDialog *printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                  std::function<void(const QString &problem)> onFailed)
{
    // Bytes that are no PDF at all never reach the PDF reader (it leaks what it built for a failed load).
    if (!pdf.startsWith("%PDF-"))
        throw std::runtime_error("the PDF could not be read");
    auto *job = new PrintJob;
    job->buffer.setData(pdf);
    job->buffer.open(QIODevice::ReadOnly);
    job->document.load(&job->buffer);
    if (job->document.status() != QPdfDocument::Status::Ready || job->document.pageCount() == 0) {
        delete job;
        throw std::runtime_error("the PDF could not be read");
    }
    job->printer.setDocName(jobName);
    // The paper the document was laid out for: A4, or a receipt roll's width and length.
    job->printer.setPageSize(QPageSize(job->document.pagePointSize(0), QPageSize::Point));
    job->printer.setFromTo(1, job->document.pageCount());

    auto *dialog = new QPrintDialog(&job->printer, parent);
    job->setParent(dialog);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setWindowTitle(QStringLiteral("Print"));
    openDialog(dialog, parent, [job, onFailed = std::move(onFailed)] {
        const QString problem = printPages(job->printer, job->document);
        if (!problem.isEmpty() && onFailed)
            onFailed(problem);
    });
    return dialog;
}

} // namespace orvane
