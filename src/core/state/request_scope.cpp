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

RequestScope::Ticket::Ticket()
    : m_scope(currentScope)
    , m_bound(currentScope != nullptr)
{ }

} // namespace orvane

#include "moc_request_scope.cpp"
