#pragma once

#include <QFrame>

#include <functional>

namespace orvane {

// A list row that takes the focus and runs `onClick` on a left click or on Enter, Return or Space;
// `onFocus`, when given, runs each time the row takes the focus. The menu key and Shift+F10 open the menu of
// the row's "More" button, when it has one.
class ClickRow : public QFrame
{
    Q_OBJECT

public:
    explicit ClickRow(std::function<void()> onClick, QWidget *parent = nullptr,
                      std::function<void()> onFocus = {});

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_onClick;
    std::function<void()> m_onFocus;
};

} // namespace orvane
