#pragma once

#include "data/models/stock.h"

#include <QJsonObject>
#include <QList>

#include <optional>

class QWidget;

namespace orvane {

class ItemsRepository;

// The transfer body: the stores' ids (null for the main store), the quantity, the date and, only when
// typed, the batch trimmed.
QJsonObject transferBody(const QString &itemId, const std::optional<QString> &fromGodownId,
                         const std::optional<QString> &toGodownId, double quantity, const QString &date,
                         const QString &batch);

// The problem of choosing `from` and `to`, or none: the main store counts as one store.
std::optional<QString> sameStoreProblem(const std::optional<QString> &from, const std::optional<QString> &to);

// "Transfer Stock" over the stores the screen shows: fetches the products, then asks for the item, the two
// stores, the quantity, a batch and the date. Closes without a notice once the server took it.
void showTransferDialog(QWidget *context, ItemsRepository &repository, const QList<Godown> &godowns);

} // namespace orvane
