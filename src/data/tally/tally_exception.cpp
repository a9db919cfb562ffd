/*
 * Keeps a UTF-8 copy beside the message, so the pointer from what() stays valid as long as the
 * exception does.
 */
#include "data/tally/tally_exception.h"

namespace orvane {

TallyException::TallyException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{ }

} // namespace orvane
