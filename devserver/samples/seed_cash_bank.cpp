/*
 * Stores one cash addition and one loan with two movements for a company, each through
 * addSeedRecord. The loan account goes in first, because both movements carry the id it was stored
 * under. Dates are counted back from the current day, so the records look recent whenever the seed
 * runs.
 */
#include "samples/seed_cash_bank.h"

#include "samples/seed_documents.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

namespace orvane::devserver {

void seedCashBank(Store &store, const QString &firmId)
{
    // Taken once, so that all dates below agree even if midnight passes during the run.
    const QDate today = QDate::currentDate();
    // Both bank account ids are stored as null: this money is added to the cash and names no bank
    // account.
    addSeedRecord(store, firmId, QStringLiteral("fund-adjustments"),
                  QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                               {QStringLiteral("amount"), 5000},
                               {QStringLiteral("date"), today.addDays(-7).toString(Qt::ISODate)},
                               {QStringLiteral("description"), QStringLiteral("Opening cash in the till")},
                               {QStringLiteral("bankAccountId"), QJsonValue::Null},
                               {QStringLiteral("toBankAccountId"), QJsonValue::Null}});
    // The opening balance is 0 because the 60000 borrowed is a movement of its own below; entering
    // it here too would state it twice. addMonths falls back to a month's last day: two months
    // before 30 April is the last day of February.
    const QString loan =
        addSeedRecord(store, firmId, QStringLiteral("loan-accounts"),
                      QJsonObject {{QStringLiteral("name"), QStringLiteral("Shop Renovation Loan")},
                                   {QStringLiteral("lender"), QStringLiteral("Demo Bank")},
                                   {QStringLiteral("accountNumber"), QStringLiteral("LN-0042")},
                                   {QStringLiteral("openingBalance"), 0},
                                   {QStringLiteral("balanceDate"), today.addMonths(-2).toString(Qt::ISODate)},
                                   {QStringLiteral("interestRate"), 11.5},
                                   {QStringLiteral("termMonths"), 24},
                                   {QStringLiteral("description"), QString()}});
    addSeedRecord(store, firmId, QStringLiteral("loan-transactions"),
                  QJsonObject {{QStringLiteral("loanAccountId"), loan},
                               {QStringLiteral("kind"), QStringLiteral("increase")},
                               {QStringLiteral("principal"), 60000},
                               {QStringLiteral("date"), today.addMonths(-2).toString(Qt::ISODate)},
                               {QStringLiteral("description"), QStringLiteral("Loan taken in cash")}});
    // Principal and interest are kept apart. The 575 is one month's interest at 11.5 percent a
    // year: 60000 * 0.115 / 12. The caller pays 3075 in all, of which 2500 comes off the
    // principal, leaving 57500.
    addSeedRecord(store, firmId, QStringLiteral("loan-transactions"),
                  QJsonObject {{QStringLiteral("loanAccountId"), loan},
                               {QStringLiteral("kind"), QStringLiteral("payment")},
                               {QStringLiteral("principal"), 2500},
                               {QStringLiteral("interest"), 575},
                               {QStringLiteral("date"), today.addMonths(-1).toString(Qt::ISODate)},
                               {QStringLiteral("description"), QString()}});
}

} // namespace orvane::devserver
