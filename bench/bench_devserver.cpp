// Volume of the local service over HTTP, in a firm that already holds 1,000, 10,000 or 100,000 invoices
// written at 10,000 a year: creating one invoice, the next number, one month of sale invoices, the dashboard
// of that month, a search and the payment reminders. Prints one JSON object per size with the p50, p95 and
// p99 of each, and keeps each database for the Python peer of scripts/bench-service (see there for the
// bounds); also a party's statement over a year and its list of transactions. At 10,000 invoices also: 20
// clients at once, and the items listed, till bills posted and sign-ins made while another client restores a
// company of 400,000 parties, reads the whole backup, keeps a backup on the server by hand and imports
// 100,000 parties, and the password check alone; at 100,000 invoices the same while the backup is read and
// while one is kept by hand.
// ORVANE_BENCH_MIXED_ONLY set: at 10,000 invoices, nothing after the 20 clients.
// ORVANE_BENCH_TRANSACTIONS_ONLY set: at each size only a party's list of all its transactions.
// ORVANE_BENCH_SIGN_INS_ONLY set: at 10,000 invoices only the idle sign-ins and those during the import.
// Usage: bench_devserver <work-dir> [sizes...]

#include "service/local_service.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/passwords.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace orvane::devserver;

namespace {

const QString kPassword = QStringLiteral("bench-password-1");
const QDate kFirstDay(2015, 1, 1);

QDate dateOf(int index)
{
    return kFirstDay.addDays(static_cast<qint64>(index) * 365 / 10000);
}

QJsonArray linesOf(int index)
{
    QJsonArray lines;
    for (int l = 0; l < 3; ++l) {
        const double quantity = 1 + (index + l) % 5;
        const double price = 50 + 10 * ((index * 7 + l) % 40);
        const double amount = quantity * price;
        lines.append(QJsonObject {{QStringLiteral("itemId"), QStringLiteral("item-%1").arg(l)},
                                  {QStringLiteral("name"), QStringLiteral("Item number %1").arg(l)},
                                  {QStringLiteral("quantity"), quantity},
                                  {QStringLiteral("unit"), QStringLiteral("PCS")},
                                  {QStringLiteral("price"), price},
                                  {QStringLiteral("discountPct"), 0},
                                  {QStringLiteral("discountAmount"), 0},
                                  {QStringLiteral("gstRate"), 5},
                                  {QStringLiteral("taxableValue"), amount},
                                  {QStringLiteral("cgst"), amount * 0.025},
                                  {QStringLiteral("sgst"), amount * 0.025},
                                  {QStringLiteral("amount"), amount * 1.05}});
    }
    return lines;
}

double totalOf(const QJsonArray &lines)
{
    double total = 0;
    for (const QJsonValue &line : lines)
        total += line.toObject().value(QStringLiteral("amount")).toDouble();
    return total;
}

struct Client
{
    QNetworkAccessManager network;
    QString base;
    QByteArray token;

    // Sends one request and waits for its answer; returns the status and fills `body`.
    int send(const QByteArray &method, const QString &path, const QByteArray &payload,
             QByteArray *body = nullptr)
    {
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, payload));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (body)
            *body = reply->readAll();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Signs in as the demo owner and keeps the token for the requests that follow.
    void signInAsOwner()
    {
        QByteArray answer;
        send("POST", QStringLiteral("/auth/login"),
             QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                                        {QStringLiteral("password"), kPassword}})
                 .toJson(QJsonDocument::Compact),
             &answer);
        token =
            QJsonDocument::fromJson(answer).object().value(QStringLiteral("accessToken")).toString().toUtf8();
    }
};

// The machine's load over the last minute (the first figure of /proc/loadavg, as uptime shows it), said
// beside each figure: the machine may be shared.
double loadNow()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readLine().split(' ').value(0).toDouble();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5))];
}

QJsonObject percentiles(const std::vector<double> &times)
{
    return QJsonObject {{QStringLiteral("p50"), percentile(times, 0.5)},
                        {QStringLiteral("p95"), percentile(times, 0.95)},
                        {QStringLiteral("p99"), percentile(times, 0.99)}};
}

// Times `runs` requests of one kind (the path may change per run); stops the bench on an unexpected status.
std::vector<double> timeRequests(Client &client, const char *what, int runs,
                                 const std::function<QString(int)> &path, QByteArray *last = nullptr)
{
    std::vector<double> times;
    QByteArray answer;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const int status = client.send("GET", path(run), {}, &answer);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (status != 200)
            qFatal("%s failed: %d", what, status);
    }
    if (last)
        *last = answer;
    return times;
}

// The service on a thread of its own, as it runs beside its clients.
class ServiceThread : public QThread
{
public:
    ServiceThread(QString path, SeedOptions options, ServiceLimits limits = {})
        : m_path(std::move(path))
        , m_options(std::move(options))
        , m_limits(std::move(limits))
    {
        start();
        m_ready.acquire();
    }
    ~ServiceThread() override
    {
        quit();
        wait();
    }
    QString baseUrl() const { return m_baseUrl; }

protected:
    void run() override
    {
        LocalService service(m_path, m_options, m_limits);
        service.start();
        m_baseUrl = service.baseUrl();
        m_ready.release();
        exec();
    }

private:
    QString m_path;
    SeedOptions m_options;
    ServiceLimits m_limits;
    QString m_baseUrl;
    QSemaphore m_ready;
};

