/*
 * Forwards answers and close watches to the connection through a QPointer, which turns null once
 * that object is deleted, so late copies do nothing.
 */
#include "http/http_responder.h"

#include "http/http_connection.h"

namespace orvane::devserver {

HttpResponder::HttpResponder(HttpConnection *connection, quint64 serial, std::shared_ptr<void> held)
    : m_connection(connection)
    , m_serial(serial)
    , m_held(std::move(held))
{ }

void HttpResponder::send(HttpResponse response) const
{
    if (m_connection)
        m_connection->respond(m_serial, std::move(response));
}

QMetaObject::Connection HttpResponder::whenGone(QObject *context, std::function<void()> gone) const
{
    // A signal emitted earlier never reaches a new slot, so `gone` runs here, before returning an
    // empty handle.
    if (!m_connection || m_connection->isClosed()) {
        gone();
        return {};
    }
    return QObject::connect(m_connection.data(), &HttpConnection::closed, context, std::move(gone));
}

} // namespace orvane::devserver
