#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace orvane {

class SyncCubit;
struct SyncState;

// The strip at the top of every shell page while bills wait, some were refused or today's sync is due:
// the message, "Sync now" and "Details".
class SyncBanner : public QWidget
{
    Q_OBJECT

public:
    SyncBanner(std::shared_ptr<SyncCubit> cubit, std::function<void()> onDetails, QWidget *parent = nullptr);

    void render(const SyncState &state);

    QString message() const;
    QColor background() const { return m_color; }
    QPushButton *syncButton() const { return m_sync; }
    QPushButton *detailsButton() const { return m_details; }
    // The icon's name: "cloud_off" while offline, "sync_problem" otherwise.
    const QString &iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<SyncCubit> m_cubit;
    QLabel *m_icon;
    QString m_iconName;
    QLabel *m_message;
    QPushButton *m_sync;
    QPushButton *m_details;
    QColor m_color;
};

} // namespace orvane
