/*
 * Merges the companies open in Tally with the linked ones into one list of entries, and draws one
 * such entry as a widget. The constructor builds the fixed parts once; setEntry then fills them
 * from an entry and the connector state, and may be called again for each new state. Progress line
 * and waiting badges come and go with that state, so their pointers can be null between calls.
 * Clicks read the entry last set or a copied guid and go to the shared cubit, whose next state is
 * expected to come back through setEntry.
 */
#include "features/tally/tally_company_row.h"

#include "features/tally/tally_connector_cubit.h"
#include "features/tally/tally_progress_line.h"
#include "features/tally/tally_status_line.h"
#include "features/tally/tally_waiting_badges.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace orvane {

// Two passes keep the order: open companies first, then linked ones whose guid has not been seen.
// With A and B open and B and C linked, the rows are A, B (with its linked record) and C (not
// open).
QList<TallyCompanyEntry> TallyCompanyEntry::rowsOf(const TallyConnectorState &state)
{
    QList<TallyCompanyEntry> rows;
    QStringList seen;
    for (const TallyCompanyInfo &company : state.tallyCompanies) {
        TallyCompanyEntry row {company.name, company.guid, company.dataPath, true, std::nullopt};
        // A company open in Tally that the server does not mirror keeps an empty `linked`, which
        // later hides the firm button and the unlink action.
        if (const TallyCompany *linked = state.linkedFor(company.guid))
            row.linked = *linked;
        rows.append(std::move(row));
        seen.append(company.guid);
    }
    for (const TallyCompany &linked : state.linked) {
        if (seen.contains(linked.guid))
            continue;
        rows.append(TallyCompanyEntry {linked.name, linked.guid, linked.dataPath, false, linked});
        // Noting the guid here too means two linked records with the same guid give one row, the
        // first.
        seen.append(linked.guid);
    }
    return rows;
}

// Builds the widgets that stay for the row's whole life. Nothing about a company is known yet, so
// the row shows no meaningful content until setEntry has run.
TallyCompanyRow::TallyCompanyRow(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_avatar(new QLabel(this))
    , m_title(new QLabel(this))
    , m_path(new QLabel(this))
    , m_column(new QVBoxLayout)
    , m_status(new TallyStatusLine(this))
    , m_open(new QPushButton(QStringLiteral("Open"), this))
    , m_openNow(new QLabel(QStringLiteral("Open now"), this))
    , m_more(new QToolButton(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("tallyCompanyRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);

    m_avatar->setFixedSize(36, 36);
    m_avatar->setAlignment(Qt::AlignCenter);
    AppSurface::set(m_avatar, AppSurface::Kind::accentAvatar);
    layout->addWidget(m_avatar, 0, Qt::AlignTop);

    m_title->setObjectName(QStringLiteral("title"));
    AppText::setRole(m_title, AppText::Role::strong);
    AppText::setRoles(m_path, {AppText::Role::muted, AppText::Role::caption});
    m_path->setTextInteractionFlags(Qt::NoTextInteraction);
    m_column->setSpacing(4);
    m_column->addWidget(m_title);
    m_column->addWidget(m_path);
    m_column->addWidget(m_status);
    layout->addLayout(m_column, 1);

    m_open->setIcon(AppIcons::named(QStringLiteral("swap_horiz")));
    AppButtons::apply(m_open, AppButtons::Style::text);
    // Connected once, because the handler looks at m_entry when clicked and so follows later
    // setEntry calls. Both optionals are tested before the firm id is taken out of them.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_entry.linked && m_entry.linked->mirrorFirmId && m_services.openFirm)
            m_services.openFirm(*m_entry.linked->mirrorFirmId);
    });
    layout->addWidget(m_open, 0, Qt::AlignTop);
    m_openNow->setObjectName(QStringLiteral("openNow"));
    AppSurface::set(m_openNow, AppSurface::Kind::accentChip);
    layout->addWidget(m_openNow, 0, Qt::AlignTop);

    m_more->setText(QStringLiteral("More"));
    m_more->setToolTip(QStringLiteral("More"));
    m_more->setIcon(AppIcons::named(QStringLiteral("menu")));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setMenu(m_menu);
    m_more->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_more, 0, Qt::AlignTop);
}

