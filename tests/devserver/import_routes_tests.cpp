#include "data/models/item.h"
#include "devserver_fixture.h"
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"
#include "features/import/items_csv.h"
#include "features/import/table_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

using ImportRoutesTest = DevServerTest;

// What the import screen sends for a file: its valid rows' records under the definition's key.
QJsonObject bodyFor(const ImportSpec &spec, const QByteArray &bytes, const QString &fileName,
                    int *refused = nullptr)
{
    const CsvTable table = readTable(bytes, fileName);
    QJsonArray records;
    int bad = 0;
    for (const ImportRow &row : spec.read(applyMapping(table, spec, autoMap(table.first(), spec)))) {
        if (row.valid())
            records.append(spec.record(row));
        else
            ++bad;
    }
    if (refused)
        *refused = bad;
    return {{spec.key, records}};
}

TEST_F(ImportRoutesTest, PartiesFromACsvWithOneBadRowAndOneNameTaken)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Existing Co"_s}}).status, 201);
    const QByteArray csv = "Customer Name,Mobile,GSTIN,State,Balance,Dr/Cr\n"
                           "Asha Stores,98100 00001,,Delhi,\"1,500\",Dr\n"
                           "Bina Traders,9810000002,27AAPFU0939F1ZV,,800,Cr\n"
                           "Broken Ltd,,NOT-A-GSTIN,,,\n"
                           "Chetan & Sons,,,Tamil Nadu,,\n"
                           "Deepa Mart,,,7,200,\n";
    int refused = 0;
    const QJsonObject body = bodyFor(partyImportSpec(), csv, u"parties.csv"_s, &refused);
    EXPECT_EQ(refused, 1);
    const Answer answer = call("POST", u"/parties/import"_s, token, body);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.object().value(u"created"_s).toInt(), 4);
    EXPECT_TRUE(answer.object().value(u"errors"_s).toArray().isEmpty());

    const Answer again = call("POST", u"/parties/import"_s, token,
                              QJsonObject {{u"parties"_s,
                                            QJsonArray {QJsonObject {{u"name"_s, u"existing co"_s}},
                                                        QJsonObject {{u"name"_s, u"New One"_s}},
                                                        QJsonObject {{u"name"_s, u"New One"_s}}}}});
    EXPECT_EQ(again.object().value(u"created"_s).toInt(), 1);
    const QJsonArray errors = again.object().value(u"errors"_s).toArray();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].toObject().value(u"row"_s).toInt(), 1);
    EXPECT_EQ(errors[1].toObject().value(u"row"_s).toInt(), 3);
    EXPECT_EQ(errors[1].toObject().value(u"name"_s).toString(), u"New One"_s);

    const QJsonArray parties = call("GET", u"/parties"_s, token).array();
    QJsonObject asha;
    for (const QJsonValue &p : parties) {
        if (p.toObject().value(u"name"_s) == u"Asha Stores"_s)
            asha = p.toObject();
    }
    EXPECT_EQ(asha.value(u"stateCode"_s).toString(), u"07"_s);
    EXPECT_EQ(asha.value(u"openingBalance"_s).toDouble(), 1500);
    EXPECT_EQ(asha.value(u"phone"_s).toString(), u"98100 00001"_s);
}

