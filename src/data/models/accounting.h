#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One line of a journal voucher. It names one account: the ledger account when `ledgerAccountId` is set,
// otherwise the bank account of a "bank" line, otherwise cash in hand.
struct JournalLine
{
    std::optional<QString> ledgerAccountId;
    std::optional<QString> moneyAccount; // "cash" or "bank"
    std::optional<QString> bankAccountId;
    QString accountName; // as the server shows it
    double debit = 0;
    double credit = 0;

    static JournalLine fromJson(const QJsonObject &json);

    bool operator==(const JournalLine &) const = default;
};

// A manual journal voucher.
struct JournalEntry
{
    QString id;
    QString number;
    QString date; // yyyy-MM-dd
    std::optional<QString> description;
    double amount = 0;
    QList<JournalLine> lines;

    static JournalEntry fromJson(const QJsonObject &json);

    bool operator==(const JournalEntry &) const = default;
};

// One of the firm's own ledger accounts.
struct LedgerAccount
{
    QString id;
    QString name;
    QString type; // "asset", "liability", "income", "expense" or "equity"
    double balance = 0;

    static LedgerAccount fromJson(const QJsonObject &json);

    bool operator==(const LedgerAccount &) const = default;
};

// A foreign currency the firm deals in.
struct Currency
{
    QString id;
    QString code; // three letters
    QString symbol;
    double rate = 0; // rupees for one unit

    static Currency fromJson(const QJsonObject &json);

    bool operator==(const Currency &) const = default;
};

} // namespace orvane
