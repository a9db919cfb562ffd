#pragma once

#include <QColor>
#include <QWidget>

class QPushButton;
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

// A white spinner centred inside a filled button, hidden until shown while the button's action runs (the
// button's text is then cleared by its owner).
InlineSpinner *spinnerInside(QPushButton *button);

} // namespace orvane
