/*
 * Stores a refresh action in a named child object of a widget, which owns it. Lookup climbs the
 * parent chain and stops at the first widget holding such a child.
 */
#include "shared/refresh_scope.h"

#include <QWidget>

namespace orvane {

namespace {
const char *kScopeName = "orvaneRefreshScope";
}

RefreshScope::RefreshScope(QWidget *owner, Action action)
    : QObject(owner)
    , m_action(std::move(action))
{
    setObjectName(QString::fromLatin1(kScopeName));
}

RefreshScope *RefreshScope::attach(QWidget *widget, Action action)
{
    // Reusing the existing scope keeps pointers to it valid and leaves one per widget.
    if (auto *existing =
            widget->findChild<RefreshScope *>(QString::fromLatin1(kScopeName), Qt::FindDirectChildrenOnly)) {
        existing->setAction(std::move(action));
        return existing;
    }
    return new RefreshScope(widget, std::move(action));
}

RefreshScope *RefreshScope::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A deeper search could return a scope from a sibling branch that does not enclose the
        // widget.
        if (auto *scope =
                w->findChild<RefreshScope *>(QString::fromLatin1(kScopeName), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void RefreshScope::setAction(Action action)
{
    m_action = std::move(action);
    Q_EMIT actionChanged();
}

} // namespace orvane

#include "moc_refresh_scope.cpp"
