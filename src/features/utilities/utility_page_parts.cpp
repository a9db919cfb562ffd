/*
 * Builds the cards, columns and scroll frames of the utility pages, moves the keyboard focus into
 * a page when it appears, and picks the view for a load that is not done. The builders return
 * widgets without a parent, which the caller has to place. The focus part works through an event
 * filter that lives as long as its page.
 */
#include "features/utilities/utility_page_parts.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/state_switcher.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Watches one page for show events. The page is its parent, so the bare `m_page` stays valid for
// the filter's whole life; the target may be deleted earlier and is held by a guarded pointer.
class FocusOnShow : public QObject
{
public:
    FocusOnShow(QWidget *page, QWidget *target)
        : QObject(page)
        , m_page(page)
        , m_target(target)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Show) {
            // After the show is over: a focus given to a widget that is not yet visible does not stick.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A scroll frame that took the focus as the window opened is no place the user chose.
                    QWidget *focus = QApplication::focusWidget();
                    // `isAncestorOf` is false for the page itself, so a focus on the bare page
                    // does not count as chosen either.
                    const bool chosen =
                        focus && m_page->isAncestorOf(focus) && !qobject_cast<QScrollArea *>(focus);
                    // Everything is tested when the queued call runs, as the page may have been
                    // hidden or the target deleted since the show event.
                    if (m_target && m_page->isVisible() && !chosen)
                        m_target->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
        // The event is only observed and goes on to the page as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
    QPointer<QWidget> m_target;
};

} // namespace

void focusOnShow(QWidget *page, QWidget *target)
{
    new FocusOnShow(page, target);
}

QFrame *utilityCard(const QString &objectName, const QString &title, QVBoxLayout *&column)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setAccessibleName(title);
    AppSurface::set(frame, AppSurface::Kind::card);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    auto *heading = new QLabel(title, frame);
    AppText::setRole(heading, AppText::Role::subheading);
    column->addWidget(heading);
    return frame;
}

QVBoxLayout *utilityColumn(QWidget *page, const QString &title, int spacing)
{
    // This installs the layout on `page`, which must not have one yet: Qt refuses a second.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(spacing);
    auto *heading = new QLabel(title, page);
    AppText::setRole(heading, AppText::Role::pageTitle);
    column->addWidget(heading);
    return column;
}

QWidget *inScroll(QWidget *page)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area owns `page` from here on, so the caller handles only the returned frame.
    scroll->setWidget(page);
    return scroll;
}

bool showLoadPhase(StateSwitcher &switcher, LoadStatus status, bool changed, const QString &error,
                   const std::function<void()> &retry)
{
    if (status == LoadStatus::failure) {
        // An unchanged failure keeps the view already there, so a repeated state does not replace
        // the Retry button under the user's hand.
        if (changed)
            switcher.show(u"failure"_s, new ErrorRetry(error, retry));
        return false;
    }
    if (status != LoadStatus::success) {
        // Covers every status but failure and success, `initial` included. The key test keeps a
        // running loading view from being made again.
        if (switcher.key() != u"loading"_s)
            switcher.show(u"loading"_s, new LoadingView);
        return false;
    }
    return true;
}

} // namespace orvane
