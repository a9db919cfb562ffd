// The local service under password guessing: the 99th percentile of GET /items from one client while eight
// others fail sign-ins as fast as they are answered, beside the same figure with nobody guessing (the peer
// of this run). Measured twice: with the sign-in throttle as shipped, and with it turned off so that every
// guess costs a full password check on the worker threads. Also times registration with a new e-mail
// against one with a taken e-mail, which must not tell them apart.
// Prints the figures and their bounds; exits 1 when one is out of bounds.
#include "service/local_service.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace orvane::devserver;

namespace {

// Both seeds give this to the demo accounts and as the master password, and `measure` signs its
// reader in with it, so the seed and the sign-in have to agree.
const QString kPassword = QStringLiteral("bench-password-1");
constexpr int kAttackers = 8;
// GET /items is read every 2 ms for 5 s once the guessing has gone on for 1 s.
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kWindow = std::chrono::seconds(5);
// Slept after an answer has come, not on a fixed clock, so slower answers also mean fewer samples:
// at most 2500 in the 5 s window.
constexpr auto kPause = std::chrono::milliseconds(2);
// Held against the p99 of the two runs with guessers; the quiet run is only printed and used as
// the divisor.
constexpr double kBoundMs = 50.0;

// A blocking HTTP/1.1 client over one kept-alive connection, as plain as the measurement needs.
class Client
{
public:
    // Opens nothing yet: the first `send` connects, so that request also carries the cost of
    // connecting.
    explicit Client(quint16 port)
        : m_port(port)
    { }
    ~Client() { closeSocket(); }

    // Sends the request and returns the status and the body of the answer.
    std::pair<int, std::string> send(const std::string &method, const std::string &path,
                                     const std::string &token, const std::string &body = {})
    {
        // Reconnects after a failure or after the server closed the connection. If connecting
        // fails, `m_fd` stays -1, `::send` returns an error and the caller gets status 0.
        if (m_fd < 0)
            open();
        std::string request = method + " /api/v1" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.empty())
            request += "Authorization: Bearer " + token + "\r\n";
        if (!body.empty())
            request +=
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        request += "\r\n" + body;
        // `::send` may take only part of the request, so the rest is sent from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it
        // SIGPIPE would end the process.
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(m_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return fail();
            sent += size_t(n);
        }
        std::string received;
        size_t end;
        // One read may bring half a header or the header with some of the body, so bytes are
        // gathered until the blank line shows up; `end` is where the header stops.
        while ((end = received.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore(received))
                return fail();
        }
        const std::string head = received.substr(0, end);
        size_t length = 0;
        // Header names may come in either case, so the searches run on a lower-case copy.
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // 15 is the length of "content-length:", and `stoul` skips the space after it. Without
        // this header the body is taken as empty.
        if (const size_t at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        // The 4 is the blank line "\r\n\r\n": a header of 100 bytes with a body of 20 is whole at
        // 124 bytes. Reading the full body keeps its tail from being taken for the start of the
        // next answer.
        while (received.size() < end + 4 + length) {
            if (!readMore(received))
                return fail();
        }
        if (lower.find("connection: close") != std::string::npos)
            closeSocket();
        // "HTTP/1.1 " is nine characters, so the three digits of the status start at offset 9.
        return {std::stoi(head.substr(9, 3)), received.substr(end + 4, length)};
    }

private:
    void open()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Turns off Nagle's algorithm, so that small requests are not held back and that wait does
        // not enter the latency figures.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            closeSocket();
    }
    // Appends what one `recv` brings; false when the peer has closed the connection or the read
    // failed.
    bool readMore(std::string &into)
    {
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        into.append(buffer, size_t(n));
        return true;
    }
    // Status 0 stands for "no answer", which no HTTP status uses. The connection is dropped
    // because a half-read answer may still be in it.
    std::pair<int, std::string> fail()
    {
        closeSocket();
        return {0, {}};
    }
    void closeSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    quint16 m_port;
    // -1 means not connected; `closeSocket` restores it, so closing twice does no harm.
    int m_fd = -1;
};

