#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The server-defined reports: the catalogue ("/reports") and one report computed from the stored records
// ("/reports/{id}" with "from", "to", "partyId", "bankAccountId" and "itemId" as each report takes them).
// The catalogue uses every parameter word; one report has subtotal rows and one a date column. The GST
// group holds the summaries a registered business files from: GSTR-1 (B2B by buyer GSTIN, B2C by place of
// supply and rate, credit notes), HSN and GSTR-3B (outward supplies and input tax credit). The
// Accounting group holds the statements of the books (books_statements.h).
class ReportRoutes
{
public:
    explicit ReportRoutes(Store &store);

    // GET "/reports": the catalogue; GET "/reports/{id}": one report. Both refused to a salesman.
    Reply catalogue(const Request &request, const Caller &caller);
    Reply run(const Request &request, const Caller &caller);

private:
    // The party's entries from `from` to `to` with the balance after each, between an opening and a
    // closing row, as a JSON array; the closing balance of a period that reaches the last entry is the
    // party's balance, and goes to `closing`.
    QByteArray partyStatement(const QString &firmId, const QString &partyId, const QString &from,
                              const QString &to, double *closing);
    // The GST summaries: each fills the rows and summary figures and answers its columns.
    QJsonArray gstr1(const QString &firmId, const QString &from, const QString &to, QJsonArray &rows,
                     QJsonArray &summary);
    QJsonArray hsnSummary(const QString &firmId, const QString &from, const QString &to, QJsonArray &rows,
                          QJsonArray &summary);
    QJsonArray gstr3b(const QString &firmId, const QString &from, const QString &to, QJsonArray &rows,
                      QJsonArray &summary);

    Store &m_store;
};

} // namespace orvane::devserver
