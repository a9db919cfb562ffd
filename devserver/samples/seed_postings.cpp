/*
 * Brings a company's seeded figures into line by running its stored records through the posting
 * rules. The order matters: party balances are reset first, then invoices are posted, then
 * payments.
 */
#include "samples/seed_postings.h"

#include "books/document_rules.h"
#include "routes/payment_routes.h"
#include "store/store.h"

#include <QJsonObject>

namespace orvane::devserver {

namespace {

const QString kPartyRecords = QStringLiteral("parties");
const QString kInvoiceRecords = QStringLiteral("invoices");
const QString kPaymentRecords = QStringLiteral("payments");

} // namespace

void postSeededRecords(Store &store, const QString &firmId)
{
    // Whatever a seed file wrote into the figures the rules keep is set aside first.
    for (QJsonObject party : store.records(firmId, kPartyRecords)) {
        // A party without an opening balance starts from 0. The loop works on copies, so each
        // change needs its updateRecord.
        party.insert(QStringLiteral("balance"), party.value(QStringLiteral("openingBalance")).toDouble());
        store.updateRecord(firmId, kPartyRecords, party);
    }
    DocumentRules rules(store);
    for (QJsonObject document : store.records(firmId, kInvoiceRecords)) {
        // Cleared before the document is settled, because the payments set against it are posted
        // only in the loop below.
        document.insert(QStringLiteral("linkedAmount"), 0);
        DocumentRules::settle(document);
        DocumentRules::label(document);
        store.updateRecord(firmId, kInvoiceRecords, document);
        rules.post(firmId, std::nullopt, document);
    }
    for (QJsonObject payment : store.records(firmId, kPaymentRecords)) {
        PaymentRoutes::work(payment);
        store.updateRecord(firmId, kPaymentRecords, payment);
        PaymentRoutes::post(store, firmId, payment, 1);
    }
}

} // namespace orvane::devserver
