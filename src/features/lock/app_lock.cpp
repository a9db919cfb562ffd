/*
 * Switches between the loading view, the application and the lock screen as the lock's state
 * changes. Changes in the application's activity go to the lock, whose `changed` signal brings
 * control back to `render`, the one place that picks the page and emits `openChanged`.
 */
#include "features/lock/app_lock.h"

#include "features/lock/lock_screen.h"
#include "session/lock_cubit.h"
#include "shared/inline_spinner.h"

#include <QGuiApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvane {

AppLock::AppLock(std::shared_ptr<LockCubit> lock, QWidget *application, std::function<void()> onForgot,
                 QWidget *parent)
    : QWidget(parent)
    , m_lock(std::move(lock))
    , m_onForgot(std::move(onForgot))
    , m_application(application)
{
    m_stack = new QStackedLayout(this);
    m_loading = new QWidget(this);
    auto *v = new QVBoxLayout(m_loading);
    v->addWidget(new InlineSpinner(QColor(), m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_application);
    connect(m_lock.get(), &HolderBase::changed, this, &AppLock::render);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLock::stateChanged);
    // No receiver can be connected to `openChanged` yet, so an owner must read `open()` for the
    // first value.
    render();
}

AppLock::~AppLock() = default;

bool AppLock::open() const
{
    return m_open;
}

// Inactive, hidden and suspended all count as away, so `away` can be called several times in a
// row.
void AppLock::stateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        m_lock->back();
    else
        m_lock->away();
}

void AppLock::render()
{
    const AppLockState &s = m_lock->state();
    const bool open = s.loaded && !s.locked;
    if (s.loaded && s.locked) {
        if (!m_screen) {
            m_screen = new LockScreen(m_lock, m_onForgot, this);
            m_stack->addWidget(m_screen);
        }
        m_stack->setCurrentWidget(m_screen);
    } else {
        m_stack->setCurrentWidget(open ? m_application : m_loading);
        if (m_screen) {
            m_stack->removeWidget(m_screen);
            // Deleted later because this may run inside a call from the lock screen itself,
            // through its `submit`.
            m_screen->deleteLater();
            m_screen = nullptr;
        }
    }
    if (open != m_open) {
        // Set before the signal so that a slot calling `open()` gets the new value.
        m_open = open;
        Q_EMIT openChanged(open);
    }
}

} // namespace orvane

#include "moc_app_lock.cpp"
