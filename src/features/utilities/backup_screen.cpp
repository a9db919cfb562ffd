/*
 * Shows the backup page as three cards: backups on the server, Google Drive, and a backup
 * downloaded to this PC. Three cubits hold the data, and each has a render method that brings the
 * widgets in line with its state. Clicks start work on a cubit or the repository, and results come
 * back as a new state or in a callback. The widgets are made by makeView(), not the constructor,
 * so the render methods must cope with their absence. Since working turns buttons off and makes
 * the rows again, the page also notes where the keyboard focus was and puts it back afterwards.
 */
#include "features/utilities/backup_screen.h"

#include "data/repositories/utilities_repository.h"
#include "features/utilities/utility_page_parts.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/file_io.h"
#include "shared/list_cubit_view.h"
#include "shared/notices.h"
#include "shared/titled_page.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Fits createServerBackup() to what ListCubit::run() takes, a task without a result; the list it
// answers with is therefore dropped.
QCoro::Task<> makeServerBackup(UtilitiesRepository *repository)
{
    QList<ServerBackup> list = co_await repository->createServerBackup();
    Q_UNUSED(list);
}

// Reads the stored file, then sends its content back to be restored as a company. The task itself
// yields nothing, so the company goes out through `restored`, which is filled only when both calls
// succeed. The id is taken by value because the coroutine still needs it after the caller has
// returned.
QCoro::Task<> restoreServerBackup(UtilitiesRepository *repository, QString id,
                                  std::shared_ptr<RestoredCompany> restored)
{
    ServerBackupFile file = co_await repository->readServerBackup(id);
    RestoredCompany company = co_await repository->restore(file.backup);
    *restored = std::move(company);
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    AppText::setRole(label, AppText::Role::muted);
    return label;
}

// The button shows only an icon, so the label serves as its tooltip and as the name a screen
// reader speaks. Callers set the object name, by which the focus code finds the button again.
QToolButton *iconButton(const QString &icon, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(AppIcons::named(icon));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    AppButtons::apply(button, AppButtons::Style::compactIcon);
    button->setFocusPolicy(Qt::StrongFocus); // a row's actions are reached with Tab like any button
    return button;
}

} // namespace

