#include "samples/seed.h"

#include "routes/account_routes.h"
#include "store/passwords.h"
#include "samples/print_seed.h"
#include "samples/seed_accounting.h"
#include "samples/seed_cash_bank.h"
#include "samples/seed_documents.h"
#include "samples/seed_expenses.h"
#include "samples/seed_postings.h"
#include "samples/seed_tracking.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/store.h"

#include <QDate>
#include <QJsonArray>

namespace orvane::devserver {

namespace {

const QString kOwnerEmail = QStringLiteral("owner@demo.local");
const QString kSalesmanEmail = QStringLiteral("sales@demo.local");

void addRecord(Store &store, const QString &firmId, const QString &collection, QJsonObject record)
{
    record.insert(QStringLiteral("id"), Store::newId());
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.insertRecord(firmId, collection, record);
}

QJsonObject party(const QString &name, const QString &phone, const QString &gstType, const QString &gstin,
                  double opening, const QString &today)
{
    QJsonObject record {{QStringLiteral("name"), name},
                        {QStringLiteral("phone"), phone},
                        {QStringLiteral("gstType"), gstType},
                        {QStringLiteral("stateCode"), QStringLiteral("27")},
                        {QStringLiteral("openingBalance"), opening},
                        {QStringLiteral("openingBalanceDate"), today},
                        {QStringLiteral("additionalFields"), QJsonArray()},
                        {QStringLiteral("loyaltyPoints"), 0},
                        {QStringLiteral("balance"), opening}};
    if (!gstin.isEmpty())
        record.insert(QStringLiteral("gstin"), gstin);
    return record;
}

QJsonObject item(const QString &name, const QString &type, const QString &unit, double salePrice,
                 double purchasePrice, double gstRate, double qty, const QString &code, const QString &today)
{
    QJsonObject record {{QStringLiteral("name"), name},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("unit"), unit},
                        {QStringLiteral("itemCode"), code},
                        {QStringLiteral("salePrice"), salePrice},
                        {QStringLiteral("salePriceIncludesTax"), false},
                        {QStringLiteral("saleDiscount"), 0},
                        {QStringLiteral("saleDiscountType"), QStringLiteral("percent")},
                        {QStringLiteral("purchasePrice"), purchasePrice},
                        {QStringLiteral("purchasePriceIncludesTax"), false},
                        {QStringLiteral("gstRate"), gstRate},
                        {QStringLiteral("openingQty"), qty},
                        {QStringLiteral("openingDate"), today},
                        {QStringLiteral("stockQty"), qty},
                        {QStringLiteral("stockValue"), qty * purchasePrice},
                        {QStringLiteral("lowStock"), false}};
    return record;
}

void seedDemoCompany(Store &store, const QString &password, const SeedOptions &options)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QJsonObject firm = createFirm(store, QStringLiteral("Demo Traders"), QStringLiteral("27"));
    firm.insert(QStringLiteral("city"), QStringLiteral("Pune"));
    firm.insert(QStringLiteral("phone"), QStringLiteral("9800000000"));
    firm.insert(QStringLiteral("settings"),
                QJsonObject {{QStringLiteral("prefixes"),
                              QJsonObject {{QStringLiteral("sale"), QStringLiteral("INV-")}}},
                             {QStringLiteral("thermalWidth"), 80}});
    Firms(store).saveFirm(firm);
    const QString firmId = firm.value(QStringLiteral("id")).toString();

    const UserRow owner =
        Logins(store).createUser(kOwnerEmail, QStringLiteral("Demo Owner"), hashPassword(password), false);
    const UserRow salesman = Logins(store).createUser(kSalesmanEmail, QStringLiteral("Demo Salesman"),
                                                      hashPassword(password), false);
    Firms(store).setRole(firmId, owner.id, QStringLiteral("owner"));
    Firms(store).setRole(firmId, salesman.id, QStringLiteral("salesman"));

