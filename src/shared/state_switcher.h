#pragma once

#include <QPointer>
#include <QWidget>

namespace orvane {

// Shows one child marked by a key ("loading", "failure", "content"). A child with a new key fades in over
// 250 ms (at once when motion is reduced); a child with the same key replaces the old one in place.
class StateSwitcher : public QWidget
{
    Q_OBJECT

public:
    explicit StateSwitcher(QWidget *parent = nullptr);

    void show(const QString &key, QWidget *child);
    // As show(), but the child is only hidden, not deleted, when another replaces it: its owner keeps it
    // (and its parent) for its whole life and may show it again.
    void showKept(const QString &key, QWidget *child);
    const QString &key() const { return m_key; }
    QWidget *current() const { return m_current; }

private:
    QString m_key;
    QPointer<QWidget> m_current;
    bool m_currentKept = false;
};

} // namespace orvane
