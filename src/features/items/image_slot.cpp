/*
 * Lets the user pick a picture, checks and uploads it, and shows the stored one in a box. A picked
 * file goes through format detection, a trial decode and the upload, after which only its new id
 * is reported. The owner must hand that id back through setFileId, which fetches the stored bytes
 * and runs the same detection and decode before painting. A shared counter marks which download is
 * current, so that a late reply cannot replace a newer picture.
 */
#include "features/items/image_slot.h"

#include "core/api_result.h"
#include "data/repositories/files_repository.h"
#include "shared/design/app_buttons.h"
#include "shared/file_io.h"
#include "shared/notices.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

std::optional<QString> imageMimeOf(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8)))
        return u"image/png"_s;
    if (bytes.startsWith(QByteArray::fromRawData("\xFF\xD8\xFF", 3)))
        return u"image/jpeg"_s;
    // A RIFF file holds a four-byte length after its tag, so the kind stands at offset 8 and
    // twelve bytes are the least that can match. A WAV file also starts with RIFF and is turned
    // away here.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return u"image/webp"_s;
    return std::nullopt;
}

namespace {

// The picture in the bytes, decoded within Qt's allocation limit; a null image when it does not decode.
QImage decode(const QByteArray &bytes, const QByteArray &format)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the decoder for the detected format may run, rather than whichever one Qt would choose
    // from the content.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

QByteArray formatOf(const QString &mime)
{
    return mime.section(u'/', 1).toLatin1();
}

} // namespace

ImageSlot::ImageSlot(FilesRepository &files, FileDialogs &dialogs, const QString &label,
                     const std::optional<QString> &fileId, Changed onChanged, int width, int height,
                     const QIcon &icon, QWidget *parent)
    : QWidget(parent)
    , m_files(&files)
    , m_dialogs(&dialogs)
    , m_onChanged(std::move(onChanged))
    , m_icon(icon)
    , m_size(width, height)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = new QLabel(label, this);
    m_caption->setStyleSheet(u"color: #6B7280; font-size: 12px;"_s);
    m_box = new QToolButton(this);
    m_box->setFixedSize(m_size);
    m_box->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_box->setIconSize(QSize(24, 24));
    m_box->setAccessibleName(label);
    m_box->setCursor(Qt::PointingHandCursor);
    m_caption->setBuddy(m_box);
    m_remove = new QPushButton(u"Remove"_s, this);
    AppButtons::apply(m_remove, AppButtons::Style::text);
    m_remove->setAutoDefault(false);
    m_remove->setAccessibleName(u"Remove "_s + label);
    layout->addWidget(m_caption);
    layout->addWidget(m_box);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);
    connect(m_box, &QToolButton::clicked, this, &ImageSlot::pick);
    // Only reports the wish: the picture stays until the owner calls setFileId with none.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(std::nullopt);
    });
    setFileId(fileId);
}

void ImageSlot::setCaption(const QString &label)
{
    m_caption->setText(label);
    m_box->setAccessibleName(label);
}

void ImageSlot::showEmpty(const QString &text)
{
    m_box->setIcon(m_icon);
    m_box->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_box->setIconSize(QSize(24, 24));
    m_box->setText(text);
}

void ImageSlot::setFileId(const std::optional<QString> &fileId)
{
    // The first call must paint even without an id, which equals the initial m_fileId; m_shown
    // lets it past the test for an unchanged id.
    if (m_shown && fileId == m_fileId)
        return;
    m_shown = true;
    m_fileId = fileId;
    m_remove->setVisible(fileId.has_value());
    ++m_fetch;
    if (!fileId) {
        showEmpty(u"Upload"_s);
        return;
    }
    fetch();
}

void ImageSlot::fetch()
{
    showEmpty(u"Loading…"_s);
    // Callers advance the counter first; its value is remembered here and compared when the reply
    // arrives. If the id changes from A to B meanwhile, A's reply finds 1 against 2 and is
    // dropped.
    const quint64 asked = m_fetch;
    QCoro::connect(
        m_files->bytesOrNull(m_fileId), this, [this, asked](const std::optional<QByteArray> &bytes) {
            if (asked != m_fetch)
                return;
            QImage image;
            if (bytes) {
                if (const std::optional<QString> mime = imageMimeOf(*bytes))
                    image = decode(*bytes, formatOf(*mime));
            }
            // Missing bytes, an unknown format and a failed decode all end here and look like an
            // empty slot, though the id is kept.
            if (image.isNull()) {
                showEmpty(u"Upload"_s);
                return;
            }
            m_box->setText(QString());
            m_box->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Leaves 4 pixels on each side: in a 96 by 96 box, a 400 by 200 picture is scaled to
            // fit 88 by 88 and becomes 88 by 44.
            m_box->setIconSize(m_size - QSize(8, 8));
            m_box->setIcon(QIcon(QPixmap::fromImage(
                image.scaled(m_size - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        });
}

void ImageSlot::pick()
{
    if (m_busy)
        return;
    pickUpload(*m_dialogs, this, false, [this](ApiResult<Upload> picked) {
        if (!picked) {
            showError(this, picked.message());
            return;
        }
        upload(picked->bytes, picked->name);
    });
}

void ImageSlot::upload(const QByteArray &bytes, const QString &name)
{
    // Tested here as well as in pick, since bytes can be passed in directly and an upload may have
    // started while the file dialog was open.
    if (m_busy)
        return;
    // The name and extension say nothing: the bytes must be a picture of a kind we take, and decode.
    const std::optional<QString> mime = imageMimeOf(bytes);
    if (!mime || decode(bytes, formatOf(*mime)).isNull()) {
        showError(this, u"Choose a PNG, JPEG or WebP file."_s);
        return;
    }
    m_busy = true;
    showEmpty(u"Loading…"_s);
    QCoro::connect(attempt(m_files->upload(bytes, *mime, name)), this, [this](ApiResult<StoredFile> stored) {
        m_busy = false;
        if (!stored) {
            // The loading text has replaced the earlier picture, so that picture is fetched again,
            // under a new number that drops any download still running.
            ++m_fetch;
            if (m_fileId)
                fetch();
            else
                showEmpty(u"Upload"_s);
            showError(this, stored.message());
            return;
        }
        if (m_onChanged)
            m_onChanged(stored->id);
    });
}

} // namespace orvane
