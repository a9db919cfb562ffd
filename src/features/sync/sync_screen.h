#pragma once

#include "core/sync_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class SyncCubit;
struct SyncState;

// The page at "/sync": what a sync does, the connection, the last sync, the bills kept on the device and
// how the last run went, with "Sync now" and "Discard" for refused bills.
class SyncScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SyncScreen(std::shared_ptr<SyncCubit> cubit, QWidget *parent = nullptr);

    void render(const SyncState &state);

    QString connectionText() const;
    QString lastSyncedText() const;
    QString waitingText() const;
    // The dark-red lines shown now (reminder, error), and the last run's summary ("" when hidden).
    QString reminderText() const;
    QString errorText() const;
    QString resultText() const;
    QPushButton *syncButton() const { return m_sync; }
    // The titles of the bill tiles, top to bottom.
    QStringList tileTitles() const;
    QList<QPushButton *> discardButtons() const;

private:
    BoundHolder<SyncCubit> m_cubit;
    QLabel *m_connectionIcon;
    QLabel *m_connection;
    QLabel *m_lastSynced;
    QLabel *m_reminder;
    QLabel *m_waiting;
    QLabel *m_error;
    QLabel *m_result;
    QPushButton *m_sync;
    QWidget *m_billsBox;
    QVBoxLayout *m_bills;
};

} // namespace orvane
