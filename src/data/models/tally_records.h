#pragma once

#include "data/models/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

// A party whose balance in the app differs from its balance in Tally.
struct TallyMismatch
{
    QString party;
    double app = 0; // the balance in the app
    double tally = 0; // the balance in Tally

    static TallyMismatch fromJson(const QJsonObject &json);
};

// What the last mirror of a Tally company into the service's firm brought over. No value equality.
struct TallyMirrorReport
{
    qint64 parties = 0;
    qint64 items = 0;
    qint64 invoices = 0;
    qint64 payments = 0;
    qint64 expenses = 0;
    QList<TallyMismatch> mismatches;
    // Records not brought over, counted by kind, in the service's order once keepWrittenOrder has seen the
    // answer's text (a QJsonObject lists its keys sorted).
    QList<std::pair<QString, qint64>> skipped;

    static TallyMirrorReport fromJson(const QJsonObject &json);
};

// A TallyPrime company linked to the service, with its sync position and counts.
struct TallyCompany
{
    QString id; // the service's id; every Tally path names it
    QString guid;
    QString name;
    std::optional<QString> dataPath;
    qint64 altMstId = 0;
    qint64 altVchId = 0;
    qint64 syncedAlterId = 0; // the next sync reads vouchers altered after it
    std::optional<QDateTime> lastSyncAt;
    std::optional<QString> lastSyncError;
    qint64 voucherCount = 0;
    qint64 ledgerCount = 0;
    qint64 stockItemCount = 0;
    std::optional<QString> mirrorFirmId;
    std::optional<TallyMirrorReport> mirrorReport; // not part of equality

    static TallyCompany fromJson(const QJsonObject &json);
    // Puts the mirror report's skipped kinds in the order `written` (this company as the service wrote it,
    // read with its keys in order) lists them.
    void keepWrittenOrder(const OrderedJson &written);

    bool operator==(const TallyCompany &other) const;
};

// A bill allocation of an outbox ledger entry.
struct TallyOutboxBill
{
    QString name;
    QString type; // Tally's bill type, such as "New Ref"
    std::optional<qint64> creditDays;
    double amount = 0;

    static TallyOutboxBill fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
};

// A ledger entry of an outbox voucher: a positive amount is a debit, any other a credit.
struct TallyOutboxEntry
{
    QString ledger;
    double amount = 0;
    QList<TallyOutboxBill> bills;

    static TallyOutboxEntry fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
};

// A stock line of an outbox voucher.
struct TallyOutboxItem
{
    QString item;
    double qty = 0;
    QString unit;
    double rate = 0;
    double amount = 0;
    QString ledger; // the sales or purchase ledger of the line

    static TallyOutboxItem fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
};

// A voucher made in the app that the server holds for posting into Tally.
struct TallyOutboxVoucher
{
    QString voucherType;
    QString baseType;
    QString date; // yyyy-MM-dd
    std::optional<QString> number;
    std::optional<QString> party;
    std::optional<QString> reference;
    std::optional<QString> narration;
    QList<TallyOutboxEntry> entries;
    QList<TallyOutboxItem> items; // empty for an accounting-only voucher

    static TallyOutboxVoucher fromJson(const QJsonObject &json);
    OrderedJson toJson() const;

    // True when the stock lines and their ledgers go on the credit side ("Sales" or "Debit Note", exactly).
    bool itemsCredit() const;
};

// An outbox job the server has handed to this connector to carry out now.
struct TallyOutboxClaim
{
    QString id;
    QString action; // "alter", "cancel", anything else posts a new voucher
    TallyOutboxVoucher voucher;
    std::optional<QString> targetGuid;
    QString marker; // written into the narration in square brackets to find the voucher again
    qint64 attempts = 0; // this one included

    static TallyOutboxClaim fromJson(const QJsonObject &json);
};

// An outbox job as the outbox list shows it.
struct TallyOutboxRow
{
    QString id;
    QString action;
    QString status; // "pending_approval", "queued", "sending", "failed" or shown as it comes
    TallyOutboxVoucher voucher;
    double total = 0;
    std::optional<QString> error;

    static TallyOutboxRow fromJson(const QJsonObject &json);
};

} // namespace orvane
