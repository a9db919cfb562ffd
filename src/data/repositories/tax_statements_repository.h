#pragma once

#include "data/models/tax_statement.h"
#include "data/repositories/json_file.h"

#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

namespace orvane {

class ApiClient;
class ChangeBus;

// Code → description, ordered by code.
using TaxCodeTable = QList<QPair<QString, QString>>;

// The TDS section and TCS collection-code tables.
struct TaxCodes
{
    TaxCodeTable tdsSections;
    TaxCodeTable tcsCodes;

    bool operator==(const TaxCodes &) const = default;
};

// TDS/TCS statements, their challans, the deductor details kept in the firm's settings and the annual GST
// return file. Saving the deductor announces firm; nothing else announces anything.
class TaxStatementsRepository
{
public:
    TaxStatementsRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<TaxCodes> codes();
    QCoro::Task<Deductor> deductor();
    QCoro::Task<> saveDeductor(Deductor deductor);
    // The prepared statement; its file name is already a safe base name.
    QCoro::Task<TaxStatement> statement(QString form, QString taxYear, QString quarter);
    QCoro::Task<QList<TaxChallan>> challans(QString kind, QString taxYear, QString quarter);
    // The amounts go out as whole rupees.
    QCoro::Task<> addChallan(QString kind, QString taxYear, QString quarter, QString bsrCode,
                             QString challanNo, QString depositDate, double tax, double interest, double fee);
    QCoro::Task<> removeChallan(QString id);
    // `year` is the financial year's label, such as 2024-25.
    QCoro::Task<JsonFile> gstr9(QString year);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
