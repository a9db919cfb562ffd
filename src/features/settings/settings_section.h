#pragma once

#include <QFrame>

class QVBoxLayout;

namespace orvane {

// One card of the settings screen: its title (16 px, semi-bold) above its controls. It takes no space
// unless its group is the one the screen shows.
class SettingsSection : public QFrame
{
    Q_OBJECT

public:
    SettingsSection(const QString &title, QString group, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &group() const { return m_group; }
    void add(QWidget *control);
    // Whether no control has been added.
    bool isEmpty() const;
    // Shows the card when `shown` is its group. Call once the card sits below the group holder.
    void follow();

private:
    void showFor(const QString &shown);

    QString m_title;
    QString m_group;
    QVBoxLayout *m_body;
};

} // namespace orvane
