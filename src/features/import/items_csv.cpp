/*
 * Turns a list of items into CSV text, headed by the item import's own column labels, with one row
 * per item.
 */
#include "features/import/items_csv.h"

#include "features/import/import_spec.h"
#include "shared/csv.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

QString itemsCsv(const QList<Item> &items)
{
    CsvTable table {itemImportSpec().columns};
    for (const Item &item : items) {
        // Cells are placed by position, so their order must stay that of itemImportSpec().columns.
        table.append(
            {item.name, item.type, item.itemCode.value_or(QString()), item.hsnCode.value_or(QString()),
             item.unit.value_or(QString()), item.categoryName.value_or(QString()), numText(item.salePrice),
             numText(item.purchasePrice), numText(item.gstRate),
             item.type == u"product"_s ? numText(item.stockQty) : QString(), numText(item.minStock)});
    }
    return toCsv(table);
}

} // namespace orvane
