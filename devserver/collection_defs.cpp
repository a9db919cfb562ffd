/*
 * Describes the collections of the dev server as data: for each one its URL path, store name,
 * access rights and update verb, and the fields that are typed, dated, numbered, required or
 * defaulted. The generic handlers in collections.cpp walk this table, so a collection's behaviour
 * is mostly changed by editing its entry. The list is built on first use and then shared
 * read-only. Some names, such as invoices and parties, also select extra steps in those handlers,
 * so renaming one changes more than where its records are stored.
 */
#include "collection_defs.h"

#include "http_types.h"

#include <QJsonArray>

namespace orvane::devserver {

// Member and NotSalesman both refuse a caller with an empty role, while Admin rests on isAdmin()
// alone. A value that matches none of the cases is refused as well.
bool allows(Access access, const Caller &caller)
{
    switch (access) {
    case Access::Member:
        return !caller.role.isEmpty();
    case Access::NotSalesman:
        return !caller.role.isEmpty() && !caller.isSalesman();
    case Access::Admin:
        return caller.isAdmin();
    }
    return false;
}

namespace {

// Reads the bytes as Latin-1, so the literals in this table should stay plain ASCII; accented
// UTF-8 text would come out garbled.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

QList<CollectionDef> buildDefs()
{
    // A placeholder, not a date. The table lives as long as the process, so a real date kept here
    // would be stale the next day; Collections::create swaps the marker for the current date.
    const QString today = s("$today");
    QList<CollectionDef> defs;

    CollectionDef invoices;
    invoices.path = invoices.name = s("invoices");
    invoices.read = invoices.write = Access::Member;
    // The verb also decides how an update works: with PUT the body replaces the stored record,
    // with PATCH the sent fields are laid over it.
    invoices.updateVerb = s("PUT");
    invoices.dateKey = s("invoiceDate");
    invoices.typeKey = s("type");
    invoices.types = QStringList {s("sale"),        s("purchase"),         s("estimate"),
                                  s("sale_order"),  s("delivery_challan"), s("proforma"),
                                  s("credit_note"), s("purchase_order"),   s("debit_note")};
    // Types a salesman may neither read nor write. A list that does not ask for one of them by
    // name simply leaves them out of his answer.
    invoices.restrictedTypes = QStringList {s("purchase"), s("purchase_order"), s("debit_note")};
    // Turns numbering on. Numbers are kept per type, so a sale and an estimate may both be 1, and
    // this value also tells nextNumber to look for a prefix in the firm's settings.
    invoices.numbered = s("invoices");
    invoices.defaults = QJsonObject {
        {s("invoiceDate"), today},     {s("isCash"), false}, {s("total"), 0},    {s("received"), 0},
        {s("paymentMode"), s("cash")}, {s("subtotal"), 0},   {s("roundOff"), 0}, {s("lines"), QJsonArray()}};
    defs.append(invoices);

    CollectionDef payments;
    payments.path = payments.name = s("payments");
    payments.read = payments.write = Access::Member;
    payments.updateVerb = s("PUT");
    payments.dateKey = s("paymentDate");
    payments.typeKey = s("type");
    payments.types = QStringList {s("in"), s("out")};
    payments.restrictedTypes = QStringList {s("out")};
    payments.numbered = s("payments");
    // An invoice may go without a party, a payment may not; derive then checks that the party
    // exists.
    payments.required = QStringList {s("partyId")};
    payments.defaults =
        QJsonObject {{s("paymentDate"), today}, {s("amount"), 0}, {s("paymentMode"), s("cash")}};
    defs.append(payments);

    CollectionDef parties;
    parties.path = parties.name = s("parties");
    parties.read = parties.write = Access::Member;
    parties.updateVerb = s("PATCH");
    parties.required = QStringList {s("name")};
    parties.defaults = QJsonObject {{s("gstType"), s("unregistered")},
                                    {s("openingBalance"), 0},
                                    {s("openingBalanceDate"), today},
                                    {s("additionalFields"), QJsonArray()},
                                    {s("loyaltyPoints"), 0}};
    defs.append(parties);

    CollectionDef groups;
    groups.path = groups.name = s("party-groups");
    groups.updateVerb = s("PATCH");
    // A create or update answers with the list of groups instead of the one saved record.
    groups.answersList = true;
    groups.required = QStringList {s("name")};
    defs.append(groups);

    CollectionDef items;
    items.path = items.name = s("items");
    items.updateVerb = s("PATCH");
    items.typeKey = s("type");
    items.types = QStringList {s("product"), s("service")};
    items.required = QStringList {s("name")};
    // Defaults are filled in before the type is checked, so an item sent without a type is saved
    // as a product.
    items.defaults = QJsonObject {{s("type"), s("product")},
                                  {s("salePrice"), 0},
                                  {s("salePriceIncludesTax"), false},
                                  {s("saleDiscount"), 0},
                                  {s("saleDiscountType"), s("percent")},
                                  {s("purchasePrice"), 0},
                                  {s("purchasePriceIncludesTax"), false},
                                  {s("openingQty"), 0},
                                  {s("openingDate"), today},
                                  {s("stockValue"), 0},
                                  {s("lowStock"), false}};
    defs.append(items);

    CollectionDef categories;
    categories.path = categories.name = s("categories");
    categories.updateVerb = s("PATCH");
    categories.required = QStringList {s("name")};
    defs.append(categories);

    CollectionDef units;
    units.path = units.name = s("units");
    units.required = QStringList {s("name"), s("shortName")};
    defs.append(units);

    CollectionDef godowns;
    godowns.path = godowns.name = s("godowns");
    godowns.updateVerb = s("PUT");
    godowns.answersList = true;
    godowns.required = QStringList {s("name")};
    defs.append(godowns);

    CollectionDef banks;
    banks.path = banks.name = s("bank-accounts");
    banks.updateVerb = s("PATCH");
    banks.required = QStringList {s("name")};
    banks.defaults = QJsonObject {{s("openingBalance"), 0}, {s("openingDate"), today}};
    defs.append(banks);

    CollectionDef adjustments;
    adjustments.path = adjustments.name = s("fund-adjustments");
    adjustments.read = Access::NotSalesman;
    adjustments.updateVerb = s("PUT");
    // There is no default for date here, so a record may lack one; it then sorts after the dated
    // ones and drops out of a list that gives from.
    adjustments.dateKey = s("date");
    adjustments.required = QStringList {s("kind")};
    defs.append(adjustments);

    CollectionDef loans;
    loans.path = loans.name = s("loan-accounts");
    loans.read = Access::NotSalesman;
    loans.updateVerb = s("PATCH");
    loans.required = QStringList {s("name")};
    defs.append(loans);

    CollectionDef loanTxns;
    loanTxns.path = loanTxns.name = s("loan-transactions");
    loanTxns.read = Access::NotSalesman;
    loanTxns.updateVerb = s("PUT");
    // New transactions are posted to loan-accounts/{id}/transactions, which sets loanAccountId
    // from the URL; update and delete use loan-transactions/{id}. The parent is looked up in the
    // store under parentPath, so this has to equal the parent's name as well as its path.
    loanTxns.parentPath = s("loan-accounts");
    loanTxns.subPath = s("transactions");
    loanTxns.parentKey = s("loanAccountId");
    loanTxns.required = QStringList {s("kind")};
    defs.append(loanTxns);

    CollectionDef expenses;
    expenses.path = expenses.name = s("expenses");
    expenses.read = Access::NotSalesman;
    expenses.updateVerb = s("PUT");
    expenses.dateKey = s("date");
    expenses.defaults = QJsonObject {{s("date"), today}};
    defs.append(expenses);

    CollectionDef expenseCategories;
    expenseCategories.path = expenseCategories.name = s("expense-categories");
    expenseCategories.read = Access::NotSalesman;
    expenseCategories.updateVerb = s("PATCH");
    expenseCategories.required = QStringList {s("name")};
    defs.append(expenseCategories);

    CollectionDef expenseItems;
    expenseItems.path = expenseItems.name = s("expense-items");
    expenseItems.read = Access::NotSalesman;
    expenseItems.updateVerb = s("PUT");
    expenseItems.answersList = true;
    expenseItems.required = QStringList {s("name")};
    defs.append(expenseItems);

    CollectionDef journals;
    journals.path = journals.name = s("journals");
    journals.read = Access::NotSalesman;
    journals.updateVerb = s("PUT");
    journals.dateKey = s("date");
    // With no typeKey and no prefix lookup, journals share one plain sequence: 1, 2, 3.
    journals.numbered = s("journals");
    journals.defaults = QJsonObject {{s("date"), today}};
    defs.append(journals);

    CollectionDef ledgers;
    ledgers.path = ledgers.name = s("ledger-accounts");
    ledgers.read = Access::NotSalesman;
    ledgers.updateVerb = s("PUT");
    ledgers.answersList = true;
    ledgers.required = QStringList {s("name"), s("type")};
    defs.append(ledgers);

    CollectionDef currencies;
    currencies.path = currencies.name = s("currencies");
    // Records are saved by PUT on the collection itself, matched on code. Keep code in required
    // too, or a blank code could be used as the key.
    currencies.upsertKey = s("code");
    currencies.answersList = true;
    currencies.required = QStringList {s("code")};
    defs.append(currencies);

    CollectionDef files;
    files.path = files.name = s("files");
    files.write = Access::Member;
    files.required = QStringList {s("name"), s("mimeType")};
    defs.append(files);

    CollectionDef attachments;
    attachments.path = attachments.name = s("attachments");
    attachments.write = Access::Member;
    attachments.answersList = true;
    // Narrows the list sent back after a create to attachments of the same owner.
    attachments.listScope = QStringList {s("ownerType"), s("ownerId")};
    attachments.required = QStringList {s("ownerType"), s("ownerId"), s("fileId")};
    defs.append(attachments);

    CollectionDef geofences;
    // Routing compares the two segments of the path, while the store is addressed by the name, so
    // the two may differ.
    geofences.path = s("locations/geofences");
    geofences.name = s("geofences");
    geofences.write = Access::Admin;
    geofences.required = QStringList {s("name")};
    defs.append(geofences);

    CollectionDef challans;
    challans.path = s("tax-statements/challans");
    challans.name = s("tax-challans");
    challans.read = Access::NotSalesman;
    challans.required = QStringList {s("kind"), s("taxYear"), s("quarter")};
    defs.append(challans);

    return defs;
}

} // namespace

const QList<CollectionDef> &collectionDefs()
{
    // C++ guards this initialization against concurrent first calls, and the reference returned
    // stays valid while the program runs.
    static const QList<CollectionDef> defs = buildDefs();
    return defs;
}

} // namespace orvane::devserver
