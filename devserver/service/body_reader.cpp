#include "service/body_reader.h"

#include "http/http_message.h"
#include "http/http_responder.h"
#include "http/request_thread.h"
#include "http/sent_backup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <optional>

namespace orvane::devserver {

namespace {

// Bodies from this size on are read on a worker thread.
constexpr qsizetype kParsedElsewhereBytes = 256 * 1024;

HttpResponse notJson()
{
    const HttpError error(400, QStringLiteral("The request body is not valid JSON."),
                          QStringLiteral("invalid_json"));
    return toResponse(Reply {error.status(), error.toJson(), error.headers()});
}

// Reads the JSON body into the request; the refusal when it is not JSON.
std::optional<HttpResponse> parseBody(const QByteArray &body, Request &request)
{
    // Only blanks is no body.
    if (std::all_of(body.cbegin(), body.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isNull())
        return notJson();
    request.body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return std::nullopt;
}

// The same for a body kept in a file.
std::optional<HttpResponse> parseFile(QFile &file, Request &request)
{
    // Read in place from the mapped file rather than copied into memory first.
    const qint64 size = file.size();
    if (uchar *mapped = size > 0 ? file.map(0, size) : nullptr) {
        std::optional<HttpResponse> refusal =
            parseBody(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size), request);
        file.unmap(mapped);
        return refusal;
    }
    file.seek(0);
    return parseBody(file.readAll(), request);
}

// Reads a restore's or an import's body in place: here only where its parts stand.
std::optional<HttpResponse> readSent(QByteArray body, std::shared_ptr<QTemporaryFile> file, Request &request)
{
    try {
        request.sentBackup = SentBackup::read(std::move(body), std::move(file));
        return std::nullopt;
    } catch (const SentBackup::BadText &) {
        return notJson();
    }
}

} // namespace

BodyReader::BodyReader()
    : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(1);
}

BodyReader::~BodyReader()
{
    // A read still running posts its result to its receiver; wait for it.
    m_pool->clear();
    m_pool->waitForDone();
}

void BodyReader::read(const HttpRequest &sent, Request request, bool inPlace, QObject *receiver,
                      const HttpResponder &responder, std::function<void(Request)> done)
{
    if (!sent.bodyFile && sent.body.size() < kParsedElsewhereBytes) {
        std::optional<HttpResponse> refusal =
            inPlace ? readSent(sent.body, {}, request) : parseBody(sent.body, request);
        if (refusal)
            responder.send(std::move(*refusal));
        else
            done(std::move(request));
        return;
    }
    // One kept in a file is read from there, and the file let go once it is (unless the request reads it
    // in place).
    m_pool->start([inPlace, body = sent.body, file = sent.bodyFile, request = std::move(request), receiver,
                   responder, done = std::move(done)]() mutable {
        std::optional<HttpResponse> refusal;
        if (inPlace)
            refusal = readSent(std::move(body), std::move(file), request);
        else
            refusal = file ? parseFile(*file, request) : parseBody(body, request);
        QMetaObject::invokeMethod(
            receiver,
            [refusal = std::move(refusal), request = std::move(request), file = std::move(file), responder,
             done = std::move(done)]() mutable {
                file.reset();
                if (refusal)
                    responder.send(std::move(*refusal));
                else
                    done(std::move(request));
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvane::devserver
