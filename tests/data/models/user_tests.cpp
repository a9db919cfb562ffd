/*
 * Reads the JSON records for the signed-in user, companies, members, tenants and audit entries and
 * checks the values, fallbacks and failures that result. The tests parse a sample object, pass it
 * through the record's fromJson, then change or remove keys with `with` and `without` and read
 * again. failurePath gives the dotted path of the key that stopped a read, so the place of an
 * error is checked as well as the error itself. The tests share only constant text, so they can
 * run in any order.
 */
#include "data/models/app_user.h"
#include "data/models/company.h"
#include "data/models/tenant.h"
#include "record_check.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// The two flags differ on purpose of the checks below: a reader that mixed up master and fromTally
// would fail them.
const char *const kUser = R"({"id": "u-1", "email": "asha@sharma.example", "fullName": "Asha Sharma",
  "firm": {"id": "f-1", "name": "Sharma Hardware"}, "role": "accountant", "master": false,
  "fromTally": true})";

// --- Signed-in user ---

TEST(AppUserRecord, ReadsAndRequires)
{
    const QJsonObject full = jsonObject(kUser);
    const AppUser user = AppUser::fromJson(full);
    EXPECT_EQ(user.firmId, u"f-1"_s);
    EXPECT_EQ(user.firmName, u"Sharma Hardware"_s);
    EXPECT_EQ(user.role, u"accountant"_s);
    EXPECT_TRUE(user.fromTally);
    EXPECT_FALSE(user.master);
    expectRequired<AppUser>(full, {u"id"_s, u"email"_s, u"fullName"_s});
    // firm, role and fromTally may be absent, as in the master record further down, but a present
    // value of the wrong type has to fail instead of falling back.
    expectWrongTypeFails<AppUser>(full, {u"firm"_s, u"role"_s, u"master"_s, u"fromTally"_s});
    // A failure inside the nested object carries the parent key, so an id of 4 is reported as
    // firm.id and not as id.
    EXPECT_EQ(failurePath<AppUser>(with(full, u"firm"_s, QJsonObject {{u"id"_s, 4}})), u"firm.id"_s);
    EXPECT_EQ(failurePath<AppUser>(with(full, u"firm"_s, QJsonObject {{u"name"_s, true}})), u"firm.name"_s);
}

