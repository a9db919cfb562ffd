#pragma once

#include <QFrame>

#include <functional>

namespace orvane {

// A row of a narrow list that opens its record on a click, or on Enter or Space once it has the focus.
class TapRow : public QFrame
{
    Q_OBJECT

public:
    TapRow(std::function<void()> onTap, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace orvane
