#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace orvane::test {

class LoopbackListener;
struct WireRequest;

// One request as the fake service received it. `path` is relative to the base address (no "/api/v1").
struct FakeRequest
{
    QByteArray method;
    QString path;
    QString query; // raw, as on the wire, without "?"
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QJsonValue json() const;
};

// What the fake service does with a request.
struct FakeAnswer
{
    enum class Behaviour { Answer, NeverAnswer, Drop };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    Behaviour behaviour = Behaviour::Answer;
    bool held = false;

    static FakeAnswer json(const QJsonValue &value, int status = 200);
    static FakeAnswer raw(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    // An error body {"error": {"message": message, "code": code}}; a null code is left out.
    static FakeAnswer error(int status, const QJsonValue &message, const QJsonValue &code = QJsonValue::Null);
    static FakeAnswer bare(int status); // no body
    static FakeAnswer never();
    static FakeAnswer drop();
    FakeAnswer after(int ms) const;
    // The same answer, held back until the test lets it go (FakeService::release): a server that pauses
    // for as long as the test needs, whatever the machine's speed.
    FakeAnswer heldBack() const;
};

// A real HTTP/1.1 server on 127.0.0.1 with a port the system picks, answering as each test programs it and
// keeping every request it received.
class FakeService : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<std::optional<FakeAnswer>(const FakeRequest &)>;

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    QUrl base() const; // http://127.0.0.1:<port>/api/v1
    quint16 port() const;

    // Answers `method` on `path` with `answer`. A `path` holding "?" matches that exact raw query only;
    // without one it matches any query. Later routes win over earlier ones.
    void on(const QByteArray &method, const QString &path, FakeAnswer answer);
    // Answers with each answer of `answers` in turn; the last one repeats.
    void onSequence(const QByteArray &method, const QString &path, QList<FakeAnswer> answers);
    // Consulted before the routes; none falls through to them.
    void setHandler(Handler handler);
    void clearRoutes();

    // Turns the event loop until every request in flight has been answered (a delayed answer once its
    // delay has passed; one never answered or held back does not count), the watched clients have taken
    // every answer in, and what the answers set off is done (the work they put off to later turns of the
    // loop, and the requests they send, answered and taken in the same way). Use it before checking what
    // was (not) sent; a client that is not watched is not waited for. False when that did not happen within
    // `limitMs`.
    [[nodiscard]] bool settle(int limitMs = 10000);
    // A client (its network access manager's replies) whose requests to this service settle() waits for.
    void watch(QObject *client);

    // Waits until a request answered with a held-back answer has come in, then sends every held answer.
    // False when none came within `limitMs`.
    [[nodiscard]] bool release(int limitMs = 10000);

    const QList<FakeRequest> &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // A base address on which nothing listens: connecting is refused at once.
    static QUrl refusedBase();
    // A base address whose listener never accepts and whose backlog is full: connecting never completes.
    QUrl stalledBase();

private:
    struct Route
    {
        QByteArray method;
        QString path;
        QList<FakeAnswer> answers;
        int served = 0;
    };
    struct Connection;

    void receive(QTcpSocket *socket, const WireRequest &wire);
    void respond(QTcpSocket *socket, const FakeRequest &request);
    FakeAnswer answerFor(const FakeRequest &request);

    LoopbackListener *m_listener;
    QList<Route> m_routes;
    Handler m_handler;
    QList<FakeRequest> m_requests;
    // The requests of the watched clients under way beyond those left unanswered on purpose.
    bool clientsWaiting() const;

    int m_delayed = 0; // answers waiting for their delay
    int m_unanswered = 0; // requests never answered or held back, not yet let go
    QList<QPointer<QObject>> m_watched;
    QList<std::function<void()>> m_held; // held-back answers, each sending itself
    struct Stall;
    std::unique_ptr<Stall> m_stall;
};

} // namespace orvane::test
