#pragma once

#include "session/lock_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvane {

class LockCubit;

// The PIN entry that covers the application while it is locked.
class LockScreen : public QWidget
{
    Q_OBJECT

public:
    LockScreen(std::shared_ptr<LockCubit> lock, std::function<void()> onForgot, QWidget *parent = nullptr);

    QLineEdit *pinBox() const { return m_pin; }
    QLabel *messageLabel() const { return m_message; }

private:
    void render();
    void submit();
    // While a wait runs: counts its message down and keeps the entry closed; opens it when the wait ends.
    void tick();

    BoundHolder<LockCubit> m_lock;
    std::function<void()> m_onForgot;
    QLineEdit *m_pin;
    QLabel *m_message;
    QPushButton *m_unlock;
    QTimer *m_tick;
};

} // namespace orvane