BackupScreen::BackupScreen(UtilitiesRepository &repository, FileDialogs &dialogs,
                           std::shared_ptr<FirmCubit> firm, std::shared_ptr<AuthBloc> session,
                           std::optional<QString> drive, std::function<void(const QString &)> go,
                           std::function<bool(const QUrl &)> openUrl, QWidget *parent)
    : QWidget(parent)
    , m_repository(&repository)
    , m_dialogs(&dialogs)
    , m_firm(std::move(firm))
    , m_session(std::move(session))
    , m_driveQuery(std::move(drive))
    , m_go(std::move(go))
    , m_openUrl(std::move(openUrl))
    , m_backup(std::make_shared<BackupCubit>(repository))
    , m_list(
          std::make_shared<ListCubit<ServerBackup>>([repo = &repository] { return repo->serverBackups(); }))
    , m_drive(std::make_shared<DriveCubit>(repository))
{
    // The view calls makeView() when it needs the page and renderList() to fill it. Until then the
    // widget pointers are null, although the cubits bound below may already report states.
    auto *view = new ListCubitView<ServerBackup>(
        m_list.shared(), [this](const ListState<ServerBackup> &) { return makeView(); },
        [this](QWidget *, const ListState<ServerBackup> &s) { renderList(s); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    m_backup.bind(this, &BackupScreen::renderBackup);
    m_drive.bind(this, &BackupScreen::renderDrive);
    // Both loads run side by side and are not waited for: their results arrive as states. They
    // start after the binding, so no state is missed.
    auto loadList = m_list->load();
    Q_UNUSED(loadList);
    auto loadDrive = m_drive->load();
    Q_UNUSED(loadDrive);
}

BackupScreen::~BackupScreen() = default;

// Empty without a session or a signed-in user; a downloaded backup is then named
// "company-backup-…".
QString BackupScreen::firmName() const
{
    if (m_session && m_session->state().user)
        return m_session->state().user->firmName;
    return QString();
}

// Builds the three cards and returns the page to the list view. The widgets are kept in members
// for the render methods, which set whatever depends on state; only fixed texts and connections
// are made here.
QWidget *BackupScreen::makeView()
{
    // Backups on the server.
    QVBoxLayout *serverColumn = nullptr;
    // utilityCard() makes the card and sets the last argument to the column its content goes into.
    QFrame *server = utilityCard(u"backupCard"_s, u"Backups on the server"_s, serverColumn);
    m_schedule = note(BackupCubit::scheduleLine(settingsOf(m_firm.get())), server);
    m_schedule->setObjectName(u"schedule"_s);
    serverColumn->addWidget(m_schedule);
    m_backUpNow = new QPushButton(AppIcons::named(u"backup"_s), u"Back Up Now"_s, server);
    m_backUpNow->setObjectName(u"backUpNow"_s);
    m_backUpNow->setAccessibleName(u"Back Up Now"_s);
    AppButtons::apply(m_backUpNow, AppButtons::Style::filled);
    connect(m_backUpNow, &QPushButton::clicked, this, &BackupScreen::backUpNow);
    serverColumn->addWidget(m_backUpNow, 0, Qt::AlignLeft);
    m_rows = new QWidget(server);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 4, 0, 0);
    serverColumn->addWidget(m_rows);

    // Google Drive.
    QVBoxLayout *driveColumn = nullptr;
    QFrame *drive = utilityCard(u"backupCard"_s, u"Google Drive"_s, driveColumn);
    m_driveProgress = new QProgressBar(drive);
    // An empty range makes Qt show a moving bar without a percentage, as there is no progress to
    // measure while the status is fetched.
    m_driveProgress->setRange(0, 0);
    m_driveProgress->setTextVisible(false);
    m_driveProgress->setFixedHeight(4);
    driveColumn->addWidget(m_driveProgress);
    m_driveText = note(QString(), drive);
    m_driveText->setObjectName(u"driveText"_s);
    driveColumn->addWidget(m_driveText);
    m_driveButton = new QPushButton(drive);
    m_driveButton->setObjectName(u"driveButton"_s);
    AppButtons::apply(m_driveButton, AppButtons::Style::outlined);
    connect(m_driveButton, &QPushButton::clicked, this, [this] {
        // One button both connects and disconnects, so the state is read at the click and not when
        // the connection is made. The choice has to agree with the label renderDrive() gives the
        // button. With no status yet, or Drive not configured, a click does nothing.
        const std::optional<DriveStatus> &s = m_drive->state();
        if (s && s->connected) {
            QPointer<BackupScreen> self(this);
            QCoro::connect(m_drive->disconnect(), this, [self](const ApiResult<void> &done) {
                // Only a failure is told here; a new Drive state is shown by renderDrive().
                if (self && !done)
                    showError(self, done.message());
            });
        } else if (s && s->configured) {
            connectDrive();
        }
    });
    driveColumn->addWidget(m_driveButton, 0, Qt::AlignLeft);

    // Download a backup.
    QVBoxLayout *downloadColumn = nullptr;
    QFrame *downloads = utilityCard(u"backupCard"_s, u"Download a backup"_s, downloadColumn);
    downloadColumn->addWidget(note(
        u"Saves everything in \""_s + firmName()
            + u"\" — parties, items, every transaction, settings, logo and attachments — as one file you keep yourself. Logins are not part of the backup."_s,
        downloads));
    m_download = new QPushButton(AppIcons::named(u"download"_s), u"Download Backup"_s, downloads);
    m_download->setObjectName(u"downloadBackup"_s);
    m_download->setAccessibleName(u"Download Backup"_s);
    AppButtons::apply(m_download, AppButtons::Style::filled);
    connect(m_download, &QPushButton::clicked, this, &BackupScreen::downloadBackup);
    downloadColumn->addWidget(m_download, 0, Qt::AlignLeft);
    m_lastDownload = new QLabel(downloads);
    m_lastDownload->setObjectName(u"lastDownload"_s);
    m_lastDownload->setWordWrap(true);
    downloadColumn->addWidget(m_lastDownload);
    auto *restoreHeading = new QLabel(u"Restore from a file"_s, downloads);
    AppText::setRole(restoreHeading, AppText::Role::bold);
    restoreHeading->setContentsMargins(0, 8, 0, 0);
    downloadColumn->addWidget(restoreHeading);
    downloadColumn->addWidget(note(
        u"A backup is restored as a new company next to your existing ones, so nothing you have now is overwritten."_s,
        downloads));
    auto *toCompanies = new QPushButton(u"Go to Companies to Restore"_s, downloads);
    toCompanies->setObjectName(u"goToCompanies"_s);
    toCompanies->setAccessibleName(u"Go to Companies to Restore"_s);
    AppButtons::apply(toCompanies, AppButtons::Style::outlined);
    // A file is not restored on this page: the button only leads to the companies page, and does
    // nothing when no navigation function was given.
    connect(toCompanies, &QPushButton::clicked, this, [this] {
        if (m_go)
            m_go(u"/companies"_s);
    });
    downloadColumn->addWidget(toCompanies, 0, Qt::AlignLeft);

    // The cards stand apart, as on the other pages, rather than touching.
    auto *cards = new QWidget;
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(12);
    for (QWidget *card : {server, drive, downloads})
        cardColumn->addWidget(card);
    auto *page = new TitledPage(u"Backup & Restore"_s, std::nullopt, {}, {cards});
    // The backup and Drive states may have come before these widgets existed, when they could not
    // be shown, so both are rendered once more. That repeats no notice or save dialog:
    // m_lastStatus and m_driveArrived remember what has been dealt with.
    renderBackup(m_backup->state());
    renderDrive(m_drive->state());
    focusOnShow(page, m_backUpNow);
    return page;
}

// Makes the rows anew for each list state instead of comparing old and new. While an action runs,
// the rows are shown with Restore and Delete turned off; the state after it turns them on and
// brings the focus back.
void BackupScreen::renderList(const ListState<ServerBackup> &state)
{
    if (!m_rows)
        return;
    // An action turns its button off and makes the rows again: note where the keyboard was, to come back.
    if (state.busy && !m_returnTo)
        noteReturn();
    // The settings are read again with each list state, so the line follows a change made since
    // the last one.
    m_schedule->setText(BackupCubit::scheduleLine(settingsOf(m_firm.get())));
    m_backUpNow->setEnabled(!state.busy);
    m_backUpNow->setText(state.busy ? u"Working…"_s : u"Back Up Now"_s);
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from the page at once (a click on it may still be running): no longer shown nor named.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt() leaves the item to the caller, and deleting it does not delete its widget, so
        // the two are disposed of separately.
        delete item;
    }
    if (state.items.isEmpty()) {
        auto *empty = new QLabel(u"No backups yet."_s, m_rows);
        empty->setObjectName(u"noBackups"_s);
        m_rowsLayout->addWidget(empty);
        return;
    }
    // Rows are made after the rest of the page, so they are put in the Tab order by hand: right after
    // "Back Up Now", in list order.
    QWidget *previous = m_backUpNow;
    for (const ServerBackup &backup : state.items) {
        QWidget *row = rowFor(backup, state.busy);
        m_rowsLayout->addWidget(row);
        // These names must stay the same as those set in rowFor(), in the order the buttons stand.
        // For rows A and B the chain is Back Up Now, A's download, restore and delete, then B's
        // download, and so on.
        for (const char *name : {"download", "restore", "delete"}) {
            QWidget *button = row->findChild<QWidget *>(QLatin1String(name));
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
    // Not while busy: the button to return to may still be turned off, and the noted place would
    // be used up for nothing.
    if (!state.busy)
        returnFocus();
}

// Notes the focused control by names and position, not by pointer, because its row will be
// replaced before the focus returns. Delete in the third row becomes the row's name "backup:<id>",
// the button "delete" and position 2. "Back Up Now" is noted as an empty row name. With the focus
// anywhere else, an earlier note is left as it is.
void BackupScreen::noteReturn()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == m_backUpNow)
        m_returnTo = ReturnTo {};
    else if (focus && m_rows && m_rows->isAncestorOf(focus) && focus->parentWidget())
        m_returnTo = ReturnTo {focus->parentWidget()->objectName(), focus->objectName(),
                               int(m_rowsLayout->indexOf(focus->parentWidget()))};
}

