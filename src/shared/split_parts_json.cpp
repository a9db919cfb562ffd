/*
 * Builds the JSON array of a split payment, which holds one entry more than `parts` because the
 * form's own part leads it.
 */
#include "shared/split_parts_json.h"

#include "data/models/money.h"
#include "shared/part_draft.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QJsonValue orNull(const std::optional<QString> &id)
{
    // A part without an account keeps its key with an explicit null.
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

QJsonObject partJson(const QString &mode, const std::optional<QString> &account, double amount)
{
    return QJsonObject {{u"mode"_s, mode}, {u"bankAccountId"_s, orNull(account)}, {u"amount"_s, amount}};
}

} // namespace

QJsonArray splitPartsJson(const QString &firstMode, const std::optional<QString> &firstAccount,
                          double firstAmount, const QList<PartDraft> &parts)
{
    QJsonArray out;
    out.append(partJson(firstMode, firstAccount, firstAmount));
    // Only these amounts are rounded here; firstAmount goes in exactly as the caller gives it.
    for (const PartDraft &part : parts)
        out.append(partJson(part.mode, part.bankAccountId, roundMoney(part.value())));
    return out;
}

} // namespace orvane
