#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>

class QPageLayout;

namespace orvane {

// A PDF written into memory, one dot a point, with its title and this program as its creator.
class PdfBuffer
{
public:
    PdfBuffer(const QString &title, const QPageLayout &layout);
    PdfBuffer(const PdfBuffer &) = delete;
    PdfBuffer &operator=(const PdfBuffer &) = delete;

    QPdfWriter &writer() { return m_writer; }
    // The document, once the painter on the writer has ended.
    QByteArray finish();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfWriter m_writer;
};

} // namespace orvane
