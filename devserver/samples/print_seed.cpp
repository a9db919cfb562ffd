#include "samples/print_seed.h"

#include "store/firms.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace orvane::devserver {

namespace {

// Small PNG pictures: the firm's logo, its signature and an item's photo.
const char *const kLogoPng =
    "iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAABIklEQVR42u2aURKDIAxENdN79Gg9W4/mSehvp1XAsJAVl+9K3gvE"
    "IZY1pbRcedhy8SGB6PGAz/h8FX6wvZHhVkgRF6H7ybQKuNFRGn4BCHq7hkcAjt6iYVT0jvmNit4RpXYLjUF3bCejpa+Ma7T0ldFn"
    "PwvFpr+GwcjpiyTGT5/nmbQG2NKfoZpxBTjTf8QG6Mgam5LGfNmF0r9LqK8SEkAK8BfAP6e2kAQkIAEJSEACNALY/076jW9ObSEJ"
    "gAX4y+CHENDUx3YRBv/KMDL98xYx5yLsUs37GmVbhCMeczzDQ1/eQgwOeYYbHCViF6EY3SCzRNEvZ2+rDDs11KfMOs07ht5TxL0d"
    "zs5/yxtbcI2YO3MQjfhbiw4ZxnujaupvLPAB9s5o1XX406kAAAAASUVORK5CYII=";
const char *const kSignaturePng =
    "iVBORw0KGgoAAAANSUhEUgAAAHgAAAAsCAIAAAAhGetkAAABtUlEQVR42u2aSxKDMAxDIXfgYD1pD8Yh6K7DkJ8jy2lhpEU3bQ28"
    "RMIJrMdxLFK8khAItEBLAi3QAi0JtEBLE0Fv2+v7KXW1YivDC999fwvl/aLjkV5BZnQRAWtSP9UriUJZIoNuTDfKAORFuOP6w1DC"
    "Mzo3tfMCan9ncTlTns86YSC+lIMy9FLWzyXaKzTQRcrEAMnrE4cw2is00NEnVKtPH8KiV+bgTk5T0++KEXbpeiXoTj4GuhEaFAcM"
    "1R8lUiu+72/ibcBii8SigEWq5fLgsO4W97O2J08iTh+nzRtAgcrGFSbM+oI4twiY0RFt3FBoDLEeWscDrIcQd0AD0RyxVgTcBuyW"
    "2FuR81dGxC3QGGUYh/EQlp/Be1LdVgRGXAXN7c+4jXnbMc6dv1orkscxv4/Gig4FCIDDUhw2YiOygYlcBc0KDW5jbqlGLJv/3YO4"
    "ADroXM9lKXfIoKVd8RB+xAXQcY8z6A9lGgHCugoW4nJ0EHfO2vPOf4jurstfKYWe67S2+s8pL796Ck509xKwfx2hdcIb/3oJZNEr"
    "YY8CfSOD3zs6JEWHQAu0JNACLQn0NH0AXPRJXkIWXMcAAAAASUVORK5CYII=";
const char *const kItemPng =
    "iVBORw0KGgoAAAANSUhEUgAAADAAAAAwCAIAAADYYG7QAAAAs0lEQVR42u2Yyw2AMAxDacROXBiCcRiBwTjAVDAASCRx+kPOsSLm"
    "1anatOk6lqGlkKGxIBCBCESg2jGC+ee2PwendXYLJt/R8coRQib5aExfOh1y/MBqlRSgMeVKARqTQp/7EG6PXkeK0SjVeHSAQLH1"
    "0miyZAQiUGUgpPfzabJkOFBs1T7VJEQlsJHtdg3hJikVJFwRzPVcFE09iXUaknW6DlMT+Arbyt2eOzWBCESg/wLdAvw/59QiUO0A"
    "AAAASUVORK5CYII=";

QString add(Store &store, const QString &firmId, const QString &collection, QJsonObject record)
{
    const QString id = Store::newId();
    record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.insertRecord(firmId, collection, record);
    return id;
}

QString addPicture(Store &store, const QString &firmId, const QString &name, const char *base64)
{
    const QByteArray data(base64);
    return add(store, firmId, QStringLiteral("files"),
               QJsonObject {{QStringLiteral("name"), name},
                            {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                            {QStringLiteral("dataBase64"), QString::fromLatin1(data)},
                            {QStringLiteral("size"), double(QByteArray::fromBase64(data).size())}});
}

QJsonObject line(const QString &name, double qty, const QString &unit, double price, double rate,
                 const QString &hsn)
{
    const double taxable = qty * price;
    const double half = taxable * rate / 200;
    return QJsonObject {{QStringLiteral("name"), name},
                        {QStringLiteral("quantity"), qty},
                        {QStringLiteral("unit"), unit},
                        {QStringLiteral("price"), price},
                        {QStringLiteral("discountPct"), 0},
                        {QStringLiteral("discountAmount"), 0},
                        {QStringLiteral("hsnCode"), hsn},
                        {QStringLiteral("gstRate"), rate},
                        {QStringLiteral("taxableValue"), taxable},
                        {QStringLiteral("cgst"), half},
                        {QStringLiteral("sgst"), half},
                        {QStringLiteral("igst"), 0},
                        {QStringLiteral("amount"), taxable + 2 * half}};
}

// A stored sale with its figures worked out, as the service keeps them.
QJsonObject sale(const QString &number, const QString &date, const QString &partyId, const QString &partyName,
                 const QJsonArray &lines, double received)
{
    double taxable = 0;
    double tax = 0;
    for (const QJsonValue &l : lines) {
        taxable += l[QStringLiteral("taxableValue")].toDouble();
        tax += l[QStringLiteral("cgst")].toDouble() + l[QStringLiteral("sgst")].toDouble();
    }
    const double total = taxable + tax;
    return QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                        {QStringLiteral("number"), number},
                        {QStringLiteral("invoiceDate"), date},
                        {QStringLiteral("isCash"), false},
                        {QStringLiteral("partyId"), partyId},
                        {QStringLiteral("partyName"), partyName},
                        {QStringLiteral("billingAddress"), QStringLiteral("7 Station Road, Nashik")},
                        {QStringLiteral("phone"), QStringLiteral("9844444444")},
                        {QStringLiteral("partyGstin"), QStringLiteral("27AAECK4321M1Z9")},
                        {QStringLiteral("stateOfSupply"), QStringLiteral("27")},
                        {QStringLiteral("interState"), false},
                        {QStringLiteral("lines"), lines},
                        // As a save stores it: the lines' amounts, tax included.
                        {QStringLiteral("subtotal"), total},
                        {QStringLiteral("taxableAmount"), taxable},
                        {QStringLiteral("cgst"), tax / 2},
                        {QStringLiteral("sgst"), tax / 2},
                        {QStringLiteral("igst"), 0},
                        {QStringLiteral("cess"), 0},
                        {QStringLiteral("roundOff"), 0},
                        {QStringLiteral("total"), total},
                        {QStringLiteral("received"), received},
                        {QStringLiteral("balance"), total - received},
                        {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                        {QStringLiteral("paymentLabel"), QStringLiteral("Cash")},
                        {QStringLiteral("einvoiceStatus"), QStringLiteral("none")}};
}

} // namespace

void seedPrintSamples(Store &store, const QString &firmId, const QString &today)
{
    QJsonObject firm = Firms(store).firm(firmId).value_or(QJsonObject());
    const QString logo = addPicture(store, firmId, QStringLiteral("logo.png"), kLogoPng);
    const QString signature = addPicture(store, firmId, QStringLiteral("signature.png"), kSignaturePng);
    const QString photo = addPicture(store, firmId, QStringLiteral("tea.png"), kItemPng);
    firm.insert(QStringLiteral("logoFileId"), logo);
    firm.insert(QStringLiteral("signatureFileId"), signature);
    firm.insert(QStringLiteral("gstin"), QStringLiteral("27AADCD1234E1Z7"));
    firm.insert(QStringLiteral("address"), QStringLiteral("14 Laxmi Road, Pune"));
    firm.insert(QStringLiteral("email"), QStringLiteral("accounts@demotraders.local"));
    QJsonObject settings = firm.value(QStringLiteral("settings")).toObject();
    settings.insert(QStringLiteral("upiQrOnInvoice"), true);
    settings.insert(QStringLiteral("upiId"), QStringLiteral("demotraders@okbank"));
    settings.insert(QStringLiteral("itemImagesOnInvoice"), true);
    settings.insert(
        QStringLiteral("invoiceTerms"),
        QStringLiteral("Goods once sold are not taken back.\nInterest at 18% after the due date."));
    settings.insert(QStringLiteral("partyFields"),
                    QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Route")},
                                             {QStringLiteral("showInPrint"), true}},
                                QJsonObject {{QStringLiteral("name"), QStringLiteral("Internal note")},
                                             {QStringLiteral("showInPrint"), false}}});
    firm.insert(QStringLiteral("settings"), settings);
    Firms(store).saveFirm(firm);

    // The demo's documents may have brought US dollars already; a firm keeps one record per currency.
    const QList<QJsonObject> currencies = store.records(firmId, QStringLiteral("currencies"));
    const bool haveUsd = std::any_of(currencies.cbegin(), currencies.cend(), [](const QJsonObject &c) {
        return c.value(QStringLiteral("code")).toString() == QLatin1String("USD");
    });
    if (!haveUsd)
        add(store, firmId, QStringLiteral("currencies"),
            QJsonObject {{QStringLiteral("code"), QStringLiteral("USD")},
                         {QStringLiteral("symbol"), QStringLiteral("$")},
                         {QStringLiteral("rate"), 83}});

    const QString kapoor =
        add(store, firmId, QStringLiteral("parties"),
            QJsonObject {{QStringLiteral("name"), QStringLiteral("Kapoor Exports")},
                         {QStringLiteral("phone"), QStringLiteral("9844444444")},
                         {QStringLiteral("gstType"), QStringLiteral("regular")},
                         {QStringLiteral("gstin"), QStringLiteral("27AAECK4321M1Z9")},
                         {QStringLiteral("stateCode"), QStringLiteral("27")},
                         {QStringLiteral("openingBalance"), 0},
                         {QStringLiteral("openingBalanceDate"), today},
                         {QStringLiteral("additionalFields"),
                          QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Internal note")},
                                                   {QStringLiteral("value"), QStringLiteral("slow payer")}},
                                      QJsonObject {{QStringLiteral("name"), QStringLiteral("Route")},
                                                   {QStringLiteral("value"), QStringLiteral("Nashik 2")}}}},
                         {QStringLiteral("loyaltyPoints"), 0},
                         {QStringLiteral("balance"), 0}});

    // An item with its picture, as the item form and the printed lines show it.
    for (QJsonObject item : store.records(firmId, QStringLiteral("items"))) {
        if (item.value(QStringLiteral("name")).toString() == QLatin1String("Basmati Rice 5 kg")) {
            item.insert(QStringLiteral("imageFileId"), photo);
            store.updateRecord(firmId, QStringLiteral("items"), item);
        }
    }

    // A sale with item pictures and a balance the UPI code asks for.
    QJsonObject tea =
        line(QStringLiteral("Assam Tea 1 kg"), 4, QStringLiteral("PCS"), 420, 5, QStringLiteral("0902"));
    tea.insert(QStringLiteral("imageFileId"), photo);
    const QJsonObject plain = sale(QStringLiteral("INV-1"), today, kapoor, QStringLiteral("Kapoor Exports"),
                                   QJsonArray {tea,
                                               line(QStringLiteral("Home Delivery"), 1, QStringLiteral("NOS"),
                                                    50, 18, QStringLiteral("9965"))},
                                   500);
    const QString plainId = add(store, firmId, QStringLiteral("invoices"), plain);

    // A sale in US dollars.
    QJsonObject fx = sale(
        QStringLiteral("INV-2"), today, kapoor, QStringLiteral("Kapoor Exports"),
        QJsonArray {line(QStringLiteral("Export carton"), 10, QStringLiteral("BOX"), 830, 0, QString())}, 0);
    QJsonObject fxLine = fx[QStringLiteral("lines")].toArray().first().toObject();
    fxLine.insert(QStringLiteral("fxPrice"), 10);
    fxLine.insert(QStringLiteral("fxAmount"), 100);
    fx.insert(QStringLiteral("lines"), QJsonArray {fxLine});
    fx.insert(QStringLiteral("currencyCode"), QStringLiteral("USD"));
    fx.insert(QStringLiteral("exchangeRate"), 83);
    fx.insert(QStringLiteral("fxTotal"), 100);
    fx.insert(QStringLiteral("fxBalance"), 100);
    fx.insert(QStringLiteral("fxReceived"), 0);
    add(store, firmId, QStringLiteral("invoices"), fx);

    // An e-invoiced sale of an item the firm stocks.
    QJsonObject rice =
        line(QStringLiteral("Basmati Rice 5 kg"), 2, QStringLiteral("BAG"), 650, 5, QStringLiteral("1006"));
    for (const QJsonObject &item : store.records(firmId, QStringLiteral("items"))) {
        if (item.value(QStringLiteral("name")).toString() == QLatin1String("Basmati Rice 5 kg"))
            rice.insert(QStringLiteral("itemId"), item.value(QStringLiteral("id")));
    }
    QJsonObject einvoiced =
        sale(QStringLiteral("INV-3"), today, kapoor, QStringLiteral("Kapoor Exports"), QJsonArray {rice}, 0);
    einvoiced.insert(QStringLiteral("einvoiceStatus"), QStringLiteral("generated"));
    einvoiced.insert(QStringLiteral("irn"),
                     QStringLiteral("5f2c1a9e0b7d4c3a8e6f1b2d9c0a7e5f3b1d8c6a4e2f0b9d7c5a3e1f8b6d4c2a"));
    einvoiced.insert(QStringLiteral("ackNo"), QStringLiteral("112410087654321"));
    einvoiced.insert(QStringLiteral("signedQr"),
                     QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJEb2NObyI6IklOVi0zIn0.c2lnbmF0dXJl"));
    add(store, firmId, QStringLiteral("invoices"), einvoiced);

    // An older sale under an earlier numbering, still partly open.
    const QString earlier = QDate::fromString(today, Qt::ISODate).addMonths(-2).toString(Qt::ISODate);
    const QJsonObject old = sale(QStringLiteral("OLD-9"), earlier, kapoor, QStringLiteral("Kapoor Exports"),
                                 QJsonArray {line(QStringLiteral("Sunflower Oil 1 L"), 4,
                                                  QStringLiteral("PCS"), 180, 5, QStringLiteral("1512"))},
                                 0);
    const QString oldId = add(store, firmId, QStringLiteral("invoices"), old);

    // The firm's first bank account takes the UPI payment below, as the payment form asks of a UPI payment.
    QJsonValue bank;
    const QList<QJsonObject> banks = store.records(firmId, QStringLiteral("bank-accounts"));
    if (!banks.isEmpty())
        bank = banks.first().value(QStringLiteral("id"));

    // A payment received, set against two documents with a rest on account. Its own figures and what it
    // moves are posted with the rest of the demo's records (seed_postings.h).
    add(store, firmId, QStringLiteral("payments"),
        QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                     {QStringLiteral("number"), QStringLiteral("1")},
                     {QStringLiteral("partyId"), kapoor},
                     {QStringLiteral("partyName"), QStringLiteral("Kapoor Exports")},
                     {QStringLiteral("paymentDate"), today},
                     {QStringLiteral("amount"), 2000},
                     {QStringLiteral("paymentMode"), QStringLiteral("upi")},
                     {QStringLiteral("bankAccountId"), bank},
                     {QStringLiteral("parts"),
                      QJsonArray {QJsonObject {{QStringLiteral("mode"), QStringLiteral("upi")},
                                               {QStringLiteral("bankAccountId"), bank},
                                               {QStringLiteral("amount"), 2000}}}},
                     {QStringLiteral("allocations"),
                      QJsonArray {QJsonObject {{QStringLiteral("invoiceId"), plainId},
                                               {QStringLiteral("number"), QStringLiteral("INV-1")},
                                               {QStringLiteral("invoiceDate"), today},
                                               {QStringLiteral("total"), plain[QStringLiteral("total")]},
                                               {QStringLiteral("amount"), 1000}},
                                  QJsonObject {{QStringLiteral("invoiceId"), oldId},
                                               {QStringLiteral("number"), QStringLiteral("OLD-9")},
                                               {QStringLiteral("invoiceDate"), earlier},
                                               {QStringLiteral("total"), old[QStringLiteral("total")]},
                                               {QStringLiteral("amount"), 500}}}},
                     {QStringLiteral("description"), QStringLiteral("Part payment by UPI")}});
}

} // namespace orvane::devserver
