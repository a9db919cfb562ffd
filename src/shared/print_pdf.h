#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace orvane {

// Hands a finished PDF to the print dialog (A4 offered) under the job name and prints its pages as they are
// laid out. True when printed, false when the user cancelled. Throws std::runtime_error when the PDF cannot
// be read or printing fails.
bool printPdf(QWidget *parent, const QByteArray &pdf, const QString &jobName);

} // namespace orvane