// 20 clients at once, each sending `perClient` requests one after another: of every ten, three creates, two
// lists of the month, a dashboard, a search, the reminders, a next number and one invoice read back.
QJsonObject mixedLoad(const QString &base, const QByteArray &token, const QString &partyId,
                      const QString &listPath, const QString &dashboardPath, int perClient)
{
    constexpr int kClients = 20;
    struct Runner
    {
        QNetworkAccessManager network;
        int sent = 0;
        QString lastId;
    };
    std::vector<std::unique_ptr<Runner>> runners;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(kClients) * perClient);
    std::vector<std::vector<double>> byKind(10); // the same, by kind of request
    int running = kClients;
    int failures = 0;
    QEventLoop loop;
    const QByteArray createBody = QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                                             {QStringLiteral("partyId"), partyId},
                                                             {QStringLiteral("lines"), linesOf(1)}})
                                      .toJson(QJsonDocument::Compact);
    std::function<void(Runner *)> next = [&](Runner *runner) {
        if (runner->sent == perClient) {
            if (--running == 0)
                loop.quit();
            return;
        }
        const int kind = runner->sent++ % 10;
        QString path;
        QByteArray method = "GET";
        if (kind < 3) {
            method = "POST";
            path = QStringLiteral("/invoices");
        } else if (kind < 5) {
            path = listPath;
        } else if (kind == 5) {
            path = dashboardPath;
        } else if (kind == 6) {
            path = QStringLiteral("/search?q=sharma");
        } else if (kind == 7) {
            path = QStringLiteral("/reminders/payments");
        } else if (kind == 8) {
            path = QStringLiteral("/invoices/next-number?type=sale");
        } else {
            path = QStringLiteral("/invoices/") + runner->lastId;
        }
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token);
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply *reply =
            runner->network.sendCustomRequest(request, method, method == "POST" ? createBody : QByteArray());
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, runner, reply, timer, kind] {
            times.push_back(timer->nsecsElapsed() / 1e6);
            byKind[kind].push_back(times.back());
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status / 100 != 2)
                ++failures;
            if (kind < 3)
                runner->lastId =
                    QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("id")).toString();
            reply->deleteLater();
            next(runner);
        });
    };
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kClients; ++i) {
        runners.push_back(std::make_unique<Runner>());
        next(runners.back().get());
    }
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    QJsonObject result = percentiles(times);
    result.insert(QStringLiteral("clients"), kClients);
    result.insert(QStringLiteral("requests"), static_cast<double>(times.size()));
    result.insert(QStringLiteral("failures"), failures);
    result.insert(QStringLiteral("perSecond"), times.size() / seconds);
    const char *kinds[] = {"create", "list", "dashboard", "search", "reminders", "nextNumber", "read"};
    const int firstOf[] = {0, 3, 5, 6, 7, 8, 9};
    QJsonObject kindTimes;
    for (int k = 0; k < 7; ++k) {
        std::vector<double> all;
        for (int kind = firstOf[k]; kind < (k + 1 < 7 ? firstOf[k + 1] : 10); ++kind)
            all.insert(all.end(), byKind[kind].begin(), byKind[kind].end());
        if (!all.empty())
            kindTimes.insert(QLatin1String(kinds[k]), percentiles(all));
    }
    result.insert(QStringLiteral("byKind"), kindTimes);
    return result;
}

// The service's resident memory, from /proc (kB): now, and at its peak since the peak was last reset.
double residentKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// Makes the peak resident memory start again from what is resident now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// `clients` clients at once, each running `rounds` statements one after another (the paths in turn), while
// another lists the items again and again: the statements' and the lists' times, and the lists' failures.
QJsonObject listsBesideStatements(const QString &base, const QByteArray &token, const QStringList &paths,
                                  int clients, int rounds)
{
    struct Runner
    {
        QNetworkAccessManager network;
        int sent = 0;
    };
    std::vector<std::unique_ptr<Runner>> runners;
    std::vector<double> statements, lists;
    int running = clients;
    int failures = 0;
    QEventLoop loop;
    const auto requestFor = [&](const QString &at) {
        QNetworkRequest request(QUrl(base + at));
        request.setRawHeader("Authorization", "Bearer " + token);
        return request;
    };
    const auto send = [&](QNetworkAccessManager &network, const QString &path, std::vector<double> &times,
                          std::function<void()> then) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply *reply = network.get(requestFor(path));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, timer, then = std::move(then)] {
            times.push_back(timer->nsecsElapsed() / 1e6);
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                ++failures;
            reply->deleteLater();
            then();
        });
    };
    std::function<void(Runner *, int)> next = [&](Runner *runner, int first) {
        if (runner->sent == rounds) {
            if (--running == 0)
                loop.quit();
            return;
        }
        const QString path = paths[(first + runner->sent++) % paths.size()];
        send(runner->network, path, statements, [&, runner, first] { next(runner, first); });
    };
    QNetworkAccessManager listing;
    bool listBusy = false; // a list on its way
    std::function<void()> list = [&] {
        listBusy = running > 0;
        if (listBusy)
            send(listing, QStringLiteral("/items"), lists, list);
    };
    for (int i = 0; i < clients; ++i) {
        runners.push_back(std::make_unique<Runner>());
        next(runners.back().get(), i);
    }
    list();
    loop.exec();
    // The last list still on its way is waited for, so that nothing is left running.
    while (listBusy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QJsonObject result {{QStringLiteral("statements"), percentiles(statements)},
                        {QStringLiteral("lists"), percentiles(lists)},
                        {QStringLiteral("listed"), static_cast<double>(lists.size())},
                        {QStringLiteral("failures"), failures}};
    return result;
}

// The statements of the books over the financial year that ends with the invoices (`yearStart` on): each
// one's p50 and p99 alone; the items listed while 8 clients run statements; the service's peak resident
// memory while 8 clients run Day Books, beside what it held before.
QJsonObject statementFigures(Client &client, const QDate &yearStart)
{
    const QString period = QStringLiteral("?from=") + yearStart.toString(Qt::ISODate) + QStringLiteral("&to=")
        + yearStart.addYears(1).addDays(-1).toString(Qt::ISODate);
    const QStringList ids {QStringLiteral("profit-loss"), QStringLiteral("balance-sheet"),
                           QStringLiteral("trial-balance"), QStringLiteral("day-book")};
    QStringList paths;
    QJsonObject result;
    for (const QString &id : ids) {
        const QString path = QStringLiteral("/reports/") + id + period;
        paths.append(path);
        QByteArray answer;
        const std::vector<double> times = timeRequests(
            client, "statement", 20, [&](int) { return path; }, &answer);
        QJsonObject figures = percentiles(times);
        figures.insert(
            QStringLiteral("rows"),
            static_cast<double>(
                QJsonDocument::fromJson(answer).object().value(QStringLiteral("rows")).toArray().size()));
        result.insert(id, figures);
    }
    result.insert(QStringLiteral("period"), period);
    result.insert(QStringLiteral("beside"), listsBesideStatements(client.base, client.token, paths, 8, 4));
    const double before = residentKb("VmRSS:");
    resetPeakResident();
    QJsonObject dayBooks = listsBesideStatements(client.base, client.token, {paths.last()}, 8, 3);
    dayBooks.insert(QStringLiteral("beforeMb"), before / 1024);
    dayBooks.insert(QStringLiteral("peakMb"), residentKb("VmHWM:") / 1024);
    result.insert(QStringLiteral("dayBooks"), dayBooks);
    return result;
}

