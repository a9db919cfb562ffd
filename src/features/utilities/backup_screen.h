#pragma once

#include "core/list_cubit.h"
#include "data/models/utilities.h"
#include "features/utilities/backup_cubit.h"
#include "features/utilities/drive_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class AuthBloc;
class FileDialogs;
class FirmCubit;
class UtilitiesRepository;

// "/backup": the backups the server keeps (back up now, download, restore as a new company, delete), the
// copy of each to Google Drive, and a whole backup saved on this PC. `drive` is the query value the Google
// page returns with.
class BackupScreen : public QWidget
{
    Q_OBJECT

public:
    // `openUrl` opens an address in the browser and says whether it could; `go` navigates.
    BackupScreen(UtilitiesRepository &repository, FileDialogs &dialogs, std::shared_ptr<FirmCubit> firm,
                 std::shared_ptr<AuthBloc> session, std::optional<QString> drive,
                 std::function<void(const QString &)> go, std::function<bool(const QUrl &)> openUrl,
                 QWidget *parent = nullptr);
    ~BackupScreen() override;

    ListCubit<ServerBackup> &list() const { return *m_list; }
    BackupCubit &backup() const { return *m_backup; }
    DriveCubit &drive() const { return *m_drive; }

    void download(const ServerBackup &backup);
    void restore(const ServerBackup &backup);
    void remove(const ServerBackup &backup);
    void connectDrive();
    void backUpNow();
    void downloadBackup();

private:
    QWidget *makeView();
    void renderList(const ListState<ServerBackup> &state);
    void renderBackup(const BackupState &state);
    void renderDrive(const std::optional<DriveStatus> &status);
    QWidget *rowFor(const ServerBackup &backup, bool busy);
    void noteReturn();
    void returnFocus();
    QString firmName() const;

    UtilitiesRepository *m_repository;
    FileDialogs *m_dialogs;
    std::shared_ptr<FirmCubit> m_firm;
    std::shared_ptr<AuthBloc> m_session;
    std::optional<QString> m_driveQuery;
    std::function<void(const QString &)> m_go;
    std::function<bool(const QUrl &)> m_openUrl;
    BoundHolder<BackupCubit> m_backup;
    BoundHolder<ListCubit<ServerBackup>> m_list;
    BoundHolder<DriveCubit> m_drive;
    SubmitStatus m_lastStatus = SubmitStatus::idle;
    bool m_driveArrived = false;
    // The control an action on the list started from: "Back Up Now" (no row) or a row's button.
    struct ReturnTo
    {
        QString row;
        QString button;
        int position = 0;
    };
    std::optional<ReturnTo> m_returnTo;
    bool m_downloadHadFocus = false;

    // Made with the view, once the list first loads.
    QLabel *m_schedule = nullptr;
    QPushButton *m_backUpNow = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QProgressBar *m_driveProgress = nullptr;
    QLabel *m_driveText = nullptr;
    QPushButton *m_driveButton = nullptr;
    QPushButton *m_download = nullptr;
    QLabel *m_lastDownload = nullptr;
};

} // namespace orvane
