#include "shared/print_pdf.h"

#include "shared/open_dialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace orvane {

namespace {

// What the print dialog prints. A child of the dialog, so it goes after the dialog's own clean-up; a job
// whose pages print on a worker shares the printer with it.
class PrintJob : public QObject
{
public:
    std::shared_ptr<QPrinter> shared = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrinter &printer = *shared;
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

// Runs `call` on the main thread later, unless `guard` is gone by then.
void later(const QPointer<QWidget> &guard, std::function<void()> call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, call = std::move(call)] {
            if (guard && call)
                call();
        },
        Qt::QueuedConnection);
}

// Draws the chosen pages with the printout's own painter, telling `printed` how many are done before each
// page and at the end; an empty text when they went to the printer.
QString paintPages(QPrinter &printer, const PdfPagePainter &pages,
                   const std::function<void(int, int)> &printed)
{
    const int first = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int last = printer.toPage() > 0 ? printer.toPage() - 1 : pages.pageCount - 1;
    last = std::min(last, pages.pageCount - 1);
    const int count = std::max(0, last - first + 1);
    printer.setFullPage(true); // the page painter lays out its own margins
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer could not be started");
    for (int i = first; i <= last; ++i) {
        printed(i - first, count);
        if (i > first)
            printer.newPage();
        pages.paint(painter, i);
    }
    painter.end();
    printed(count, count);
    return {};
}

// Opens the print dialog for the PDF; `confirmed` gets the job when the user confirms.
QDialog *openPrintDialog(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                         std::function<void(PrintJob &job)> confirmed)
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
    openDialog(dialog, parent, [job, confirmed = std::move(confirmed)] { confirmed(*job); });
    return dialog;
}

} // namespace

QDialog *printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                  std::function<void(const QString &problem)> onFailed)
{
    return openPrintDialog(parent, pdf, jobName, [onFailed = std::move(onFailed)](PrintJob &job) {
        const QString problem = printPages(job.printer, job.document);
        if (!problem.isEmpty() && onFailed)
            onFailed(problem);
    });
}

QDialog *printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName,
                  std::function<void(const QString &problem)> onFailed,
                  std::shared_ptr<const PdfPagePainter> pages, PrintProgress progress)
{
    if (!pages || !pages->paint || pages->pageCount <= 0)
        return printPdf(parent, pdf, jobName, std::move(onFailed));
    QPointer<QWidget> guard(parent);
    return openPrintDialog(
        parent, pdf, jobName,
        [guard, pages, onFailed = std::move(onFailed), progress = std::move(progress)](PrintJob &job) {
            // The worker keeps the printer and the painter: the dialog and the page may go before it ends.
            auto run = [printer = job.shared, pages, guard, onFailed, progress] {
                QString problem;
                try {
                    problem = paintPages(*printer, *pages, [&](int printed, int count) {
                        later(guard, [progress, printed, count] {
                            if (progress.progress)
                                progress.progress(printed, count);
                        });
                    });
                } catch (const std::exception &e) {
                    problem = QString::fromUtf8(e.what());
                }
                later(guard, [problem, onFailed, progress] {
                    if (!problem.isEmpty() && onFailed)
                        onFailed(problem);
                    if (progress.finished)
                        progress.finished();
                });
            };
            auto started = QtConcurrent::run(std::move(run));
            Q_UNUSED(started);
        });
}

} // namespace orvane
