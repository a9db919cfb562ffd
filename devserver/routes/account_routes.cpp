/*
 * Answers the requests about logins, sessions, companies, the firm's profile and its members. A
 * handler checks the body and the caller's role, reads or writes through Logins and Firms opened
 * over the one shared Store, and returns a Reply or leaves by an HttpError. Sign-in, registration
 * and switching company all end in sessionAnswer, which issues the token. The planned methods read
 * the same body as login and changePassword but only describe the password work, leaving the
 * verdict to those handlers. The throttle is shared by sign-in, password change and registration:
 * it is asked before a password is compared and told the outcome afterwards. Deleting a company is
 * the one job split into steps.
 */
#include "routes/account_routes.h"

#include "http/http_types.h"
#include "http/password_work.h"
#include "routes/backup_restore.h"
#include "routes/body_checks.h"
#include "routes/tally_routes.h"
#include "store/passwords.h"
#include "store/store.h"
#include "http/token_signer.h"
#include "routes/backup_routes.h"
#include "routes/body_checks.h"
#include "routes/tally_routes.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/store.h"

#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>

namespace orvane::devserver {

namespace {

// The most a firm's settings may take, as compact JSON.
constexpr qsizetype kMaxSettingsBytes = 64 * 1024;

// "owner" is absent, so addMember and setMemberRole cannot hand it out; that role is written only
// where a company is created.
const QStringList kAssignableRoles {QStringLiteral("admin"), QStringLiteral("accountant"),
                                    QStringLiteral("salesman")};

// Profile fields a firm's owner, admin or accountant may change; the id, the books' lock date and the Tally
// origin are the service's own.
const QStringList kProfileFields {
    QStringLiteral("name"),
    QStringLiteral("phone"),
    QStringLiteral("gstin"),
    QStringLiteral("email"),
    QStringLiteral("booksStartDate"),
    QStringLiteral("businessType"),
    QStringLiteral("businessCategory"),
    QStringLiteral("stateCode"),
    QStringLiteral("pincode"),
    QStringLiteral("address"),
    QStringLiteral("city"),
    QStringLiteral("tan"),
    QStringLiteral("pan"),
    QStringLiteral("logoFileId"),
    QStringLiteral("signatureFileId"),
};

// login gives this one answer for an unknown e-mail, a wrong password and a login used at the
// wrong one of the two sign-ins, so the caller cannot tell which it was.
[[noreturn]] void throwBadCredentials()
{
    throw HttpError(401, QStringLiteral("Incorrect e-mail or password."),
                    QStringLiteral("invalid_credentials"));
}

QDate financialYearStart(const QDate &today)
{
    // January to March belong to the year that began the April before: 31 March 2025 gives
    // 2024-04-01, and 1 April 2025 gives 2025-04-01.
    return QDate(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1);
}

} // namespace

QString checkedEmail(const QJsonObject &body, const QString &key)
{
    const QString email = requiredText(body, key, QStringLiteral("E-mail"));
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!pattern.match(email).hasMatch())
        throwBadRequest(QStringLiteral("Enter a valid e-mail address."));
    return email;
}

QString checkedPassword(const QJsonObject &body, const QString &key)
{
    const QString password = requiredText(body, key, QStringLiteral("Password"), false);
    // Spaces at either end do not count towards the eight: six letters with two spaces on each
    // side are ten characters but measure six and are refused. The trimming is for the measure
    // alone; the text is returned with its spaces.
    if (password.trimmed().size() < 8)
        throwBadRequest(QStringLiteral("Password must be at least 8 characters"));
    return password;
}

QString checkedStateCode(const QJsonObject &body)
{
    const QString code = requiredText(body, QStringLiteral("stateCode"), QStringLiteral("State"));
    // Exactly two digits, so "07" passes and "7" does not. Whether a state has that number is not
    // looked up.
    static const QRegularExpression pattern(QStringLiteral("^\\d{2}$"));
    if (!pattern.match(code).hasMatch())
        throwBadRequest(QStringLiteral("Choose a valid state."));
    return code;
}

