/*
 * Turns anything thrown into one ApiException and classifies it for callers that decide what to do
 * next. ApiException::from rethrows the error and picks a handler by type; a failed exchange goes
 * on to fromHttp, which prefers the server's own sentence, then the kind of failure, then the HTTP
 * status. The marks set on that path (status, offline, receive time-out), with the one asRefusal()
 * sets, are what refusal(), transient() and mayHaveLanded() decide from. An error made from plain
 * text or an unknown type carries no mark, so all three answer false for it.
 */
#include "core/api_exception.h"

#include "core/http_failure.h"
#include "core/json_text.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace orvane {

namespace {

const QString offlineMessage = QStringLiteral("Cannot reach the server. Check your internet connection.");

QString typeNameOf(const std::type_info &type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    if (name.startsWith(QStringLiteral("orvane::")))
        name = name.mid(8);
    return name;
}

// The detail goes to the debug log only; the sentence for the user names just the type.
ApiException unexpected(const QString &typeName, const QString &text)
{
    qDebug().noquote() << QString(QStringLiteral("Unexpected ") + typeName + QStringLiteral(": ") + text);
    return ApiException(QStringLiteral("Something went wrong (") + typeName
                        + QStringLiteral("). Please try again; if it keeps happening, report this message."));
}

QString textOf(const QJsonValue &value)
{
    if (std::optional<QString> text = scalarText(value))
        return std::move(*text);
    switch (value.type()) {
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
    default:
        break;
    }
    return {};
}

// Reads a body shaped like {"error": {"message": ..., "code": ...}}. Without a usable message the
// result is empty, even if a code was sent, and fromHttp falls back to its own wording.
std::optional<ApiException> fromErrorBody(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue error = doc.object().value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject errorObject = error.toObject();
    const QJsonValue message = errorObject.value(QStringLiteral("message"));
    const QJsonValue codeValue = errorObject.value(QStringLiteral("code"));
    std::optional<QString> code;
    if (!codeValue.isUndefined() && !codeValue.isNull())
        code = textOf(codeValue);
    // Of a list of messages only the first is shown; an empty list counts as no message.
    if (message.isArray()) {
        const QJsonArray list = message.toArray();
        if (!list.isEmpty())
            return ApiException(textOf(list.first()), code);
    }
    if (!message.isUndefined() && !message.isNull() && !message.isArray()) {
        const QString text = textOf(message);
        if (!text.isEmpty())
            return ApiException(text, code);
    }
    return std::nullopt;
}

QString statusMessage(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("Your session has expired. Please sign in again.");
    case 403:
        return QStringLiteral("You do not have permission to do that.");
    case 404:
        return QStringLiteral("That could not be found. It may have been deleted.");
    case 413:
        return QStringLiteral("That file or request is too large.");
    case 429:
        return QStringLiteral("Too many requests. Please wait a moment and try again.");
    default:
        break;
    }
    if (status < 500)
        return QStringLiteral("The server could not accept that request (error ") + QString::number(status)
            + QStringLiteral(").");
    return QStringLiteral("The server had a problem (error ") + QString::number(status)
        + QStringLiteral("). Please try again in a moment.");
}

ApiException fromHttp(const HttpFailure &failure)
{
    using Kind = HttpFailure::Kind;
    // The server's sentence wins over the failure kind. The status is still attached, so a 503
    // with its own message remains transient.
    if (failure.hasAnswer()) {
        if (auto fromBody = fromErrorBody(failure.body()))
            return fromBody->withStatus(failure.status());
    }
    // An Unknown failure is offline only when no answer came; with one, it falls through to the
    // status wording below.
    const Kind kind = failure.kind();
    if (kind == Kind::Connection || kind == Kind::ConnectTimeout || kind == Kind::SendTimeout
        || (kind == Kind::Unknown && !failure.hasAnswer()))
        return ApiException(offlineMessage, std::nullopt, true);
    if (kind == Kind::Cancelled)
        return ApiException(QStringLiteral("The request was cancelled."));
    if (kind == Kind::ReceiveTimeout)
        return ApiException(QStringLiteral("The server took too long to answer. Please try again."))
            .withReceiveTimeout();
    if (failure.hasAnswer())
        return ApiException(statusMessage(*failure.status())).withStatus(failure.status());
    return unexpected(QStringLiteral("HttpFailure"), failure.detail());
}

