#pragma once

#include <QWidget>

namespace orvane {

// Stands in for a screen that this version does not have yet: its name and nothing else.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString &screen, QWidget *parent = nullptr);

    const QString &screen() const { return m_screen; }

private:
    QString m_screen;
};

// The page shown while the session is being checked: an empty page with a thin progress bar at the top.
QWidget *makeSplashPage(QWidget *parent = nullptr);

} // namespace orvane
