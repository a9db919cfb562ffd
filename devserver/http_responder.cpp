/*
 * Passes a response to the connection with the serial of the request it answers, or drops it once
 * the connection object is gone.
 */
#include "http_responder.h"

#include "http_connection.h"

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

} // namespace orvane::devserver
