/*
 * Sets up what the till's tests share: JSON builders for items and invoices, the routes of a small
 * firm, and cubits built over one of two API clients. Both clients use the same token, cache and
 * queue stores, but the second points at an address that refuses connections. What an online
 * holder leaves in those stores is therefore there for an offline one. A test normally calls
 * serve(), overrides single routes if it needs to, takes a holder and reads back the posted keys.
 */
#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "features/pos/pos_cubit.h"
#include "support/server_records.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace orvane::test {

// The till's requests over a loopback fake service, signed in to one firm, with a second client on the
// same stores whose connections are refused (the server away).
struct PosBackend : SignedInRig
{
    // The timeouts apply to the reachable client of the base; the refused one below keeps the
    // defaults.
    explicit PosBackend(ApiClient::Timeouts timeouts = {})
        : SignedInRig(QStringLiteral("F"), timeouts)
    { }

    // A complete item record in which the keys in `more` replace the defaults. Without overrides a
    // unit costs 100 with tax included, has no discount and carries no tax rate, so a line of one
    // comes to 100.
    static QJsonObject item(const QString &id, const QString &name, const QJsonObject &more = {})
    {
        QJsonObject o {{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("type"), QStringLiteral("product")},
                       {QStringLiteral("salePrice"), 100},
                       {QStringLiteral("salePriceIncludesTax"), true},
                       {QStringLiteral("saleDiscount"), 0},
                       {QStringLiteral("saleDiscountType"), QStringLiteral("percent")},
                       {QStringLiteral("purchasePrice"), 0},
                       {QStringLiteral("purchasePriceIncludesTax"), false},
                       {QStringLiteral("openingQty"), 0},
                       {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                       {QStringLiteral("stockQty"), 5},
                       {QStringLiteral("stockValue"), 0},
                       {QStringLiteral("lowStock"), false}};
        return merged(o, more);
    }

    // Goes through the same parser as a served list, so an item built here compares equal to one
    // loaded from item() with the same arguments.
    static Item itemOf(const QString &id, const QString &name, const QJsonObject &more = {})
    {
        return Item::fromJson(item(id, name, more));
    }

    // A paid cash sale of 100, which is the amount of one default item. It has no lines, so it
    // serves as an answer to a save and not as a copy of what was posted.
    static QJsonObject invoice(const QString &id, const QString &number)
    {
        return QJsonObject {{QStringLiteral("id"), id},
                            {QStringLiteral("type"), QStringLiteral("sale")},
                            {QStringLiteral("number"), number},
                            {QStringLiteral("invoiceDate"), QStringLiteral("2026-04-01")},
                            {QStringLiteral("isCash"), true},
                            {QStringLiteral("partyName"), QString()},
                            {QStringLiteral("total"), 100},
                            {QStringLiteral("received"), 100},
                            {QStringLiteral("balance"), 0},
                            {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                            {QStringLiteral("subtotal"), 100},
                            {QStringLiteral("roundOff"), 0},
                            {QStringLiteral("lines"), QJsonArray()}};
    }

    // The routes of a firm with `items`, one bank account and the next number "S-7".
    void serve(const QJsonArray &items)
    {
        // Sets the four routes anew on each call. A test that wants another answer for one of them
        // registers it after serve(), and a later serve() puts the usual answers back.
        service.on("GET", QStringLiteral("/items"), FakeAnswer::json(items));
        service.on("GET", QStringLiteral("/bank-accounts"),
                   FakeAnswer::json(QJsonArray {
                       QJsonObject {{QStringLiteral("id"), QStringLiteral("b1")},
                                    {QStringLiteral("name"), QStringLiteral("HDFC")},
                                    {QStringLiteral("openingBalance"), 0},
                                    {QStringLiteral("balance"), 0},
                                    {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")}}}));
        service.on("GET", QStringLiteral("/invoices/next-number"),
                   FakeAnswer::json(QJsonObject {{QStringLiteral("number"), QStringLiteral("S-7")}}));
        // The saved bill comes back as "i9" with number "S-7" whatever was posted, so the number a
        // till really sent has to be read from the request.
        service.on("POST", QStringLiteral("/invoices"),
                   FakeAnswer::json(invoice(QStringLiteral("i9"), QStringLiteral("S-7"))));
    }

    // A holder over the reachable client, or over the refused one.
    std::shared_ptr<PosCubit> holder(bool reachable = true)
    {
        // Each call makes a new cubit with a bill of its own, while the repositories, the stores
        // behind them and the change bus are shared between holders.
        auto &repos = reachable ? online : away;
        return std::make_shared<PosCubit>(repos.invoices, repos.items, repos.cashBank, bus);
    }

    // The idempotency keys of the bills posted since the requests were last cleared, in the order
    // the service lists them. Two equal neighbours mean that a bill was sent again as the same
    // bill.
    QList<QByteArray> postedKeys() const
    {
        QList<QByteArray> keys;
        for (const FakeRequest &r : service.requestsTo("POST", QStringLiteral("/invoices")))
            keys.append(r.header("Idempotency-Key"));
        return keys;
    }

    // The three repositories a till needs, tied to one client, so that choosing a client is
    // choosing one of these. The client and the bus come in by reference and must outlive it.
    struct Repos
    {
        Repos(ApiClient &api, ChangeBus &bus)
            : invoices(api, bus)
            , items(api, bus)
            , cashBank(api, bus)
        { }
        InvoicesRepository invoices;
        ItemsRepository items;
        CashBankRepository cashBank;
    };

    // Members are initialised in the order they are declared, so this client has to stand above
    // `away`, which is built on it. Its stores are the very ones the reachable client uses.
    ApiClient offline {tokens, cache, queue, FakeService::refusedBase(), ApiClient::Timeouts {}};
    Repos online {api, bus};
    Repos away {offline, bus};
};

} // namespace orvane::test