// Saves a firm that has no members yet. The caller must follow with setRole for the owner, or no
// login would list the company among its own. The empty settings object is what updateFirm later
// merges into.
QJsonObject createFirm(Store &store, const QString &name, const QString &stateCode)
{
    const QJsonObject firm {
        {QStringLiteral("id"), Store::newId()},
        {QStringLiteral("name"), name},
        {QStringLiteral("stateCode"), stateCode},
        {QStringLiteral("booksStartDate"), financialYearStart(QDate::currentDate()).toString(Qt::ISODate)},
        {QStringLiteral("settings"), QJsonObject {}},
    };
    Firms(store).saveFirm(firm);
    return firm;
}

NewBusiness createBusiness(Store &store, const Request &request, const NewBusinessKeys &keys)
{
    // Each field is checked before the first write, so a body refused for any of them leaves
    // neither a login nor a firm behind. The key names and the label come from `keys`, so that
    // callers with differently named fields share these checks.
    const QJsonObject body = request.bodyObject();
    const QString firmName = requiredText(body, QStringLiteral("firmName"), QStringLiteral("Business name"));
    const QString stateCode = checkedStateCode(body);
    const QString ownerName = requiredText(body, keys.ownerName, keys.ownerNameLabel);
    const QString email = checkedEmail(body, keys.email);
    const QString password = checkedPassword(body, keys.password);
    // Hashed before the e-mail is looked up, so a taken e-mail is answered in the time of a new one.
    const QString digest = passwordDigest(request, password);
    if (Logins(store).userByEmail(email))
        throw HttpError(409, keys.emailTaken, QStringLiteral("email_taken"));

    // The login comes first, then the firm, then the role, because the role ties together the ids
    // that the first two produce.
    const UserRow owner = Logins(store).createUser(email, ownerName, digest, false);
    NewBusiness business;
    business.firm = createFirm(store, firmName, stateCode);
    business.firmId = business.firm.value(QStringLiteral("id")).toString();
    business.firmName = firmName;
    business.owner = owner;
    Firms(store).setRole(business.firmId, owner.id, QStringLiteral("owner"));
    return business;
}

// The "firm" key is present in each answer: null when firmId is empty or names no stored firm, in
// which case fromTally is false. The "role" key, by contrast, is left out when the role is empty,
// as it is for a master session.
QJsonObject userJson(Store &store, const UserRow &user, const QString &firmId, const QString &role)
{
    QJsonObject json {{QStringLiteral("id"), user.id},
                      {QStringLiteral("email"), user.email},
                      {QStringLiteral("fullName"), user.fullName},
                      {QStringLiteral("master"), user.master}};
    bool fromTally = false;
    if (const auto firm = firmId.isEmpty() ? std::nullopt : Firms(store).firm(firmId)) {
        json.insert(QStringLiteral("firm"),
                    QJsonObject {{QStringLiteral("id"), firmId},
                                 {QStringLiteral("name"), firm->value(QStringLiteral("name"))}});
        fromTally = firm->value(QStringLiteral("fromTally")).toBool();
    } else {
        json.insert(QStringLiteral("firm"), QJsonValue());
    }
    if (!role.isEmpty())
        json.insert(QStringLiteral("role"), role);
    json.insert(QStringLiteral("fromTally"), fromTally);
    return json;
}

AccountRoutes::AccountRoutes(Store &store, const TokenSigner &signer, ThrottleLimits throttle)
    : m_store(store)
    , m_signer(signer)
    , m_throttle(std::make_shared<SignInThrottle>(throttle))
{ }

void AccountRoutes::requireNotThrottled(const QString &email, const Request &request)
{
    // Zero or less lets the attempt through; a positive number is the wait reported to the client.
    // As this throws before a password is compared, a blocked attempt is not recorded as one more
    // failure.
    if (const int seconds = m_throttle->retryAfter(email, request.clientAddress); seconds > 0)
        throwTooManyRequests(seconds);
}

