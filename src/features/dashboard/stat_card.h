#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace orvane {

// One figure card of the home page: title, value, subtitle and an icon on a tinted circle; the whole card
// is one button that leads to the page behind the figure.
class StatCard : public QFrame
{
    Q_OBJECT

public:
    // The colour of the icon and of the wash behind it; the accent is followed when it changes.
    enum class Tone { accent, success, error, pending };

    StatCard(const QString &title, const QString &value, const QString &subtitle, const QString &icon,
             Tone tone, std::function<void()> tap, QWidget *parent = nullptr);

    void setFigures(const QString &value, const QString &subtitle);

    QString title() const;
    QString value() const;
    QString subtitle() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_subtitle;
    QString m_subtitleText;
    std::function<void()> m_tap;
};

} // namespace orvane
