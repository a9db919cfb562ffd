/*
 * Draws one figure card and makes the whole frame act as a button. The constructor sets up the
 * labels, the icon badge and the accessible texts, and setFigures() later changes only value and
 * subtitle. A left click and the Enter or Space keys end in the same callback, which may be empty.
 */
#include "features/dashboard/stat_card.h"

#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The colour is a function and not a value, so that it can be asked again after a theme change.
struct ToneLook
{
    StatCard::Tone tone;
    AppSurface::Kind disc;
    QColor (*colour)();
};

constexpr ToneLook kTones[] = {
    {StatCard::Tone::accent, AppSurface::Kind::accentWashDisc, &AppColors::primary},
    {StatCard::Tone::success, AppSurface::Kind::successWashDisc, &AppColors::success},
    {StatCard::Tone::error, AppSurface::Kind::errorWashDisc, &AppColors::error},
    {StatCard::Tone::pending, AppSurface::Kind::pendingWashDisc, &AppColors::pending},
};

const ToneLook &lookOf(StatCard::Tone tone)
{
    for (const ToneLook &look : kTones) {
        if (look.tone == tone)
            return look;
    }
    // A tone without a row in the table gets the accent look.
    return kTones[0];
}

// The subtitle as drawn: a rupee sign and its figure held together, so a narrow card breaks the line
// between words and never between the sign and the amount.
QString keptWithItsFigure(QString subtitle)
{
    // Only a sign followed by a plain space is matched; that space becomes a no-break space, where
    // word wrap does not split the line.
    return subtitle.replace(QStringLiteral("₹ "), QStringLiteral("₹") + QChar(QChar::Nbsp));
}

} // namespace

StatCard::StatCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
                   Tone tone, std::function<void()> tap, QWidget *parent)
    : QFrame(parent)
    , m_tap(std::move(tap))
{
    setObjectName(QStringLiteral("statCard"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // Built from the subtitle as given, without the no-break spaces of the drawn one.
    setAccessibleDescription(value + QLatin1Char(' ') + subtitle);
    AppSurface::set(this, AppSurface::Kind::focusCard);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    auto *column = new QVBoxLayout;
    m_title = new QLabel(title, this);
    AppText::setRole(m_title, AppText::Role::muted);
    m_value = new QLabel(value, this);
    AppText::setRole(m_value, AppText::Role::pageTitle);
    m_subtitle = new QLabel(keptWithItsFigure(subtitle), this);
    // Kept apart from the label's text, so that subtitle() returns exactly what the caller passed
    // in.
    m_subtitleText = subtitle;
    m_subtitle->setWordWrap(true);
    AppText::setRoles(m_subtitle, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(m_title);
    column->addWidget(m_value);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    row->addLayout(column, 1);
    auto *badge = new QLabel(this);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    const ToneLook &look = lookOf(tone);
    AppSurface::set(badge, look.disc);
    // The icon is drawn in the colour: the accent's is drawn again when it changes.
    followTheme(badge, [badge, icon, colour = look.colour] {
        badge->setPixmap(AppIcons::named(icon, colour()).pixmap(24, 24));
    });
    row->addWidget(badge, 0, Qt::AlignTop);
}

// Title, icon, tone and callback stay as constructed, so a card of another kind has to be a new
// one.
void StatCard::setFigures(const QString &value, const QString &subtitle)
{
    m_value->setText(value);
    m_subtitle->setText(keptWithItsFigure(subtitle));
    m_subtitleText = subtitle;
    // The description is a copy of the figures and would go on reading out the old ones if it were
    // not set again.
    setAccessibleDescription(value + QLatin1Char(' ') + subtitle);
}

QString StatCard::title() const
{
    return m_title->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::subtitle() const
{
    return m_subtitleText;
}

void StatCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be inside the card, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap) {
        // Nothing of the card is used after the callback, which may lead to another page.
        m_tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void StatCard::keyPressEvent(QKeyEvent *event)
{
    // Key_Enter is the one on the number pad. Without a callback the keys go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && m_tap) {
        m_tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace orvane

#include "moc_stat_card.cpp"