// A backup of a company with `parties` parties, written straight as JSON text.
QByteArray backupWithParties(int parties)
{
    QByteArray body = QByteArrayLiteral(
        "{\"backup\":{\"format\":\"orvane-backup\",\"version\":1,\"createdAt\":\"2026-01-01T00:00:00Z\","
        "\"firm\":{\"id\":\"bench-firm\",\"name\":\"Bench Traders\",\"stateCode\":\"27\",\"settings\":{}},"
        "\"tables\":{\"parties\":[");
    body.reserve(parties * 200 + 512);
    for (int i = 0; i < parties; ++i) {
        if (i > 0)
            body += ',';
        body += "{\"id\":\"bp" + QByteArray::number(i) + "\",\"name\":\"Bench Party " + QByteArray::number(i)
            + "\",\"phone\":\"9" + QByteArray::number(100000000 + i)
            + "\",\"gstType\":\"unregistered\",\"city\":\"Pune\",\"openingBalance\":0,"
              "\"openingBalanceDate\":\"2026-01-01\",\"balance\":0,\"loyaltyPoints\":0}";
    }
    body += "]}}}";
    return body;
}

// The items of an import of `parties` parties, written straight as JSON text.
QByteArray importOfParties(int parties)
{
    QByteArray body = QByteArrayLiteral("{\"parties\":[");
    body.reserve(parties * 80 + 64);
    for (int i = 0; i < parties; ++i) {
        if (i > 0)
            body += ',';
        body += "{\"name\":\"Imported Party " + QByteArray::number(i) + "\",\"phone\":\"8"
            + QByteArray::number(100000000 + i) + "\",\"city\":\"Nashik\"}";
    }
    body += "]}";
    return body;
}

// While one client does long work (`method` on `path` with `body`, answered with `expected`), another lists
// the items and a third posts till bills, each again and again until the work is answered: the p50, p95 and
// p99 of each, how many were answered and failed, and how long the work took. With no `method`, the same
// clients for `quietMs` without any long work, as the peer of a line with it.
QJsonObject duringLongWork(const QString &base, const QByteArray &token, const QByteArray &method,
                           const QString &path, const QByteArray &body, int expected, int quietMs = 0)
{
    QNetworkAccessManager working;
    QNetworkAccessManager reading;
    QNetworkAccessManager billing;
    QNetworkAccessManager signing;
    const auto requestFor = [&](const QString &at) {
        QNetworkRequest request(QUrl(base + at));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token);
        return request;
    };
    const QByteArray bill =
        QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                   {QStringLiteral("isCash"), true},
                                   {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                   {QStringLiteral("lines"), linesOf(2)}})
            .toJson(QJsonDocument::Compact);
    QEventLoop loop;
    bool done = false;
    int status = 0;
    int running = 3;
    QElapsedTimer workTimer;
    workTimer.start();
    QNetworkReply *work = nullptr;
    if (method.isEmpty()) {
        QTimer::singleShot(quietMs, &loop, [&] {
            done = true;
            status = expected;
        });
    } else {
        work = working.sendCustomRequest(requestFor(path), method, body);
        QObject::connect(work, &QNetworkReply::finished, &loop, [&] {
            done = true;
            status = work->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        });
    }
    struct Series
    {
        std::vector<double> times;
        int failures = 0;
    };
    Series reads, bills, signIns;
    const QByteArray signIn =
        QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                                   {QStringLiteral("password"), kPassword}})
            .toJson(QJsonDocument::Compact);
    // Sends one request after another on `network` until the work is answered: `send` sends the next.
    using Send = std::function<QNetworkReply *(QNetworkAccessManager *)>;
    std::function<void(QNetworkAccessManager *, Series *, Send)> next = [&](QNetworkAccessManager *network,
                                                                            Series *series, Send send) {
        if (done) {
            if (--running == 0)
                loop.quit();
            return;
        }
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply *reply = send(network);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, network, series, send, reply, timer] {
            series->times.push_back(timer->nsecsElapsed() / 1e6);
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 != 2)
                ++series->failures;
            reply->deleteLater();
            next(network, series, send);
        });
    };
    next(&reading, &reads,
         [&](QNetworkAccessManager *network) { return network->get(requestFor(QStringLiteral("/items"))); });
    next(&billing, &bills, [&](QNetworkAccessManager *network) {
        return network->post(requestFor(QStringLiteral("/invoices")), bill);
    });
    next(&signing, &signIns, [&](QNetworkAccessManager *network) {
        return network->post(requestFor(QStringLiteral("/auth/login")), signIn);
    });
    loop.exec();
    const double seconds = workTimer.nsecsElapsed() / 1e9;
    delete work;
    if (status != expected)
        qFatal("%s %s failed: %d", method.constData(), qPrintable(path), status);
    const auto summary = [](Series &series) {
        if (series.times.empty())
            series.times.push_back(0);
        QJsonObject result = percentiles(series.times);
        result.insert(QStringLiteral("count"), static_cast<double>(series.times.size()));
        result.insert(QStringLiteral("failures"), series.failures);
        result.insert(QStringLiteral("max"), *std::max_element(series.times.begin(), series.times.end()));
        return result;
    };
    return QJsonObject {{QStringLiteral("seconds"), seconds},
                        {QStringLiteral("load"), loadNow()},
                        {QStringLiteral("list"), summary(reads)},
                        {QStringLiteral("bill"), summary(bills)},
                        {QStringLiteral("signIn"), summary(signIns)}};
}

