#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One row of an item's stock history.
struct StockMovement
{
    QString type; // kind of movement, see label()
    std::optional<QString> invoiceId; // document that moved the stock
    std::optional<QString> reference;
    std::optional<QString> partyName;
    double quantity = 0; // as the server signs it
    std::optional<double> pricePerUnit;
    QString date; // yyyy-MM-dd
    std::optional<QString> notes; // note of an adjustment

    static StockMovement fromJson(const QJsonObject &json);

    // The movement's name as shown ("Opening Stock", "Sale Return", ...); an unknown type as it stands.
    QString label() const;

    bool operator==(const StockMovement &) const = default;
};

// A place where stock is kept. The firm's main godown has no id.
struct Godown
{
    std::optional<QString> id;
    QString name;
    std::optional<QString> address;
    qint64 itemCount = 0;
    double stockValue = 0;

    static Godown fromJson(const QJsonObject &json);

    bool operator==(const Godown &) const = default;
};

// A batch of an item in stock.
struct ItemBatch
{
    QString batchNo;
    std::optional<QString> expiryDate; // yyyy-MM-dd
    std::optional<double> mrp;
    double quantity = 0;

    static ItemBatch fromJson(const QJsonObject &json);

    bool operator==(const ItemBatch &) const = default;
};

// One item's stock in one godown. The items repository fills it from two different answers (the stock
// list of one godown, the godown breakdown of one item), so each field is present only where that answer
// carries it.
struct GodownStock
{
    std::optional<QString> itemId; // stock list of one godown
    std::optional<QString> godownId; // godown breakdown of one item; absent for a godown without id
    QString name; // the item's (stock list) or the godown's (breakdown)
    std::optional<QString> unit; // stock list only
    double quantity = 0;
    double value = 0; // 0 in the godown breakdown of one item

    bool operator==(const GodownStock &) const = default;
};

} // namespace orvane
