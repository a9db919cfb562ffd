/*
 * Draws a frame around a child widget and switches it between a calm and a lit state according to
 * the issue passed to setIssue. The issue is kept in m_active while its key matches, and that copy
 * decides both what message() returns and whether the next call counts as news. News queues a
 * scroll that moves the nearest enclosing scroll area to the wrapper.
 */
#include "shared/field_highlight.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

FieldHighlight::FieldHighlight(const QString &key, QWidget *child, QStringList alsoKeys, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
    , m_alsoKeys(std::move(alsoKeys))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("fieldHighlight"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    auto *inner = new QVBoxLayout(m_frame);
    inner->addWidget(child);
    m_messageRow = new QWidget(m_frame);
    auto *row = new QHBoxLayout(m_messageRow);
    row->setContentsMargins(4, 4, 0, 0);
    row->setSpacing(4);
    auto *icon = new QLabel(m_messageRow);
    icon->setPixmap(AppIcons::error(AppColors::error()).pixmap(16, 16));
    m_message = new QLabel(m_messageRow);
    m_message->setWordWrap(true);
    AppText::setRoles(m_message, {AppText::Role::negative, AppText::Role::caption});
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    inner->addWidget(m_messageRow);
    outer->addWidget(m_frame);
    // Puts the frame in its calm look and hides the message row; it must come after the frame, row
    // and label are built, since setIssue uses them.
    setIssue(std::nullopt);
}

bool FieldHighlight::matches(const std::optional<FormIssue> &issue) const
{
    return issue && (issue->key == m_key || m_alsoKeys.contains(issue->key));
}

QString FieldHighlight::message() const
{
    return m_active ? m_active->message : QString();
}

void FieldHighlight::setIssue(const std::optional<FormIssue> &issue)
{
    const bool nowActive = matches(issue);
    // Must be read before m_active is replaced below. Passing the same issue again gives false, so
    // repeated updates do not pull the page back while the user scrolls elsewhere.
    const bool scroll = nowActive && (!m_active || m_active->message != issue->message);
    m_active = nowActive ? issue : std::nullopt;
    auto *inner = static_cast<QVBoxLayout *>(m_frame->layout());
    if (nowActive) {
        AppSurface::set(m_frame, AppSurface::Kind::fieldIssue);
        inner->setContentsMargins(4, 4, 4, 4);
        m_message->setText(issue->message);
        m_messageRow->show();
    } else {
        AppSurface::set(m_frame, AppSurface::Kind::fieldCalm);
        inner->setContentsMargins(0, 0, 0, 0);
        m_messageRow->hide();
    }
    // Deferred to the event loop, so the message row just shown can be laid out before the
    // position is measured. Tying the timer to this wrapper drops the call if the wrapper is
    // destroyed first.
    if (scroll)
        QTimer::singleShot(0, this, &FieldHighlight::scrollIntoView);
}

void FieldHighlight::scrollIntoView()
{
    // Emitted even when no scroll area is found below.
    Q_EMIT scrolledIntoView();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        // Skips a scroll area whose content does not hold this wrapper; the search then goes on
        // outwards.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const int y = mapTo(area->widget(), QPoint(0, 0)).y();
        QScrollBar *bar = area->verticalScrollBar();
        auto *anim = new QPropertyAnimation(bar, "value", bar);
        anim->setDuration(250);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setStartValue(bar->value());
        // Leaves 15% of the visible height above the wrapper: at y = 600 in a 400 px viewport the
        // target is 540, then limited to what the bar can reach.
        anim->setEndValue(std::clamp(y - static_cast<int>(0.15 * area->viewport()->height()), bar->minimum(),
                                     bar->maximum()));
        anim->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
}

} // namespace orvane

#include "moc_field_highlight.cpp"
