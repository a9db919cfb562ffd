/*
 * Turns a file id into a picture on a two-page stack, placeholder and label. setFileId() drops the
 * old holder and picture, then binds a new holder whose states arrive in render(). That decodes
 * the bytes and either shows the scaled picture or goes back to the placeholder, with the status
 * following each step.
 */
#include "shared/stored_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace orvane {

std::optional<QString> imageMimeOf(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8)))
        return u"image/png"_s;
    if (bytes.startsWith(QByteArray::fromRawData("\xFF\xD8\xFF", 3)))
        return u"image/jpeg"_s;
    // Bytes 4 to 7 of a RIFF file hold its size, so the form name is compared from byte 8, which
    // takes 12 bytes in all.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return u"image/webp"_s;
    return std::nullopt;
}

QImage decodeStoredPicture(const QByteArray &bytes)
{
    const std::optional<QString> mime = imageMimeOf(bytes);
    if (!mime)
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // The signature decides the format: "image/jpeg" gives "jpeg", and the reader does not probe
    // the content for another.
    QImageReader reader(&buffer, mime->section(u'/', 1).toLatin1());
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

StoredImage::StoredImage(FilesRepository &files, const std::optional<QString> &fileId, QWidget *placeholder,
                         QWidget *parent)
    : QWidget(parent)
    , m_files(&files)
    , m_placeholder(placeholder)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder->setParent(this);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_picture);
    setFileId(fileId);
}

StoredImageCubit *StoredImage::holder() const
{
    return m_holder ? &**m_holder : nullptr;
}

void StoredImage::setFileId(const std::optional<QString> &fileId)
{
    // An id that already has a holder is not loaded again, even after a failure.
    if (m_holder && fileId == m_fileId)
        return;
    m_fileId = fileId;
    m_holder.reset(); // closes the holder of the picture shown before
    m_image = QImage();
    m_stack->setCurrentWidget(m_placeholder);
    if (!fileId) {
        setStatus(Status::empty);
        return;
    }
    auto cubit = std::make_shared<StoredImageCubit>(*m_files, *fileId);
    m_holder = std::make_unique<BoundHolder<StoredImageCubit>>(cubit);
    // Bound before load() starts, so that its answer reaches render().
    m_holder->bind(this, &StoredImage::render);
    setStatus(Status::loading);
    cubit->load();
}

void StoredImage::render(const StoredImageState &s)
{
    if (s.loading) {
        setStatus(Status::loading);
        return;
    }
    // Missing bytes and bytes that do not decode both end as a null image, hence as failed.
    m_image = s.bytes ? decodeStoredPicture(*s.bytes) : QImage();
    if (m_image.isNull()) {
        m_stack->setCurrentWidget(m_placeholder);
        setStatus(Status::failed);
        return;
    }
    showPicture();
    m_stack->setCurrentWidget(m_picture);
    setStatus(Status::shown);
}

void StoredImage::showPicture()
{
    // A picture that arrives before the widget has a size is drawn by resizeEvent() later.
    if (m_image.isNull() || size().isEmpty())
        return;
    // Scaled from the full image each time, so repeated resizing loses no detail; 400x200 in a
    // 100x100 widget becomes 100x50.
    m_picture->setPixmap(
        QPixmap::fromImage(m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void StoredImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showPicture();
}

void StoredImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

} // namespace orvane

#include "moc_stored_image.cpp"