TEST(AppUserRecord, FirmFallbacks)
{
    const QJsonObject full = jsonObject(kUser);
    struct Case
    {
        const char *name;
        // Undefined stands for a missing key, Null for a key that is present with a JSON null.
        QJsonValue firm;
        // QString() compares equal to an empty string, so these cases do not tell a null string
        // from an empty one.
        QString firmId;
        QString firmName;
    };
    // The two fallbacks are independent: {"id": "f-9"} keeps f-9 as firmId and still gets "Master
    // admin" as firmName.
    const QList<Case> cases = {
        {"no firm", QJsonValue(QJsonValue::Undefined), QString(), u"Master admin"_s},
        {"null firm", QJsonValue(QJsonValue::Null), QString(), u"Master admin"_s},
        {"id without name", QJsonObject {{u"id"_s, u"f-9"_s}}, u"f-9"_s, u"Master admin"_s},
        {"null id and name", QJsonObject {{u"id"_s, QJsonValue::Null}, {u"name"_s, QJsonValue::Null}},
         QString(), u"Master admin"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = without(full, u"firm"_s);
        // An Undefined firm is never inserted, which leaves the object without the key.
        if (!c.firm.isUndefined())
            o.insert(u"firm"_s, c.firm);
        const AppUser user = AppUser::fromJson(o);
        EXPECT_EQ(user.firmId, c.firmId);
        EXPECT_EQ(user.firmName, c.firmName);
    }
}

// Role names match by exact case: "admin" gives administrator rights and "Admin" gives none. owner
// and admin both count as administrators, while accountant is neither administrator nor salesman.
TEST(AppUserRecord, RolesGrantExactlyWhatTheySay)
{
    const QJsonObject full = jsonObject(kUser);
    struct Case
    {
        QJsonValue role;
        bool admin;
        bool salesman;
    };
    const QList<Case> cases = {
        {u"owner"_s, true, false},
        {u"admin"_s, true, false},
        {u"accountant"_s, false, false},
        {u"salesman"_s, false, true},
        {u"Admin"_s, false, false},
        {u"SALESMAN"_s, false, false},
        // Without a role nothing is assumed: no administrator rights.
        {QJsonValue(QJsonValue::Undefined), false, false},
        {QJsonValue(QJsonValue::Null), false, false},
    };
    for (const Case &c : cases) {
        QJsonObject o = without(full, u"role"_s);
        if (!c.role.isUndefined())
            o.insert(u"role"_s, c.role);
        const AppUser user = AppUser::fromJson(o);
        // The label is taken from the record, so it can only be set once fromJson has returned.
        SCOPED_TRACE(user.role.toStdString());
        EXPECT_EQ(user.isAdmin(), c.admin);
        EXPECT_EQ(user.isSalesman(), c.salesman);
    }
    const AppUser master = AppUser::fromJson(jsonObject(
        R"({"id": "m-1", "email": "root@service.example", "fullName": "Service Admin", "master": true})"));
    EXPECT_TRUE(master.master);
    EXPECT_TRUE(master.role.isEmpty());
    // The master flag does not feed isAdmin: this user has master true and an empty role, and
    // isAdmin is false. Code that must admit both kinds has to ask for both.
    EXPECT_FALSE(master.isAdmin());
    // List equality includes order, so reordering the roles breaks this check too.
    EXPECT_EQ(userRoles(), (QStringList {u"owner"_s, u"admin"_s, u"accountant"_s, u"salesman"_s}));
}

TEST(AppUserRecord, CopyWithRenamesTheFirmOnly)
{
    const AppUser user = AppUser::fromJson(jsonObject(kUser));
    const AppUser renamed = user.copyWith(u"Sharma Tools"_s);
    EXPECT_EQ(renamed.firmName, u"Sharma Tools"_s);
    EXPECT_EQ(renamed.id, user.id);
    EXPECT_EQ(renamed.firmId, user.firmId);
    EXPECT_EQ(renamed.role, user.role);
    EXPECT_EQ(renamed.fromTally, user.fromTally);
    // The firm name takes part in equality, so a rename alone makes the copy differ, while copying
    // with the unchanged name gives an equal record.
    EXPECT_NE(renamed, user);
    EXPECT_EQ(user.copyWith(user.firmName), user);
}

// --- Companies and members ---

TEST(CompanyRecords, CompanyAndMember)
{
    const QJsonObject company =
        jsonObject(R"({"id": "f-2", "name": "Sharma Tools", "role": "admin", "current": true})");
    EXPECT_EQ(Company::fromJson(company), (Company {u"f-2"_s, u"Sharma Tools"_s, u"admin"_s, true}));
    const Company bare = Company::fromJson(without(without(company, u"role"_s), u"current"_s));
    // A company without a role reads as owned by the user, whereas AppUser leaves a missing role
    // empty.
    EXPECT_EQ(bare.role, u"owner"_s);
    EXPECT_FALSE(bare.current);
    expectRequired<Company>(company, {u"id"_s, u"name"_s});
    expectWrongTypeFails<Company>(company, {u"role"_s, u"current"_s});

    const QJsonObject member = jsonObject(
        R"({"id": "u-7", "fullName": "Ravi Kumar", "email": "ravi@sharma.example", "role": "salesman"})");
    EXPECT_EQ(Member::fromJson(member),
              (Member {u"u-7"_s, u"Ravi Kumar"_s, u"ravi@sharma.example"_s, u"salesman"_s}));
    // Member has no default role, unlike Company, so a missing one fails the read.
    expectRequired<Member>(member, {u"id"_s, u"fullName"_s, u"email"_s, u"role"_s});
}

// --- Service administration ---

TEST(AdminRecords, TenantAndTenantUser)
{
    const QJsonObject tenant = jsonObject(
        R"({"id": "f-1", "name": "Sharma Hardware", "members": 12.7,
            "ownerEmail": "asha@sharma.example", "sales30d": 340})");
    // A fractional count is cut, not rounded: 12.7 members reads as 12, where rounding would give
    // 13.
    EXPECT_EQ(Tenant::fromJson(tenant),
              (Tenant {u"f-1"_s, u"Sharma Hardware"_s, 12, u"asha@sharma.example"_s, 340}));
    const Tenant bare =
        Tenant::fromJson(without(without(without(tenant, u"members"_s), u"sales30d"_s), u"ownerEmail"_s));
    // Missing counts become 0, but a missing owner address stays nullopt and so remains distinct
    // from an empty text.
    EXPECT_EQ(bare, (Tenant {u"f-1"_s, u"Sharma Hardware"_s, 0, std::nullopt, 0}));
    expectRequired<Tenant>(tenant, {u"id"_s, u"name"_s});
    expectWrongTypeFails<Tenant>(tenant, {u"members"_s, u"ownerEmail"_s});

    const QJsonObject login = jsonObject(
        R"({"id": "u-7", "email": "ravi@sharma.example", "fullName": "Ravi Kumar", "role": "salesman"})");
    EXPECT_FALSE(TenantUser::fromJson(login).disabled);
    EXPECT_TRUE(TenantUser::fromJson(with(login, u"disabled"_s, true)).disabled);
    expectRequired<TenantUser>(login, {u"id"_s, u"email"_s, u"fullName"_s, u"role"_s});
    // The sample login has no disabled key, so a valid one is put in first.
    expectWrongTypeFails<TenantUser>(with(login, u"disabled"_s, false), {u"disabled"_s});
}