// Puts the focus back on the control noted by noteReturn(), or on the nearest one left. It has to
// run after the new rows are in the layout, since it looks the button up among them.
void BackupScreen::returnFocus()
{
    if (!m_returnTo)
        return;
    // Taking the note empties it, so the focus is returned once and later list states do not pull
    // it back again.
    const ReturnTo to = *std::exchange(m_returnTo, std::nullopt);
    QWidget *focus = QApplication::focusWidget();
    if (focus && !isAncestorOf(focus))
        return; // the user went on outside the page meanwhile
    // The fallback when the action started from "Back Up Now", or when no row or button is found.
    QWidget *target = m_backUpNow;
    if (!to.row.isEmpty()) {
        // The same button of the same row, or of the row now in its place when it was deleted. The rows
        // shown are the layout's; the ones it held before are still children until they are deleted.
        QList<QWidget *> rows;
        // Only widgets named "backup:…" count as rows, which passes over the "No backups yet."
        // label.
        for (int i = 0; i < m_rowsLayout->count(); ++i) {
            QWidget *w = m_rowsLayout->itemAt(i)->widget();
            if (w && w->objectName().startsWith(u"backup:"_s))
                rows << w;
        }
        QWidget *row = nullptr;
        for (QWidget *w : rows)
            row = w->objectName() == to.row ? w : row;
        // The noted row is gone, so its position decides. After deleting position 1 of four rows,
        // the row that moved up to 1 is taken; after deleting the last, position 3 is clamped to
        // 2, the new last row.
        if (!row && !rows.isEmpty())
            row = rows.at(std::clamp(to.position, 0, int(rows.size()) - 1));
        if (QWidget *button = row ? row->findChild<QWidget *>(to.button) : nullptr)
            target = button;
    }
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

// Makes one row: an icon for automatic or manual, the time and details, and three buttons. The
// buttons must be direct children of the row and keep their object names, because noteReturn()
// reads the row from a button's parent and returnFocus() finds both by name.
QWidget *BackupScreen::rowFor(const ServerBackup &backup, bool busy)
{
    auto *row = new QWidget(m_rows);
    row->setObjectName(u"backup:"_s + backup.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    const bool automatic = backup.kind == u"auto"_s;
    auto *icon = new QLabel(row);
    icon->setPixmap(AppIcons::named(automatic ? u"schedule"_s : u"pan_tool"_s).pixmap(20, 20));
    layout->addWidget(icon);
    // Shown in this PC's time zone.
    const QDateTime at = backup.createdAt.toLocalTime();
    // The parts are joined with dots, so 1,500 bytes with a copy on Drive read "2 KB · Copied to
    // Google Drive". A Drive error adds a part of its own.
    QStringList second {BackupCubit::sizeText(backup.size)};
    if (backup.onDrive)
        second << u"Copied to Google Drive"_s;
    if (backup.driveError)
        second << u"Drive copy failed: "_s + *backup.driveError;
    auto *texts = new QVBoxLayout;
    auto *first = new QLabel(at.toString(u"dd/MM/yyyy"_s) + u" "_s + at.toString(u"h:mm AP"_s) + u" · "_s
                                 + (automatic ? u"Automatic"_s : u"Manual"_s),
                             row);
    first->setObjectName(u"when"_s);
    auto *details = note(second.join(u" · "_s), row);
    details->setObjectName(u"details"_s);
    texts->addWidget(first);
    texts->addWidget(details);
    layout->addLayout(texts, 1);
    // The click handlers hold their own copy, since `backup` refers to an entry of a list state
    // that may be replaced before the click.
    const ServerBackup kept = backup;
    auto *download = iconButton(u"download"_s, u"Download"_s, row);
    download->setObjectName(u"download"_s);
    // The local buttons have the same names as the methods, so `this->` is needed here and in the
    // two handlers below. Download is not turned off while busy: it only reads a file and does not
    // run through the list cubit.
    connect(download, &QToolButton::clicked, this, [this, kept] { this->download(kept); });
    auto *restore = iconButton(u"history"_s, u"Restore as a new company"_s, row);
    restore->setObjectName(u"restore"_s);
    restore->setEnabled(!busy);
    connect(restore, &QToolButton::clicked, this, [this, kept] { this->restore(kept); });
    auto *remove = iconButton(u"delete"_s, u"Delete"_s, row);
    remove->setObjectName(u"delete"_s);
    remove->setEnabled(!busy);
    connect(remove, &QToolButton::clicked, this, [this, kept] { this->remove(kept); });
    layout->addWidget(download);
    layout->addWidget(restore);
    layout->addWidget(remove);
    return row;
}

// Does two separate things: it updates the download card, if it is made, for whatever state comes,
// and it reacts once to a change of status by telling an error or offering the file to save.
void BackupScreen::renderBackup(const BackupState &state)
{
    const bool busy = state.status == SubmitStatus::submitting;
    if (m_download) {
        // "Preparing…" turns the button off, which hands the keyboard to the next control: it comes back
        // once the backup is ready, before the save dialog opens, so the dialog returns it there too.
        if (busy && m_download->hasFocus())
            m_downloadHadFocus = true;
        m_download->setEnabled(!busy);
        m_download->setText(busy ? u"Preparing…"_s : u"Download Backup"_s);
        // The flag is cleared whether or not the focus is taken back, so it serves one download.
        // The focus is left alone if the user has moved outside this page.
        if (!busy && std::exchange(m_downloadHadFocus, false)) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || isAncestorOf(focus))
                m_download->setFocus(Qt::OtherFocusReason);
        }
        // Told once the file is written: a save dialog cancelled or a write that failed downloaded nothing.
        const bool downloaded = state.written && state.summary;
        m_lastDownload->setVisible(downloaded);
        if (downloaded)
            m_lastDownload->setText(u"Last download: "_s + state.fileName.value_or(QString())
                                    + u"\nContains "_s + *state.summary + u"."_s);
    }
    // The same status can come twice: savedAs() sends success again with the written mark, and
    // makeView() renders the current state once more. Without this check each would open another
    // save dialog. A further backup passes through submitting first, so its success counts as a
    // change.
    if (state.status != m_lastStatus) {
        // Set before anything is shown, so that a state arriving during the save is compared with
        // the present status and not the one before.
        m_lastStatus = state.status;
        if (state.status == SubmitStatus::failure) {
            showError(this, state.error.value_or(QString()));
        } else if (state.status == SubmitStatus::success && state.bytes && state.fileName) {
            // Said only once the file is written: a cancelled save says nothing.
            QPointer<BackupScreen> self(this);
            const QString name = *state.fileName;
            saveBytesFileAs(*m_dialogs, this, name, *state.bytes, [self](ApiResult<QString> saved) {
                if (!self)
                    return;
                if (saved) {
                    // Passes on the name really used, which sends a new state and so brings up the
                    // "Last download" line.
                    self->m_backup->savedAs(saved.value());
                    showSuccess(self, u"Backup saved as "_s + saved.value());
                } else
                    showError(self, u"Could not save the file."_s);
            });
        }
    }
}

