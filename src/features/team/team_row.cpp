/*
 * Lays out a row of avatar, title over subtitle, and a trailing area that callers fill with chips
 * and buttons. The labels are found again by object name when setTexts updates a row in place, so
 * the names given in the constructor and looked up there must match.
 */
#include "features/team/team_row.h"

#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

TeamRow::TeamRow(const QString &name, const QString &title, const QString &subtitle, bool highlighted,
                 QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto *avatar = new QLabel(initial(name), this);
    avatar->setObjectName(u"avatar"_s);
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    AppSurface::set(avatar, highlighted ? AppSurface::Kind::filledAvatar : AppSurface::Kind::accentAvatar);
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(u"rowTitle"_s);
    // Names are typed by users; plain text keeps one such as "<b>A</b>" from being rendered as
    // markup.
    titleLabel->setTextFormat(Qt::PlainText);
    AppText::setRole(titleLabel, AppText::Role::strong);
    auto *subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(u"rowSubtitle"_s);
    subtitleLabel->setTextFormat(Qt::PlainText);
    AppText::setRole(subtitleLabel, AppText::Role::muted);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);

    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(6);
    row->addLayout(m_trailing);
}

// Leaves the highlight and the trailing widgets alone, so a row that needs other buttons has to be
// rebuilt.
void TeamRow::setTexts(const QString &name, const QString &title, const QString &subtitle)
{
    findChild<QLabel *>(u"avatar"_s)->setText(initial(name));
    findChild<QLabel *>(u"rowTitle"_s)->setText(title);
    findChild<QLabel *>(u"rowSubtitle"_s)->setText(subtitle);
}

// " asha" gives "A", and a blank name gives "?".
QString TeamRow::initial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // A letter outside the basic plane is two code units; keep it whole.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

QWidget *smallChip(const QString &text, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(u"chip"_s);
    chip->setTextFormat(Qt::PlainText);
    AppSurface::set(chip, AppSurface::Kind::smallAccentChip);
    return chip;
}

// Asks nothing itself: `onClick` has to open the confirmation. The queued connection runs it after
// the click has been handled, so it may lead to the row being replaced without destroying a button
// still in its own signal.
void addConfirmedRowAction(TeamRow *row, QWidget *screen, const QString &objectName,
                           QStyle::StandardPixmap icon, const QString &label, std::function<void()> onClick)
{
    auto *button = new QToolButton(row);
    button->setObjectName(objectName);
    button->setIcon(screen->style()->standardIcon(icon));
    button->setToolTip(label);
    button->setAccessibleName(label);
    QObject::connect(button, &QToolButton::clicked, screen, std::move(onClick), Qt::QueuedConnection);
    row->trailing()->addWidget(button);
}

} // namespace orvane

#include "moc_team_row.cpp"