void fill(const QString &path, int count)
{
    Store store(path);
    const auto owner = Logins(store).userByEmail(QStringLiteral("owner@demo.local"));
    const QString firmId = Firms(store).firmsOf(owner->id).first().firmId;
    const QList<QJsonObject> parties = store.records(firmId, QStringLiteral("parties"));
    store.begin();
    for (int i = 0; i < count; ++i) {
        const QJsonObject &party = parties[i % parties.size()];
        const QJsonArray lines = linesOf(i);
        const double total = totalOf(lines);
        const double received = i % 3 == 0 ? 0 : total;
        const bool purchase = i % 10 == 9;
        store.insertRecord(
            firmId, QStringLiteral("invoices"),
            QJsonObject {
                {QStringLiteral("id"), Store::newId()},
                {QStringLiteral("type"), purchase ? QStringLiteral("purchase") : QStringLiteral("sale")},
                {QStringLiteral("number"),
                 QString((purchase ? QStringLiteral("P-") : QStringLiteral("INV-"))
                         + QString::number(i + 1))},
                {QStringLiteral("invoiceDate"), dateOf(i).toString(Qt::ISODate)},
                {QStringLiteral("isCash"), false},
                {QStringLiteral("partyId"), party.value(QStringLiteral("id"))},
                {QStringLiteral("partyName"), party.value(QStringLiteral("name"))},
                {QStringLiteral("total"), total},
                {QStringLiteral("received"), received},
                {QStringLiteral("balance"), total - received},
                {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                {QStringLiteral("subtotal"), total / 1.05},
                {QStringLiteral("roundOff"), 0},
                {QStringLiteral("lines"), lines},
                {QStringLiteral("createdBy"), owner->id},
                {QStringLiteral("createdAt"), QStringLiteral("2024-01-01T00:00:00Z")}});
    }
    store.commit();
}

QJsonObject measure(const QString &dir, int count)
{
    const QString path = QDir(dir).filePath(QStringLiteral("service-%1.sqlite").arg(count));
    SeedOptions options;
    options.demoPassword = kPassword;
    options.masterPassword = kPassword;
    {
        LocalService seeding(path, options);
        seeding.start();
    }
    fill(path, count);
    ServiceThread service(path, options);

    Client client;
    client.base = service.baseUrl();
    client.signInAsOwner();
    QByteArray parties;
    client.send("GET", QStringLiteral("/parties"), {}, &parties);
    const QString partyId =
        QJsonDocument::fromJson(parties).array().first().toObject().value(QStringLiteral("id")).toString();

    // ORVANE_BENCH_TRANSACTIONS_ONLY set: the first party's list of all its transactions alone, to compare
    // two builds of it in turns.
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_TRANSACTIONS_ONLY")) {
        QByteArray answer;
        const std::vector<double> times = timeRequests(
            client, "party transactions", 60,
            [&](int) -> QString {
                return QStringLiteral("/parties/") + partyId + QStringLiteral("/transactions");
            },
            &answer);
        return QJsonObject {
            {QStringLiteral("invoices"), count},
            {QStringLiteral("database"), path},
            {QStringLiteral("rows"), static_cast<double>(QJsonDocument::fromJson(answer).array().size())},
            {QStringLiteral("bytes"), static_cast<double>(answer.size())},
            {QStringLiteral("partyId"), partyId},
            {QStringLiteral("load"), loadNow()},
            {QStringLiteral("firstTimes"), QJsonArray {times[0], times[1], times[2], times[3]}},
            {QStringLiteral("partyTransactions"), percentiles(times)}};
    }

    // ORVANE_BENCH_WRITES_ONLY set: the next number and creating an invoice alone (run this program
    // directly), to profile or compare two builds of them.
    if (qEnvironmentVariableIsSet("ORVANE_BENCH_WRITES_ONLY")) {
        const std::vector<double> numbers = timeRequests(client, "next number", 200, [](int) {
            return QStringLiteral("/invoices/next-number?type=sale");
        });
        std::vector<double> creates;
        for (int run = 0; run < 300; ++run) {
            const QJsonArray lines = linesOf(run);
            const QByteArray body =
                QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                           {QStringLiteral("partyId"), partyId},
                                           {QStringLiteral("lines"), lines}})
                    .toJson(QJsonDocument::Compact);
            QElapsedTimer timer;
            timer.start();
            if (client.send("POST", QStringLiteral("/invoices"), body) != 201)
                qFatal("creating failed");
            creates.push_back(timer.nsecsElapsed() / 1e6);
        }
        return QJsonObject {{QStringLiteral("invoices"), count},
                            {QStringLiteral("load"), loadNow()},
                            {QStringLiteral("create"), percentiles(creates)},
                            {QStringLiteral("nextNumber"), percentiles(numbers)}};
    }

    // One month full of invoices: the month before the last invoice's (the only month with 100 invoices).
    const QDate last = dateOf(count - 1);
    const QDate month = count >= 10000 ? last.addMonths(-1) : last;
    const QString from = QDate(month.year(), month.month(), 1).toString(Qt::ISODate);
    const QString to = QDate(month.year(), month.month(), month.daysInMonth()).toString(Qt::ISODate);
    const QString listPath = QStringLiteral("/invoices?type=sale&from=") + from + QStringLiteral("&to=") + to;

    // Reads first, so that the peer reads the same rows.
    QByteArray reply;
    const std::vector<double> lists = timeRequests(
        client, "listing", 60, [&](int) { return listPath; }, &reply);
    const qsizetype rows = QJsonDocument::fromJson(reply).array().size();
    const QString dashboardPath = QStringLiteral("/dashboard?from=") + from + QStringLiteral("&to=") + to;
    const std::vector<double> dashboards =
        timeRequests(client, "dashboard", 60, [&](int) { return dashboardPath; });
    // A party's name, and a number in the middle of the year's invoices.
    const QStringList searches {QStringLiteral("sharma"),
                                QStringLiteral("INV-") + QString::number(count / 2)};
    const std::vector<double> finds = timeRequests(client, "search", 60, [&](int run) -> QString {
        return QStringLiteral("/search?q=") + searches[run % searches.size()];
    });
    const std::vector<double> reminders = timeRequests(
        client, "reminders", 60, [](int) { return QStringLiteral("/reminders/payments"); }, &reply);
    const qsizetype reminded = QJsonDocument::fromJson(reply).array().size();
    const std::vector<double> numbers = timeRequests(
        client, "next number", 200, [](int) { return QStringLiteral("/invoices/next-number?type=sale"); });
    // The first party's statement over the financial year of the last invoice (its documents before the year
    // make the opening balance), and the party's own list of all its transactions.
    const QDate yearStart(last.month() >= 4 ? last.year() : last.year() - 1, 4, 1);
    const QString statementPath = QStringLiteral("/reports/party-statement?partyId=") + partyId
        + QStringLiteral("&from=") + yearStart.toString(Qt::ISODate) + QStringLiteral("&to=")
        + yearStart.addYears(1).addDays(-1).toString(Qt::ISODate);
    const std::vector<double> statements = timeRequests(
        client, "party statement", 60, [&](int) { return statementPath; }, &reply);
    const qsizetype statementRows =
        QJsonDocument::fromJson(reply).object().value(QStringLiteral("rows")).toArray().size();
    const std::vector<double> partyTransactions =
        timeRequests(client, "party transactions", 60, [&](int) -> QString {
            return QStringLiteral("/parties/") + partyId + QStringLiteral("/transactions");
        });

    std::vector<double> creates;
    const int createRuns = qEnvironmentVariableIntValue("ORVANE_BENCH_CREATES");
    for (int run = 0; run < (createRuns > 0 ? createRuns : 300); ++run) {
        const QJsonArray lines = linesOf(run);
        const QByteArray body =
            QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                       {QStringLiteral("partyId"), partyId},
                                       {QStringLiteral("total"), totalOf(lines)},
                                       {QStringLiteral("received"), totalOf(lines)},
                                       {QStringLiteral("subtotal"), totalOf(lines) / 1.05},
                                       {QStringLiteral("lines"), lines}})
                .toJson(QJsonDocument::Compact);
        QElapsedTimer timer;
        timer.start();
        const int status = client.send("POST", QStringLiteral("/invoices"), body);
        creates.push_back(timer.nsecsElapsed() / 1e6);
        if (status != 201)
            qFatal("creating failed: %d", status);
    }
    QJsonObject result {{QStringLiteral("invoices"), count},
                        {QStringLiteral("load"), loadNow()},
                        {QStringLiteral("database"), path},
                        {QStringLiteral("from"), from},
                        {QStringLiteral("to"), to},
                        {QStringLiteral("searches"), QJsonArray::fromStringList(searches)},
                        {QStringLiteral("monthRows"), static_cast<double>(rows)},
                        {QStringLiteral("remindedParties"), static_cast<double>(reminded)},
                        {QStringLiteral("create"), percentiles(creates)},
                        {QStringLiteral("nextNumber"), percentiles(numbers)},
                        {QStringLiteral("list"), percentiles(lists)},
                        {QStringLiteral("dashboard"), percentiles(dashboards)},
                        {QStringLiteral("search"), percentiles(finds)},
                        {QStringLiteral("reminders"), percentiles(reminders)},
                        {QStringLiteral("statementRows"), static_cast<double>(statementRows)},
                        {QStringLiteral("statement"), percentiles(statements)},
                        {QStringLiteral("partyTransactions"), percentiles(partyTransactions)}};
    // ORVANE_BENCH_SIGN_INS_ONLY set: at 10,000 invoices only the idle sign-ins and those beside the import,
    // to compare two builds of them in turns.
    const bool signInsOnly = qEnvironmentVariableIsSet("ORVANE_BENCH_SIGN_INS_ONLY");
    if (count == 100000 && !signInsOnly)
        result.insert(QStringLiteral("books"), statementFigures(client, yearStart));
    if (count == 10000 && !signInsOnly) {
        const int perClient = qEnvironmentVariableIntValue("ORVANE_BENCH_MIXED_PER_CLIENT");
        result.insert(QStringLiteral("mixed"),
                      mixedLoad(client.base, client.token, partyId, listPath, dashboardPath,
                                perClient > 0 ? perClient : 5000));
        if (qEnvironmentVariableIsSet("ORVANE_BENCH_MIXED_ONLY"))
            return result;
        const int parties = qEnvironmentVariableIntValue("ORVANE_BENCH_RESTORE_PARTIES");
        QJsonObject restore =
            duringLongWork(client.base, client.token, "POST", QStringLiteral("/firms/restore"),
                           backupWithParties(parties > 0 ? parties : 400000), 201);
        restore.insert(QStringLiteral("parties"), parties > 0 ? parties : 400000);
        result.insert(QStringLiteral("duringRestore"), restore);
    }
    if ((count == 10000 || count == 100000) && !signInsOnly) {
        result.insert(QStringLiteral("duringBackup"),
                      duringLongWork(client.base, client.token, "GET", QStringLiteral("/backup"), {}, 200));
        result.insert(QStringLiteral("duringManualBackup"),
                      duringLongWork(client.base, client.token, "POST", QStringLiteral("/backups"), {}, 201));
    }
    if (count == 10000) {
        // The password check alone, as each sign-in does it once, beside the sign-ins during an import.
        const QString digest = hashPassword(kPassword);
        std::vector<double> checks;
        for (int run = 0; run < 20; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (!verifyPassword(kPassword, digest))
                qFatal("The password check failed.");
            checks.push_back(timer.nsecsElapsed() / 1e6);
        }
        result.insert(QStringLiteral("passwordCheck"), percentiles(checks));
        // Sign-ins one after another with nothing else running, in this run, as the peer of those made
        // during the import: on a loaded machine the idle ones are slow too.
        const QByteArray signIn =
            QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                                       {QStringLiteral("password"), kPassword}})
                .toJson(QJsonDocument::Compact);
        std::vector<double> idleSignIns;
        for (int run = 0; run < 100; ++run) {
            QElapsedTimer timer;
            timer.start();
            if (client.send("POST", QStringLiteral("/auth/login"), signIn) != 200)
                qFatal("An idle sign-in failed.");
            idleSignIns.push_back(timer.nsecsElapsed() / 1e6);
        }
        QJsonObject idle = percentiles(idleSignIns);
        idle.insert(QStringLiteral("load"), loadNow());
        const int parties = qEnvironmentVariableIntValue("ORVANE_BENCH_IMPORT_PARTIES");
        QJsonObject import =
            duringLongWork(client.base, client.token, "POST", QStringLiteral("/parties/import"),
                           importOfParties(parties > 0 ? parties : 100000), 200);
        import.insert(QStringLiteral("parties"), parties > 0 ? parties : 100000);
        import.insert(QStringLiteral("idleSignIn"), idle);
        // The same clients for as long without the import: what the import itself adds to the sign-ins.
        const QJsonObject beside =
            duringLongWork(client.base, client.token, {}, {}, {}, 200,
                           static_cast<int>(import.value(QStringLiteral("seconds")).toDouble() * 1000));
        import.insert(QStringLiteral("besideSignIn"), beside.value(QStringLiteral("signIn")));
        import.insert(QStringLiteral("besideLoad"), beside.value(QStringLiteral("load")));
        result.insert(QStringLiteral("duringImport"), import);
    }
    return result;
}

} // namespace

