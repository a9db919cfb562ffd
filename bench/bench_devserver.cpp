// Volume of the local service: creating one invoice and listing one month of sale invoices over HTTP, in a
// firm that already holds 100, 10,000 or 100,000 invoices written at 10,000 a year. Prints one JSON object
// per size and keeps each database for the Python peer of scripts/bench-service (see there for the bounds).
// Usage: bench_devserver <work-dir> [sizes...]

#include "local_service.h"
#include "store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstdio>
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
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5))];
}

void fill(const QString &path, int count)
{
    Store store(path);
    const auto owner = store.userByEmail(QStringLiteral("owner@demo.local"));
    const QString firmId = store.firmsOf(owner->id).first().firmId;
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
    LocalService service(path, options);
    service.start();
    service.stop();
    fill(path, count);
    service.start();

    Client client;
    client.base = service.baseUrl();
    QByteArray answer;
    client.send("POST", QStringLiteral("/auth/login"),
                QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                                           {QStringLiteral("password"), kPassword}})
                    .toJson(QJsonDocument::Compact),
                &answer);
    client.token =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("accessToken")).toString().toLatin1();
    QByteArray parties;
    client.send("GET", QStringLiteral("/parties"), {}, &parties);
    const QString partyId =
        QJsonDocument::fromJson(parties).array().first().toObject().value(QStringLiteral("id")).toString();

    // One month full of invoices: the month before the last invoice's (the only month with 100 invoices).
    const QDate last = dateOf(count - 1);
    const QDate month = count >= 10000 ? last.addMonths(-1) : last;
    const QString from = QDate(month.year(), month.month(), 1).toString(Qt::ISODate);
    const QString to = QDate(month.year(), month.month(), month.daysInMonth()).toString(Qt::ISODate);
    const QString listPath = QStringLiteral("/invoices?type=sale&from=") + from + QStringLiteral("&to=") + to;

    std::vector<double> lists;
    qsizetype rows = 0;
    for (int run = 0; run < 40; ++run) {
        QElapsedTimer timer;
        timer.start();
        const int status = client.send("GET", listPath, {}, &answer);
        lists.push_back(timer.nsecsElapsed() / 1e6);
        if (status != 200)
            qFatal("listing failed: %d", status);
        rows = QJsonDocument::fromJson(answer).array().size();
    }
    std::vector<double> creates;
    for (int run = 0; run < 300; ++run) {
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
    service.stop();
    return QJsonObject {{QStringLiteral("invoices"), count},
                        {QStringLiteral("database"), path},
                        {QStringLiteral("from"), from},
                        {QStringLiteral("to"), to},
                        {QStringLiteral("monthRows"), static_cast<double>(rows)},
                        {QStringLiteral("createMedianMs"), percentile(creates, 0.5)},
                        {QStringLiteral("createP95Ms"), percentile(creates, 0.95)},
                        {QStringLiteral("listMedianMs"), percentile(lists, 0.5)},
                        {QStringLiteral("listP95Ms"), percentile(lists, 0.95)}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: bench_devserver <work-dir> [sizes...]\n");
        return 2;
    }
    QList<int> sizes;
    for (qsizetype i = 2; i < args.size(); ++i)
        sizes.append(args[i].toInt());
    if (sizes.isEmpty())
        sizes = {100, 10000, 100000};
    for (const int count : sizes) {
        const QJsonObject result = measure(args[1], count);
        std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}
