/*
 * Gives a company its first cash and loan records: an addition to the till, a loan account, the
 * money borrowed and one repayment. The local helper stores each record and returns its id, which
 * ties the two loan movements to their account. All dates are set relative to the day the seed
 * runs.
 */
#include "seed_cash_bank.h"

#include "store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

namespace orvane::devserver {

namespace {

// Works on its own copy of the record and returns the new id, so that later records can refer to
// this one. Calls that need no link ignore the result.
QString added(Store &store, const QString &firmId, const QString &collection, QJsonObject record)
{
    const QString id = Store::newId();
    record.insert(QStringLiteral("id"), id);
    // The moment of storing, in UTC, and separate from the business date in the record, which may
    // lie months earlier.
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.insertRecord(firmId, collection, record);
    return id;
}

} // namespace

void seedCashBank(Store &store, const QString &firmId)
{
    const QDate today = QDate::currentDate();
    added(store, firmId, QStringLiteral("fund-adjustments"),
          QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                       {QStringLiteral("amount"), 5000},
                       {QStringLiteral("date"), today.addDays(-7).toString(Qt::ISODate)},
                       {QStringLiteral("description"), QStringLiteral("Opening cash in the till")},
                       {QStringLiteral("bankAccountId"), QJsonValue::Null},
                       {QStringLiteral("toBankAccountId"), QJsonValue::Null}});
    // Must be stored before the two movements below, which need its id. It opens at 0 on the day
    // the money is taken, so the 60000 is counted from its movement alone.
    const QString loan =
        added(store, firmId, QStringLiteral("loan-accounts"),
              QJsonObject {{QStringLiteral("name"), QStringLiteral("Shop Renovation Loan")},
                           {QStringLiteral("lender"), QStringLiteral("Demo Bank")},
                           {QStringLiteral("accountNumber"), QStringLiteral("LN-0042")},
                           {QStringLiteral("openingBalance"), 0},
                           {QStringLiteral("balanceDate"), today.addMonths(-2).toString(Qt::ISODate)},
                           {QStringLiteral("interestRate"), 11.5},
                           {QStringLiteral("termMonths"), 24},
                           {QStringLiteral("description"), QString()}});
    // Carries the same date as the account's balanceDate, two months back; both must move together
    // if one is changed.
    added(store, firmId, QStringLiteral("loan-transactions"),
          QJsonObject {{QStringLiteral("loanAccountId"), loan},
                       {QStringLiteral("kind"), QStringLiteral("increase")},
                       {QStringLiteral("principal"), 60000},
                       {QStringLiteral("date"), today.addMonths(-2).toString(Qt::ISODate)},
                       {QStringLiteral("description"), QStringLiteral("Loan taken in cash")}});
    // A month after the loan was taken, one month of interest is due: 11.5 percent of 60000 is
    // 6900 a year, or 575 a month. Only the 2500 is principal, so 57500 remains of the loan.
    added(store, firmId, QStringLiteral("loan-transactions"),
          QJsonObject {{QStringLiteral("loanAccountId"), loan},
                       {QStringLiteral("kind"), QStringLiteral("payment")},
                       {QStringLiteral("principal"), 2500},
                       {QStringLiteral("interest"), 575},
                       {QStringLiteral("date"), today.addMonths(-1).toString(Qt::ISODate)},
                       {QStringLiteral("description"), QString()}});
}

} // namespace orvane::devserver