// Safe to repeat with the same entry: labels are overwritten, the menu is rebuilt, and the
// progress line and badges are kept unless their own condition changed.
void TallyCompanyRow::setEntry(const TallyCompanyEntry &entry, const TallyConnectorState &state)
{
    m_entry = entry;
    // The avatar shows the first character in upper case, "acme" giving "A", and a question mark
    // when the name is empty.
    const QString first = entry.name.isEmpty() ? QStringLiteral("?") : entry.name.left(1).toUpper();
    m_avatar->setText(first);
    m_title->setText(entry.name);
    m_path->setText(
        m_path->fontMetrics().elidedText(entry.dataPath.value_or(QString()), Qt::ElideRight, 420));
    m_path->setToolTip(entry.dataPath.value_or(QString()));
    m_path->setVisible(entry.dataPath && !entry.dataPath->isEmpty());

    // An error held in the connector state wins over the last sync error stored with the linked
    // company; an empty stored text counts as no error.
    const bool excluded = state.settings.isExcluded(entry.guid);
    std::optional<QString> error;
    if (state.errors.contains(entry.guid))
        error = state.errors.value(entry.guid);
    else if (entry.linked && entry.linked->lastSyncError && !entry.linked->lastSyncError->isEmpty())
        error = entry.linked->lastSyncError;

    // While it syncs the progress line stands where the status was.
    const auto progress = state.progress.constFind(entry.guid);
    if (progress != state.progress.cend()) {
        if (!m_progress) {
            m_progress = new TallyProgressLine(*progress, this);
            // Inserted at the index of the hidden status line, so the progress takes its place
            // above any waiting badges instead of landing at the end of the column.
            m_column->insertWidget(m_column->indexOf(m_status), m_progress);
        }
        m_progress->setProgress(*progress);
        m_status->hide();
    } else {
        // The pointer is cleared right after the delete, since progressLine() hands it out and the
        // branch above tests it to decide whether to build a new line.
        delete m_progress;
        m_progress = nullptr;
        m_status->setInput({entry.linked, entry.open, excluded, error, m_services.now()});
        m_status->show();
    }

    // The waiting entries are loaded afresh after every sync of the company.
    const QString waitingKey = entry.linked ? entry.linked->id + QLatin1Char('|')
            + (entry.linked->lastSyncAt ? entry.linked->lastSyncAt->toString(Qt::ISODateWithMs) : QString())
                                            : QString();
    // The key joins the linked id and the sync time: id "7" gives "7|" before its first sync and
    // "7|" plus a timestamp afterwards. An unlinked company has an empty key, so losing the link
    // removes the badges as well.
    if (waitingKey != m_waitingKey) {
        delete m_waiting;
        m_waiting = nullptr;
        m_waitingKey = waitingKey;
        if (entry.linked && m_services.repository) {
            m_waiting = new TallyWaitingBadges(*m_services.repository, entry.linked->id, this);
            m_column->addWidget(m_waiting);
        }
    } else if (m_waiting && m_working && !state.pushing && !state.syncing) {
        // A push leaves entries sent or refused, also when no sync of the company follows it (or the sync
        // fails): they are loaded again as it ends.
        m_waiting->cubit().load();
    }
    // Updated only after the test above, which compares the previous state's value with the
    // present one to notice the moment work ends.
    m_working = state.pushing || state.syncing;

    // Only a company with a mirror firm gets the chip or the button, and then just one of them:
    // the chip when that firm is the signed-in one, otherwise the button. Without a firmId service
    // the button is shown.
    const bool mirrored = entry.linked && entry.linked->mirrorFirmId;
    const bool here = mirrored && m_services.firmId && *entry.linked->mirrorFirmId == m_services.firmId();
    m_openNow->setVisible(mirrored && here);
    m_open->setVisible(mirrored && !here);
    m_open->setAccessibleName(QStringLiteral("Open ") + entry.name);
    m_more->setAccessibleName(QStringLiteral("More: ") + entry.name);

    // Clearing deletes the old actions together with their connections, so repeated calls do not
    // pile up entries. The new handlers copy the guid and the cubit pointer and do not depend on
    // m_entry.
    m_menu->clear();
    const QString guid = entry.guid;
    std::shared_ptr<TallyConnectorCubit> cubit = m_services.cubit;
    if (entry.open && !excluded) {
        QAction *sync = m_menu->addAction(QStringLiteral("Sync now"));
        // The cubit ignores a sync request while a run is under way, so the action is greyed out
        // instead of doing nothing when chosen.
        sync->setEnabled(!state.syncing && !state.pushing);
        connect(sync, &QAction::triggered, this, [cubit, guid] { cubit->syncCompany(guid); });
    }
    if (!excluded) {
        connect(m_menu->addAction(QStringLiteral("Stop syncing on this PC")), &QAction::triggered, this,
                [cubit, guid] { cubit->setSyncing(guid, false); });
    } else {
        connect(m_menu->addAction(QStringLiteral("Start syncing again")), &QAction::triggered, this,
                [cubit, guid] { cubit->setSyncing(guid, true); });
    }
    if (entry.linked) {
        connect(m_menu->addAction(QStringLiteral("Stop showing it from Tally")), &QAction::triggered, this,
                &TallyCompanyRow::askUnlink);
    }
}

namespace {

// The parameters are taken by value because the coroutine outlives the call that started it.
// Success shows nothing here; a failure is shown only if the window still exists when the answer
// arrives.
QCoro::Task<> unlinkAndTell(std::shared_ptr<TallyConnectorCubit> cubit, TallyCompany company,
                            QPointer<QWidget> context)
{
    try {
        co_await cubit->unlink(std::move(company));
    } catch (...) {
        if (context)
            showError(context.data(), std::current_exception());
    }
}

} // namespace

void TallyCompanyRow::askUnlink()
{
    if (!m_entry.linked)
        return;
    // Copied before asking, so the company unlinked is the one the question named, even if
    // setEntry replaces m_entry while the dialog is open.
    const TallyCompany company = *m_entry.linked;
    std::shared_ptr<TallyConnectorCubit> cubit = m_services.cubit;
    QPointer<QWidget> context = window();
    confirmDelete(
        this,
        QStringLiteral("This PC stops syncing it and its Tally copy is deleted from the server. The company "
                       "stays in the app as an ordinary company you can edit, with what it held at the last "
                       "sync. Nothing changes in Tally."),
        QStringLiteral("Stop showing ") + m_entry.name + QStringLiteral(" from Tally?"),
        [cubit, company, context] { unlinkAndTell(cubit, company, context); });
}

} // namespace orvane

#include "moc_tally_company_row.cpp"
