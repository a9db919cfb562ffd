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
    const QString &key() const { return m_key; }
    QWidget *current() const { return m_current; }

private:
    QString m_key;
    QPointer<QWidget> m_current;
};

} // namespace orvane
