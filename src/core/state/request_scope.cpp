/*
 * Tracks the current scope per thread as nested Enter guards, and keeps a path's POST key from
 * startPost until endPost reports it stored.
 */
#include "core/state/request_scope.h"

namespace orvane {

namespace {

thread_local RequestScope *currentScope = nullptr;

} // namespace

RequestScope::RequestScope(QObject *parent)
    : QObject(parent)
{ }

RequestScope::~RequestScope()
{
    cancel();
}

void RequestScope::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

QByteArray RequestScope::startPost(const QString &path, const QByteArray &fresh)
{
    PostKey &kept = m_postKeys[path];
    if (kept.underWay)
        return fresh;
    if (kept.key.isEmpty())
        kept.key = fresh;
    kept.underWay = true;
    return kept.key;
}

void RequestScope::endPost(const QString &path, const QByteArray &key, bool stored)
{
    const auto kept = m_postKeys.find(path);
    // A POST sent alongside went out under its own key, so its end leaves the first one's entry
    // alone.
    if (kept == m_postKeys.end() || kept->key != key)
        return;
    if (stored)
        m_postKeys.erase(kept);
    else
        kept->underWay = false;
}

RequestScope *RequestScope::current()
{
    return currentScope;
}

RequestScope::Enter::Enter(RequestScope *scope)
    : m_previous(currentScope)
{
    currentScope = scope;
}

RequestScope::Enter::~Enter()
{
    currentScope = m_previous;
}

// Kept apart from the QPointer, which turns null when the scope is destroyed and would then look
// like no scope at all.
RequestScope::Ticket::Ticket()
    : m_scope(currentScope)
    , m_bound(currentScope != nullptr)
{ }

} // namespace orvane

#include "moc_request_scope.cpp"