// Tells once how a return from Google went, then shows one of four views: loading, not configured,
// connected, or ready to connect.
void BackupScreen::renderDrive(const std::optional<DriveStatus> &status)
{
    if (status && !m_driveArrived) {
        // Set with the first status even if there is no query value, so a later connect or
        // disconnect on this page never brings up the notice about the return.
        m_driveArrived = true;
        // Success only when the fetched status says so: the value the Google page returned with proves
        // nothing.
        if (m_driveQuery) {
            // Both must agree: "connected" in the query with a status that says otherwise is told
            // as a failure, and so is any other query value. Without a query value nothing is
            // told.
            if (*m_driveQuery == u"connected"_s && status->connected)
                showSuccess(this, u"Google Drive connected"_s);
            else
                showError(this, u"Could not connect Google Drive. Please try again."_s);
        }
    }
    // The notice above needs no widgets and may come first; makeView() calls again to fill the
    // card.
    if (!m_driveText)
        return;
    // Without a status only the moving bar is seen. The button also stays hidden when the server
    // has no Drive set up, as a click could do nothing.
    m_driveProgress->setVisible(!status);
    m_driveText->setVisible(status.has_value());
    m_driveButton->setVisible(status && status->configured);
    if (!status)
        return;
    if (!status->configured) {
        m_driveText->setText(
            u"Not set up on this server. Whoever runs the server adds a Google client ID and secret (see the deployment notes), and then you can connect your Google account here. Until then backups stay on the server."_s);
    } else if (status->connected) {
        m_driveText->setText(u"Every backup is copied to the \"Orvane Backups\" folder in "_s
                             + status->email.value_or(u"your Google Drive"_s)
                             + u". The app can only see the files it puts there."_s);
        // The visible text and the accessible name change together, so a screen reader speaks the
        // action the click will take.
        m_driveButton->setText(u"Disconnect Google Drive"_s);
        m_driveButton->setAccessibleName(u"Disconnect Google Drive"_s);
    } else {
        m_driveText->setText(
            u"Copy every backup to your Google Drive too. You allow access on a Google page; the app can only see the files it puts there."_s);
        m_driveButton->setText(u"Connect Google Drive"_s);
        m_driveButton->setAccessibleName(u"Connect Google Drive"_s);
    }
}

