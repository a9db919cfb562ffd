#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// A finished printout: the file name offered for printing and saving, and the PDF.
struct RenderedPdf
{
    QString fileName;
    QByteArray bytes;

    bool operator==(const RenderedPdf &) const = default;
};

} // namespace orvane
