#pragma once

#include "data/models/tally_upload.h"
#include "data/tally/tally_exception.h"
#include "data/tally/tally_source.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace orvane {

enum class TallyExchangeFailure { None, Connect, ReceiveTimeout, TooLarge, Other };

// TallyPrime's XML interface over plain HTTP at http://host:port: one connection per request, no proxy, no
// redirect followed, never sent twice, nothing kept between calls. Connecting must succeed within the
// connect time-out; the answer must keep coming, with no gap longer than the receive time-out; an answer
// above the size limit is refused.
class TallyClient : public QObject, public TallySource
{
    Q_OBJECT

public:
    struct Limits
    {
        std::chrono::milliseconds connect {5000};
        std::chrono::milliseconds receive {600000};
        std::chrono::milliseconds probe {5000}; // the receive time-out of isRunning
        qint64 maxAnswerBytes = qint64(256) << 20;
    };

    TallyClient(QString host, int port, QObject *parent = nullptr);
    TallyClient(QString host, int port, Limits limits, QObject *parent = nullptr);
    ~TallyClient() override;

    // "http://" + host + ":" + port.
    QString baseAddress() const { return m_base; }

    QCoro::Task<TallyDocument> exportXml(QString request) override;
    QCoro::Task<QString> send(QString request) override;
    // Whether the root page answers with "Running"; false on any failure.
    QCoro::Task<bool> isRunning();
    // "TallyPrime " and the release, or none on any failure.
    QCoro::Task<std::optional<QString>> version();
    QCoro::Task<QList<TallyCompanyInfo>> companies();
    // Ends every exchange under way as failed; their callers resume from the event loop.
    void cancel();

private:
    using Failure = TallyExchangeFailure;
    struct Outcome
    {
        Failure failure = Failure::None;
        QString description;
        QByteArray body;
    };
    QCoro::Task<Outcome> exchange(QByteArray verb, QByteArray body, std::chrono::milliseconds receive);
    TallyException failureOf(const Outcome &outcome, bool reading) const;

    QString m_base;
    QString m_host;
    int m_port;
    Limits m_limits;
    QList<QPointer<QObject>> m_exchanges;
};

} // namespace orvane
