#pragma once

#include <QObject>

#include <QCoroTask>

#include <functional>

class QWidget;

namespace orvane {

// Hands a refresh action down to every view below a widget: pull-to-refresh anywhere inside reloads through
// the nearest scope above it.
class RefreshScope : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>()>;

    // Puts a scope with the action on `widget` (replacing one it had).
    static RefreshScope *attach(QWidget *widget, Action action);
    // The nearest scope at or above the widget, or none.
    static RefreshScope *maybeOf(const QWidget *widget);

    const Action &action() const { return m_action; }
    void setAction(Action action);

Q_SIGNALS:
    void actionChanged();

private:
    explicit RefreshScope(QWidget *owner, Action action);
    Action m_action;
};

} // namespace orvane
