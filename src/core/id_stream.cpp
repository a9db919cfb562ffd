/*
 * Passes on an optional id when it differs from the last; the first push goes out even when empty.
 */
#include "core/id_stream.h"

namespace orvane {

IdStream::IdStream(QObject *parent)
    : QObject(parent)
{ }

void IdStream::push(const std::optional<QString> &value)
{
    if (m_started && value == m_last)
        return;
    m_started = true;
    m_last = value;
    Q_EMIT changed(value);
}

} // namespace orvane

#include "moc_id_stream.cpp"