std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` on a thread of its own while this thread serves requests; returns when it is done.
void whileServing(QCoreApplication &app, const std::function<void()> &work)
{
    // The requests in `work` block, so they need a thread apart from the one running the event
    // loop.
    std::thread thread([&] {
        work();
        // Queued, so `quit` runs inside the event loop even if `work` ends before `exec` has
        // started; a direct call that early would be lost.
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    thread.join();
}

// Times are in milliseconds. The zeros remain when the reader cannot sign in, and `attempts` of 0
// then fails a run with guessers in `main`.
struct Latency
{
    double p50 = 0;
    double p99 = 0;
    long attempts = 0; // sign-ins answered meanwhile
    long refused = 0; // of them answered 429
};

Latency measure(QCoreApplication &app, bool throttle, int attackers)
{
    // A new directory and database for each run, so no accounts or failed sign-ins carry over in
    // the file. Declared before the service, it is removed after the service is gone.
    QTemporaryDir dir;
    SeedOptions seed;
    seed.demoPassword = kPassword;
    seed.masterPassword = kPassword;
    ServiceLimits limits;
    limits.signIn.enabled = throttle;
    LocalService service(dir.filePath(QStringLiteral("bench.sqlite")), seed, limits);
    const quint16 port = service.start();

    Latency result;
    whileServing(app, [&] {
        // The reader signs in before the guessers start, so its own sign-in does not compete with
        // theirs.
        Client reader(port);
        const auto [status, body] =
            reader.send("POST", "/auth/login", {},
                        json({{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                              {QStringLiteral("password"), kPassword}}));
        const std::string token = QJsonDocument::fromJson(QByteArray::fromStdString(body))
                                      .object()
                                      .value(QStringLiteral("accessToken"))
                                      .toString()
                                      .toStdString();
        if (status != 200 || token.empty()) {
            std::fprintf(stderr, "Signing in for the bench failed (%d).\n", status);
            return;
        }
        std::atomic_bool stop {false};
        std::atomic_long attempts {0};
        std::atomic_long refused {0};
        std::vector<std::thread> guessers;
        for (int i = 0; i < attackers; ++i) {
            // `i` is copied because the loop changes it; the rest is held by reference and
            // outlives the threads, which are joined below.
            guessers.emplace_back([&, i] {
                Client guesser(port);
                for (long n = 0; !stop; ++n) {
                    const std::string email =
                        "guess" + std::to_string(i) + "-" + std::to_string(n % 50) + "@x.in";
                    const int answer = guesser
                                           .send("POST", "/auth/login", {},
                                                 "{\"email\":\"" + email + "\",\"password\":\"wrong-guess\"}")
                                           .first;
                    ++attempts;
                    if (answer == 429)
                        ++refused;
                }
            });
        }
        std::vector<double> samples;
        const auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < kWarmUp + kWindow) {
            const auto start = std::chrono::steady_clock::now();
            if (reader.send("GET", "/items", token).first != 200)
                std::fprintf(stderr, "GET /items failed.\n");
            // Requests begun in the first second are made but not recorded. `attempts` and
            // `refused` do include that second.
            if (start - begin >= kWarmUp)
                samples.push_back(millisecondsSince(start));
            std::this_thread::sleep_for(kPause);
        }
        // A guesser sees the flag only after its current request, which can still be answered: the
        // main thread keeps serving until this lambda returns.
        stop = true;
        for (std::thread &guesser : guessers)
            guesser.join();
        std::sort(samples.begin(), samples.end());
        result.p50 = samples[samples.size() / 2];
        // With 2000 sorted samples this is index 1980; `min` keeps the index within the vector.
        result.p99 = samples[std::min(samples.size() - 1, size_t(samples.size() * 0.99))];
        result.attempts = attempts;
        result.refused = refused;
    });
    return result;
}

// Mean time of registering with new e-mails and with one that is taken, in milliseconds.
std::pair<double, double> registrationTimes(QCoreApplication &app)
{
    QTemporaryDir dir;
    SeedOptions seed;
    seed.demoPassword = kPassword;
    seed.masterPassword = kPassword;
    LocalService service(dir.filePath(QStringLiteral("bench.sqlite")), seed);
    const quint16 port = service.start();
    double fresh = 0;
    double taken = 0;
    constexpr int kRounds = 10;
    whileServing(app, [&] {
        Client client(port);
        const auto body = [](const std::string &email) {
            return "{\"firmName\":\"Shop\",\"stateCode\":\"27\",\"fullName\":\"Ravi\",\"email\":\"" + email
                + "\",\"password\":\"long-enough-pw\"}";
        };
        // New and taken addresses take turns, so a drift in the machine's speed falls on both sums
        // alike.
        for (int i = 0; i < kRounds * 2; ++i) {
            // Even rounds register new0, new2 up to new18; odd ones repeat the seeded owner's
            // address, giving ten of each.
            const bool isNew = i % 2 == 0;
            const auto start = std::chrono::steady_clock::now();
            const int status =
                client
                    .send("POST", "/auth/register", {},
                          body(isNew ? "new" + std::to_string(i) + "@x.in" : "owner@demo.local"))
                    .first;
            (isNew ? fresh : taken) += millisecondsSince(start);
            // The two cases differ in status, 200 against 409; it is their times that are
            // compared.
            if (status != (isNew ? 200 : 409))
                std::fprintf(stderr, "Registration answered %d.\n", status);
        }
    });
    return {fresh / kRounds, taken / kRounds};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;

    // No guessers here; this p99 is the peer the loaded runs are divided by.
    const Latency quiet = measure(app, true, 0);
    std::printf("Local service, GET /items while %d clients fail sign-ins (p99, bound %.0f ms):\n",
                kAttackers, kBoundMs);
    std::printf("  nobody guessing (peer):            p50 %6.2f ms  p99 %6.2f ms\n", quiet.p50, quiet.p99);
    for (const bool throttle : {true, false}) {
        const Latency loaded = measure(app, throttle, kAttackers);
        std::printf(
            "  guessing, throttle %-3s:            p50 %6.2f ms  p99 %6.2f ms (bound %.0f ms); %.1fx the peer, %ld "
            "sign-ins answered, %ld of them 429\n",
            throttle ? "on" : "off", loaded.p50, loaded.p99, kBoundMs, loaded.p99 / std::max(quiet.p99, 0.001),
            loaded.attempts, loaded.refused);
        // `attempts` must be above 0 as well, since a good p99 proves nothing if no guessing took
        // place. A failed run does not stop the later measurements.
        ok = ok && loaded.p99 <= kBoundMs && loaded.attempts > 0;
    }
    const auto [fresh, taken] = registrationTimes(app);
    // Above 1 means the taken address takes longer. The bounds are reciprocals (1 / 1.25 = 0.8),
    // so either side may be slower by the same factor: 12 ms against 10 ms passes at 1.2, 13 ms
    // fails at 1.3.
    const double ratio = taken / fresh;
    std::printf("  registration: new e-mail %.1f ms, taken e-mail %.1f ms, ratio %.2f (bound 0.8 to 1.25)\n",
                fresh, taken, ratio);
    ok = ok && ratio >= 0.8 && ratio <= 1.25;
    std::printf("%s\n", ok ? "Local service within bounds" : "Local service OUT OF BOUNDS");
    return ok ? 0 : 1;
}
