#include "shared/notices.h"

#include "core/api_exception.h"
#include "shared/design/app_surface.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace orvane {

namespace {

const char *kNoticeName = "orvaneNotice";

// A floating label at the foot of its window that closes by itself and follows the window's size.
class Notice : public QLabel
{
public:
    Notice(QWidget *window, const QString &text, AppSurface::Kind look)
        : QLabel(text, window)
    {
        setObjectName(QString::fromLatin1(kNoticeName));
        setTextFormat(Qt::PlainText); // messages carry names the user typed
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        AppSurface::set(this, look);
        window->installEventFilter(this);
        place();
        show();
        raise();
        // A success may pass unread; an error may not: it stays until the user next presses a key or a
        // mouse button in its window, so a refused save never looks as if nothing happened.
        if (look == AppSurface::Kind::noticeError)
            qApp->installEventFilter(this);
        else
            QTimer::singleShot(kShownMs, this, [this] { deleteLater(); });
    }

    ~Notice() override
    {
        // Deaf to its window first: the dialog shrinking as the band goes would otherwise have the notice
        // place itself, and take the band again, on its way out.
        if (QWidget *window = parentWidget())
            window->removeEventFilter(this);
        qApp->removeEventFilter(this);
        giveBandBack();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()
            && (event->type() == QEvent::Resize || (m_outside && event->type() == QEvent::Move)))
            place();
        else if (watched == parentWidget() && event->type() == QEvent::LayoutRequest && m_band)
            QTimer::singleShot(0, this, [this] { fitContent(); });
        else if (watched == parentWidget() && m_outside && event->type() == QEvent::Hide)
            hide();
        else if (userActsHere(watched, event)) {
            hide();
            deleteLater();
        }
        return QLabel::eventFilter(watched, event);
    }

private:
    static constexpr int kShownMs = 4000;
    static constexpr int kBandGap = 8; // between the dialog's last row and the notice
    bool m_outside = false; // a window of its own beside its dialog
    QPointer<QLayout> m_band; // the dialog's layout whose foot margin holds the notice
    int m_baseBottom = 0; // that margin without the notice
    int m_reserved = 0; // what the notice added to it
    int m_heightBefore = 0; // the dialog's height before the band was taken

