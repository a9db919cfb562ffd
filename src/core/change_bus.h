#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <initializer_list>

namespace orvane {

// The data topics a write can announce, in this order.
enum class DataTopic {
    parties,
    items,
    catalog,
    invoices,
    payments,
    expenses,
    accounts,
    loans,
    firm,
    journals
};

inline size_t qHash(DataTopic topic, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(topic), seed);
}

// Where loading a screen's data stands.
enum class LoadStatus { initial, loading, success, failure };

// Where an action stands.
enum class SubmitStatus { idle, submitting, success, failure };

// The in-process channel on which repositories announce the data topics a write touched. Subscribers hear
// only what is announced after they subscribed, each topic of their set as its own event, delivered from
// the event loop after the announcing step has finished (never inside publish), in the order announced.
class ChangeBus : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(DataTopic)>;

    explicit ChangeBus(QObject *parent = nullptr);

    void publish(DataTopic topic);
    void publish(std::initializer_list<DataTopic> topics);

    // Calls `handler` on `context`'s thread for every announced topic of `topics`, until the returned
    // connection is disconnected or `context` is destroyed. An empty set hears nothing.
    QMetaObject::Connection on(QSet<DataTopic> topics, QObject *context, Handler handler);

Q_SIGNALS:
    // Emitted inside publish; use `on` for the deferred, filtered delivery.
    void published(orvane::DataTopic topic);
};

} // namespace orvane
