#pragma once

#include "shared/refresh_scope.h"

#include <QWidget>

#include <optional>

class QAbstractScrollArea;

namespace orvane {

class GradientProgressBar;

// Wraps a scrolling child: dragging it down from the top (with the mouse too) or scrolling up past the top
// runs the refresh action and shows a progress bar until it completes. Without an action of its own it uses
// the nearest RefreshScope; with neither it is the child alone.
class PullToRefresh : public QWidget
{
    Q_OBJECT

public:
    PullToRefresh(QAbstractScrollArea *child, std::optional<RefreshScope::Action> action = std::nullopt,
                  QWidget *parent = nullptr);

    // The action in effect (own, else the nearest scope's), or none.
    RefreshScope::Action effectiveAction() const;
    bool refreshing() const { return m_refreshing; }
    // What a pull does.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runRefresh(RefreshScope::Action action);

    QAbstractScrollArea *m_child;
    std::optional<RefreshScope::Action> m_action;
    GradientProgressBar *m_bar;
    bool m_refreshing = false;
    std::optional<int> m_pressY;
    int m_wheel = 0;
};

} // namespace orvane
