/*
 * Answers the administrator's requests about firms, their logins and the audit log, working
 * through the Firms and Logins views of one shared Store. A handler for a single login takes the
 * firm and the login from the path or body, checks that the firm exists and that the login belongs
 * to it, and only then changes anything. The change is followed by an audit entry under the
 * caller's e-mail. Changing the owner or the disabled flag answers with the firm's fresh user
 * list, so the caller sees the state after the change.
 */
#include "routes/platform_routes.h"

#include "http/password_work.h"
#include "routes/account_routes.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/passwords.h"
#include "store/store.h"

#include <QDate>

namespace orvane::devserver {

PlatformRoutes::PlatformRoutes(Store &store)
    : m_store(store)
{ }

QString PlatformRoutes::firmName(const QString &firmId)
{
    // The lookup doubles as the existence check for the other handlers. throwNotFound has to leave
    // by throwing, because the firm is dereferenced right after it.
    const auto firm = Firms(m_store).firm(firmId);
    if (!firm)
        throwNotFound();
    return firm->value(QStringLiteral("name")).toString();
}

QJsonObject PlatformRoutes::tenantJson(const QJsonObject &firm)
{
    const QString firmId = firm.value(QStringLiteral("id")).toString();
    // The row is worked out afresh from the memberships, the logins and a pass over the firm's
    // invoices, so listing tenants costs that much for each firm.
    const QList<MemberRow> members = Firms(m_store).membersOf(firmId);
    QJsonObject tenant {{QStringLiteral("id"), firmId},
                        {QStringLiteral("name"), firm.value(QStringLiteral("name"))},
                        {QStringLiteral("members"), members.size()}};
    for (const MemberRow &member : members) {
        if (member.role == QLatin1String("owner")) {
            // With no owner, or an owner whose login is not found, the key is left out and a
            // search reads it as empty text.
            if (const auto user = Logins(m_store).userById(member.userId))
                tenant.insert(QStringLiteral("ownerEmail"), user->email);
        }
    }
    // ISO days sort as text in date order, so comparing strings is enough. The first day counts
    // too: on 31 March the cutoff is 1 March, and a sale of 1 March is included.
    const QString since = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
    int sales = 0;
    for (const QJsonObject &document : m_store.records(firmId, QStringLiteral("invoices"))) {
        if (document.value(QStringLiteral("type")).toString() == QLatin1String("sale")
            && document.value(QStringLiteral("invoiceDate")).toString() >= since)
            ++sales;
    }
    tenant.insert(QStringLiteral("sales30d"), sales);
    return tenant;
}

Reply PlatformRoutes::tenants(const Request &request, const Caller &)
{
    const QString q = request.queryValue(QStringLiteral("q")).trimmed();
    QJsonArray list;
    for (const QJsonObject &firm : Firms(m_store).firms()) {
        // The row is built before the filter because the search also looks at the owner's e-mail,
        // which the firm's own record does not supply here.
        const QJsonObject tenant = tenantJson(firm);
        if (!q.isEmpty() && !tenant.value(QStringLiteral("name")).toString().contains(q, Qt::CaseInsensitive)
            && !tenant.value(QStringLiteral("ownerEmail")).toString().contains(q, Qt::CaseInsensitive))
            continue;
        list.append(tenant);
    }
    return Reply {200, list};
}

Reply PlatformRoutes::createTenant(const Request &request, const Caller &caller)
{
    const NewBusiness business =
        createBusiness(m_store, request,
                       NewBusinessKeys {QStringLiteral("ownerName"), QStringLiteral("Owner name"),
                                        QStringLiteral("ownerEmail"), QStringLiteral("ownerPassword"),
                                        QStringLiteral("An account with this e-mail already exists.")});
    const QJsonObject &firm = business.firm;
    const QString &firmId = business.firmId;
    const QString &name = business.firmName;
    const QString &ownerEmail = business.owner.email;
    // Written after the business has been made, so a sign-up that throws leaves no entry.
    m_store.audit(caller.email, QStringLiteral("tenant.created"), firmId, name, ownerEmail);
    return Reply {201, tenantJson(firm)};
}

Reply PlatformRoutes::tenantUsers(const Request &request, const Caller &)
{
    // Counted from 0, segment 2 of "/platform/tenants/<firm>/users" is the firm; the handlers for
    // one login find the user in segment 4.
    return usersOf(request.segments[2]);
}

Reply PlatformRoutes::usersOf(const QString &firmId)
{
    // Called only for its 404; the name is not used.
    firmName(firmId);
    QJsonArray list;
    for (const MemberRow &member : Firms(m_store).membersOf(firmId)) {
        const auto user = Logins(m_store).userById(member.userId);
        // A membership whose login is not found is left out here, though tenantJson still counts
        // it among the members.
        if (!user)
            continue;
        list.append(QJsonObject {{QStringLiteral("id"), user->id},
                                 {QStringLiteral("email"), user->email},
                                 {QStringLiteral("fullName"), user->fullName},
                                 {QStringLiteral("role"), member.role},
                                 {QStringLiteral("disabled"), user->disabled}});
    }
    return Reply {200, list};
}

// Demotes the other owners to admin first and promotes the chosen member after, so one owner
// remains. Naming the present sole owner again changes no role and ends no session, but is still
// audited, with an empty previousOwner.
Reply PlatformRoutes::setOwner(const Request &request, const Caller &caller)
{
    const QString &firmId = request.segments[2];
    const QString name = firmName(firmId);
    const QString userId =
        requiredText(request.bodyObject(), QStringLiteral("userId"), QStringLiteral("Login"));
    // Must come before the demotions: with a stranger's id the firm would otherwise lose its owner
    // and gain none.
    if (!Firms(m_store).role(firmId, userId))
        throwNotFound();
    QString previous;
    for (const MemberRow &member : Firms(m_store).membersOf(firmId)) {
        if (member.role == QLatin1String("owner") && member.userId != userId) {
            Firms(m_store).setRole(firmId, member.userId, QStringLiteral("admin"));
            Logins(m_store).endTokens(member.userId);
            previous = Logins(m_store).userById(member.userId)->email;
        }
    }
    // Skipped for someone who is already the owner, whose sessions then go on.
    if (Firms(m_store).role(firmId, userId) != QStringLiteral("owner")) {
        Firms(m_store).setRole(firmId, userId, QStringLiteral("owner"));
        Logins(m_store).endTokens(userId);
    }
    const QString email = Logins(m_store).userById(userId)->email;
    m_store.audit(caller.email, QStringLiteral("tenant.owner_changed"), firmId, name, email,
                  QJsonObject {{QStringLiteral("previousOwner"), previous}});
    return usersOf(firmId);
}

Reply PlatformRoutes::setDisabled(const Request &request, const Caller &caller)
{
    const QString &firmId = request.segments[2];
    const QString &userId = request.segments[4];
    const QString name = firmName(firmId);
    const QJsonValue disabled = request.bodyObject().value(QStringLiteral("disabled"));
    // A missing value, "true" in quotes or 1 is refused. Without this check toBool would read them
    // as false and enable the login.
    if (!disabled.isBool())
        throwBadRequest(QStringLiteral("disabled must be true or false."));
    if (!Firms(m_store).role(firmId, userId))
        throwNotFound();
    const auto user = Logins(m_store).userById(userId);
    // The flag is set on the login itself, not on its membership: no firm is passed.
    Logins(m_store).setDisabled(userId, disabled.toBool());
    // Enabling the login again does not bring back the sessions it had.
    if (disabled.toBool())
        Logins(m_store).endTokens(userId);
    m_store.audit(caller.email,
                  disabled.toBool() ? QStringLiteral("user.disabled") : QStringLiteral("user.enabled"),
                  firmId, name, user->email);
    return usersOf(firmId);
}

Reply PlatformRoutes::resetPassword(const Request &request, const Caller &caller)
{
    const QString &firmId = request.segments[2];
    const QString &userId = request.segments[4];
    const QString name = firmName(firmId);
    if (!Firms(m_store).role(firmId, userId))
        throwNotFound();
    const auto user = Logins(m_store).userById(userId);
    // The new password was made and hashed on a worker thread before this request was handled.
    const PasswordWork *work = request.passwords.get();
    // The prepared password is used only when its hash is there too; otherwise one is made here.
    // The digest and the reply must come from this same variable, or the administrator would be
    // shown a password that does not work.
    const QString password = work && work->hash ? work->newPassword : generatePassword();
    Logins(m_store).setPassword(userId, passwordDigest(request, password));
    Logins(m_store).endTokens(userId);
    m_store.audit(caller.email, QStringLiteral("user.password_reset"), firmId, name, user->email);
    // The new password is handed over in this reply; the audit entry leaves it out.
    return Reply {200, QJsonObject {{QStringLiteral("password"), password}}};
}

Reply PlatformRoutes::audit(const Request &request, const Caller &)
{
    bool ok = false;
    int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
    // A missing limit, "abc", 0 and 501 all become 500; 1 to 500 are used as given.
    if (!ok || limit < 1 || limit > 500)
        limit = 500;
    return Reply {200, m_store.auditEntries(request.queryValue(QStringLiteral("firmId")), limit)};
}

} // namespace orvane::devserver