void AccountRoutes::requireRegistrationAllowed(const Request &request)
{
    // Counted by client address alone, since a new business has no login to count against. The
    // count is raised in registerBusiness, after the business exists.
    const int seconds = m_throttle->registrationRetryAfter(request.clientAddress);
    if (seconds <= 0)
        return;
    HttpError error(429,
                    QStringLiteral("Too many businesses were registered from this address. Please try again "
                                   "later."),
                    QStringLiteral("too_many_registrations"));
    error.setHeader("Retry-After", QByteArray::number(seconds));
    throw error;
}

std::optional<PasswordWork> AccountRoutes::plannedSignIn(const Request &request)
{
    // Faulty input is not reported here: a missing, empty or non-text field yields no plan, and
    // login then words the refusal through its own checks.
    const QJsonObject body = request.body.toObject();
    const QJsonValue email = body.value(QStringLiteral("email"));
    const QJsonValue password = body.value(QStringLiteral("password"));
    if (!email.isString() || !password.isString() || password.toString().isEmpty()
        || email.toString().trimmed().isEmpty())
        return std::nullopt;
    // Asked here as well as in login, so that a blocked client is turned away before any password
    // work is planned for it.
    requireNotThrottled(email.toString().trimmed(), request);
    PasswordWork work;
    work.check = true;
    work.checkPassword = password.toString();
    // An e-mail without a login still yields a check, only without a stored digest. Returning no
    // plan instead would make unknown e-mails stand out by the time they take.
    if (const auto user = Logins(m_store).userByEmail(email.toString().trimmed()))
        work.checkDigest = user->password;
    return work;
}

// Plans up to two pieces of work: checking the current password and hashing the new one. Without a
// known login or a current password there is nothing to check, so no plan is made.
std::optional<PasswordWork> AccountRoutes::plannedPasswordChange(const Request &request, const Caller &caller)
{
    const QJsonObject body = request.body.toObject();
    const QJsonValue current = body.value(QStringLiteral("currentPassword"));
    const QJsonValue next = body.value(QStringLiteral("newPassword"));
    const auto user = Logins(m_store).userById(caller.userId);
    if (!user || !current.isString() || current.toString().isEmpty())
        return std::nullopt;
    requireNotThrottled(user->email, request);
    PasswordWork work;
    work.check = true;
    work.checkPassword = current.toString();
    work.checkDigest = user->password;
    // A missing or empty new password leaves only the check planned. The length rule is not
    // applied here; changePassword applies it through checkedPassword.
    if (next.isString() && !next.toString().isEmpty()) {
        work.hash = true;
        work.newPassword = next.toString();
    }
    return work;
}

Reply AccountRoutes::signIn(const Request &request, const Caller &)
{
    // With false, a master login is refused here even with the right password; masterSignIn passes
    // true and refuses the ordinary ones.
    return login(request, false);
}

Reply AccountRoutes::masterSignIn(const Request &request, const Caller &)
{
    return login(request, true);
}

Reply AccountRoutes::me(const Request &, const Caller &caller)
{
    const auto user = Logins(m_store).userById(caller.userId);
    // Firm and role are taken from the caller as already established for this request, not read
    // again from the memberships.
    return Reply {200, userJson(m_store, *user, caller.firmId, caller.role)};
}

Reply AccountRoutes::firmProfile(const Request &, const Caller &caller)
{
    return Reply {200, *Firms(m_store).firm(caller.firmId)};
}

