/*
 * Keeps the facts of a failed exchange; m_what is made from m_detail, so m_detail must stay
 * declared first.
 */
#include "core/http_failure.h"

namespace orvane {

HttpFailure::HttpFailure(Kind kind, std::optional<int> status, QByteArray body, QString detail)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
    , m_detail(std::move(detail))
    , m_what(m_detail.toUtf8())
{ }

} // namespace orvane
