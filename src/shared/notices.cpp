#include "shared/notices.h"

#include "core/api_exception.h"
#include "shared/design/app_surface.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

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
        QTimer::singleShot(kShownMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    static constexpr int kShownMs = 4000;

    void place()
    {
        QWidget *w = parentWidget();
        const int width = std::min(560, std::max(200, w->width() - 32));
        setFixedWidth(width);
        adjustSize();
        move((w->width() - width) / 2, std::max(0, w->height() - height() - 24));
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
