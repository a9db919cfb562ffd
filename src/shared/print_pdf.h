#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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

} // namespace orvane
