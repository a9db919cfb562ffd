#include "core/unsure_write_watch.h"

#include "core/api_client.h"
#include "core/change_bus.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Asking again grows slower while the service stays away, up to this.
constexpr std::chrono::milliseconds kLongestRetry {30000};

} // namespace

UnsureWriteWatch::UnsureWriteWatch(ApiClient &client, ChangeBus &bus, std::chrono::milliseconds firstRetry,
                                   QObject *parent)
    : QObject(parent)
    , m_client(&client)
    , m_bus(&bus)
    , m_timer(new QTimer(this))
    , m_firstRetry(firstRetry)
    , m_retry(firstRetry)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &UnsureWriteWatch::ask);
    connect(m_client, &ApiClient::writeInDoubt, this, &UnsureWriteWatch::startAsking);
    connect(m_client, &ApiClient::answeredAfterDoubt, this, &UnsureWriteWatch::settle);
}

void UnsureWriteWatch::settle()
{
    announceAll();
    // Read once more a moment later, for a write the service carries out after this answer.
    m_settling = true;
    m_retry = m_firstRetry;
    m_timer->start(m_firstRetry);
}

void UnsureWriteWatch::startAsking()
{
    // Already answered (the doubt was settled before this queued news arrived), or already asking.
    if (!m_client->inDoubt() || m_timer->isActive())
        return;
    m_retry = m_firstRetry;
    m_timer->start(m_retry);
}

void UnsureWriteWatch::ask()
{
    const bool settling = std::exchange(m_settling, false);
    if (!m_client->inDoubt()) {
        if (settling)
            announceAll();
        return;
    }
    // While requests are under way, their answers (or failures) come first; the lists ask only when the
    // client has nothing else out.
    if (m_client->underWay() == 0)
        announceAll();
    m_retry = std::min(m_retry * 2, kLongestRetry);
    m_timer->start(m_retry);
}

void UnsureWriteWatch::announceAll()
{
    m_bus->publish({DataTopic::parties, DataTopic::items, DataTopic::catalog, DataTopic::invoices,
                    DataTopic::payments, DataTopic::expenses, DataTopic::accounts, DataTopic::loans,
                    DataTopic::firm, DataTopic::journals});
}

} // namespace orvane

#include "moc_unsure_write_watch.cpp"
