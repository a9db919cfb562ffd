#pragma once

#include "data/models/tally_upload.h"
#include "data/tally/tally_document.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvane {

// The readers of Tally's answers to the export requests. They never fail on odd content: missing elements
// give empty or zero values, elements without their key fields are left out, and over-long texts are cut.
// Inside the connector amounts are debit-positive and dates "yyyy-MM-dd".

// One voucher's identity in Tally.
struct TallyVoucherStub
{
    QString guid;
    qint64 alterId = 0;
    std::optional<QString> date; // yyyy-MM-dd

    bool operator==(const TallyVoucherStub &) const = default;
};

struct TallyQuantity
{
    double value = 0;
    QString unit;
};

using TallyParents = QHash<QString, QString>; // name -> parent name

QList<TallyCompanyInfo> parseCompanies(const TallyDocument &document);
std::optional<QString> parseVersion(const TallyDocument &document);
// tag is "GROUP" for groups and "VOUCHERTYPE" for voucher types.
TallyParents parseParents(const TallyDocument &document, const QString &tag);
QString rootOf(const QString &name, const TallyParents &parents, const QSet<QString> &stopAt = {});
// The 19 groups a ledger's primary group stops at.
const QSet<QString> &ledgerStopGroups();
QList<TallyLedger> parseLedgers(const TallyDocument &document, const TallyParents &groupParents);
QList<TallyStockItem> parseStockItems(const TallyDocument &document);
double parseStockValue(const TallyDocument &document);
QList<TallyVoucherStub> parseVoucherStubs(const TallyDocument &document);
QList<TallyVoucher> parseVouchers(const TallyDocument &document, const TallyParents &voucherTypeParents);

// One VOUCHER element as a voucher, or none when it has no GUID or no date (for readers that walk an answer
// themselves).
std::optional<TallyVoucher> voucherOf(const TallyNode &voucher, const TallyParents &voucherTypeParents);

// Value helpers.
std::optional<QString> isoFromTally(const QString &text);
double magnitude(QStringView text);
TallyQuantity quantity(QStringView text);
double debitPositive(QStringView text);
std::optional<qint64> creditDays(const TallyNode *element);
double _valueFor(QStringView text, double quantity);
double _sum(const QList<TallyEntry> &entries);

} // namespace orvane