// --- Another firm's till beside long work
// A till of another firm posting a cash bill every 50 ms, each on its own schedule whether or not the ones
// before it were answered (a bill that waits for the one before it would hide a stall behind one slow bill):
// each bill's time runs from when it was due to its answer.
class TillBeside
{
public:
    TillBeside(const QString &base, const QByteArray &token)
    {
        m_request = QNetworkRequest(QUrl(base + QStringLiteral("/invoices")));
        m_request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        m_request.setRawHeader("Authorization", "Bearer " + token);
        m_bill = QJsonDocument(
                     QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                  {QStringLiteral("isCash"), true},
                                  {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                  {QStringLiteral("lines"),
                                   QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Tea")},
                                                            {QStringLiteral("quantity"), 2},
                                                            {QStringLiteral("price"), 15},
                                                            {QStringLiteral("gstRate"), 5}}}}})
                     .toJson(QJsonDocument::Compact);
        m_timer.setInterval(50);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { send(); });
    }
    void start()
    {
        m_times.clear();
        m_failures = 0;
        m_clock.start();
        m_timer.start();
    }
    // Stops billing, waits for the bills under way and sums them up.
    QJsonObject stop()
    {
        m_timer.stop();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_outstanding == 0)
                loop.quit();
        });
        poll.start(10);
        if (m_outstanding > 0)
            loop.exec();
        std::vector<double> times = m_times;
        if (times.empty())
            times.push_back(0);
        QJsonObject result = percentiles(times);
        result.insert(QStringLiteral("count"), static_cast<double>(m_times.size()));
        result.insert(QStringLiteral("failures"), m_failures);
        result.insert(QStringLiteral("max"), *std::max_element(times.begin(), times.end()));
        return result;
    }

