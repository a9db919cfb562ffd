#pragma once

#include <QByteArray>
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

// The image format the bytes begin with ("image/png", "image/jpeg" or "image/webp"), whatever the file was
// called; none for anything else.
std::optional<QString> imageMimeOf(const QByteArray &bytes);

// A picture picker: the caption, then a box showing the stored picture (the icon with "Upload" when there
// is none, "Loading…" while it loads). A click on the box picks a PNG, JPEG or WebP file of at most 5 MB,
// checks that its bytes are a picture of that kind that decodes, uploads it and reports the new file id;
// "Remove", shown while a picture is set, reports none. Failures are shown as error notices.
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
    const std::optional<QString> &fileId() const { return m_fileId; }
    void setCaption(const QString &label);

    // What a click does: pick, check, upload.
    void pick();
    // Checks and uploads bytes already read (the picker's second half).
    void upload(const QByteArray &bytes, const QString &name);

    QToolButton *box() const { return m_box; }
    QPushButton *removeButton() const { return m_remove; }
    bool busy() const { return m_busy; }

private:
    void showEmpty(const QString &text);
    void fetch();

    FilesRepository *m_files;
    FileDialogs *m_dialogs;
    Changed m_onChanged;
    QIcon m_icon;
    QSize m_size;
    std::optional<QString> m_fileId;
    QLabel *m_caption;
    QToolButton *m_box;
    QPushButton *m_remove;
    bool m_busy = false;
    bool m_shown = false;
    quint64 m_fetch = 0;
};

} // namespace orvane
