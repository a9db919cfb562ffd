/*
 * Lays out a titled page as one scrolling column: the heading line with its actions, the subtitle
 * if there is one, then the children in the order given. The widgets nest as page, PullToRefresh,
 * scroll area, content, so the heading scrolls along with the rest.
 */
#include "shared/titled_page.h"

#include "shared/design/app_text.h"
#include "shared/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

TitledPage::TitledPage(const QString &title, const std::optional<QString> &subtitle, QList<QWidget *> actions,
                       QList<QWidget *> children, QWidget *parent)
    : QWidget(parent)
{
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it. Actions and children become its descendants when they are added to the layouts.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *titleLabel = new QLabel(title, content);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    AppText::setRoles(titleLabel, {AppText::Role::ink, AppText::Role::title});
    titleLabel->setWordWrap(true);
    // The stretch of 1 gives the title the spare width, which pushes the actions to the right
    // edge.
    head->addWidget(titleLabel, 1);
    for (auto *action : actions)
        head->addWidget(action);
    column->addLayout(head);

    if (subtitle) {
        column->addSpacing(4);
        auto *sub = new QLabel(*subtitle, content);
        sub->setObjectName(QStringLiteral("pageSubtitle"));
        sub->setWordWrap(true);
        AppText::setRole(sub, AppText::Role::muted);
        column->addWidget(sub);
    }
    column->addSpacing(12);
    for (auto *child : children)
        column->addWidget(child);
    // Takes up the height left over, so short content stays at the top.
    column->addStretch();

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(content);
    m_pull = new PullToRefresh(m_scroll, std::nullopt, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pull);
}

} // namespace orvane

#include "moc_titled_page.cpp"