private:
    void send()
    {
        const qint64 due = m_clock.nsecsElapsed();
        ++m_outstanding;
        QNetworkReply *reply = m_network.post(m_request, m_bill);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, due] {
            m_times.push_back((m_clock.nsecsElapsed() - due) / 1e6);
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                ++m_failures;
            --m_outstanding;
            reply->deleteLater();
        });
    }

    QNetworkAccessManager m_network;
    QNetworkRequest m_request;
    QByteArray m_bill;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<double> m_times;
    int m_failures = 0;
    int m_outstanding = 0;
};

// Runs the event loop until `done` says so, looking every 20 ms.
void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    if (!done())
        loop.exec();
}

// A backup of `parties` parties and one cash sale written last, whose total is what its line comes to
// (`valid`) or not: refused only once everything before it was read.
QByteArray backupEndingInASale(int parties, bool valid)
{
    QByteArray body = backupWithParties(parties);
    body.chop(4); // "]}}}": the parties' list, the tables, the backup and the body end
    body += QByteArrayLiteral(
                "],\"invoices\":[{\"id\":\"bench-sale\",\"type\":\"sale\",\"number\":\"1\","
                "\"invoiceDate\":\"2026-01-02\",\"isCash\":true,\"paymentMode\":\"cash\","
                "\"lines\":[{\"name\":\"Tea\",\"quantity\":2,\"price\":15,\"gstRate\":0,"
                "\"taxableValue\":30,\"amount\":30}],\"subtotal\":30,\"taxableAmount\":30,\"total\":")
        + (valid ? QByteArrayLiteral("30") : QByteArrayLiteral("45"))
        + QByteArrayLiteral(",\"received\":30,\"balance\":0}]}}}");
    return body;
}

