#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace orvane {

// A 16 by 16 turning arc for use inside buttons and rows.
class InlineSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit InlineSpinner(QColor color = QColor(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace orvane
