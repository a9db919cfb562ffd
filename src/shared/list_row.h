#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace orvane {

// A list entry: avatar, title, subtitle, an optional trailing block and action buttons. Below a window
// width of 720 the actions move under the entry, wrapped and aligned right; otherwise they follow the
// trailing block on one line.
class ListRow : public QWidget
{
    Q_OBJECT

public:
    ListRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing = nullptr,
            QList<QWidget *> actions = {}, QWidget *parent = nullptr);

    // True when the actions stand on their own line under the entry.
    bool wrapped() const { return m_wrapped; }
    static bool wrapsAt(int windowWidth, bool hasActions) { return hasActions && windowWidth < 720; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange();

    QList<QWidget *> m_actions;
    QWidget *m_actionsBox;
    QHBoxLayout *m_line;
    QVBoxLayout *m_column;
    QWidget *m_trailing;
    bool m_wrapped = false;
    QObject *m_watchedWindow = nullptr;
};

} // namespace orvane
