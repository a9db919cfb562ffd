#pragma once

#include "shared/stored_image.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orvane {

class FileDialogs;
class FilesRepository;

// A form's one stored picture (an item's picture, the firm's logo or signature): the label, then a tile
// showing the picture (the icon with "Upload" when there is none, "Loading…" while it loads, "Could not
// load the picture" when its content cannot be had). Pressing the tile picks a PNG, JPEG or WebP file of
// at most 5 MB, checks that its bytes are a picture of that kind that decodes, uploads it and reports the
// new file id; "Remove", shown while a picture is set, reports none and deletes nothing. The form keeps
// the id and passes it back with setFileId.
class ImageSlot : public QWidget
{
    Q_OBJECT

public:
    using Changed = std::function<void(const std::optional<QString> &fileId)>;

    ImageSlot(FilesRepository &files, FileDialogs &dialogs, const QString &label,
              const std::optional<QString> &fileId, Changed onChanged, int width, int height,
              const QIcon &icon, QWidget *parent = nullptr);

    // Shows the picture of another file id (the form's state changed).
    void setFileId(const std::optional<QString> &fileId);
    const std::optional<QString> &fileId() const { return m_image->fileId(); }
    void setCaption(const QString &label);

    // What pressing the tile does: pick, check, upload.
    void pick();
    // Checks and uploads bytes already read (the picker's second half).
    void upload(const QByteArray &bytes, const QString &name);

    QToolButton *box() const { return m_box; }
    QPushButton *removeButton() const { return m_remove; }
    StoredImage *image() const { return m_image; }
    // The word under the icon while no picture shows.
    QString placeholderText() const;

private:
    void renderStatus();

    FilesRepository *m_files;
    FileDialogs *m_dialogs;
    Changed m_onChanged;
    QLabel *m_caption;
    QToolButton *m_box;
    QLabel *m_placeholderText;
    StoredImage *m_image;
    QPushButton *m_remove;
};

} // namespace orvane