TEST_F(ImportRoutesTest, ItemsSampleAsAWorkbookThenExportedAndReadBackUnchanged)
{
    const QString token = ownerToken();
    // The demo firm already sells "Home Delivery": the sample's names get a mark of their own.
    CsvTable sample = parseCsv(itemImportSpec().sampleCsv());
    sample[1][0] += u" (imported)"_s;
    sample[2][0] += u" (imported)"_s;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(u"items.xlsx"_s).toUtf8();
    lxw_workbook *workbook = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int r = 0; r < sample.size(); ++r) {
        for (int c = 0; c < sample[r].size(); ++c) {
            bool number = false;
            const double value = sample[r][c].toDouble(&number);
            if (number && r > 0)
                worksheet_write_number(sheet, r, c, value, nullptr);
            else if (!sample[r][c].isEmpty())
                worksheet_write_string(sheet, r, c, sample[r][c].toUtf8().constData(), nullptr);
        }
    }
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject body = bodyFor(itemImportSpec(), file.readAll(), u"items.xlsx"_s);
    ASSERT_EQ(body.value(u"items"_s).toArray().size(), 2);
    const Answer imported = call("POST", u"/items/import"_s, token, body);
    ASSERT_EQ(imported.status, 200);
    EXPECT_EQ(imported.object().value(u"created"_s).toInt(), 2)
        << QJsonDocument(imported.object()).toJson().toStdString();

    QList<Item> items;
    for (const QJsonValue &value : call("GET", u"/items?type=all"_s, token).array()) {
        const Item item = Item::fromJson(value.toObject());
        if (item.name.endsWith(u" (imported)"_s))
            items.append(item);
    }
    ASSERT_EQ(items.size(), 2);
    const CsvTable exported = parseCsv(itemsCsv(items));
    const ColumnMapping mapping = autoMap(exported.first(), itemImportSpec());
    for (int i = 0; i < mapping.size(); ++i)
        EXPECT_EQ(mapping[i].second, i);
    QJsonObject sent;
    for (const QJsonValue &v : body.value(u"items"_s).toArray())
        sent.insert(v.toObject().value(u"name"_s).toString(), v);
    for (const ImportRow &row : itemImportSpec().read(applyMapping(exported, itemImportSpec(), mapping)))
        EXPECT_EQ(QJsonDocument(itemImportSpec().record(row)).toJson().toStdString(),
                  QJsonDocument(sent.value(row.name()).toObject()).toJson().toStdString());
}

TEST_F(ImportRoutesTest, ExportedItemsSoldBeyondTheirStockImportIntoAnotherFirmWithThatStock)
{
    const QString token = ownerToken();
    const Answer made = call("POST", u"/items"_s, token,
                             QJsonObject {{u"name"_s, u"Steel Bottle"_s},
                                          {u"type"_s, u"product"_s},
                                          {u"salePrice"_s, 500},
                                          {u"purchasePrice"_s, 400},
                                          {u"openingQty"_s, 2},
                                          {u"minStock"_s, 1}});
    ASSERT_EQ(made.status, 201) << qPrintable(made.errorMessage());
    ASSERT_EQ(call("POST", u"/items/"_s + idOf(made) + u"/adjust"_s, token,
                   QJsonObject {{u"type"_s, u"reduce"_s}, {u"quantity"_s, 8}})
                  .status,
              201);
    const Item sold = Item::fromJson(call("GET", u"/items/"_s + idOf(made), token).object());
    ASSERT_EQ(sold.stockQty, -6);

    // The export's file, as the import screen reads and sends it, into a new business.
    const QByteArray csv = itemsCsv({sold}).toUtf8();
    int refused = 0;
    const QJsonObject body = bodyFor(itemImportSpec(), csv, u"items.csv"_s, &refused);
    EXPECT_EQ(refused, 0);
    const QString other = registerBusiness(u"second@example.com"_s);
    const Answer imported = call("POST", u"/items/import"_s, other, body);
    ASSERT_EQ(imported.status, 200);
    EXPECT_EQ(imported.object().value(u"created"_s).toInt(), 1)
        << QJsonDocument(imported.object()).toJson().toStdString();
    const QJsonArray items = call("GET", u"/items?type=all"_s, other).array();
    ASSERT_EQ(items.size(), 1);
    const Item copy = Item::fromJson(items.first().toObject());
    EXPECT_EQ(copy.stockQty, -6);
    EXPECT_EQ(itemsCsv({copy}), itemsCsv({sold})) << "the copy exports as the original did";
}

} // namespace
} // namespace orvane::test
