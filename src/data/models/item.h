#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A product or a service with its prices, tax and stock figures.
struct Item
{
    QString id;
    QString type; // "product" or "service"; stock applies to products
    QString name;
    std::optional<QString> hsnCode; // HSN of a product, SAC of a service
    std::optional<QString> unit; // unit short name
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> itemCode; // the code a scanner reads
    double salePrice = 0;
    bool salePriceIncludesTax = false;
    double saleDiscount = 0;
    QString saleDiscountType; // "percent" or "amount"
    std::optional<double> wholesalePrice;
    std::optional<double> wholesaleMinQty; // 1 when absent
    double purchasePrice = 0;
    bool purchasePriceIncludesTax = false;
    std::optional<double> gstRate; // absent means no rate, not 0
    double openingQty = 0;
    std::optional<double> openingPrice;
    QString openingDate; // yyyy-MM-dd
    std::optional<double> minStock;
    std::optional<QString> location;
    std::optional<QString> imageFileId;
    std::optional<double> cessRate;
    std::optional<double> mrp;
    std::optional<qint64> serviceReminderDays;
    double stockQty = 0;
    double stockValue = 0;
    bool lowStock = false; // the server's verdict

    static Item fromJson(const QJsonObject &json);

    bool operator==(const Item &) const = default;
};

// An item category.
struct Category
{
    QString id;
    QString name;
    double itemCount = 0; // kept as sent

    static Category fromJson(const QJsonObject &json);

    bool operator==(const Category &) const = default;
};

// A unit of measure.
struct Unit
{
    QString id;
    QString name;
    QString shortName; // written on lines and items

    static Unit fromJson(const QJsonObject &json);

    bool operator==(const Unit &) const = default;
};

// The first item, in list order, whose code matches `code` without surrounding blanks and regardless of
// case; nothing when the code is blank or no item matches.
std::optional<Item> itemByCode(const QList<Item> &items, const QString &code);

} // namespace orvane