void BackupScreen::backUpNow()
{
    // Noted before run(), which makes the list busy and thereby turns this button off. The action
    // captures the repository and not the screen, so it does not depend on the page staying open.
    noteReturn();
    UtilitiesRepository *repo = m_repository;
    auto task = m_list->run([repo] { return makeServerBackup(repo); });
    Q_UNUSED(task);
}

void BackupScreen::downloadBackup()
{
    // create() sends the submitting state before its first wait, so the button is already off when
    // it returns; the focus has to be read before the call.
    m_downloadHadFocus = m_download && m_download->hasFocus();
    auto task = m_backup->create(firmName());
    Q_UNUSED(task);
}

// Fetches one stored backup and offers it for saving under the file name the server gives. It goes
// past both the list cubit and the backup cubit, so no row is turned off and "Last download" does
// not change. The screen may be closed during the fetch or the save, so each callback checks
// `self` first.
void BackupScreen::download(const ServerBackup &backup)
{
    QPointer<BackupScreen> self(this);
    FileDialogs *dialogs = m_dialogs;
    QCoro::connect(attempt(m_repository->readServerBackup(backup.id)), this,
                   [self, dialogs](const ApiResult<ServerBackupFile> &file) {
                       if (!self)
                           return;
                       if (!file) {
                           showError(self, file.message());
                           return;
                       }
                       const QByteArray bytes = QJsonDocument(file->backup).toJson(QJsonDocument::Compact);
                       const QString name = file->fileName;
                       saveBytesFileAs(*dialogs, self, name, bytes, [self](ApiResult<QString> saved) {
                           if (!self)
                               return;
                           if (saved)
                               showSuccess(self, u"Backup saved as "_s + saved.value());
                           else
                               showError(self, u"Could not save the file."_s);
                       });
                   });
}