// The count a query gives from the database at `path`, on a connection of its own; -1 when it cannot be read.
int countIn(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("bench-count-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

const QString kCutRecords =
    QStringLiteral("SELECT COUNT(*) FROM records WHERE firm_id NOT IN (SELECT id FROM firms)");
const QString kCutMarks =
    QStringLiteral("SELECT COUNT(*) FROM meta WHERE key LIKE 'restoring-firm%' AND length(value) > 0");

// The database as a stop leaves it during a restore: copied once the restore has stored this many records.
struct CutCopy
{
    QString path;
    std::atomic<int> at {0}; // records stored when it is copied; 0 copies none
    std::atomic<bool> taken {false};
};

// Another firm's till (TillBeside) while the demo firm, holding `invoices` invoices, does long work: reads
// its whole backup, restores a large valid backup and one refused at its end, imports 100,000 parties, and
// imports 100,000 more that its sender gives up on once ~63,000 are stored, which is then taken back. Also
// the same till with nothing else running.
QJsonObject measureStalls(const QString &dir, int invoices, CutCopy &cutCopy)
{
    const QString path = QDir(dir).filePath(QStringLiteral("stalls.sqlite"));
    SeedOptions options;
    options.demoPassword = kPassword;
    options.masterPassword = kPassword;
    {
        LocalService seeding(path, options);
        seeding.start();
    }
    fill(path, invoices);
    std::atomic<bool> takenBack {false};
    ServiceLimits limits;
    limits.longWorkFailed = [&takenBack](const QJsonObject &) {
        takenBack = true;
    };
    limits.longWorkPartDone = [&cutCopy, path] {
        if (cutCopy.at.load() == 0 || cutCopy.taken.load() || countIn(path, kCutRecords) < cutCopy.at.load())
            return;
        QFile::remove(cutCopy.path);
        countIn(path, QStringLiteral("VACUUM INTO '%1'").arg(cutCopy.path));
        cutCopy.taken = true;
    };
    ServiceThread service(path, options, limits);
    Client owner;
    owner.base = service.baseUrl();
    owner.signInAsOwner();
    Client other;
    other.base = service.baseUrl();
    QByteArray answer;
    other.send("POST", QStringLiteral("/auth/register"),
               QJsonDocument(QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Corner Tea Stall")},
                                          {QStringLiteral("stateCode"), QStringLiteral("27")},
                                          {QStringLiteral("fullName"), QStringLiteral("Till Owner")},
                                          {QStringLiteral("email"), QStringLiteral("till@stall.example")},
                                          {QStringLiteral("password"), kPassword}})
                   .toJson(QJsonDocument::Compact),
               &answer);
    other.token =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("accessToken")).toString().toUtf8();
    if (other.token.isEmpty())
        qFatal("Registering the other firm failed: %s", answer.constData());
    TillBeside till(service.baseUrl(), other.token);

    QJsonObject result {{QStringLiteral("invoices"), invoices}};
    // `work` sent by the owner, answered with `expected`, with the till billing until it is answered; its
    // answer.
    const auto beside = [&](const char *name, const QByteArray &method, const QString &at,
                            const QByteArray &body, int expected) {
        QNetworkRequest request(QUrl(owner.base + at));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + owner.token);
        QElapsedTimer timer;
        timer.start();
        till.start();
        std::unique_ptr<QNetworkReply> work(owner.network.sendCustomRequest(request, method, body));
        waitUntil([&] { return work->isFinished(); });
        QJsonObject bills = till.stop();
        const int status = work->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != expected)
            qFatal("%s: %d where %d was expected: %s", name, status, expected, work->readAll().constData());
        bills.insert(QStringLiteral("seconds"), timer.nsecsElapsed() / 1e9);
        bills.insert(QStringLiteral("load"), loadNow());
        result.insert(QLatin1String(name), bills);
        return QJsonDocument::fromJson(work->readAll()).object();
    };

    // The till alone, for a baseline.
    till.start();
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    QJsonObject alone = till.stop();
    alone.insert(QStringLiteral("load"), loadNow());
    result.insert(QStringLiteral("idle"), alone);

    beside("backup", "GET", QStringLiteral("/backup"), {}, 200);
    // Reads of the books sent again and again, each once the one before it is answered (the whole backup a
    // second after), for 20 seconds and at least once.
    const auto besideReads = [&](const char *name, const QString &at, int pauseMs) {
        QNetworkRequest request(QUrl(owner.base + at));
        request.setRawHeader("Authorization", "Bearer " + owner.token);
        QElapsedTimer timer;
        timer.start();
        std::vector<double> reads;
        till.start();
        while (reads.empty() || timer.elapsed() < 20000) {
            QElapsedTimer one;
            one.start();
            std::unique_ptr<QNetworkReply> read(owner.network.get(request));
            waitUntil([&] { return read->isFinished(); });
            if (read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                qFatal("%s: %s", name, read->readAll().constData());
            reads.push_back(one.nsecsElapsed() / 1e6);
            if (pauseMs > 0) {
                QEventLoop pause;
                QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
                pause.exec();
            }
        }
        QJsonObject bills = till.stop();
        bills.insert(QStringLiteral("seconds"), timer.nsecsElapsed() / 1e9);
        bills.insert(QStringLiteral("load"), loadNow());
        bills.insert(QStringLiteral("reads"), static_cast<double>(reads.size()));
        bills.insert(QStringLiteral("readMax"), *std::max_element(reads.begin(), reads.end()));
        result.insert(QLatin1String(name), bills);
    };
    besideReads("verify", QStringLiteral("/utilities/verify"), 0);
    besideReads("cashInHand", QStringLiteral("/cash-in-hand"), 0);
    besideReads("cheques", QStringLiteral("/cheques"), 0);
    besideReads("gstr9", QStringLiteral("/tax-statements/gstr9?year=2025-26"), 0);
    besideReads("backups", QStringLiteral("/backup"), 1000);
    const int restored = qEnvironmentVariableIntValue("ORVANE_BENCH_STALL_RESTORE_PARTIES");
    const int restoreParties = restored > 0 ? restored : 160000;
    const QJsonObject restoredFirm = beside("restore", "POST", QStringLiteral("/firms/restore"),
                                            backupEndingInASale(restoreParties, true), 201);
    beside("refusedRestore", "POST", QStringLiteral("/firms/restore"),
           backupEndingInASale(restoreParties, false), 400);
    // The restore that a stop cuts short (measureCutStart), not timed: its database copied once three
    // quarters of it are stored.
    cutCopy.at = restoreParties * 3 / 4;
    if (owner.send("POST", QStringLiteral("/firms/restore"), backupEndingInASale(restoreParties, true)) != 201)
        qFatal("The restore to cut short failed.");
    cutCopy.at = 0;
    result.insert(QStringLiteral("restoreParties"), restoreParties);
    result.insert(QStringLiteral("restoreBytes"),
                  static_cast<double>(backupEndingInASale(restoreParties, true).size()));
    beside("import", "POST", QStringLiteral("/parties/import"), importOfParties(100000), 200);

    // 100,000 more, given up on by their sender at ~63,000: the till from then until the import is taken
    // back.
    QByteArray more = importOfParties(100000);
    more.replace("Imported Party ", "Second Party ");
    QNetworkRequest request(QUrl(owner.base + QStringLiteral("/parties/import")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + owner.token);
    std::unique_ptr<QNetworkReply> cut(owner.network.post(request, more));
    Client watcher;
    watcher.base = owner.base;
    watcher.token = owner.token;
    waitUntil([&] {
        QByteArray progress;
        watcher.send("GET", QStringLiteral("/imports/progress"), {}, &progress);
        return QJsonDocument::fromJson(progress).object().value(QStringLiteral("done")).toInt() >= 63000
            || cut->isFinished();
    });
    if (cut->isFinished())
        qFatal("The import ended before it could be cut.");
    QElapsedTimer timer;
    timer.start();
    till.start();
    takenBack = false; // the refused restore was long work that failed too
    cut->abort();
    waitUntil([&] { return takenBack.load(); });
    QJsonObject bills = till.stop();
    bills.insert(QStringLiteral("seconds"), timer.nsecsElapsed() / 1e9);
    bills.insert(QStringLiteral("load"), loadNow());
    result.insert(QStringLiteral("takeBack"), bills);

    // A bulk change of 20,000 items and of 100,000, and the deletion of the restored company.
    for (const int count : {20000, 100000}) {
        const QByteArray mark = "Bulk " + QByteArray::number(count) + " item ";
        QByteArray items = QByteArrayLiteral("{\"items\":[");
        for (int i = 0; i < count; ++i)
            items += (i > 0 ? "," : "") + QByteArray("{\"name\":\"") + mark + QByteArray::number(i)
                + "\",\"salePrice\":10,\"purchasePrice\":8}";
        items += "]}";
        QByteArray imported;
        if (owner.send("POST", QStringLiteral("/items/import"), items, &imported) != 200)
            qFatal("Importing the items failed: %s", imported.constData());
        QByteArray listed;
        owner.send("GET", QStringLiteral("/items"), {}, &listed);
        QByteArray change = QByteArrayLiteral("{\"items\":[");
        int changed = 0;
        for (const QJsonValue &item : QJsonDocument::fromJson(listed).array()) {
            if (!item[QStringLiteral("name")].toString().startsWith(QString::fromLatin1(mark)))
                continue;
            change += (changed++ > 0 ? "," : "") + QByteArray("{\"id\":\"")
                + item[QStringLiteral("id")].toString().toLatin1()
                + "\",\"salePrice\":12.5,\"purchasePrice\":9,\"gstRate\":5}";
        }
        change += "]}";
        if (changed != count)
            qFatal("%d items to change where %d were imported.", changed, count);
        const QByteArray name = count == 100000 ? "bulkChange" : "bulkChangeSmall";
        beside(name.constData(), "PATCH", QStringLiteral("/items/bulk"), change, 200);
        QJsonObject figures = result.value(QLatin1String(name)).toObject();
        figures.insert(QStringLiteral("items"), count);
        figures.insert(QStringLiteral("bytes"), static_cast<double>(change.size()));
        result.insert(QLatin1String(name), figures);
    }
    beside("deletion", "DELETE",
           QStringLiteral("/firms/") + restoredFirm.value(QStringLiteral("id")).toString(),
           QJsonDocument(QJsonObject {{QStringLiteral("name"), restoredFirm.value(QStringLiteral("name"))}})
               .toJson(QJsonDocument::Compact),
           200);
    QJsonObject deletion = result.value(QStringLiteral("deletion")).toObject();
    deletion.insert(QStringLiteral("records"), restoreParties + 1);
    result.insert(QStringLiteral("deletion"), deletion);
    return QJsonObject {{QStringLiteral("stalls"), result}};
}

// A start on the database a stop left during a restore (CutCopy): how long until the service listens, and
// another firm's till bill (TillBeside) while what the restore stored is taken away. Beside it, how long the
// next start on the same database, with nothing cut short, takes to listen.
QJsonObject measureCutStart(const QString &path)
{
    const int records = countIn(path, kCutRecords);
    if (records <= 0 || countIn(path, kCutMarks) != 1)
        qFatal("No restore was cut short in %s.", qPrintable(path));
    SeedOptions options;
    options.demoPassword = kPassword;
    options.masterPassword = kPassword;
    QElapsedTimer timer;
    timer.start();
    auto service = std::make_unique<ServiceThread>(path, options);
    const double listening = timer.nsecsElapsed() / 1e9;
    Client other;
    other.base = service->baseUrl();
    QByteArray answer;
    other.send("POST", QStringLiteral("/auth/login"),
               QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("till@stall.example")},
                                          {QStringLiteral("password"), kPassword}})
                   .toJson(QJsonDocument::Compact),
               &answer);
    other.token =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("accessToken")).toString().toUtf8();
    if (other.token.isEmpty())
        qFatal("Signing the other firm in failed: %s", answer.constData());
    QJsonObject bills;
    {
        TillBeside till(service->baseUrl(), other.token);
        till.start();
        waitUntil([&] { return countIn(path, kCutMarks) == 0; });
        bills = till.stop();
    }
    bills.insert(QStringLiteral("seconds"), timer.nsecsElapsed() / 1e9);
    service.reset();
    QElapsedTimer again;
    again.start();
    service = std::make_unique<ServiceThread>(path, options);
    bills.insert(QStringLiteral("listeningUncut"), again.nsecsElapsed() / 1e9);
    service.reset();
    bills.insert(QStringLiteral("listening"), listening);
    bills.insert(QStringLiteral("records"), records);
    bills.insert(QStringLiteral("left"), countIn(path, kCutRecords));
    bills.insert(QStringLiteral("load"), loadNow());
    return QJsonObject {{QStringLiteral("cutStart"), bills}};
}

