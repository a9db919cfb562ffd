#pragma once

#include "shared/bound_holder.h"
#include "shared/stored_image_cubit.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace orvane {

class FilesRepository;

// The image format the bytes begin with ("image/png", "image/jpeg" or "image/webp"), whatever the file was
// called; none for anything else.
std::optional<QString> imageMimeOf(const QByteArray &bytes);
// The picture in the bytes when they are a PNG, JPEG or WebP that decodes within Qt's allocation limit;
// null otherwise.
QImage decodeStoredPicture(const QByteArray &bytes);

// One stored picture by its file id, scaled whole into the widget keeping its proportions; `placeholder`
// stands in while there is no picture to show. Each file id gets its own holder, closed when the id
// changes or the view goes.
class StoredImage : public QWidget
{
    Q_OBJECT

public:
    enum class Status { empty, loading, shown, failed };

    StoredImage(FilesRepository &files, const std::optional<QString> &fileId, QWidget *placeholder,
                QWidget *parent = nullptr);

    void setFileId(const std::optional<QString> &fileId);
    const std::optional<QString> &fileId() const { return m_fileId; }
    Status status() const { return m_status; }
    // The holder of the picture shown now; null without a file id.
    StoredImageCubit *holder() const;

Q_SIGNALS:
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const StoredImageState &s);
    void setStatus(Status status);
    void showPicture();

    FilesRepository *m_files;
    std::optional<QString> m_fileId;
    std::unique_ptr<BoundHolder<StoredImageCubit>> m_holder;
    QStackedLayout *m_stack;
    QWidget *m_placeholder;
    QLabel *m_picture;
    QImage m_image;
    Status m_status = Status::empty;
};

} // namespace orvane
