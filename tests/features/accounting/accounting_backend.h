/*
 * Scripts a fake accounting service: the constructor registers one answer per request path, and
 * two repositories on the same client and bus read those answers. A test changes the scene by
 * calling service.on again for a method and path, and the later answer takes the place of the
 * default.
 */
#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "shared/file_dialogs.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

// Neither override calls its Picked callback, so code that waits for a chosen file does not go on,
// and a test run opens no file window.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The accounting and cash-and-bank requests over a loopback fake service, signed in to firm "A", with one
// bank account ("HDFC", id "b1") and one ledger account ("Capital", equity, id "l1") unless a test says
// otherwise.
struct AccountingBackend : SignedInRig
{
    AccountingBackend()
    {
        service.on("GET", QStringLiteral("/bank-accounts"),
                   FakeAnswer::json(QJsonArray {
                       QJsonObject {{QStringLiteral("id"), QStringLiteral("b1")},
                                    {QStringLiteral("name"), QStringLiteral("HDFC")},
                                    {QStringLiteral("openingBalance"), 0},
                                    {QStringLiteral("balance"), 0},
                                    {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")}}}));
        service.on("GET", QStringLiteral("/ledger-accounts"),
                   FakeAnswer::json(QJsonArray {
                       ledger(QStringLiteral("l1"), QStringLiteral("Capital"), QStringLiteral("equity"))}));
        service.on("GET", QStringLiteral("/journals/next-number"),
                   FakeAnswer::json(QJsonObject {{QStringLiteral("number"), QStringLiteral("7")}}));
    }

    // Static, so a fixture can build its own answers. The balance is signed: below zero is a
    // credit balance, above zero a debit.
    static QJsonObject ledger(const QString &id, const QString &name, const QString &type, double balance = 0)
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("type"), type},
                {QStringLiteral("balance"), balance}};
    }

    // The base is constructed first, so api and bus exist when the repositories take them.
    AccountingRepository accounting {api, bus};
    CashBankRepository cashBank {api, bus};
    NoFileDialogs dialogs;
};

} // namespace orvane::test
