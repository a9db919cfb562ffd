#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

struct PartDraft;

// The parts of a split payment as a request sends them, each {"mode", "bankAccountId", "amount"}: first the
// form's own mode and account with `firstAmount`, then every further part with its typed amount rounded.
QJsonArray splitPartsJson(const QString &firstMode, const std::optional<QString> &firstAccount,
                          double firstAmount, const QList<PartDraft> &parts);

} // namespace orvane