// --- Import speed
// An import of `parties` parties as wide as the import screen's sample row (a GSTIN, an e-mail address, an
// address), posted by the owner of an otherwise idle service into a firm that already holds `held` parties
// (whose names the import reads first): how long it takes over HTTP. The database as it was before the
// import is kept for the Python peer of scripts/bench-service, which writes the same rows with their search
// text in one transaction.
QJsonObject measureImport(const QString &dir, int parties, int held)
{
    const QString path = QDir(dir).filePath(QStringLiteral("import.sqlite"));
    const QString before = QDir(dir).filePath(QStringLiteral("import-before.sqlite"));
    for (const QString &file : {path, before})
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
    SeedOptions options;
    options.demoPassword = kPassword;
    options.masterPassword = kPassword;
    {
        LocalService seeding(path, options);
        seeding.start();
    }
    if (held > 0) {
        Store store(path);
        const auto owner = Logins(store).userByEmail(QStringLiteral("owner@demo.local"));
        const QString firmId = Firms(store).firmsOf(owner->id).first().firmId;
        store.begin();
        for (int i = 0; i < held; ++i)
            store.insertRecord(
                firmId, QStringLiteral("parties"),
                QJsonObject {{QStringLiteral("id"), Store::newId()},
                             {QStringLiteral("name"), QStringLiteral("Held Party %1").arg(i)},
                             {QStringLiteral("createdAt"), QStringLiteral("2024-01-01T00:00:00Z")}});
        store.commit();
    }
    QFile::remove(before);
    QFile::copy(path, before);
    QByteArray body = QByteArrayLiteral("{\"parties\":[");
    body.reserve(parties * 240 + 64);
    for (int i = 0; i < parties; ++i) {
        if (i > 0)
            body += ',';
        const QByteArray n = QByteArray::number(i);
        body += "{\"name\":\"Sharma General Store " + n + "\",\"phone\":\"9"
            + QByteArray::number(876000000 + i) + "\",\"email\":\"accounts" + n
            + "@sharmastore.example\",\"gstin\":\"07AAGCS1234L1Z9\",\"stateCode\":\"07\","
              "\"billingAddress\":\"12 Main Bazaar, Chandni Chowk, Delhi\",\"openingBalance\":1500,"
              "\"balanceType\":\"receive\"}";
    }
    body += "]}";
    ServiceThread service(path, options);
    Client client;
    client.base = service.baseUrl();
    client.signInAsOwner();
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    const int status = client.send("POST", QStringLiteral("/parties/import"), body, &answer);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int created = QJsonDocument::fromJson(answer).object().value(QStringLiteral("created")).toInt();
    if (status != 200 || created != parties)
        qFatal("The import failed: %d, %d created", status, created);
    return QJsonObject {{QStringLiteral("import"),
                         QJsonObject {{QStringLiteral("parties"), parties},
                                      {QStringLiteral("held"), held},
                                      {QStringLiteral("load"), loadNow()},
                                      {QStringLiteral("bytes"), static_cast<double>(body.size())},
                                      {QStringLiteral("seconds"), seconds},
                                      {QStringLiteral("database"), before}}}};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: bench_devserver <work-dir> [sizes...]\n");
        return 2;
    }
    // "import" (or "import=N" parties) measures an import instead of a size.
    QList<int> sizes;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("stalls"))) {
            const int invoices = args[i].section(QLatin1Char('='), 1).toInt();
            CutCopy cut;
            cut.path = QDir(args[1]).filePath(QStringLiteral("cut-restore.sqlite"));
            const QJsonObject result = measureStalls(args[1], invoices > 0 ? invoices : 100'000, cut);
            std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
            if (cut.taken.load()) {
                std::printf("%s\n", QJsonDocument(measureCutStart(cut.path)).toJson(QJsonDocument::Compact).constData());
                std::fflush(stdout);
            }
            continue;
        }
        if (args[i].startsWith(QLatin1String("import"))) {
            // "import=N:M": N parties into a firm that holds M already.
            const QString counts = args[i].section(QLatin1Char('='), 1);
            const int parties = counts.section(QLatin1Char(':'), 0, 0).toInt();
            const int held = counts.section(QLatin1Char(':'), 1, 1).toInt();
            const QJsonObject result = measureImport(args[1], parties > 0 ? parties : 100'000, held);
            std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
            continue;
        }
        sizes.append(args[i].toInt());
    }
    if (sizes.isEmpty() && args.size() > 2)
        return 0;
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    for (const int count : sizes) {
        const QJsonObject result = measure(args[1], count);
        std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}
