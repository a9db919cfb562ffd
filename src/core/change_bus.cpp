#include "core/change_bus.h"

namespace orvane {

ChangeBus::ChangeBus(QObject *parent)
    : QObject(parent)
{ }

void ChangeBus::publish(DataTopic topic)
{
    Q_EMIT published(topic);
}

void ChangeBus::publish(std::initializer_list<DataTopic> topics)
{
    for (DataTopic topic : topics)
        publish(topic);
}

QMetaObject::Connection ChangeBus::on(QSet<DataTopic> topics, QObject *context, Handler handler)
{
    if (topics.isEmpty())
        return {};
    // The topic is matched when announced (so later subscribers never see it) and handed over from the
    // event loop, after the announcing step.
    return connect(this, &ChangeBus::published, context,
                   [topics = std::move(topics), context, handler = std::move(handler)](DataTopic topic) {
                       if (!topics.contains(topic))
                           return;
                       QMetaObject::invokeMethod(
                           context, [handler, topic] { handler(topic); }, Qt::QueuedConnection);
                   });
}

} // namespace orvane

#include "moc_change_bus.cpp"