// Builds the answer that starts a session in firmId. An empty firmId, as for a master login, gives
// a session without company or role and leaves the remembered company alone. The company
// remembered here is the one login prefers next time.
Reply AccountRoutes::sessionAnswer(const UserRow &user, const QString &firmId)
{
    QString role;
    if (!firmId.isEmpty()) {
        role = Firms(m_store).role(firmId, user.id).value_or(QString());
        // Written only when it changes: a sign-in back into the same company writes nothing.
        if (user.lastFirmId != firmId)
            Logins(m_store).setLastFirm(user.id, firmId);
    }
    // The token generation is read from the store at the moment of issue, not taken from the user
    // row, which the caller may have loaded earlier.
    return Reply {
        200,
        QJsonObject {{QStringLiteral("accessToken"),
                      m_signer.issue(user.id, firmId, Logins(m_store).tokenState(user.id).generation)},
                     {QStringLiteral("user"), userJson(m_store, user, firmId, role)}}};
}

Reply AccountRoutes::login(const Request &request, bool master)
{
    const QJsonObject body = request.bodyObject();
    const QString email = requiredText(body, QStringLiteral("email"), QStringLiteral("E-mail"));
    const QString password =
        requiredText(body, QStringLiteral("password"), QStringLiteral("Password"), false);

    // This stands before the lookup and the password check, so a blocked attempt costs neither.
    requireNotThrottled(email, request);
    const auto user = Logins(m_store).userByEmail(email);
    // An unknown e-mail is checked against the decoy digest: it costs as much time as a wrong password, so
    // the answer does not tell them apart.
    const bool passwordOk = passwordMatches(request, password, user ? user->password : QString());
    // The password is checked before this test, whatever the lookup found. A login of the other
    // kind counts as a failure just like a wrong password, so trying master logins at the ordinary
    // sign-in is throttled too.
    if (!user || !passwordOk || user->master != master) {
        m_throttle->failed(email, request.clientAddress);
        throwBadCredentials();
    }
    m_throttle->succeeded(email);
    // Told only once the password has proved right, so someone who merely knows the e-mail does
    // not learn that the login is disabled.
    if (user->disabled)
        throw HttpError(403, QStringLiteral("This login is disabled. Ask the service's administrator."),
                        QStringLiteral("login_disabled"));

    if (master) {
        m_store.audit(user->email, QStringLiteral("master.login"), {}, {}, {});
        return sessionAnswer(*user, {});
    }
    const QList<MemberRow> firms = Firms(m_store).firmsOf(user->id);
    if (firms.isEmpty())
        throw HttpError(403, QStringLiteral("This login has no company on the service."),
                        QStringLiteral("no_company"));
    // The first membership is the fallback; the loop replaces it when the remembered company is
    // still among them. With companies A, B and C, a remembered B opens B, while a remembered D
    // that the user has since left opens A.
    QString firmId = firms.first().firmId;
    for (const MemberRow &membership : firms) {
        if (membership.firmId == user->lastFirmId)
            firmId = membership.firmId;
    }
    return sessionAnswer(*user, firmId);
}

Reply AccountRoutes::registerBusiness(const Request &request, const Caller &)
{
    // Asked before createBusiness, so an address over its limit causes no hashing and no writes.
    requireRegistrationAllowed(request);
    const NewBusiness business = createBusiness(
        m_store, request,
        NewBusinessKeys {QStringLiteral("fullName"), QStringLiteral("Name"), QStringLiteral("email"),
                         QStringLiteral("password"),
                         QStringLiteral("An account with this e-mail already exists. Log in instead.")});
    const UserRow &user = business.owner;
    const QString &email = user.email;
    const QString &firmId = business.firmId;
    const QString &firmName = business.firmName;
    m_store.audit(email, QStringLiteral("tenant.created"), firmId, firmName, email,
                  QJsonObject {{QStringLiteral("via"), QStringLiteral("register")}});
    // Recorded only after the business is created: a mistyped field or a taken e-mail throws
    // earlier and does not use up the address's allowance.
    m_throttle->registered(request.clientAddress);
    return sessionAnswer(user, firmId);
}

