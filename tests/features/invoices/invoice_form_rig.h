#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "features/auth/session_rig.h"
#include "features/invoices/invoice_form_cubit.h"
#include "support/server_records.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace orvane::test {

// Server records as the fake service answers them, with every key their readers require.
QJsonObject itemJson(const QString &id, const QString &name, double salePrice, QJsonObject extra = {});
QJsonObject invoiceJson(QJsonObject fields);
QJsonObject lineJson(QJsonObject fields);

// The editor's holder over the loopback service: lookups, the firm and the next number answer by default;
// a test changes what it needs before calling open().
struct InvoiceFormRig
{
    InvoiceFormRig();

    // The firm's settings (merged over the defaults) for the next load.
    void givenSettings(const QJsonObject &settings);
    void givenParties(const QJsonArray &parties);
    void givenItems(const QJsonArray &items);
    void givenBankAccounts(const QJsonArray &accounts);
    void givenDocument(const QJsonObject &invoice);

    // A holder of `type`, loaded; fails the test when the load does not succeed.
    std::shared_ptr<InvoiceFormCubit> open(const QString &type, std::optional<QString> editId = std::nullopt,
                                           std::optional<QString> convertId = std::nullopt);
    // The same without waiting for success.
    std::shared_ptr<InvoiceFormCubit> make(const QString &type, std::optional<QString> editId = std::nullopt,
                                           std::optional<QString> convertId = std::nullopt);

    SessionRig rig;
    InvoicesRepository invoices {*rig.client, rig.bus};
    PartiesRepository parties {*rig.client, rig.bus};
    ItemsRepository items {*rig.client, rig.bus};
    CashBankRepository cashBank {*rig.client, rig.bus};
    AccountingRepository accounting {*rig.client, rig.bus};
    QList<std::shared_ptr<InvoiceFormCubit>> opened;

    ~InvoiceFormRig();
};

} // namespace orvane::test
