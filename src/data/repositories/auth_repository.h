#pragma once

#include "data/models/app_user.h"
#include "data/models/company.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class PrefsStore;

// Signing in and everything about logins and companies. The only code that writes the access token and the
// last signed-in user ("last-user"), which lets a session be restored without a connection. Announces
// nothing on the change bus.
class AuthRepository
{
public:
    AuthRepository(ApiClient &api, PrefsStore &prefs);

    static QString lastUserKey(); // "last-user"

    QCoro::Task<AppUser> login(QString email, QString password);
    QCoro::Task<AppUser> masterLogin(QString email, QString password);
    // Registers a new business with its owner login and signs that login in.
    QCoro::Task<AppUser> registerBusiness(QString email, QString firmName, QString fullName, QString password,
                                          QString stateCode);
    QCoro::Task<AppUser> switchCompany(QString firmId);

    // The session of the stored token: the server's user, or, when the server cannot be reached or
    // stumbles, the last signed-in user of the token's firm. None without a token, when the server rejects
    // the token (which is then deleted), or when no fitting user is kept.
    QCoro::Task<std::optional<AppUser>> restore();
    // Forgets the last user and the token; the server is not told.
    QCoro::Task<> logout();

    QCoro::Task<QList<Company>> companies();
    QCoro::Task<Company> createCompany(QString firmName, QString stateCode);
    // `typedName` is the firm name the user typed to confirm.
    QCoro::Task<> deleteFirm(QString firmId, QString typedName);

    QCoro::Task<QList<Member>> members();
    QCoro::Task<Member> addMember(QString email, QString fullName, QString password, QString role);
    QCoro::Task<> removeMember(QString userId);
    QCoro::Task<Member> setMemberRole(QString userId, QString role);
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);

private:
    QCoro::Task<AppUser> authenticate(QString path, QJsonObject body);
    QCoro::Task<std::optional<AppUser>> lastUserOf(std::optional<QString> token);

    ApiClient *m_api;
    PrefsStore *m_prefs;
};

} // namespace orvane