// Changing company means a new token, since the token names the firm. The role is not carried
// over: sessionAnswer reads the one held in the target company, so an admin in one may be a
// salesman in the other.
Reply AccountRoutes::switchFirm(const Request &request, const Caller &caller)
{
    if (caller.master)
        throwForbidden();
    const QString firmId =
        requiredText(request.bodyObject(), QStringLiteral("firmId"), QStringLiteral("Company"));
    // Membership is read from the store for the firm asked for. An id that does not exist gets the
    // same refusal as a company the caller is not in.
    if (!Firms(m_store).role(firmId, caller.userId))
        throw HttpError(403, QStringLiteral("You do not have access to that company."),
                        QStringLiteral("forbidden"));
    return sessionAnswer(*Logins(m_store).userById(caller.userId), firmId);
}

Reply AccountRoutes::changePassword(const Request &request, const Caller &caller)
{
    const QJsonObject body = request.bodyObject();
    const QString current =
        requiredText(body, QStringLiteral("currentPassword"), QStringLiteral("Current password"), false);
    // The new password is checked before the current one is compared, so one that is too short is
    // refused without counting as a failed attempt.
    const QString next = checkedPassword(body, QStringLiteral("newPassword"));
    const auto user = Logins(m_store).userById(caller.userId);
    // Guessing the current password from an open session runs against the same throttle as signing
    // in, under the login's e-mail and the client's address.
    requireNotThrottled(user->email, request);
    if (!passwordMatches(request, current, user->password)) {
        m_throttle->failed(user->email, request.clientAddress);
        throw HttpError(400, QStringLiteral("The current password is not correct."),
                        QStringLiteral("wrong_password"));
    }
    // Reached only after the current password matched. The new digest is stored before the other
    // sessions are ended, so whoever is signed out by this must come back with the new password.
    Logins(m_store).setPassword(user->id, passwordDigest(request, next));
    // Every other session of this login ends; the one that made the change goes on, as its client keeps
    // using the token it has.
    Logins(m_store).endTokens(user->id, caller.tokenId);
    if (user->master)
        m_store.audit(user->email, QStringLiteral("master.password_changed"), {}, {}, user->email);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

Reply AccountRoutes::companies(const Request &, const Caller &caller)
{
    QJsonArray list;
    for (const MemberRow &membership : Firms(m_store).firmsOf(caller.userId)) {
        // A membership whose firm is no longer stored is skipped, so the list holds only companies
        // that have a name to show.
        const auto firm = Firms(m_store).firm(membership.firmId);
        if (!firm)
            continue;
        list.append(QJsonObject {{QStringLiteral("id"), membership.firmId},
                                 {QStringLiteral("name"), firm->value(QStringLiteral("name"))},
                                 {QStringLiteral("role"), membership.role},
                                 {QStringLiteral("current"), membership.firmId == caller.firmId}});
    }
    return Reply {200, list};
}

Reply AccountRoutes::createCompany(const Request &request, const Caller &caller)
{
    // The new company is the caller's own: only a role that may own one makes it.
    if (caller.master || !caller.isAdmin())
        throwForbidden();
    const QJsonObject body = request.bodyObject();
    const QString name = requiredText(body, QStringLiteral("firmName"), QStringLiteral("Business name"));
    const QString stateCode = checkedStateCode(body);
    const QJsonObject firm = createFirm(m_store, name, stateCode);
    const QString firmId = firm.value(QStringLiteral("id")).toString();
    Firms(m_store).setRole(firmId, caller.userId, QStringLiteral("owner"));
    // "current" is false because creating a company does not move the session into it; the
    // caller's token still names the old firm until switchFirm issues another.
    return Reply {201,
                  QJsonObject {{QStringLiteral("id"), firmId},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("role"), QStringLiteral("owner")},
                               {QStringLiteral("current"), false}}};
}

