#include "data/repositories/auth_repository.h"

#include "core/api_exception.h"
#include "core/prefs_store.h"
#include "core/response_cache.h"
#include "core/token_store.h"
#include "data/repositories/repository_support.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QJsonObject credentials(const QString &email, const QString &password)
{
    QJsonObject body;
    body.insert(u"email"_s, email.trimmed());
    body.insert(u"password"_s, password); // passwords go as typed
    return body;
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

AuthRepository::AuthRepository(ApiClient &api, PrefsStore &prefs)
    : m_api(&api)
    , m_prefs(&prefs)
{ }

QString AuthRepository::lastUserKey()
{
    return u"last-user"_s;
}

QCoro::Task<AppUser> AuthRepository::authenticate(QString path, QJsonObject body)
{
    const QJsonValue answer = co_await m_api->post(path, QJsonValue(body));
    // The whole answer is read before anything is stored: a sign-in that fails leaves no new token behind.
    const JsonReader reader(asObject(answer));
    const QString token = reader.text(u"accessToken"_s);
    const QJsonObject userJson = reader.objectAt(u"user"_s);
    const AppUser user = reader.record<AppUser>(u"user"_s);

    // The new session replaces the old one only once all of it is stored: first the user, then the token.
    // Until the token is written the device keeps the old token, and the old user is put back when the
    // token cannot be written, so a failed switch leaves the old session as it was.
    const std::optional<QString> previousUser = m_prefs->read(lastUserKey());
    bool stored = false;
    try {
        co_await m_prefs->write(lastUserKey(), jsonText(userJson));
        stored = true;
    } catch (...) { }
    if (stored) {
        stored = false;
        try {
            co_await m_api->tokens().write(token);
            stored = true;
        } catch (...) { }
        if (!stored) {
            try {
                if (previousUser)
                    co_await m_prefs->write(lastUserKey(), *previousUser);
                else
                    co_await m_prefs->remove(lastUserKey());
            } catch (...) {
                // The old token stays; a user of another firm is never restored with it (lastUserOf).
            }
        }
    }
    if (!stored)
        throw ApiException(u"Could not store the sign-in on this device. Please try again."_s);
    co_return user;
}

QCoro::Task<AppUser> AuthRepository::login(QString email, QString password)
{
    return authenticate(u"/auth/login"_s, credentials(email, password));
}

QCoro::Task<AppUser> AuthRepository::masterLogin(QString email, QString password)
{
    return authenticate(u"/auth/master-login"_s, credentials(email, password));
}

QCoro::Task<AppUser> AuthRepository::registerBusiness(QString email, QString firmName, QString fullName,
                                                      QString password, QString stateCode)
{
    QJsonObject body;
    body.insert(u"firmName"_s, firmName.trimmed());
    body.insert(u"stateCode"_s, stateCode);
    body.insert(u"fullName"_s, fullName.trimmed());
    body.insert(u"email"_s, email.trimmed());
    body.insert(u"password"_s, password);
    return authenticate(u"/auth/register"_s, body);
}

QCoro::Task<AppUser> AuthRepository::switchCompany(QString firmId)
{
    QJsonObject body;
    body.insert(u"firmId"_s, firmId);
    return authenticate(u"/auth/switch-firm"_s, body);
}

QCoro::Task<std::optional<AppUser>> AuthRepository::restore()
{
    const std::optional<QString> token = co_await m_api->tokens().read();
    if (!token)
        co_return std::nullopt;

    std::optional<ApiException> failure;
    QJsonValue answer;
    try {
        answer = co_await m_api->get(u"/auth/me"_s);
    } catch (...) {
        failure = ApiException::from(std::current_exception());
    }

    if (failure) {
        if (failure->status() == 401) {
            // The server rejected the token itself: it is of no further use.
            co_await m_api->tokens().clear();
            co_return std::nullopt;
        }
        // No connection, a server fault, a rate limit or a slow answer says nothing about the token: keep
        // it and start as the last signed-in user of its firm.
        const std::optional<AppUser> kept = co_await lastUserOf(token);
        co_return kept;
    }

    std::optional<AppUser> user;
    QJsonObject userJson;
    try {
        userJson = asObject(answer);
        user = AppUser::fromJson(userJson);
    } catch (...) { }
    if (!user) {
        const std::optional<AppUser> kept = co_await lastUserOf(token);
        co_return kept;
    }
    try {
        co_await m_prefs->write(lastUserKey(), jsonText(userJson));
    } catch (...) {
        // The session stands; only a later start without a connection would miss the refreshed copy.
    }
    co_return user;
}

QCoro::Task<std::optional<AppUser>> AuthRepository::lastUserOf(std::optional<QString> token)
{
    const std::optional<QString> text = m_prefs->read(lastUserKey());
    if (!text)
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject())
        co_return std::nullopt;
    std::optional<AppUser> user;
    try {
        user = AppUser::fromJson(doc.object());
    } catch (...) {
        co_return std::nullopt;
    }
    const std::optional<QString> firmId = scopeOfToken(token);
    if (!firmId || user->firmId != *firmId)
        co_return std::nullopt;
    co_return user;
}

