/*
 * Shows one decoded picture in a dialog and saves the attachment's bytes on request. The
 * constructor builds the window and sizes the view from the image, and showEvent fits the picture
 * again at each showing. The zoom is stored only in the view's transform, which zoomBy changes,
 * fit resets and zoom() reads. The image serves the screen alone: Download writes m_bytes, so the
 * saved file is not a re-encoded copy.
 */
#include "shared/attachment_viewer.h"

#include "core/api_result.h"
#include "core/keyboard/app_command.h"
#include "core/keyboard/keyboard_scope.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/file_io.h"
#include "shared/notices.h"

#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr double kStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 16.0;

// The picture with wheel and key zoom; the view itself pans by dragging and with the arrow keys.
class ZoomView : public QGraphicsView
{
public:
    ZoomView(QGraphicsScene *scene, QWidget *parent)
        : QGraphicsView(scene, parent)
    {
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(u"Picture"_s);
    }

    void zoomBy(double factor)
    {
        const double now = transform().m11();
        // The target is clamped, not the factor, so the last step lands on the bound: at 14, one
        // step in asks for 17.5, gets 16 and scales by 16/14.
        const double next = std::clamp(now * factor, kMinZoom, kMaxZoom);
        scale(next / now, next / now);
    }

    void fit()
    {
        // scale() multiplies what is already there, so the factor below is absolute only after a
        // reset.
        resetTransform();
        const QRectF picture = sceneRect();
        const QSizeF room = viewport()->size();
        // Returning here leaves the picture at its own size and keeps the divisions below from
        // dividing by zero.
        if (picture.isEmpty() || room.isEmpty())
            return;
        // The 1.0 keeps a small picture from being enlarged. A 1200 by 800 picture in a room of
        // 600 by 500 gives min(1, 0.5, 0.625), so 0.5.
        const double factor =
            std::min({1.0, room.width() / picture.width(), room.height() / picture.height()});
        scale(factor, factor);
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const int delta = event->angleDelta().y();
        // A purely horizontal wheel movement is left to the base class, which scrolls with it.
        if (delta == 0) {
            QGraphicsView::wheelEvent(event);
            return;
        }
        zoomBy(delta > 0 ? kStep : 1.0 / kStep);
        event->accept();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Plus:
        // On many layouts plus is the shifted equals key, so this zooms in without Shift.
        case Qt::Key_Equal:
            zoomBy(kStep);
            return;
        case Qt::Key_Minus:
            zoomBy(1.0 / kStep);
            return;
        case Qt::Key_0:
            fit();
            return;
        default:
            QGraphicsView::keyPressEvent(event);
        }
    }
};

} // namespace

// `dialogs` is kept as a pointer and must outlive the viewer. `image` is not kept: it goes into
// the scene as a pixmap.
AttachmentViewer::AttachmentViewer(FileDialogs &dialogs, const QString &name, const QString &saveName,
                                   QByteArray bytes, QImage image, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(&dialogs)
    , m_saveName(saveName)
    , m_bytes(std::move(bytes))
{
    setWindowTitle(name);
    // Escape closes this window only, never the form the file belongs to.
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyboardScope(u"Picture"_s,
                                       {{AppCommand::cancel,
                                         [this] {
                                             reject();
                                         }}},
                                       content, this));
    auto *layout = new QVBoxLayout(content);
    auto *title = new QLabel(this);
    // Keeps a file name that contains markup from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, maxWidth));
    AppText::setRole(title, AppText::Role::strong);
    layout->addWidget(title);

    auto *scene = new QGraphicsScene(this);
    scene->addPixmap(QPixmap::fromImage(image));
    // One scene unit is one image pixel, which is what lets fit compare this rectangle with the
    // viewport's size.
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    auto *view = new ZoomView(scene, this);
    m_view = view;
    // As large as the picture, within the bounds; a larger one starts scaled to fit.
    const int frame = 2 * view->frameWidth() + 2;
    // With a frame width of 1 the allowance is 4, so a 300 by 200 picture gets a view of 304 by
    // 204, and one of 2000 by 1000 gets 640 by 520.
    view->setFixedSize(std::min(maxWidth, image.width() + frame),
                       std::min(maxHeight, image.height() + frame));
    layout->addWidget(view);
    view->fit();

    auto *buttons = new QDialogButtonBox(this);
    m_download = buttons->addButton(u"Download"_s, QDialogButtonBox::ActionRole);
    AppButtons::apply(m_download, AppButtons::Style::outlined);
    // Otherwise Enter in the dialog could press the button and start a save.
    m_download->setAutoDefault(false);
    QPushButton *close = buttons->addButton(u"Close"_s, QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_download, &QPushButton::clicked, this, [this] {
        // The save may finish after the viewer is gone; its failure is then dropped.
        QPointer<AttachmentViewer> self(this);
        saveBytesFile(*m_dialogs, this, m_saveName, m_bytes, [self](ApiResult<void> written) {
            if (self && !written)
                showError(self, written.message());
        });
    });
    view->setFocus();
}

void AttachmentViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The cast holds because the constructor puts nothing but a ZoomView in m_view. Fitting here
    // uses the viewport size at the time of showing, and discards any zoom left from an earlier
    // showing.
    static_cast<ZoomView *>(m_view)->fit();
}

double AttachmentViewer::zoom() const
{
    return m_view->transform().m11();
}

} // namespace orvane

#include "moc_attachment_viewer.cpp"
