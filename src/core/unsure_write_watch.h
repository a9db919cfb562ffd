#pragma once

#include <QObject>

#include <chrono>

class QTimer;

namespace orvane {

class ApiClient;
class ChangeBus;

// Has whatever follows a data topic read again once the service answers after a write whose outcome the
// client could not learn (the connection was lost after it went out, its answer took too long, the server
// failed): the write may have landed after every reread so far failed or came before it. Until the service
// answers, every topic is announced again from time to time while the client has nothing under way, so that
// the open lists keep asking; the first answer to a request that set out after the write announces every
// topic once more, and again once `firstRetry` later, and then the watch rests. That answer tells the
// service is back, not that the write was handled: the service handles writes beside the reads, so a write
// that reached it while it stood still can land a moment after the reads that followed it are answered.
class UnsureWriteWatch : public QObject
{
    Q_OBJECT

public:
    UnsureWriteWatch(ApiClient &client, ChangeBus &bus,
                     std::chrono::milliseconds firstRetry = std::chrono::seconds(5),
                     QObject *parent = nullptr);

private:
    void startAsking();
    void ask();
    void announceAll();
    void settle();

    ApiClient *m_client;
    ChangeBus *m_bus;
    QTimer *m_timer;
    std::chrono::milliseconds m_firstRetry;
    std::chrono::milliseconds m_retry;
    bool m_settling = false; // the service answered; one more announcement is due
};

} // namespace orvane