// Asks first, then restores through the list cubit, so the page is busy meanwhile. The focus is
// noted before the dialog opens and takes it.
void BackupScreen::restore(const ServerBackup &backup)
{
    noteReturn();
    QPointer<BackupScreen> self(this);
    // A weak reference, so an open question does not keep the cubit alive; if it is gone when the
    // answer comes, nothing is restored.
    std::weak_ptr<ListCubit<ServerBackup>> weak = m_list.shared();
    UtilitiesRepository *repo = m_repository;
    const QString id = backup.id;
    QDialog *ask = confirmDelete(
        this,
        backup.fileName
            + u" will be restored as a new company next to your existing ones. Nothing you have now is changed."_s,
        u"Restore this backup?"_s,
        [self, weak, repo, id] {
            auto cubit = weak.lock();
            if (!cubit)
                return;
            // run() reports only whether the action was done, so the action and the callback share
            // this holder to pass the company from one to the other.
            auto restored = std::make_shared<RestoredCompany>();
            ListCubit<ServerBackup>::Action action = [repo, id, restored] {
                return restoreServerBackup(repo, id, restored);
            };
            // The cubit is the context here, not the screen, so the screen needs its own check.
            // When the action was not done the holder has no company to name, and nothing is told
            // from here.
            QCoro::connect(cubit->run(std::move(action)), cubit.get(), [self, restored](bool done) {
                if (!self || !done)
                    return;
                QString told =
                    u"Restored as \""_s + restored->company.name + u"\". Open it from Companies."_s;
                // The note on dropped links is added only when there is something to say.
                if (const QString dropped = droppedLinksNote(restored->dropped); !dropped.isEmpty())
                    told += u' ' + dropped;
                showSuccess(self, told);
            });
        },
        u"Restore"_s);
    // Restoring loses nothing: its button is the main action's, not the red of a deletion.
    if (auto *yes = ask ? ask->findChild<QPushButton *>(u"confirmButton"_s) : nullptr)
        AppButtons::apply(yes, AppButtons::Style::filled);
}

