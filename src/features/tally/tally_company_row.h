#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class TallyConnectorCubit;
class TallyProgressLine;
class TallyRepository;
class TallyStatusLine;
class TallyWaitingBadges;
struct TallyConnectorState;

// One Tally company of the list: open in Tally now, mirrored by the server, or both.
struct TallyCompanyEntry
{
    QString name;
    QString guid;
    std::optional<QString> dataPath;
    bool open = false;
    std::optional<TallyCompany> linked;

    // The companies open in Tally, in Tally's order, then the linked ones that are not open.
    static QList<TallyCompanyEntry> rowsOf(const TallyConnectorState &state);
};

// A company's line: avatar, name, data path, its progress or status, what waits to go into Tally, the way
// to open its mirror firm and the menu "More".
class TallyCompanyRow : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<TallyConnectorCubit> cubit;
        TallyRepository *repository = nullptr;
        std::function<QString()> firmId; // the signed-in user's firm
        std::function<void(const QString &firmId)> openFirm;
        std::function<QDateTime()> now;
    };

    TallyCompanyRow(Services services, QWidget *parent = nullptr);

    void setEntry(const TallyCompanyEntry &entry, const TallyConnectorState &state);

    QToolButton *moreButton() const { return m_more; }
    QMenu *menu() const { return m_menu; }
    QPushButton *openButton() const { return m_open; }
    QLabel *openNowChip() const { return m_openNow; }
    TallyStatusLine *statusLine() const { return m_status; }
    TallyProgressLine *progressLine() const { return m_progress; }
    TallyWaitingBadges *waiting() const { return m_waiting; }

private:
    void askUnlink();

    Services m_services;
    TallyCompanyEntry m_entry;
    QLabel *m_avatar;
    QLabel *m_title;
    QLabel *m_path;
    QVBoxLayout *m_column;
    TallyStatusLine *m_status;
    TallyProgressLine *m_progress = nullptr;
    TallyWaitingBadges *m_waiting = nullptr;
    QString m_waitingKey;
    bool m_working = false; // the outbox was being pushed, or a company synced, at the last state
    QPushButton *m_open;
    QLabel *m_openNow;
    QToolButton *m_more;
    QMenu *m_menu;
};

} // namespace orvane
