/*
 * Stacks an icon disc, a title and, when given, a message and a button in one column, with equal
 * stretches above and below to centre it vertically. The constructor decides which parts exist:
 * m_message and m_button stay null when their argument is absent, and the accessors rely on that.
 */
#include "shared/empty_state.h"

#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

EmptyState::EmptyState(const QIcon &icon, const QString &title, const std::optional<QString> &message,
                       std::optional<Action> action, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch();

    auto *circle = new QLabel(this);
    circle->setObjectName(QStringLiteral("emptyIcon"));
    circle->setFixedSize(56, 56);
    circle->setAlignment(Qt::AlignCenter);
    // The circle is the accent's tint and the icon mostly the accent: both follow a new accent.
    AppSurface::set(circle, AppSurface::Kind::accentDisc);
    // The label is both the owner and what the callback draws on, so the callback ends with it.
    // The pixmap is asked of the icon again on each theme change.
    followTheme(circle, [circle, icon] { circle->setPixmap(icon.pixmap(36, 36)); });
    layout->addWidget(circle, 0, Qt::AlignHCenter);

    layout->addSpacing(16);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // Comes out as ink at 16px and 600, as the weight of strong replaces the 700 of heading.
    AppText::setRoles(m_title, {AppText::Role::ink, AppText::Role::heading, AppText::Role::strong});
    layout->addWidget(m_title);

    // A message that is present but empty still adds its label and the gap above it.
    if (message) {
        layout->addSpacing(8);
        m_message = new QLabel(*message, this);
        m_message->setObjectName(QStringLiteral("emptyMessage"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        AppText::setRole(m_message, AppText::Role::muted);
        layout->addWidget(m_message);
    }
    if (action) {
        layout->addSpacing(16);
        m_button = new QPushButton(action->label, this);
        AppButtons::apply(m_button, AppButtons::Style::outlined);
        // The callback is copied into the connection, so it does not depend on the parameter
        // living on. An empty one makes the click do nothing.
        connect(m_button, &QPushButton::clicked, this, [run = action->run] {
            if (run)
                run();
        });
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

// The title and message are read once, here, so call this after they have their final text.
void EmptyState::makeTabStop()
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title());
    setAccessibleDescription(message());
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString EmptyState::message() const
{
    return m_message ? m_message->text() : QString();
}

} // namespace orvane

#include "moc_empty_state.cpp"