// Works in two parts. The checks, the marking and the removal of memberships happen in this call;
// the returned steps then delete the records piece by piece. A refusal can therefore come only
// before anything has changed.
Steps AccountRoutes::deleteCompanySteps(const Request &request, const Caller &caller, const QString &firmId)
{
    // The role is read for the firm named in the request, which need not be the one the session is
    // in. A non-member is told the company is not found; a member who is not its owner is told it
    // is forbidden.
    const auto role = Firms(m_store).role(firmId, caller.userId);
    if (!role)
        throwNotFound();
    if (*role != QLatin1String("owner"))
        throwForbidden();
    const auto firm = Firms(m_store).firm(firmId);
    if (!firm)
        throwNotFound();
    // The typed name is trimmed and then compared exactly, case included: "Acme " confirms a
    // company called "Acme", "acme" does not. A missing name becomes an empty text and fails as
    // well.
    const QString typed = request.bodyObject().value(QStringLiteral("name")).toString().trimmed();
    if (typed != firm->value(QStringLiteral("name")).toString())
        throwBadRequest(QStringLiteral("The name you typed does not match the company's name."));
    // The company and its Tally mirrors leave the list of companies and their members at once, so that no
    // route serves them from here on; their records, which nobody sees any more, go after, a share at a time,
    // marked as a restore cut short is, so that a start takes away what a stop left of them.
    auto left =
        std::make_shared<QStringList>(QStringList {firmId} + TallyRoutes::mirrorFirmsOf(m_store, firmId));
    // The callback is optional and hears of the company and each mirror before their links,
    // memberships or records are touched.
    if (m_companyDeleting) {
        for (const QString &gone : *left)
            m_companyDeleting(gone);
    }
    // The mirror ids were copied into `left` beforehand, so the rest of the work does not need the
    // links to find them.
    TallyRoutes::forgetFirm(m_store, firmId);
    for (const QString &gone : *left) {
        // The mark is written before the members leave. In the other order, a stop between the two
        // would leave a firm without members and without the mark that gets its records cleared at
        // the next start.
        m_store.setMeta(BackupRestore::restoringKey(gone), gone.toUtf8());
        Firms(m_store).leaveFirm(gone);
    }
    Steps steps;
    // Each call does one share and returns nothing while work remains; the Reply comes from the
    // last call. The lambda shares ownership of the list, so it lives on after this method
    // returns, but it holds a plain `this`, so the AccountRoutes object must outlive the steps.
    steps.next = [this, left]() -> std::optional<Reply> {
        constexpr int kRecordsPerShare = 64;
        const QString &gone = left->constFirst();
        // True means records of this firm may remain, so the same id stays at the front for the
        // next call.
        if (m_store.deleteFirmRecords(gone, kRecordsPerShare))
            return std::nullopt;
        // The firm and its mark go only once its records are gone, the mark last; a stop at any
        // point before that leaves the mark in place.
        Firms(m_store).deleteFirm(gone);
        m_store.removeMeta(BackupRestore::restoringKey(gone));
        // A company with two mirrors goes through the list three times, and the Reply follows the
        // third removal. The list is then empty, so the step must not be called again: it begins
        // by reading the first entry.
        left->removeFirst();
        if (!left->isEmpty())
            return std::nullopt;
        return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
    };
    return steps;
}