    addRecord(store, firmId, QStringLiteral("parties"),
              party(QStringLiteral("Sharma General Store"), QStringLiteral("9811111111"),
                    QStringLiteral("regular"), QStringLiteral("27AAPFS1234A1Z5"), 0, today));
    addRecord(store, firmId, QStringLiteral("parties"),
              party(QStringLiteral("Patel Wholesale"), QStringLiteral("9822222222"),
                    QStringLiteral("regular"), QStringLiteral("27AAKCP5678B1Z2"), 0, today));
    // The salesman sees only the parties assigned to him (the firm setting "salesmanOwnDataOnly" is on).
    QJsonObject anita = party(QStringLiteral("Anita Desai"), QStringLiteral("9833333333"),
                              QStringLiteral("unregistered"), {}, 0, today);
    anita.insert(QStringLiteral("assignedUserId"), salesman.id);
    anita.insert(QStringLiteral("assignedUserName"), salesman.fullName);
    addRecord(store, firmId, QStringLiteral("parties"), anita);
    addRecord(store, firmId, QStringLiteral("items"),
              item(QStringLiteral("Basmati Rice 5 kg"), QStringLiteral("product"), QStringLiteral("BAG"), 650,
                   540, 5, 40, QStringLiteral("8901000000011"), today));
    addRecord(store, firmId, QStringLiteral("items"),
              item(QStringLiteral("Sunflower Oil 1 L"), QStringLiteral("product"), QStringLiteral("PCS"), 180,
                   150, 5, 120, QStringLiteral("8901000000028"), today));
    addRecord(store, firmId, QStringLiteral("items"),
              item(QStringLiteral("Home Delivery"), QStringLiteral("service"), QStringLiteral("NOS"), 50, 0,
                   18, 0, QStringLiteral("SRV-01"), today));
    addRecord(store, firmId, QStringLiteral("bank-accounts"),
              QJsonObject {{QStringLiteral("name"), QStringLiteral("Current Account")},
                           {QStringLiteral("bankName"), QStringLiteral("Demo Bank")},
                           {QStringLiteral("openingBalance"), 25000},
                           {QStringLiteral("openingDate"), today},
                           {QStringLiteral("balance"), 25000}});
    if (options.documentData)
        seedDocumentData(store, firmId, today);
    seedDemoAccounting(store, firmId);
    if (options.printSamples)
        seedPrintSamples(store, firmId, today);
    seedCashBank(store, firmId);
    seedTracking(store, firmId, owner.id, salesman.id);
    seedExpenses(store, firmId);
    postSeededRecords(store, firmId);
}

} // namespace

SeedReport seedService(Store &store, const SeedOptions &options)
{
    SeedReport report;
    store.begin();
    try {
        const QList<UserRow> masters = Logins(store).masters();
        if (masters.isEmpty()) {
            report.masterPassword =
                options.masterPassword.isEmpty() ? generatePassword() : options.masterPassword;
            Logins(store).createUser(options.masterEmail, QStringLiteral("Master admin"),
                                     hashPassword(report.masterPassword), true);
            store.audit(options.masterEmail, QStringLiteral("master.created"), {}, {}, options.masterEmail);
            report.masterEmail = options.masterEmail;
        } else {
            report.masterEmail = masters.first().email;
            if (!options.masterPassword.isEmpty()) {
                Logins(store).setPassword(masters.first().id, hashPassword(options.masterPassword));
                store.audit(masters.first().email, QStringLiteral("master.password_changed"), {}, {},
                            masters.first().email);
                report.masterPassword = options.masterPassword;
            }
        }

        if (options.demo) {
            report.ownerEmail = kOwnerEmail;
            report.salesmanEmail = kSalesmanEmail;
            if (!store.meta(QStringLiteral("demo-seeded"))) {
                report.demoPassword =
                    options.demoPassword.isEmpty() ? generatePassword() : options.demoPassword;
                seedDemoCompany(store, report.demoPassword, options);
                store.setMeta(QStringLiteral("demo-seeded"), QByteArrayLiteral("1"));
            } else if (!options.demoPassword.isEmpty()) {
                for (const QString &email : {kOwnerEmail, kSalesmanEmail}) {
                    if (const auto user = Logins(store).userByEmail(email))
                        Logins(store).setPassword(user->id, hashPassword(options.demoPassword));
                }
                report.demoPassword = options.demoPassword;
            }
        }
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
    return report;
}

QString describeSeed(const SeedReport &report)
{
    const QString kept =
        QStringLiteral("(the password shown at first start; start with --%1 to set a new one)");
    QString text;
    if (!report.ownerEmail.isEmpty()) {
        text += QStringLiteral("Demo sign-in: ") + report.ownerEmail + QStringLiteral(" (owner), ")
            + report.salesmanEmail + QStringLiteral(" (salesman), password: ")
            + (report.demoPassword.isEmpty() ? kept.arg(QStringLiteral("demo-password"))
                                             : report.demoPassword)
            + QLatin1Char('\n');
    }
    text += QStringLiteral("Master sign-in: ") + report.masterEmail + QStringLiteral(", password: ")
        + (report.masterPassword.isEmpty() ? kept.arg(QStringLiteral("master-password"))
                                           : report.masterPassword)
        + QLatin1Char('\n');
    return text;
}

} // namespace orvane::devserver
