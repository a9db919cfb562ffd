#pragma once

#include "core/state/cubit.h"
#include "features/invoices/invoice_form_state.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QSet>

#include <QCoroTask>

#include <optional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;
class ChangeBus;
class FirmRepository;
class InvoicesRepository;
class ItemsRepository;
class PartiesRepository;
struct Invoice;
struct ItemBatch;

// The repositories the document editor works through. `accounting` is optional: without it the editor
// offers no foreign currency.
struct InvoiceFormRepositories
{
    InvoicesRepository *invoices = nullptr;
    PartiesRepository *parties = nullptr;
    ItemsRepository *items = nullptr;
    CashBankRepository *cashBank = nullptr;
    FirmRepository *firm = nullptr;
    AccountingRepository *accounting = nullptr;
};

// The one editor holder of all nine document kinds: opens a document new, for editing or converted from
// another, takes every edit, checks the document and saves it.
class InvoiceFormCubit : public Cubit<InvoiceFormState>
{
    Q_OBJECT

public:
    // `editId` names the document to edit, `convertId` the document to convert (when not editing).
    InvoiceFormCubit(const InvoiceKind &kind, std::optional<QString> editId, std::optional<QString> convertId,
                     InvoiceFormRepositories repositories, ChangeBus &bus, QObject *parent = nullptr);

    // ---- loading ----
    QCoro::Task<> load();
    QCoro::Task<> reloadLookups();
    // "yyyy-MM-dd" plus `days`; empty when `date` is not a date.
    static QString plusDays(const QString &date, qint64 days);

    // Whether the form differs from how it stood after the last load or save-and-new.
    bool hasChanges() const;

    // ---- header and payment fields ----
    void phoneChanged(QString text);
    void billingAddressChanged(QString text);
    void shippingAddressChanged(QString text);
    void numberChanged(QString text);
    void descriptionChanged(QString text);
    void stateOfSupplyChanged(std::optional<QString> code);
    void exchangeRateChanged(QString text);
    void pricesIncludeTaxChanged(bool on);
    void roundOffToggled(bool on);
    void receivedChanged(QString text);
    void receivedInFullToggled(bool on);
    void bankAccountChanged(std::optional<QString> id);
    void godownChanged(std::optional<QString> id);
    void billDiscountChanged(QString text);
    void billDiscountModeChanged(bool isPct);
    void tcsRateChanged(QString text);
    void tdsRateChanged(QString text);
    void loyaltyRedeemChanged(QString text);
    void partySelected(const Party &party);
    void partyNameChanged(QString text);
    // The add-party dialog opens: notes the parties known so far, and gives what the new party starts from,
    // the name, phone and addresses typed on the form (nothing when a saved party is chosen).
    Party addPartyStarted();
    // The dialog saved a party: the lists are fetched again and the new party is picked; a phone or an
    // address typed on the form for it stays.
    QCoro::Task<> addPartyFinished();
    void dateChanged(QString date);
    void dueDateChanged(std::optional<QString> date);
    void cashToggled(bool on);
    void currencyChanged(std::optional<QString> code);
    void paymentModeChanged(QString mode);

    // ---- lines ----
    void addLine();
    void removeLine(int uid);
    std::optional<int> duplicateLine(int uid);
    void lineUnitChanged(int uid, std::optional<QString> unit);
    void lineGstRateChanged(int uid, std::optional<double> rate);
    void lineCessRateChanged(int uid, QString text);
    void lineMrpChanged(int uid, QString text);
    void lineExpiryChanged(int uid, std::optional<QString> date);
    void lineBatchChanged(int uid, QString text);
    void lineSerialsChanged(int uid, QString text);
    void linePriceChanged(int uid, QString text);
    void lineDiscountPctChanged(int uid, QString text);
    void lineDiscountAmountChanged(int uid, QString text);
    void lineQtyChanged(int uid, QString text);
    void lineNameChanged(int uid, QString text);
    void lineBatchPicked(int uid, const ItemBatch &batch);
    void lineSerialsPicked(int uid, const QStringList &serials);
    void itemSelected(int uid, const Item &item);
    std::optional<int> addByCode(const QString &code);
    QCoro::Task<QList<ItemBatch>> batchesOf(QString itemId);
    QCoro::Task<QStringList> serialsOf(QString itemId);
    // The price of `item` on this document for `quantity`.
    double priceFor(const Item &item, double quantity) const;

    // ---- charges and payment parts ----
    void addCharge();
    void chargeNameChanged(int key, QString text);
    void chargeAmountChanged(int key, QString text);
    void removeCharge(int key);
    void addPart();
    void partAmountChanged(int key, QString text);
    void partBankAccountChanged(int key, std::optional<QString> id);
    void partModeChanged(int key, QString mode);
    void removePart(int key);

    // ---- checks and saving ----
    std::optional<FormIssue> firstIssue() const;
    QJsonObject body() const;
    QCoro::Task<> save(bool andNew, bool andPrint = false, bool overLimitConfirmed = false);
    // Throws away what was entered on a new document and gives the form as it was first filled (with
    // today's lookups), as a new form revision. Does nothing and answers false for a stored or converted
    // document, before the load and while a save runs: those are started again by opening their route.
    bool startOver();

protected:
    void onClose() override;

private:
    struct Lookups;

    // The parties, items, units and bank accounts the form chooses from, fetched together.
    QCoro::Task<Lookups> fetchLookups();
    // Publishes `next`; a loaded state with a new form revision becomes the baseline of hasChanges.
    void emit(InvoiceFormState next);
    // A copy of the state with the last failure cleared, changed by `edit`, published.
    template<typename F>
    void change(F edit);
    template<typename F>
    void changeLine(int uid, F edit);
    template<typename F>
    void changePart(int key, F edit);
    template<typename F>
    void changeCharge(int key, F edit);

    int nextKey() { return m_counter++; }
    LineDraft blank();
    LineDraft withDiscountFromPct(LineDraft line) const;
    const Item *itemById(const std::optional<QString> &id) const;
    InvoiceFormState loaded(InvoiceFormState s, const Invoice &doc, bool converting, const QString &number);

    InvoiceFormRepositories m_repos;
    ChangeBus *m_bus;
    std::optional<QString> m_editId;
    std::optional<QString> m_convertId;
    int m_counter = 0;
    std::optional<InvoiceFormState> m_baseline;
    QSet<QString> m_partyIdsBeforeAdd;
    bool m_addKeepsTyped = false; // no saved party was chosen when the add-party dialog opened
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
