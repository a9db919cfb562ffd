/*
 * Shows one stored picture in a pressable tile and turns a picked file into an uploaded one. A
 * press runs pick, which hands the bytes to upload; that checks them, sends them to the repository
 * and gives the new id to the callback. Neither an upload nor "Remove" changes the tile by itself:
 * the picture changes when the owner answers the callback with setFileId. StoredImage holds the id
 * and the load status, and renderStatus derives the placeholder text and the "Remove" button from
 * them.
 */
#include "shared/image_slot.h"

#include "core/api_result.h"
#include "data/repositories/files_repository.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/file_io.h"
#include "shared/notices.h"
#include "shared/upload_picker.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// The repository and the dialogs are kept as plain pointers, so both must outlive the slot.
ImageSlot::ImageSlot(FilesRepository &files, FileDialogs &dialogs, const QString &label,
                     const std::optional<QString> &fileId, Changed onChanged, int width, int height,
                     const QIcon &icon, QWidget *parent)
    : QWidget(parent)
    , m_files(&files)
    , m_dialogs(&dialogs)
    , m_onChanged(std::move(onChanged))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = new QLabel(label, this);
    AppText::setRoles(m_caption, {AppText::Role::muted, AppText::Role::caption});

    m_box = new QToolButton(this);
    m_box->setFixedSize(width, height);
    m_box->setAccessibleName(label);
    m_box->setCursor(Qt::PointingHandCursor);
    m_caption->setBuddy(m_box);

    // The placeholder: the icon above one word.
    auto *placeholder = new QWidget;
    auto *placeholderLayout = new QVBoxLayout(placeholder);
    placeholderLayout->setContentsMargins(2, 2, 2, 2);
    placeholderLayout->setSpacing(2);
    placeholderLayout->addStretch();
    auto *iconLabel = new QLabel(placeholder);
    iconLabel->setPixmap(icon.pixmap(24, 24));
    iconLabel->setAlignment(Qt::AlignCenter);
    m_placeholderText = new QLabel(placeholder);
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setWordWrap(true);
    AppText::setRoles(m_placeholderText, {AppText::Role::muted, AppText::Role::small});
    placeholderLayout->addWidget(iconLabel);
    placeholderLayout->addWidget(m_placeholderText);
    placeholderLayout->addStretch();

    // StoredImage gets the placeholder, while m_placeholderText still points into it: renderStatus
    // writes there at each status change.
    m_image = new StoredImage(files, fileId, placeholder, m_box);
    // The picture covers the button, so it lets mouse events through and the press lands on the
    // tile.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tile = new QVBoxLayout(m_box);
    tile->setContentsMargins(4, 4, 4, 4);
    tile->addWidget(m_image);

    m_remove = new QPushButton(u"Remove"_s, this);
    AppButtons::apply(m_remove, AppButtons::Style::text);
    // In a dialog, Enter can press an auto-default button; it must not drop the picture.
    m_remove->setAutoDefault(false);
    m_remove->setAccessibleName(u"Remove "_s + label);
    layout->addWidget(m_caption);
    layout->addWidget(m_box);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);

    connect(m_box, &QToolButton::clicked, this, &ImageSlot::pick);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(std::nullopt);
    });
    connect(m_image, &StoredImage::statusChanged, this, &ImageSlot::renderStatus);
    // The first state is rendered by hand, without waiting for a status signal.
    renderStatus();
}

QString ImageSlot::placeholderText() const
{
    return m_image->status() == StoredImage::Status::shown ? QString() : m_placeholderText->text();
}

void ImageSlot::setCaption(const QString &label)
{
    m_caption->setText(label);
    m_box->setAccessibleName(label);
    m_remove->setAccessibleName(u"Remove "_s + label);
}

void ImageSlot::setFileId(const std::optional<QString> &fileId)
{
    m_image->setFileId(fileId);
    // "Remove" depends on the id as well as the status, so a new id is rendered without relying on
    // statusChanged.
    renderStatus();
}

void ImageSlot::renderStatus()
{
    QString text;
    switch (m_image->status()) {
    case StoredImage::Status::empty:
        text = u"Upload"_s;
        break;
    case StoredImage::Status::loading:
        text = u"Loading…"_s;
        break;
    case StoredImage::Status::failed:
        text = u"Could not load the picture"_s;
        break;
    case StoredImage::Status::shown:
        break;
    }
    m_placeholderText->setText(text);
    m_box->setAccessibleDescription(text);
    // This follows the id and not the status: a picture that failed to load can still be removed.
    const bool removable = m_image->fileId().has_value();
    // Hiding the focused "Remove" would throw the focus to the top of the form: it goes to the tile.
    if (!removable && m_remove->hasFocus())
        m_box->setFocus();
    m_remove->setVisible(removable);
}

void ImageSlot::pick()
{
    pickUploadFor(*m_dialogs, this, false,
                  [this](const Upload &picked) { upload(picked.bytes, picked.name); });
}

void ImageSlot::upload(const QByteArray &bytes, const QString &name)
{
    // The name and extension say nothing: the bytes must be a picture of a kind we take, and decode.
    const std::optional<QString> mime = imageMimeOf(bytes);
    if (!mime || decodeStoredPicture(bytes).isNull()) {
        showError(this, u"Choose a PNG, JPEG or WebP file."_s);
        // Nothing has been sent or reported at this point, so the form keeps the id it had.
        return;
    }
    // With the slot as context, the callback is not run once the slot is destroyed, so its
    // captured pointer stays valid.
    QCoro::connect(attempt(m_files->upload(bytes, *mime, name)), this, [this](ApiResult<StoredFile> stored) {
        if (!stored) {
            // A failure that arrives while the slot is hidden is dropped, but a success is
            // reported either way.
            if (isVisible())
                showError(this, stored.message());
            return;
        }
        if (m_onChanged)
            m_onChanged(stored->id);
    });
}

} // namespace orvane

#include "moc_image_slot.cpp"
