#pragma once

#include "data/models/accounting.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Journal vouchers, the firm's ledger accounts and its foreign currencies. Journal writes announce
// journals, then accounts; ledger-account writes journals; currency writes nothing.
class AccountingRepository
{
public:
    AccountingRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<JournalEntry>> journals();
    QCoro::Task<JournalEntry> journal(QString id);
    QCoro::Task<QString> nextJournalNumber();
    // Posts a new voucher (no id) or puts a changed one.
    QCoro::Task<JournalEntry> saveJournal(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> deleteJournal(QString id);

    QCoro::Task<QList<LedgerAccount>> ledgerAccounts();
    // Answers the whole list of ledger accounts after the change.
    QCoro::Task<QList<LedgerAccount>> saveLedgerAccount(std::optional<QString> id, QString name,
                                                        QString type);
    QCoro::Task<> deleteLedgerAccount(QString id);

    QCoro::Task<QList<Currency>> currencies();
    // Adds or changes the currency of `code`; answers the whole list.
    QCoro::Task<QList<Currency>> saveCurrency(QString code, double rate, QString symbol);
    QCoro::Task<> deleteCurrency(QString id);

private:
    void changed();

    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
