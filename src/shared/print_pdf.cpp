#include "shared/print_pdf.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <stdexcept>

namespace orvane {

bool printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        throw std::runtime_error("the PDF could not be read");

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFromTo(1, document.pageCount());
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("the printer could not be started");
    int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int last = printer.toPage() > 0 ? printer.toPage() - 1 : document.pageCount() - 1;
    last = std::min(last, document.pageCount() - 1);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = document.pagePointSize(i);
        QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        QImage image = document.render(i, size);
        QImage page(image.size(), QImage::Format_RGB32);
        page.fill(Qt::white); // pages render on a transparent background
        QPainter onWhite(&page);
        onWhite.drawImage(0, 0, image);
        onWhite.end();
        painter.drawImage(QRect(target.topLeft(), size), page);
    }
    painter.end();
    return true;
}

} // namespace orvane
