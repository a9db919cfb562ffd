/*
 * Builds the JSON that a fake expense service answers with and gives tests two repositories to
 * read it through. The static builders return plain objects, and givenLists registers them as the
 * answers to four GET paths, one of them the firm's own record. The repositories share the api and
 * bus that come from the base, which is constructed before them and destroyed after them.
 */
#pragma once

#include "../cash_bank/money_backend.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/firm_repository.h"

namespace orvane::test {

// The expense requests over the loopback fake service, signed in to firm "A".
struct ExpensesBackend : MoneyBackend
{
    static QJsonObject category(const QString &id, const QString &name, double total = 0)
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("total"), total}};
    }

    static QJsonObject itemDef(const QString &id, const QString &name, double price,
                               const QJsonValue &rate = QJsonValue::Null)
    {
        QJsonObject o {
            {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("price"), price}};
        // A null rate leaves the gstRate key out of the object altogether instead of sending it as
        // null, so the default argument makes an item with no rate at all.
        if (!rate.isNull())
            o.insert(QStringLiteral("gstRate"), rate);
        return o;
    }

    static QJsonObject firm(bool gst)
    {
        return {{QStringLiteral("id"), QStringLiteral("A")},
                {QStringLiteral("name"), QStringLiteral("Shop")},
                {QStringLiteral("booksStartDate"), QStringLiteral("2026-04-01")},
                {QStringLiteral("stateCode"), QStringLiteral("27")},
                {QStringLiteral("settings"), QJsonObject {{QStringLiteral("gstEnabled"), gst}}}};
    }

    // The lists every expense form reads, with GST on or off for the firm.
    void givenLists(const QJsonArray &categories, const QJsonArray &accounts, const QJsonArray &items,
                    bool gst)
    {
        service.on("GET", QStringLiteral("/expense-categories"), FakeAnswer::json(categories));
        service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(accounts));
        service.on("GET", QStringLiteral("/expense-items"), FakeAnswer::json(items));
        service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(firm(gst)));
    }

    ExpensesRepository expenses {api, bus};
    FirmRepository firmRepo {api, bus};
};

} // namespace orvane::test