// These 4xx statuses concern the session, permission, proxy sign-in, timing or rate, so they count
// as transient instead of as refusals.
bool isSessionOrRateStatus(int status)
{
    return status == 401 || status == 403 || status == 407 || status == 408 || status == 429;
}

} // namespace

// m_what is built from m_message because the parameter has already been moved from. Keeping the
// bytes as a member keeps the pointer returned by what() valid as long as the exception lives.
ApiException::ApiException(QString message, std::optional<QString> code, bool offline)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_offline(offline)
    , m_what(m_message.toUtf8())
{ }

bool ApiException::refusal() const
{
    if (m_refused)
        return true;
    // 404 or 422 is a refusal; 403 and 500 are not.
    return m_status && *m_status >= 400 && *m_status < 500 && !isSessionOrRateStatus(*m_status);
}

bool ApiException::transient() const
{
    if (m_offline || m_receiveTimedOut)
        return true;
    return m_status && (*m_status >= 500 || isSessionOrRateStatus(*m_status));
}

// A 4xx answer, even 408, does not count here, though 408 is transient.
bool ApiException::mayHaveLanded() const
{
    return m_offline || m_receiveTimedOut || (m_status && *m_status >= 500);
}

ApiException ApiException::withStatus(std::optional<int> status) const
{
    ApiException copy = *this;
    copy.m_status = status;
    return copy;
}

ApiException ApiException::withReceiveTimeout() const
{
    ApiException copy = *this;
    copy.m_receiveTimedOut = true;
    return copy;
}

// Only refusal() looks at this mark: a 503 passed through here is a refusal and still transient.
ApiException ApiException::asRefusal() const
{
    ApiException copy = *this;
    copy.m_refused = true;
    return copy;
}

ApiException ApiException::from(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered before the try.
    if (!error)
        return unexpected(QStringLiteral("null"), QStringLiteral("null"));
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // This handler must precede the std::exception one, its base. The copy keeps code and
        // marks, but a QueuedOffline comes back as a plain ApiException.
        return e;
    } catch (const QString &text) {
        if (!text.trimmed().isEmpty())
            return ApiException(text);
        return unexpected(QStringLiteral("String"), text);
    } catch (const std::string &text) {
        const QString t = QString::fromStdString(text);
        if (!t.trimmed().isEmpty())
            return ApiException(t);
        return unexpected(QStringLiteral("String"), t);
    } catch (const char *text) {
        const QString t = QString::fromUtf8(text ? text : "");
        if (!t.trimmed().isEmpty())
            return ApiException(t);
        return unexpected(QStringLiteral("String"), t);
    } catch (const FormatError &e) {
        // FormatError also derives from std::exception; caught later, its message would be
        // replaced by the generic sentence.
        if (!e.message().isEmpty())
            return ApiException(e.message());
        return unexpected(QStringLiteral("FormatError"), e.message());
    } catch (const HttpFailure &e) {
        return fromHttp(e);
    } catch (const std::exception &e) {
        return unexpected(typeNameOf(typeid(e)), QString::fromUtf8(e.what()));
    } catch (...) {
        return unexpected(QStringLiteral("unknown error"), QString());
    }
}

// The offline flag stays false, so neither transient() nor mayHaveLanded() holds for a bill
// already kept in the queue.
QueuedOffline::QueuedOffline(const QString &label)
    : ApiException(QStringLiteral("No connection: ") + label
                   + QStringLiteral(" is kept on this device and goes to the server at the next sync."))
{ }

FormatError::FormatError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{ }

} // namespace orvane
