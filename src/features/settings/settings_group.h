#pragma once

#include <QWidget>

namespace orvane {

// Holds the group the settings screen shows and hands it to everything below it: sections ask `of` and
// follow `groupChanged`.
class SettingsGroup : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsGroup(QString group, QWidget *parent = nullptr);

    const QString &group() const { return m_group; }
    void setGroup(const QString &group);
    // Puts `child` inside, filling the whole place.
    void setChild(QWidget *child);

    // The nearest group holder above `widget`; none: nullptr.
    static SettingsGroup *find(const QWidget *widget);
    // The group of the nearest holder above `widget`, "general" when there is none.
    static QString of(const QWidget *widget);

Q_SIGNALS:
    void groupChanged(const QString &group);

private:
    QString m_group;
};

} // namespace orvane
