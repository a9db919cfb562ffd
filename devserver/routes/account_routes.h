#pragma once

#include "http/http_types.h"
#include "http/long_work.h"
#include "http/service_limits.h"
#include "http/sign_in_throttle.h"
#include "store/logins.h"
#include "store/store.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane::devserver {

class Store;
class TokenSigner;
struct PasswordWork;
struct UserRow;

// Signing in, registration, the session, company switching, the user's companies, the current firm's
// profile and its logins.
class AccountRoutes
{
public:
    AccountRoutes(Store &store, const TokenSigner &signer, ThrottleLimits throttle = {});

    // Without an access token: POST /auth/login, /auth/master-login and /auth/register.
    Reply signIn(const Request &request, const Caller &);
    Reply masterSignIn(const Request &request, const Caller &);
    Reply registerBusiness(const Request &request, const Caller &);
    // The signed-in caller's: GET /auth/me, POST /auth/switch-firm and /auth/change-password, his companies
    // (GET and POST /firms).
    Reply me(const Request &request, const Caller &caller);
    Reply switchFirm(const Request &request, const Caller &caller);
    Reply changePassword(const Request &request, const Caller &caller);
    Reply companies(const Request &request, const Caller &caller);
    Reply createCompany(const Request &request, const Caller &caller);
    // The caller's firm (GET and PATCH /firm) and its logins ("/users", "/users/<id>").
    Reply firmProfile(const Request &request, const Caller &caller);
    Reply updateFirm(const Request &request, const Caller &caller);
    Reply members(const Request &request, const Caller &caller);
    Reply addMember(const Request &request, const Caller &caller);
    Reply setMemberRole(const Request &request, const Caller &caller);
    Reply removeMember(const Request &request, const Caller &caller);

    // The password check a sign-in needs, to be done before it is handled; refuses with 429 (before any
    // hashing) while the e-mail or the client's address has to wait.
    std::optional<PasswordWork> plannedSignIn(const Request &request);
    // The same for a password change by `caller`: checking the current password and hashing the new one.
    std::optional<PasswordWork> plannedPasswordChange(const Request &request, const Caller &caller);
    // Refuses with 429 (before any hashing) while the client's address has registered as many businesses
    // within the hour as it may.
    void requireRegistrationAllowed(const Request &request);
    // The counts of failed sign-ins and of registrations, which the routes of every thread that signs in
    // share.
    // DELETE /firms/<id>: the company is gone for everyone in the first share (its listing and its members);
    // its records go a share at a time after, and a start finishes what a stop cut short.
    Steps deleteCompanySteps(const Request &request, const Caller &caller, const QString &firmId);
    std::shared_ptr<SignInThrottle> throttle() const { return m_throttle; }
    void shareThrottle(std::shared_ptr<SignInThrottle> throttle) { m_throttle = std::move(throttle); }
    // Told of each company a deletion takes away (the company and its Tally mirrors), within the deletion's
    // transaction, so that what the company keeps beside the database goes with it.
    void whenCompanyDeleted(std::function<void(const QString &firmId)> deleting)
    {
        m_companyDeleting = std::move(deleting);
    }

private:
    Reply login(const Request &request, bool master);

    // {"accessToken", "user"} for a session of `user` in `firmId` (empty for the master administrator).
    Reply sessionAnswer(const UserRow &user, const QString &firmId);
    QJsonObject memberJson(const QString &userId, const QString &role);

    void requireNotThrottled(const QString &email, const Request &request);

    Store &m_store;
    const TokenSigner &m_signer;
    std::shared_ptr<SignInThrottle> m_throttle;
    std::function<void(const QString &firmId)> m_companyDeleting;
};

// Shared by registration, new companies and the master console.
QString checkedEmail(const QJsonObject &body, const QString &key);
QString checkedPassword(const QJsonObject &body, const QString &key);
QString checkedStateCode(const QJsonObject &body);
// Makes a new firm with its default profile and settings and stores it; returns its body.
QJsonObject createFirm(Store &store, const QString &name, const QString &stateCode);
// What a new business needs from a request body, by the keys that request uses.
struct NewBusinessKeys
{
    QString ownerName; // key of the owner's name
    QString ownerNameLabel; // how the name field is called in messages
    QString email;
    QString password;
    QString emailTaken; // the refusal when the e-mail already has an account
};
// Checks the body, then makes the owner's login, the firm and the owner's role in it.
struct NewBusiness
{
    UserRow owner;
    QString firmId;
    QString firmName;
    QJsonObject firm;
};
NewBusiness createBusiness(Store &store, const Request &request, const NewBusinessKeys &keys);
// The user object the client reads into its signed-in user.
QJsonObject userJson(Store &store, const UserRow &user, const QString &firmId, const QString &role);

} // namespace orvane::devserver
