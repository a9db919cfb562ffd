/*
 * Lays out the sync page once and redraws it from each SyncState. The constructor builds the fixed
 * widgets, ties render to the cubit and draws the current state; render then sets texts and
 * visibility and rebuilds the list of pending bills from scratch. The buttons call the cubit and
 * do not touch the page themselves, so their effect comes back through render. The text getters
 * read the labels, not the state.
 */
#include "features/sync/sync_screen.h"

#include "core/sync_cubit.h"
#include "features/sync/sync_texts.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace orvane {

namespace {

const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kRed(0xEF, 0x44, 0x44);
// Initialised with the program's statics, so muted() must not need a running application.
const QColor kGrey = AppColors::muted();

// Makes a word-wrapping label. With nullopt no role is set, which leaves the label in the default
// text style.
QLabel *line(std::optional<AppText::Role> tone, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    if (tone)
        AppText::setRole(l, *tone);
    return l;
}

} // namespace

SyncScreen::SyncScreen(std::shared_ptr<SyncCubit> cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit), BoundHolder<SyncCubit>::Tie::borrowed)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Sync"), content);
    AppText::setRole(title, AppText::Role::title);
    column->addWidget(title);
    auto *explain = line(AppText::Role::muted, content);
    explain->setText(
        QStringLiteral("Bills made without a connection are kept on this device. Sync sends them to the "
                       "server and refreshes the items and prices this counter works from. Do it at least "
                       "once a day."));
    column->addWidget(explain);

    auto *card = new QWidget(content);
    card->setObjectName(QStringLiteral("syncCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(card, AppSurface::Kind::mediumCard);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(8);
    auto *connectionRow = new QHBoxLayout;
    m_connectionIcon = new QLabel(card);
    m_connection = new QLabel(card);
    connectionRow->addWidget(m_connectionIcon);
    connectionRow->addWidget(m_connection, 1);
    inner->addLayout(connectionRow);
    m_lastSynced = line(std::nullopt, card);
    m_reminder = line(AppText::Role::negative, card);
    // The wording is fixed here; render only shows or hides the line.
    m_reminder->setText(QStringLiteral("Today's sync has not been done."));
    m_waiting = line(std::nullopt, card);
    m_error = line(AppText::Role::negative, card);
    m_result = line(std::nullopt, card);
    for (auto *l : {m_lastSynced, m_reminder, m_waiting, m_error, m_result})
        inner->addWidget(l);
    m_sync = new QPushButton(card);
    AppButtons::apply(m_sync, AppButtons::Style::filled);
    inner->addWidget(m_sync, 0, Qt::AlignLeft);
    column->addWidget(card);

    // The bills get a box of their own, so render can empty and hide it without touching the card
    // above. The stretch after it keeps the content at the top when the page is short.
    m_billsBox = new QWidget(content);
    m_bills = new QVBoxLayout(m_billsBox);
    m_bills->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_billsBox);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, which the wrapped lines need to break at the
    // window's edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of content, which was created without a parent.
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_cubit) {
            // The task is not awaited. render disables the button while state.syncing is set, so a
            // second click cannot start another run during that time.
            auto task = m_cubit->sync();
            Q_UNUSED(task);
        }
    });
    // The current state is drawn directly, so the page is filled before any change arrives.
    // Without a cubit it shows a default state.
    if (m_cubit) {
        m_cubit.bind(this, &SyncScreen::render);
        render(m_cubit->state());
    } else {
        render(SyncState {});
    }
}

