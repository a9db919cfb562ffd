#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace orvane {

class PullToRefresh;

// A page with its title at the left and its actions at the right (under the title when narrow), an optional
// subtitle and the content below, in one scrolling column that refreshes through the nearest RefreshScope.
class TitledPage : public QWidget
{
    Q_OBJECT

public:
    TitledPage(const QString &title, const std::optional<QString> &subtitle, QList<QWidget *> actions,
               QList<QWidget *> children, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pull() const { return m_pull; }

private:
    QScrollArea *m_scroll;
    PullToRefresh *m_pull;
};

} // namespace orvane
