/*
 * Ends a holder by setting its closed flag before cancelling its requests, so a coroutine resumed
 * by that cancellation publishes nothing more.
 */
#include "core/state/holder_base.h"

namespace orvane {

HolderBase::HolderBase(QObject *parent)
    : QObject(parent)
    , m_requests(new RequestScope(this))
{ }

HolderBase::~HolderBase() = default;

void HolderBase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_requests->cancel();
    onClose();
}

void HolderBase::publish()
{
    if (!m_closed)
        Q_EMIT changed();
}

} // namespace orvane

#include "moc_holder_base.cpp"
