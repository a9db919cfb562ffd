#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class LockCubit;

// The PIN entry that covers the application while it is locked.
class LockScreen : public QWidget
{
    Q_OBJECT

public:
    LockScreen(std::shared_ptr<LockCubit> lock, std::function<void()> onForgot, QWidget *parent = nullptr);

    QLineEdit *pinBox() const { return m_pin; }

private:
    void render();
    void submit();

    std::shared_ptr<LockCubit> m_lock;
    std::function<void()> m_onForgot;
    QLineEdit *m_pin;
    QLabel *m_message;
    QPushButton *m_unlock;
};

} // namespace orvane
