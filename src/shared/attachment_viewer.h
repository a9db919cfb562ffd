#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

class QGraphicsView;
class QPushButton;

namespace orvane {

class FileDialogs;

// An attached picture: zoom with the wheel or + and - (0 fits it again), pan by dragging or with the
// arrow keys, within at most 640 by 520. "Download" saves the bytes under `saveName` and stays open.
class AttachmentViewer : public QDialog
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;
    static constexpr int maxHeight = 520;

    AttachmentViewer(FileDialogs &dialogs, const QString &name, const QString &saveName, QByteArray bytes,
                     QImage image, QWidget *parent = nullptr);

    QGraphicsView *view() const { return m_view; }
    QPushButton *downloadButton() const { return m_download; }
    // The picture's scale on screen (1 is its own size).
    double zoom() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    FileDialogs *m_dialogs;
    QString m_saveName;
    QByteArray m_bytes;
    QGraphicsView *m_view;
    QPushButton *m_download;
};

} // namespace orvane
