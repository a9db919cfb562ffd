/*
 * Points a PDF writer at a buffer in memory and hands over the bytes at the end.
 */
#include "shared/pdf/pdf_buffer.h"

#include <QPageLayout>

namespace orvane {

namespace {

QIODevice *opened(QBuffer &buffer)
{
    // Called from the writer's initialiser, so the writer gets a device that is already open.
    buffer.open(QIODevice::WriteOnly);
    return &buffer;
}

} // namespace

PdfBuffer::PdfBuffer(const QString &title, const QPageLayout &layout)
    : m_buffer(&m_bytes)
    , m_writer(opened(m_buffer))
{
    m_writer.setResolution(72);
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("Orvane"));
    m_writer.setPageLayout(layout);
}

QByteArray PdfBuffer::finish()
{
    m_buffer.close();
    return m_bytes;
}

} // namespace orvane