void SyncScreen::render(const SyncState &state)
{
    m_connectionIcon->setPixmap(
        (state.online ? AppIcons::cloudDone(kGreen) : AppIcons::cloudOff(kRed)).pixmap(20, 20));
    m_connection->setText(state.online ? QStringLiteral("Connected") : QStringLiteral("No connection"));
    m_lastSynced->setText(lastSyncedLine(state));
    // Follows dailyDue alone, while the banner also asks for pending bills, so the reminder can
    // appear here when the banner is hidden.
    m_reminder->setVisible(state.dailyDue);
    m_waiting->setText(waitingLine(state.waiting()));
    // Without an error the label is emptied and hidden, so it takes no room in the card; the
    // result line below works the same way.
    m_error->setText(state.error.value_or(QString()));
    m_error->setVisible(state.error.has_value());
    m_result->setText(state.lastResult.value_or(QString()));
    m_result->setVisible(state.lastResult.has_value());
    m_sync->setText(state.syncing ? QStringLiteral("Syncing\u2026") : QStringLiteral("Sync now"));
    m_sync->setIcon(state.syncing ? QIcon() : AppIcons::sync(Qt::white));
    m_sync->setEnabled(!state.syncing);

    // takeAt detaches the item but frees neither it nor its widget, so both are deleted here. The
    // widget goes first because it is reached through the item.
    while (QLayoutItem *item = m_bills->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_billsBox->setVisible(!state.pending.isEmpty());
    if (state.pending.isEmpty())
        return;
    auto *heading = new QLabel(QStringLiteral("On this device"), m_billsBox);
    AppText::setRole(heading, AppText::Role::strong);
    m_bills->addWidget(heading);
    for (const auto &bill : state.pending) {
        auto *tile = new QWidget(m_billsBox);
        tile->setObjectName(QStringLiteral("billTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 6);
        auto *icon = new QLabel(tile);
        // An error marks a bill the server refused: it gets the red icon, the reason and a Discard
        // button. A bill without one gets the clock and its time, such as "Made 5 Mar 2026, 9:07
        // PM".
        icon->setPixmap((bill.error ? AppIcons::error(kRed) : AppIcons::clock(kGrey)).pixmap(20, 20));
        auto *texts = new QVBoxLayout;
        auto *titleLabel = new QLabel(bill.label, tile);
        titleLabel->setObjectName(QStringLiteral("billTitle"));
        auto *subtitle =
            new QLabel(bill.error ? QString(QStringLiteral("Refused by the server: ") + *bill.error)
                                  : QString(QStringLiteral("Made ") + syncStamp(bill.createdAt)),
                       tile);
        subtitle->setWordWrap(true);
        AppText::setRoles(subtitle, {AppText::Role::muted, AppText::Role::caption});
        texts->addWidget(titleLabel);
        texts->addWidget(subtitle);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        // A bill that is still waiting gets no button, so it cannot be dropped from this page.
        if (bill.error) {
            auto *discard = new QPushButton(QStringLiteral("Discard"), tile);
            discard->setObjectName(QStringLiteral("discardButton"));
            AppButtons::apply(discard, AppButtons::Style::destructiveOutlined);
            // Copied because the click comes after the loop, when the reference to the bill in
            // render's state may no longer be valid.
            const QString id = bill.id;
            connect(discard, &QPushButton::clicked, this, [this, id] {
                if (m_cubit) {
                    auto task = m_cubit->discard(id);
                    Q_UNUSED(task);
                }
            });
            row->addWidget(discard);
        }
        m_bills->addWidget(tile);
    }
}

QString SyncScreen::connectionText() const
{
    return m_connection->text();
}

QString SyncScreen::lastSyncedText() const
{
    return m_lastSynced->text();
}

QString SyncScreen::waitingText() const
{
    return m_waiting->text();
}

// isHidden tells whether the label itself was hidden. isVisible would also be false while the page
// is not on screen, so the text would be lost before the page is shown.
QString SyncScreen::reminderText() const
{
    return m_reminder->isHidden() ? QString() : m_reminder->text();
}

QString SyncScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QString SyncScreen::resultText() const
{
    return m_result->isHidden() ? QString() : m_result->text();
}

// Finds the labels by the object name set in render, so the two strings must match. Children are
// listed in the order they were created, which is the order of state.pending.
QStringList SyncScreen::tileTitles() const
{
    QStringList out;
    for (auto *l : m_billsBox->findChildren<QLabel *>(QStringLiteral("billTitle")))
        out << l->text();
    return out;
}

// Holds buttons of refused bills only, so its indexes do not match tileTitles: with three bills
// and just the second refused, the list has one button, at index 0. The pointers last until the
// next render deletes the tiles.
QList<QPushButton *> SyncScreen::discardButtons() const
{
    return m_billsBox->findChildren<QPushButton *>(QStringLiteral("discardButton"));
}

} // namespace orvane

#include "moc_sync_screen.cpp"