TEST(AdminRecords, AuditEntry)
{
    const QJsonObject entry =
        jsonObject(R"({"id": "a-1", "at": "2026-05-01T10:15:30Z", "actor": "root@service.example",
        "action": "tenant.created", "firmId": "f-1", "firmName": "Sharma Hardware", "target": "f-1",
        "details": {"plan": "gold", "seats": 5}})");
    const AuditEntry read = AuditEntry::fromJson(entry);
    EXPECT_EQ(read.at, QDateTime(QDate(2026, 5, 1), QTime(10, 15, 30), Qt::UTC).toLocalTime());
    // QDateTime equality compares the moment in time, whatever the time spec, so the conversion to
    // local time needs this check of its own.
    EXPECT_EQ(read.at.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read.details.value(u"seats"_s), QJsonValue(5));
    EXPECT_EQ(read.firmName, u"Sharma Hardware"_s);

    EXPECT_EQ(AuditEntry::fromJson(with(entry, u"id"_s, 1042)).id, u"1042"_s);
    // 12345678901 exceeds the 32-bit range, so the id must pass through a wider type and come out
    // with all its digits and no exponent.
    EXPECT_EQ(AuditEntry::fromJson(with(entry, u"id"_s, 12345678901.0)).id, u"12345678901"_s);
    // Equality is by id alone.
    EXPECT_EQ(AuditEntry::fromJson(with(entry, u"action"_s, u"master.login"_s)), read);
    EXPECT_NE(AuditEntry::fromJson(with(entry, u"id"_s, u"a-2"_s)), read);

    // Null and missing details both read as an empty object, while an array is a failure at that
    // key.
    EXPECT_TRUE(AuditEntry::fromJson(with(entry, u"details"_s, QJsonValue::Null)).details.isEmpty());
    EXPECT_TRUE(AuditEntry::fromJson(without(entry, u"details"_s)).details.isEmpty());
    EXPECT_EQ(failurePath<AuditEntry>(with(entry, u"details"_s, QJsonArray {1})), u"details"_s);
    EXPECT_EQ(failurePath<AuditEntry>(with(entry, u"firmId"_s, 3)), u"firmId"_s);
    // A null firmId is accepted, unlike the number 3 above, so the result is the "(read)" marker
    // instead of a key path.
    EXPECT_EQ(failurePath<AuditEntry>(with(entry, u"firmId"_s, QJsonValue::Null)), u"(read)"_s);
    EXPECT_EQ(failurePath<AuditEntry>(with(entry, u"at"_s, u"yesterday"_s)), u"at"_s);
    expectRequired<AuditEntry>(entry, {u"at"_s, u"actor"_s, u"action"_s});
}

} // namespace
} // namespace orvane
