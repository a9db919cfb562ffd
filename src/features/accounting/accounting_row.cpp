/*
 * Lays out one list row and brings it up to date in place through setTexts and setBadge. The full
 * title is kept apart from its label, which shows only as much as fits and is cut again whenever
 * it is resized. Clicks on the row and on its buttons both reach their handlers through the event
 * queue, after the mouse event has been dealt with.
 */
#include "features/accounting/accounting_row.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

AccountingRow::AccountingRow(const QString &title, const QString &subtitle, const QString &figure,
                             QWidget *parent)
    : QWidget(parent)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 8, 8);
    m_badge = new QLabel(this);
    m_badge->setFixedSize(36, 36);
    m_badge->setAlignment(Qt::AlignCenter);
    AppSurface::set(m_badge, AppSurface::Kind::indigoAvatar);
    m_badge->hide();
    line->addWidget(m_badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    AppText::setRole(m_title, AppText::Role::strong);
    m_title->setMinimumWidth(80);
    // The ignored width keeps a long title from widening the row: the label takes the room left
    // over, down to 80 pixels.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label can change width without a call to setTexts, so its resize events drive the
    // cutting.
    m_title->installEventFilter(this);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    AppText::setRoles(m_subtitle, {AppText::Role::muted, AppText::Role::caption});
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    m_figure = new QLabel(this);
    m_figure->setTextFormat(Qt::PlainText);
    AppText::setRole(m_figure, AppText::Role::strong);
    line->addWidget(m_figure);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(2);
    line->addLayout(m_actions);
    setTexts(title, subtitle, figure);
}

void AccountingRow::setTexts(const QString &title, const QString &subtitle, const QString &figure)
{
    // Kept whole because the label's own text may be cut; title() answers from here.
    m_fullTitle = title;
    m_title->setToolTip(title);
    elideTitle();
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_figure->setText(figure);
    m_figure->setVisible(!figure.isEmpty());
    setAccessibleName(title);
}

void AccountingRow::setBadge(const QString &text)
{
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
}

QToolButton *AccountingRow::addAction(const QString &objectName, const QIcon &icon, const QString &label,
                                      std::function<void()> onClick)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setToolTip(label);
    button->setAccessibleName(label);
    connect(button, &QToolButton::clicked, this, std::move(onClick), Qt::QueuedConnection);
    m_actions->addWidget(button);
    return button;
}

QString AccountingRow::title() const
{
    return m_fullTitle;
}

QString AccountingRow::subtitle() const
{
    return m_subtitle->text();
}

QString AccountingRow::figure() const
{
    return m_figure->text();
}

void AccountingRow::elideTitle()
{
    // A long title is cut with an ellipsis to the room the row gives it; the tip shows it whole.
    const int room = m_title->width();
    m_title->setText(room > 0 ? m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room)
                              : m_fullTitle);
}

bool AccountingRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        elideTitle();
    // The resize is only watched, not consumed, so the label still handles it.
    return QWidget::eventFilter(watched, event);
}

void AccountingRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the row is no click, so a press can be called off by dragging away. The
    // call is queued because the handler may lead to this row being deleted, and Qt drops it if
    // the row is gone by then.
    if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QMetaObject::invokeMethod(this, m_onClick, Qt::QueuedConnection);
}

} // namespace orvane

#include "moc_accounting_row.cpp"