QCoro::Task<> AuthRepository::logout()
{
    co_await m_prefs->remove(lastUserKey());
    co_await m_api->tokens().clear();
}

QCoro::Task<QList<Company>> AuthRepository::companies()
{
    const QJsonValue answer = co_await m_api->get(u"/firms"_s);
    co_return repo::recordsOf<Company>(answer);
}

QCoro::Task<Company> AuthRepository::createCompany(QString firmName, QString stateCode)
{
    QJsonObject body;
    body.insert(u"firmName"_s, firmName.trimmed());
    body.insert(u"stateCode"_s, stateCode);
    const QJsonValue answer = co_await m_api->post(u"/firms"_s, QJsonValue(body));
    co_return repo::recordOf<Company>(answer);
}

QCoro::Task<> AuthRepository::deleteFirm(QString firmId, QString typedName)
{
    const QString path = repo::path(u"/firms"_s, {firmId});
    QJsonObject body;
    body.insert(u"name"_s, typedName);
    co_await m_api->deleteWithBody(path, QJsonValue(body));
}

QCoro::Task<QList<Member>> AuthRepository::members()
{
    const QJsonValue answer = co_await m_api->get(u"/users"_s);
    co_return repo::recordsOf<Member>(answer);
}

QCoro::Task<Member> AuthRepository::addMember(QString email, QString fullName, QString password, QString role)
{
    QJsonObject body;
    body.insert(u"fullName"_s, fullName.trimmed());
    body.insert(u"email"_s, email.trimmed());
    body.insert(u"password"_s, password);
    body.insert(u"role"_s, role);
    const QJsonValue answer = co_await m_api->post(u"/users"_s, QJsonValue(body));
    co_return repo::recordOf<Member>(answer);
}

QCoro::Task<> AuthRepository::removeMember(QString userId)
{
    const QString path = repo::path(u"/users"_s, {userId});
    co_await m_api->del(path);
}

QCoro::Task<Member> AuthRepository::setMemberRole(QString userId, QString role)
{
    const QString path = repo::path(u"/users"_s, {userId});
    QJsonObject body;
    body.insert(u"role"_s, role);
    const QJsonValue answer = co_await m_api->patch(path, QJsonValue(body));
    co_return repo::recordOf<Member>(answer);
}

QCoro::Task<> AuthRepository::changePassword(QString currentPassword, QString newPassword)
{
    QJsonObject body;
    body.insert(u"currentPassword"_s, currentPassword);
    body.insert(u"newPassword"_s, newPassword);
    co_await m_api->post(u"/auth/change-password"_s, QJsonValue(body));
}

} // namespace orvane
