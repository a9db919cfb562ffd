/*
 * Watches the mouse and wheel events of a scrolling child's viewport and turns a pull at the top
 * into a refresh. The event filter tracks the gesture and calls refresh(), which picks the action
 * and starts a coroutine. That coroutine keeps the bar visible and m_refreshing set until the
 * action ends, so pulls in between are ignored.
 */
#include "shared/pull_to_refresh.h"

#include "shared/gradient_progress_bar.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orvane {

namespace {
constexpr int kPullDistance = 64;
}

PullToRefresh::PullToRefresh(QAbstractScrollArea *child, std::optional<RefreshScope::Action> action,
                             QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_action(std::move(action))
    , m_bar(new GradientProgressBar(3, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(child);
    m_bar->hide();
    child->viewport()->installEventFilter(this);
}

RefreshScope::Action PullToRefresh::effectiveAction() const
{
    // An own action that holds an empty function counts as none and falls through to the scope.
    if (m_action && *m_action)
        return *m_action;
    if (auto *scope = RefreshScope::maybeOf(parentWidget()))
        return scope->action();
    return {};
}

void PullToRefresh::refresh()
{
    auto action = effectiveAction();
    if (!action || m_refreshing)
        return;
    // Dropping the task does not cancel it; the coroutine runs on by itself.
    auto task = runRefresh(std::move(action));
    Q_UNUSED(task);
}

QCoro::Task<> PullToRefresh::runRefresh(RefreshScope::Action action)
{
    // The widget may be destroyed while the action is awaited, so members are touched afterwards
    // only if this pointer still holds.
    QPointer<PullToRefresh> self(this);
    m_refreshing = true;
    m_bar->show();
    try {
        co_await action();
    } catch (...) {
        // The holder behind the action reports its own failures.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    m_bar->hide();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_child->viewport())
        return QWidget::eventFilter(watched, event);
    const bool atTop = m_child->verticalScrollBar()->value() <= m_child->verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press away from the top stores no start, so that drag can never become a pull.
        m_pressY = atTop ? std::optional<int>(static_cast<QMouseEvent *>(event)->position().toPoint().y())
                         : std::nullopt;
        break;
    case QEvent::MouseMove:
        if (m_pressY
            && static_cast<QMouseEvent *>(event)->position().toPoint().y() - *m_pressY > kPullDistance) {
            // Forgetting the start makes one drag refresh at most once, however far it goes on.
            m_pressY.reset();
            refresh();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pressY.reset();
        break;
    case QEvent::Wheel: {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (atTop && dy > 0) {
            m_wheel += dy;
            // A usual wheel notch reports 120, so three upward notches at the top refresh;
            // scrolling down or leaving the top starts the sum again.
            if (m_wheel >= 360) {
                m_wheel = 0;
                refresh();
            }
        } else {
            m_wheel = 0;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane

#include "moc_pull_to_refresh.cpp"