void BackupScreen::remove(const ServerBackup &backup)
{
    // As in restore(), the focus is noted before the dialog takes it. Once the row is deleted,
    // returnFocus() goes by the noted position.
    noteReturn();
    std::weak_ptr<ListCubit<ServerBackup>> weak = m_list.shared();
    UtilitiesRepository *repo = m_repository;
    // The id is copied because the answer can come after the list state holding `backup` has been
    // replaced.
    const QString id = backup.id;
    confirmDelete(this, u"Delete this backup from the server? A copy in Google Drive is not deleted."_s,
                  u"Delete backup"_s, [weak, repo, id] {
                      if (auto cubit = weak.lock()) {
                          auto task = cubit->run([repo, id] { return repo->deleteServerBackup(id); });
                          Q_UNUSED(task);
                      }
                  });
}

// Asks the server for the sign-in address and opens it in the browser. The method ends there: the
// outcome of the sign-in comes back as the `drive` value given to the constructor, which
// renderDrive() checks against the status.
void BackupScreen::connectDrive()
{
    QPointer<BackupScreen> self(this);
    std::function<bool(const QUrl &)> open = m_openUrl;
    QCoro::connect(m_drive->authUrl(), this, [self, open](const ApiResult<QString> &url) {
        if (!self)
            return;
        if (!url) {
            showError(self, url.message());
            return;
        }
        // Strict parsing refuses a malformed address instead of repairing it.
        const QUrl address(url.value(), QUrl::StrictMode);
        // The order matters: the address is checked before the browser gets it, and `open` is
        // tested before it is called. A refused address, no opener and a browser that did not open
        // all end in the same message.
        if (!DriveCubit::signInAllowed(address) || !open || !open(address))
            showError(self, u"Could not open Google."_s);
    });
}

} // namespace orvane

#include "moc_backup_screen.cpp"