Reply AccountRoutes::updateFirm(const Request &request, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    const QJsonObject body = request.bodyObject();
    // Edits are made on a copy that is saved once at the end, so an error in any field or in the
    // settings leaves the stored firm unchanged.
    QJsonObject firm = *Firms(m_store).firm(caller.firmId);
    // Runs over the permitted keys rather than the body's, so another key, such as "id", is
    // ignored without an error. A permitted key that is absent keeps its stored value.
    for (const QString &key : kProfileFields) {
        if (!body.contains(key))
            continue;
        const QJsonValue value = body.value(key);
        if (!value.isString() && !value.isNull())
            throwBadRequest(key + QStringLiteral(" must be a text."));
        // These two may be changed but not cleared. A null reads as an empty text here and is
        // refused, whereas for the other fields null is the way to remove the value.
        if (key == QLatin1String("name") || key == QLatin1String("booksStartDate")) {
            if (value.toString().trimmed().isEmpty())
                throwBadRequest(key == QLatin1String("name")
                                    ? QStringLiteral("Business name is required.")
                                    : QStringLiteral("Books start date is required."));
            if (key == QLatin1String("booksStartDate")
                && !businessDay(value.toString()).isValid())
                throwBadRequest(QStringLiteral("Books start date must be a date."));
        }
        // Null removes the key, while an empty text is stored as such. Only the name is trimmed.
        if (value.isNull())
            firm.remove(key);
        else
            firm.insert(key, key == QLatin1String("name") ? value.toString().trimmed() : value.toString());
    }
    if (body.contains(QStringLiteral("settings"))) {
        const QJsonValue settings = body.value(QStringLiteral("settings"));
        if (!settings.isObject())
            throwBadRequest(QStringLiteral("settings must be an object."));
        // The settings screen sends only the keys it knows; keys kept by other screens stay.
        QJsonObject merged = firm.value(QStringLiteral("settings")).toObject();
        const QJsonObject changes = settings.toObject();
        // The receipt roll is one of the widths the settings offer: a printer of another width prints
        // nothing readable.
        if (changes.contains(QStringLiteral("thermalWidth"))) {
            const QJsonValue width = changes.value(QStringLiteral("thermalWidth"));
            // The value must be a JSON number: 80 passes, the text "80" and the number 72 do not.
            // The check looks at the incoming changes only, so a request that leaves the width out
            // is not held up by it.
            if (!width.isDouble() || (width.toDouble() != 58 && width.toDouble() != 80))
                throwBadRequest(QStringLiteral("thermalWidth must be 58 or 80 (millimetres)."));
        }
        // The merge is one level deep: {"a":1,"b":2} changed by {"b":3} gives {"a":1,"b":3}, but a
        // nested object replaces the old one whole. A null is stored as a value and does not
        // remove its key. The size limit below applies to the merged result, so even a small
        // change can exceed it.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            merged.insert(it.key(), it.value());
        // Settings are a page of preferences, not a store for anything a client likes to keep.
        if (QJsonDocument(merged).toJson(QJsonDocument::Compact).size() > kMaxSettingsBytes)
            throw HttpError(413, QStringLiteral("The settings are too large (at most 64 KB)."),
                            QStringLiteral("too_large"));
        firm.insert(QStringLiteral("settings"), merged);
    }
    Firms(m_store).saveFirm(firm);
    return Reply {200, firm};
}

QJsonObject AccountRoutes::memberJson(const QString &userId, const QString &role)
{
    // A membership whose login is not found still gives an entry, with empty name and e-mail, so
    // it stays visible in the list by its id.
    const auto user = Logins(m_store).userById(userId);
    return QJsonObject {{QStringLiteral("id"), userId},
                        {QStringLiteral("fullName"), user ? user->fullName : QString()},
                        {QStringLiteral("email"), user ? user->email : QString()},
                        {QStringLiteral("role"), role}};
}

Reply AccountRoutes::members(const Request &, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    QJsonArray list;
    for (const MemberRow &member : Firms(m_store).membersOf(caller.firmId))
        list.append(memberJson(member.userId, member.role));
    return Reply {200, list};
}

