#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace orvane {

class LockCubit;
class LockScreen;

// Covers the signed-in application: a loading view until the PIN record is read, the lock screen while
// locked, the application otherwise. It reports the application's activity to the lock (leaving the active
// state starts an absence, coming back ends it). While locked, `onLocked` lets the owner take its pages
// out, so nothing of the books is drawn or reachable by keys.
class AppLock : public QWidget
{
    Q_OBJECT

public:
    AppLock(std::shared_ptr<LockCubit> lock, QWidget *application, std::function<void()> onForgot,
            QWidget *parent = nullptr);
    ~AppLock() override;

    // Whether the application is showing (loaded and not locked).
    bool open() const;

Q_SIGNALS:
    // The application became visible again or was covered.
    void openChanged(bool open);

private:
    void render();
    void stateChanged(Qt::ApplicationState state);

    std::shared_ptr<LockCubit> m_lock;
    std::function<void()> m_onForgot;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_application;
    LockScreen *m_screen = nullptr;
    bool m_open = false;
};

} // namespace orvane
