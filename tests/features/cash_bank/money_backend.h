/*
 * Gives the money tests their repositories over the one api and bus of the signed-in rig, so a
 * change announced by a repository reaches the blocs and cubits that a test builds on the same
 * bus. It also builds the JSON rows that tests register as the service's answers.
 */
#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/loans_repository.h"
#include "data/repositories/payments_repository.h"
#include "shared/file_dialogs.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

class NoFileDialogs : public FileDialogs
{
public:
    // The callback is dropped without being called, so code that asks for a file never hears back.
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The cash, bank and loan requests over a loopback fake service, signed in to firm "A".
struct MoneyBackend : SignedInRig
{
    // The opening balance stays 0 whatever balance is passed.
    static QJsonObject account(const QString &id, const QString &name, double balance = 0)
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("openingBalance"), 0},
                {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                {QStringLiteral("balance"), balance}};
    }

    static QJsonObject txn(const QString &source, const QString &id, double amount,
                           const QString &date = QStringLiteral("2026-05-01"),
                           const QString &type = QStringLiteral("Row"),
                           const QString &name = QStringLiteral("Someone"))
    {
        return {{QStringLiteral("source"), source},
                {QStringLiteral("id"), id},
                {QStringLiteral("type"), type},
                {QStringLiteral("name"), name},
                {QStringLiteral("date"), date},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("paymentMode"), QStringLiteral("cash")}};
    }

    // The base struct is built before these members, so api and bus are ready for them.
    CashBankRepository cashBank {api, bus};
    LoansRepository loans {api, bus};
    PaymentsRepository payments {api, bus};
    NoFileDialogs dialogs;
};

} // namespace orvane::test