    // A key (not a lone modifier) or a mouse button pressed in the notice's own window.
    bool userActsHere(QObject *watched, QEvent *event) const
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
            return false;
        if (type == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
            case Qt::Key_AltGr:
                return false;
            default:
                break;
            }
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && widget->window() == parentWidget();
    }

    void place()
    {
        QWidget *w = parentWidget();
        const int width = std::min(560, std::max(200, w->width() - 32));
        ensurePolished(); // the look's padding and font decide the lines
        setFixedWidth(width);
        // A wrapped message is as tall as its lines at this width; adjustSize would measure them at the
        // width the label would like, and a narrow window then showed only its first line.
        resize(width, std::max(heightForWidth(width), fontMetrics().height()));
        const int x = (w->width() - width) / 2;
        const int foot = std::max(0, w->height() - height() - 24);
        // At the foot of the window. A dialog's fields, their labels and messages, and its buttons stand
        // there: in a dialog laid out by a layout, the notice takes a band of its own under them.
        if (!qobject_cast<QDialog *>(w)) {
            move(x, foot);
            return;
        }
        if (!m_outside && w->layout()) {
            takeBand(w);
            move(x, w->height() - m_baseBottom - height());
            return;
        }
        if (!m_outside) {
            const QList<QRect> taken = controlsOf(w);
            for (int y = foot; y >= 0; y -= 2) {
                const QRect rect(x, y, width, height());
                if (std::none_of(taken.cbegin(), taken.cend(),
                                 [&rect](const QRect &r) { return r.intersects(rect); })) {
                    move(x, y);
                    return;
                }
            }
        }
        const QRect frame = w->frameGeometry();
        const QRect room = w->screen() ? w->screen()->availableGeometry() : QRect();
        const int gap = 8;
        int y = frame.bottom() + 1 + gap;
        if (room.isValid() && y + height() > room.bottom() + 1)
            y = frame.top() - gap - height();
        if (room.isValid() && y < room.top()) {
            move(x, foot);
            return;
        }
        if (!m_outside) {
            // A window of its own, which takes no focus from the dialog.
            m_outside = true;
            const bool shown = isVisible();
            setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            setAttribute(Qt::WA_ShowWithoutActivating);
            if (shown)
                show();
        }
        move(frame.left() + (frame.width() - width) / 2, y);
    }

    // Widens the foot margin of the dialog's layout by the notice's height and a gap, so the layout keeps
    // everything it holds above the notice; the dialog grows by as much, so its content keeps its room.
    void takeBand(QWidget *dialog)
    {
        QLayout *layout = dialog->layout();
        const int band = height() + kBandGap;
        if (m_band == layout && m_reserved == band)
            return;
        QMargins margins = layout->contentsMargins();
        if (m_band != layout) {
            m_band = layout;
            m_baseBottom = margins.bottom();
            m_reserved = 0;
            m_heightBefore = dialog->height();
        }
        const int grow = band - m_reserved;
        m_reserved = band;
        margins.setBottom(m_baseBottom + band);
        layout->setContentsMargins(margins);
        dialog->resize(dialog->width(), dialog->height() + grow);
        layout->activate();
        fitContent();
    }

    // While the band is held the dialog is as tall as all its content needs at its width: a field's
    // message that wraps onto a second line as the notice comes up is not measured by the window itself.
    void fitContent()
    {
        QWidget *dialog = parentWidget();
        if (!m_band || !dialog->hasHeightForWidth())
            return;
        const int need = dialog->heightForWidth(dialog->width());
        if (need > dialog->height())
            dialog->resize(dialog->width(), need);
    }

    // Gives the band back when the notice goes, while the dialog stays: the dialog is as tall as it was
    // before, or as its content now needs when that is more. Taking off only the band would leave what
    // the dialog grew by meanwhile (a field's message that has gone since) as a blank strip at its foot.
    void giveBandBack()
    {
        QWidget *dialog = parentWidget();
        if (!m_band || !dialog || m_reserved == 0)
            return;
        QMargins margins = m_band->contentsMargins();
        margins.setBottom(m_baseBottom);
        m_band->setContentsMargins(margins);
        m_reserved = 0;
        if (!dialog->isVisible())
            return;
        m_band->activate();
        int need = dialog->minimumSizeHint().height();
        if (dialog->hasHeightForWidth())
            need = std::max(need, dialog->heightForWidth(dialog->width()));
        dialog->resize(dialog->width(), std::max(need, m_heightBefore));
    }

    // Where the window's visible buttons and fields stand, in its coordinates.
    static QList<QRect> controlsOf(QWidget *window)
    {
        QList<QRect> taken;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child)
                || qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractSpinBox *>(child)
                || qobject_cast<QTextEdit *>(child) || qobject_cast<QPlainTextEdit *>(child)
                || qobject_cast<QAbstractItemView *>(child);
            if (control && child->isVisibleTo(window) && child->window() == window)
                taken << QRect(child->mapTo(window, QPoint(0, 0)), child->size());
        }
        return taken;
    }
};

void show(QWidget *context, const QString &text, AppSurface::Kind look)
{
    if (!context)
        return;
    QWidget *window = context->window();
    for (auto *old :
         window->findChildren<QLabel *>(QString::fromLatin1(kNoticeName), Qt::FindDirectChildrenOnly))
        delete old;
    new Notice(window, text, look);
}

} // namespace

void showSuccess(QWidget *context, const QString &message)
{
    show(context, message, AppSurface::Kind::noticeSuccess);
}

void showError(QWidget *context, const ApiException &error)
{
    show(context, error.message(), AppSurface::Kind::noticeError);
}

void showError(QWidget *context, std::exception_ptr error)
{
    showError(context, ApiException::from(error));
}

void showError(QWidget *context, const QString &message)
{
    if (!message.trimmed().isEmpty()) {
        show(context, message, AppSurface::Kind::noticeError);
        return;
    }
    showError(context,
              ApiException::from(std::make_exception_ptr(std::runtime_error(message.toStdString()))));
}

QString currentNoticeText(QWidget *context)
{
    if (!context)
        return {};
    const auto notices = context->window()->findChildren<QLabel *>(QString::fromLatin1(kNoticeName),
                                                                   Qt::FindDirectChildrenOnly);
    return notices.isEmpty() ? QString() : notices.last()->text();
}

} // namespace orvane
