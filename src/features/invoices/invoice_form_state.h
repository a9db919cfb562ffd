#pragma once

#include "core/change_bus.h"
#include "data/doc_math/compute_doc.h"
#include "data/models/accounting.h"
#include "data/models/bank_account.h"
#include "data/models/firm_settings.h"
#include "data/models/invoice_kind.h"
#include "data/models/item.h"
#include "data/models/party.h"
#include "data/models/stock.h"
#include "features/invoices/doc_extras.h"
#include "features/invoices/line_draft.h"
#include "features/invoices/suggestion_keys.h"
#include "shared/form_issue.h"
#include "shared/part_draft.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// How the last save ended.
enum class InvoiceFormResult { none, saved, savedAndNew };

// The document editor's state: one document of any kind being filled, its lookups and where its load and
// save stand. Numbers are held as typed and read with parseNum wherever a figure is needed; every figure
// below is worked out again on each read.
struct InvoiceFormState
{
    InvoiceKind kind = InvoiceKind::of(QStringLiteral("sale")); // fixed for the holder's life
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Party> parties;
    QList<Item> items;
    std::shared_ptr<const SuggestionKeys> partyKeys; // made with `parties` (partySuggestionKeys)
    std::shared_ptr<const SuggestionKeys> itemKeys; // made with `items` (itemSuggestionKeys)
    QList<Unit> units;
    QList<BankAccount> bankAccounts;
    bool isCash = false; // cash sale without a saved party
    std::optional<QString> partyId;
    QString partyName;
    QString phone;
    QString billingAddress;
    QString number;
    QString date = QDate::currentDate().toString(Qt::ISODate);
    std::optional<QString> stateOfSupply; // two-digit GST state code
    QList<LineDraft> lines;
    bool gstEnabled = true;
    bool pricesIncludeTax = false;
    bool roundOff = true; // round the total to a whole unit
    bool receivedInFull = false;
    QString received; // as typed
    QString paymentMode = QStringLiteral("cash"); // mode of the first payment part
    std::optional<QString> bankAccountId; // account of the first payment part
    QList<PartDraft> extraParts;
    double linkedAmount = 0; // payments already linked (edit only)
    double originalUnpaid = 0; // the stored unpaid part (edit only)
    QString shippingAddress;
    std::optional<QString> dueDate;
    bool dueDateAuto = true; // the due date still follows the document date
    QList<Currency> currencies;
    std::optional<QString> currencyCode; // none: the home currency
    QString exchangeRate; // home-currency value of one foreign unit, as typed
    FirmSettings settings;
    QString firmState; // the firm's GST state code, "" when it has none
    DocExtras extras;
    QList<Godown> godowns;
    int creditPrompt = 0; // raised each time the screen must ask to confirm a credit-limit excess
    bool pendingAndNew = false; // the save waiting for that answer was a save-and-new
    bool printAfterSave = false;
    QString description;
    int formRev = 0; // raised whenever the whole form is replaced
    int partyRev = 0; // raised whenever a party is chosen
    SubmitStatus submitStatus = SubmitStatus::idle;
    InvoiceFormResult result = InvoiceFormResult::none;
    std::optional<QString> savedId;
    std::optional<QString> error;
    std::optional<FormIssue> issue;

    bool operator==(const InvoiceFormState &) const = default;

    // The search keys of `parties` and `items`: the ones made with them, or made now when they do not fit
    // (a state put together by hand).
    std::shared_ptr<const SuggestionKeys> partySearchKeys() const;
    std::shared_ptr<const SuggestionKeys> itemSearchKeys() const;

    // ---- derived figures ----
    bool isPaymentKind() const { return !kind.nonPosting; }
    bool isSaleOrPurchase() const;
    DocTotals doc() const;
    double total() const { return doc().total; }
    double subtotal() const { return doc().subtotal(); }
    double taxTotal() const { return doc().tax(); }
    double taxableTotal() const { return doc().taxable(); }
    double roundOffValue() const { return doc().roundOff; }
    // The computed amount and tax (GST and cess) of the line with `uid`; 0 when there is none.
    double amountOf(int uid) const;
    double taxOf(int uid) const;
    double totalDiscount() const;
    double totalQty() const;
    std::optional<Party> party() const;
    std::optional<Currency> currency() const;
    QString currencySymbol() const;
    QString fmt(double value) const;
    double rate() const;
    std::optional<double> baseTotal() const;
    bool showDueDate() const;
    bool showTcs() const;
    bool showTds() const;
    bool showLoyalty() const;
    bool showGodown() const;
    bool showLineExtras() const;
    qint64 loyaltyAvailable() const;
    double loyaltyAmount() const;
    qint64 loyaltyEarned() const;
    double deductions() const;
    double payable() const;
    double extraPartsTotal() const;
    double firstPartValue() const;
    double receivedValue() const;
    double balance() const;
    bool creditLimitBlocks() const;
    std::optional<QString> creditLimitWarning() const;

    // The fields that `hasChanges` compares with the baseline differ between the two states.
    bool formDiffers(const InvoiceFormState &other) const;
};

} // namespace orvane