Reply AccountRoutes::addMember(const Request &request, const Caller &caller)
{
    requireAdmin(caller);
    const QJsonObject body = request.bodyObject();
    const QString fullName = requiredText(body, QStringLiteral("fullName"), QStringLiteral("Name"));
    const QString email = checkedEmail(body, QStringLiteral("email"));
    const QString role = requiredText(body, QStringLiteral("role"), QStringLiteral("Role"));
    if (!kAssignableRoles.contains(role))
        throwBadRequest(QStringLiteral("Choose a role: admin, accountant or salesman."));

    // The password is hashed whether or not the e-mail has a login, so the time of the answer tells
    // nothing; it is used only for a new login, an existing login keeps its own.
    const QString digest = passwordDigest(request, checkedPassword(body, QStringLiteral("password")));
    // From here the two cases part: a known e-mail gains access under its existing name and
    // password, and the name sent is not used; an unknown one becomes a new login.
    auto user = Logins(m_store).userByEmail(email);
    if (user) {
        if (Firms(m_store).role(caller.firmId, user->id))
            throw HttpError(409, QStringLiteral("That login already has access to this company."),
                            QStringLiteral("already_member"));
        // An existing login joins only when it already works in a company with the caller; anyone else's
        // e-mail is refused without saying whose it is.
        bool known = false;
        // One shared company is enough. If the caller belongs to A and B and the login to B, it
        // may be added to A; if the login works only in C, it is refused.
        for (const MemberRow &membership : Firms(m_store).firmsOf(user->id))
            known = known || Firms(m_store).role(membership.firmId, caller.userId).has_value();
        if (user->master || !known)
            throw HttpError(409,
                            QStringLiteral("That e-mail already has a login with another business. Use "
                                           "another e-mail address."),
                            QStringLiteral("email_taken"));
    } else {
        user = Logins(m_store).createUser(email, fullName, digest, false);
    }
    Firms(m_store).setRole(caller.firmId, user->id, role);
    return Reply {201, memberJson(user->id, role)};
}

Reply AccountRoutes::setMemberRole(const Request &request, const Caller &caller)
{
    requireAdmin(caller);
    const QString &userId = request.segments[1];
    const QString role = requiredText(request.bodyObject(), QStringLiteral("role"), QStringLiteral("Role"));
    const auto current = Firms(m_store).role(caller.firmId, userId);
    if (!current)
        throwNotFound();
    // Leaving out the owner keeps the company from losing its owner this way, and leaving out the
    // caller keeps admins from demoting themselves by mistake.
    if (*current == QLatin1String("owner") || userId == caller.userId)
        throw HttpError(403, QStringLiteral("The owner's role and your own role cannot be changed here."),
                        QStringLiteral("forbidden"));
    if (!kAssignableRoles.contains(role))
        throwBadRequest(QStringLiteral("Choose a role: admin, accountant or salesman."));
    // Sending the role already held writes nothing and leaves the member's sessions running.
    if (role != *current) {
        Firms(m_store).setRole(caller.firmId, userId, role);
        // The mirror firms of the company's Tally links are his through the company, with its role.
        for (const QString &mirror : TallyRoutes::mirrorFirmsOf(m_store, caller.firmId)) {
            // Only mirrors the member already belongs to are updated, so a change of role does not
            // open a mirror that was closed to them.
            if (Firms(m_store).role(mirror, userId))
                Firms(m_store).setRole(mirror, userId, role);
        }
        // No token is named to be kept, unlike in changePassword, so the member has to sign in
        // again and gets the new role then.
        Logins(m_store).endTokens(userId);
    }
    return Reply {200, memberJson(userId, role)};
}

Reply AccountRoutes::removeMember(const Request &request, const Caller &caller)
{
    requireAdmin(caller);
    const QString &userId = request.segments[1];
    const auto current = Firms(m_store).role(caller.firmId, userId);
    if (!current)
        throwNotFound();
    if (*current == QLatin1String("owner") || userId == caller.userId)
        throw HttpError(403, QStringLiteral("The owner and you yourself cannot be removed."),
                        QStringLiteral("forbidden"));
    // Only the membership goes. The login itself stays, with its password and its places in other
    // companies.
    Firms(m_store).removeMember(caller.firmId, userId);
    // The mirror firms of the company's Tally links were his through the company only.
    for (const QString &mirror : TallyRoutes::mirrorFirmsOf(m_store, caller.firmId))
        Firms(m_store).removeMember(mirror, userId);
    // Tokens are ended for the login as a whole, so sessions the member had open in other
    // companies end too and need a new sign-in.
    Logins(m_store).endTokens(userId);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

} // namespace orvane::devserver
