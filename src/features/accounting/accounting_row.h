#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orvane {

// One row of the accounting lists: an optional round badge, a title (cut with an ellipsis when long) over a
// grey subtitle, a figure at the right and the row's icon buttons. A reload brings the same row up to date.
class AccountingRow : public QWidget
{
    Q_OBJECT

public:
    AccountingRow(const QString &title, const QString &subtitle, const QString &figure,
                  QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle, const QString &figure);
    // A round badge before the title (a currency's symbol).
    void setBadge(const QString &text);
    // Adds an icon button with `label` as its tip and accessible name; clicks run `onClick` queued, since
    // what they open may reload the list and replace the row.
    QToolButton *addAction(const QString &objectName, const QIcon &icon, const QString &label,
                           std::function<void()> onClick);

    QString title() const;
    QString subtitle() const;
    QString figure() const;
    // Clicks on the row outside its buttons.
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elideTitle();

    QLabel *m_badge;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_figure;
    QHBoxLayout *m_actions;
    QString m_fullTitle;
    std::function<void()> m_onClick;
};

} // namespace orvane
