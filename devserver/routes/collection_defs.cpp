/*
 * Holds the record collections as data: for each, a path and name, its key fields, the rules for
 * those fields and the lists of keys that set it apart. buildDefs() puts the table together from
 * small helpers that each make one FieldRule. collectionDefs() runs it on first use and hands out
 * the same list from then on, and collectionDef() finds one entry in that list by name. allows()
 * compares a caller with an access level, while the last two functions derive a name and field
 * rules for deleted numbers from a definition. No record is read or stored here.
 */
#include "routes/collection_defs.h"

#include "http/http_types.h"

#include <QJsonArray>

#include <stdexcept>

namespace orvane::devserver {

// A caller with an empty role fails both Member and NotSalesman. NotSalesman tests the role as
// well, so that nobody passes merely for not being a salesman.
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
    // Reached only by a value that no case names. An Access level added without a case of its own
    // is therefore refused to everyone.
    return false;
}

namespace {

using Kind = FieldRule::Kind;

// Sets an upper limit on the length and nothing else. Whether the key must be present is a
// separate matter, kept in the required list of the collection. The members not set here keep the
// initial values of FieldRule.
FieldRule text(const char *key, int maxLength)
{
    FieldRule rule {s(key), Kind::Text};
    rule.maxLength = maxLength;
    return rule;
}

// A text of limited length. The rule does not say which collection the id points into, so it
// cannot express that the record must exist.
FieldRule id(const char *key)
{
    return text(key, 64);
}

// Without limits of its own a figure may lie on either side of zero, up to kMaxFigure. A caller
// that gives only a minimum keeps that upper limit.
FieldRule number(const char *key, double minimum = -kMaxFigure, double maximum = kMaxFigure)
{
    FieldRule rule {s(key), Kind::Number};
    rule.minimum = minimum;
    rule.maximum = maximum;
    return rule;
}

// Amounts, prices and quantities that cannot be below zero.
FieldRule amount(const char *key)
{
    // Only the lower limit changes, the upper one stays kMaxFigure. Figures that can go either
    // way, such as a rounding difference, have to use number() instead.
    return number(key, 0);
}

// Rates are written as parts of a hundred: 18 percent is 18, not 0.18.
FieldRule percent(const char *key)
{
    return number(key, 0, 100);
}

// Takes its limits through number() and then changes the kind, so both kinds of figure store them
// in the same way. There are no default limits: each use has to state its range.
FieldRule integer(const char *key, double minimum, double maximum)
{
    FieldRule rule = number(key, minimum, maximum);
    rule.kind = Kind::Integer;
    return rule;
}

FieldRule flag(const char *key)
{
    return FieldRule {s(key), Kind::Flag};
}

// Sets the kind alone, with no earliest or latest day.
FieldRule date(const char *key)
{
    return FieldRule {s(key), Kind::Date};
}

// For a field that takes one of a fixed set of words. The record type of invoices, payments and
// items is not declared this way but through typeKey and types.
FieldRule choice(const char *key, const QStringList &choices)
{
    FieldRule rule {s(key), Kind::Choice};
    rule.choices = choices;
    return rule;
}

// The items are the rules for the keys inside one element of the list, not for the list itself.
// Left out, the rule says nothing about the elements.
FieldRule list(const char *key, const QList<FieldRule> &items = {})
{
    FieldRule rule {s(key), Kind::List};
    rule.items = items;
    return rule;
}

// Length limits for text(), shared so that the same sort of text has the same limit across
// collections. kNumber limits how long a document number may be, not its value.
constexpr int kName = 200;
constexpr int kAddress = 1000;
constexpr int kNotes = 5000;
constexpr int kNumber = 50;
constexpr int kCode = 20;

// Each definition is filled in first and appended last, because append() stores a copy: a change
// made to the local variable afterwards would not reach the list. Names have to be unique, as
// collectionDef() returns the first match. Keys are plain strings, so one renamed in the fields
// must also be renamed in required, defaults and opening.
QList<CollectionDef> buildDefs()
{
    // A marker, not a date. The table is built once per process, so a real date here would stay at
    // the day of the first use while the server runs on.
    const QString today = s("$today");
    QList<CollectionDef> defs;

    // Nine kinds of sale and purchase document share this collection and are told apart by their
    // type. That key has no rule among the fields, its values stand in types.
    CollectionDef invoices;
    invoices.path = invoices.name = s("invoices");
    invoices.read = invoices.write = Access::Member;
    invoices.updateVerb = s("PUT");
    invoices.dateKey = s("invoiceDate");
    invoices.typeKey = s("type");
    invoices.types = QStringList {s("sale"),        s("purchase"),         s("estimate"),
                                  s("sale_order"),  s("delivery_challan"), s("proforma"),
                                  s("credit_note"), s("purchase_order"),   s("debit_note")};
    // The purchase side of the documents. Read and write ask only for Member, which allows()
    // grants to a salesman too, so the access levels alone cannot set these types apart.
    invoices.restrictedTypes = QStringList {s("purchase"), s("purchase_order"), s("debit_note")};
    invoices.numbered = s("invoices");
    // The figures start at zero and the lines as an empty list, so a new document has them even
    // when the request leaves them out. The due date and the party have no default.
    invoices.defaults = QJsonObject {
        {s("invoiceDate"), today},     {s("isCash"), false}, {s("total"), 0},    {s("received"), 0},
        {s("paymentMode"), s("cash")}, {s("subtotal"), 0},   {s("roundOff"), 0}, {s("lines"), QJsonArray()}};
    // Figures that may fall below zero use number(), the rest amount(). The rounding is one of the
    // former: 99.60 brought to 100 gives a roundOff of 0.40, but 100.40 brought to 100 gives
    // -0.40. The name, phone and addresses of the party are fields of the document itself, beside
    // partyId.
    invoices.fields = {text("number", kNumber),
                       date("invoiceDate"),
                       date("dueDate"),
                       flag("isCash"),
                       id("partyId"),
                       text("partyName", kName),
                       text("phone", kCode),
                       text("billingAddress", kAddress),
                       text("shippingAddress", kAddress),
                       text("partyGstin", 15),
                       text("stateOfSupply", 2),
                       amount("total"),
                       amount("received"),
                       number("subtotal"),
                       number("taxableAmount"),
                       number("roundOff"),
                       text("paymentMode", kCode),
                       id("bankAccountId"),
                       percent("discountPct"),
                       amount("discountAmount"),
                       number("chargesTotal"),
                       amount("cess"),
                       amount("cgst"),
                       amount("sgst"),
                       amount("igst"),
                       percent("tcsRate"),
                       percent("tdsRate"),
                       amount("tcsAmount"),
                       amount("tdsAmount"),
                       amount("loyaltyAmount"),
                       integer("loyaltyEarned", 0, kMaxFigure),
                       integer("loyaltyRedeemed", 0, kMaxFigure),
                       flag("pricesIncludeTax"),
                       flag("interState"),
                       text("currencyCode", kCode),
                       amount("exchangeRate"),
                       id("godownId"),
                       text("description", kNotes),
                       list("lines",
                            {id("itemId"),
                             text("name", kName),
                             amount("quantity"),
                             text("unit", kCode),
                             amount("price"),
                             percent("discountPct"),
                             amount("discountAmount"),
                             text("hsnCode", kCode),
                             percent("gstRate"),
                             percent("cessRate"),
                             amount("cess"),
                             number("taxableValue"),
                             amount("cgst"),
                             amount("sgst"),
                             amount("igst"),
                             amount("billDiscount"),
                             text("batchNo", kNumber),
                             date("mfgDate"),
                             date("expiryDate"),
                             amount("mrp"),
                             text("serialNos", kNotes),
                             number("amount")}),
                       list("payments", {text("mode", kCode), id("bankAccountId"), amount("amount")}),
                       list("charges", {text("name", kName), number("amount")})};
    // The e-invoice keys are set by the e-invoice routes alone.
    invoices.serverKeys = QStringList {s("balance"),        s("linkedAmount"),  s("convertedInvoiceId"),
                                       s("convertedType"),  s("status"),        s("paymentLabel"),
                                       s("discountByAmount"), s("einvoiceStatus"), s("irn"),
                                       s("ackNo"),          s("ewayBillNo")};
    defs.append(invoices);

    CollectionDef payments;
    payments.path = payments.name = s("payments");
    payments.read = payments.write = Access::Member;
    payments.updateVerb = s("PUT");
    payments.dateKey = s("paymentDate");
    payments.typeKey = s("type");
    payments.types = QStringList {s("in"), s("out")};
    // Follows the same split as the invoices: money going out is set apart, as purchases are.
    payments.restrictedTypes = QStringList {s("out")};
    payments.numbered = s("payments");
    payments.required = QStringList {s("partyId")};
    payments.defaults =
        QJsonObject {{s("paymentDate"), today}, {s("amount"), 0}, {s("paymentMode"), s("cash")}};
    // The parts and the allocations divide the payment in two independent ways. A payment of 500
    // can be 200 in cash and 300 through a bank account, and at the same time 400 towards one
    // invoice and 100 towards another. A rule covers one field, so it cannot compare these sums
    // with the amount.
    payments.fields = {text("number", kNumber),
                       date("paymentDate"),
                       id("partyId"),
                       amount("amount"),
                       text("paymentMode", kCode),
                       id("bankAccountId"),
                       text("currencyCode", kCode),
                       amount("exchangeRate"),
                       text("description", kNotes),
                       list("parts", {text("mode", kCode), id("bankAccountId"), amount("amount")}),
                       list("allocations", {id("invoiceId"), amount("amount")})};
    // Unlike an invoice, a payment has no field rule for partyName. The name is listed here
    // instead and only partyId is a field.
    payments.serverKeys = QStringList {s("partyName"), s("linkedAmount")};
    defs.append(payments);

    CollectionDef parties;
    parties.path = parties.name = s("parties");
    parties.read = parties.write = Access::Member;
    parties.updateVerb = s("PATCH");
    parties.required = QStringList {s("name")};
    // A default may name a key that has no field rule: loyaltyPoints is one of the serverKeys
    // below, and the field for a starting figure is loyaltyOpening.
    parties.defaults = QJsonObject {{s("gstType"), s("unregistered")},
                                    {s("openingBalance"), 0},
                                    {s("openingBalanceDate"), today},
                                    {s("additionalFields"), QJsonArray()},
                                    {s("loyaltyPoints"), 0}};
    // The opening balance is signed, since either side may owe the other, while the credit limit
    // cannot be below zero.
    parties.fields = {text("name", kName),
                      text("phone", kCode),
                      text("gstin", 15),
                      choice("gstType", {s("unregistered"), s("regular"), s("composition")}),
                      text("stateCode", 2),
                      text("email", 254),
                      text("billingAddress", kAddress),
                      text("shippingAddress", kAddress),
                      text("city", 100),
                      text("pincode", 10),
                      text("pan", 10),
                      text("tdsSection", kCode),
                      text("tcsCode", kCode),
                      integer("collecteeCode", 0, 99),
                      number("openingBalance"),
                      date("openingBalanceDate"),
                      amount("creditLimit"),
                      list("additionalFields", {text("name", kName), text("value", kAddress)}),
                      id("groupId"),
                      id("assignedUserId"),
                      text("currencyCode", kCode),
                      integer("loyaltyOpening", 0, kMaxFigure)};
    // Ties an opening figure to the key of its date. The last member lists further keys that
    // belong to the figure, and a party has none.
    parties.opening = OpeningFigure {s("openingBalance"), s("openingBalanceDate"), {}};
    parties.serverKeys =
        QStringList {s("balance"), s("fxBalance"), s("loyaltyPoints"), s("groupName"), s("assignedUserName")};
    defs.append(parties);

    CollectionDef groups;
    groups.path = groups.name = s("party-groups");
    groups.updateVerb = s("PATCH");
    groups.answersList = true;
    groups.required = QStringList {s("name")};
    groups.fields = {text("name", kName)};
    groups.serverKeys = QStringList {s("partyCount")};
    defs.append(groups);

    CollectionDef items;
    items.path = items.name = s("items");
    items.updateVerb = s("PATCH");
    items.typeKey = s("type");
    items.types = QStringList {s("product"), s("service")};
    items.required = QStringList {s("name")};
    // saleDiscountType tells how saleDiscount is to be read. That is why the discount has an
    // amount() rule and not percent(): 250 is no valid percentage but can be an amount off the
    // price. stockValue and lowStock have defaults although they are serverKeys, not fields.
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
    // An opening quantity may be below zero: a product sold beyond its stock carries that into a new year or,
    // through the items export, into another company.
    items.fields = {text("name", kName),
                    text("hsnCode", kCode),
                    text("unit", kCode),
                    id("categoryId"),
                    text("itemCode", 64),
                    amount("salePrice"),
                    flag("salePriceIncludesTax"),
                    amount("saleDiscount"),
                    choice("saleDiscountType", {s("percent"), s("amount")}),
                    amount("wholesalePrice"),
                    amount("wholesaleMinQty"),
                    amount("purchasePrice"),
                    flag("purchasePriceIncludesTax"),
                    percent("gstRate"),
                    number("openingQty"),
                    amount("openingPrice"),
                    date("openingDate"),
                    amount("minStock"),
                    text("location", kName),
                    id("imageFileId"),
                    percent("cessRate"),
                    amount("mrp"),
                    integer("serviceReminderDays", 0, 3650)};
    // The opening price belongs to the opening quantity, as the quantity alone gives no value: 10
    // pieces at 25 are worth 250.
    items.opening = OpeningFigure {s("openingQty"), s("openingDate"), {s("openingPrice")}};
    items.serverKeys = QStringList {s("stockQty"), s("stockValue"), s("lowStock"), s("categoryName")};
    defs.append(items);

    CollectionDef categories;
    categories.path = categories.name = s("categories");
    categories.updateVerb = s("PATCH");
    categories.required = QStringList {s("name")};
    categories.fields = {text("name", kName)};
    categories.serverKeys = QStringList {s("itemCount")};
    defs.append(categories);

    // No updateVerb is set, so units keep the initial value of CollectionDef, unlike categories
    // and godowns.
    CollectionDef units;
    units.path = units.name = s("units");
    units.required = QStringList {s("name"), s("shortName")};
    units.fields = {text("name", 100), text("shortName", kCode)};
    defs.append(units);

    CollectionDef godowns;
    godowns.path = godowns.name = s("godowns");
    godowns.updateVerb = s("PUT");
    godowns.answersList = true;
    godowns.required = QStringList {s("name")};
    godowns.fields = {text("name", kName), text("address", kAddress)};
    godowns.serverKeys = QStringList {s("itemCount"), s("stockValue")};
    defs.append(godowns);

    CollectionDef banks;
    banks.path = banks.name = s("bank-accounts");
    banks.updateVerb = s("PATCH");
    banks.required = QStringList {s("name")};
    banks.defaults = QJsonObject {{s("openingBalance"), 0}, {s("openingDate"), today}};
    // The opening balance is signed, so an overdrawn account can be entered with a figure below
    // zero.
    banks.fields = {text("name", kName), text("bankName", kName),  text("accountNumber", 40),
                    text("ifsc", kCode), number("openingBalance"), date("openingDate")};
    banks.opening = OpeningFigure {s("openingBalance"), s("openingDate"), {}};
    banks.serverKeys = QStringList {s("balance")};
    defs.append(banks);

    // The rule for the kind limits only its length. CashBankRoutes::checkAdjustment() looks at an
    // adjustment before the generic collection stores it, so a change to these keys has to be
    // matched there.
    CollectionDef adjustments;
    adjustments.path = adjustments.name = s("fund-adjustments");
    adjustments.read = Access::NotSalesman;
    adjustments.updateVerb = s("PUT");
    adjustments.dateKey = s("date");
    adjustments.required = QStringList {s("kind")};
    adjustments.defaults = QJsonObject {{s("date"), today}};
    adjustments.fields = {text("kind", kCode), date("date"), amount("amount"), text("description", kNotes)};
    defs.append(adjustments);

    CollectionDef loans;
    loans.path = loans.name = s("loan-accounts");
    loans.read = Access::NotSalesman;
    loans.updateVerb = s("PATCH");
    loans.required = QStringList {s("name")};
    // What is owed is entered as a figure of zero or more, unlike the signed balance of a bank
    // account. The longest term, 1200 months, is 100 years.
    loans.fields = {text("name", kName),
                    text("lender", kName),
                    text("accountNumber", 40),
                    amount("openingBalance"),
                    percent("interestRate"),
                    integer("termMonths", 0, 1200),
                    text("description", kNotes),
                    date("balanceDate"),
                    id("bankAccountId")};
    // The bank account is listed with the opening figure, so the amount, its date and the account
    // belong together.
    loans.opening = OpeningFigure {s("openingBalance"), s("balanceDate"), {s("bankAccountId")}};
    defs.append(loans);

    // Lives under its loan: the parent and sub paths together give
    // "/loan-accounts/{id}/transactions", while a single transaction is edited at
    // "/loan-transactions/{id}". The loan is kept under loanAccountId, which has no rule among the
    // fields.
    CollectionDef loanTxns;
    loanTxns.path = loanTxns.name = s("loan-transactions");
    loanTxns.read = Access::NotSalesman;
    loanTxns.updateVerb = s("PUT");
    loanTxns.dateKey = s("date");
    loanTxns.parentPath = s("loan-accounts");
    loanTxns.subPath = s("transactions");
    loanTxns.parentKey = s("loanAccountId");
    loanTxns.required = QStringList {s("kind")};
    loanTxns.defaults = QJsonObject {{s("date"), today}};
    // Principal and interest are kept apart: an instalment of 5000 with 1200 of interest has a
    // principal of 3800. Neither can be below zero, so the sign cannot show the direction and only
    // the kind is left to tell it.
    loanTxns.fields = {text("kind", kCode), date("date"), amount("principal"), amount("interest")};
    defs.append(loanTxns);

    // Has a field for a number but does not set numbered, unlike invoices, payments and journals.
    CollectionDef expenses;
    expenses.path = expenses.name = s("expenses");
    expenses.read = Access::NotSalesman;
    expenses.updateVerb = s("PUT");
    expenses.dateKey = s("date");
    expenses.defaults = QJsonObject {{s("date"), today}};
    expenses.fields = {text("number", kNumber), date("date"), amount("total"), text("description", kNotes)};
    defs.append(expenses);

    CollectionDef expenseCategories;
    expenseCategories.path = expenseCategories.name = s("expense-categories");
    expenseCategories.read = Access::NotSalesman;
    expenseCategories.updateVerb = s("PATCH");
    expenseCategories.required = QStringList {s("name")};
    expenseCategories.fields = {text("name", kName)};
    defs.append(expenseCategories);

    CollectionDef expenseItems;
    expenseItems.path = expenseItems.name = s("expense-items");
    expenseItems.read = Access::NotSalesman;
    expenseItems.updateVerb = s("PUT");
    expenseItems.answersList = true;
    expenseItems.required = QStringList {s("name")};
    expenseItems.fields = {text("name", kName)};
    defs.append(expenseItems);

    CollectionDef journals;
    journals.path = journals.name = s("journals");
    journals.read = Access::NotSalesman;
    journals.updateVerb = s("PUT");
    journals.dateKey = s("date");
    journals.numbered = s("journals");
    journals.defaults = QJsonObject {{s("date"), today}};
    journals.fields = {text("number", kNumber), date("date"), text("description", kNotes)};
    defs.append(journals);

    // The type is an ordinary choice field here. typeKey stays unset, so deletedNumberFields()
    // would add no type for this collection.
    CollectionDef ledgers;
    ledgers.path = ledgers.name = s("ledger-accounts");
    ledgers.read = Access::NotSalesman;
    ledgers.updateVerb = s("PUT");
    ledgers.answersList = true;
    ledgers.required = QStringList {s("name"), s("type")};
    ledgers.fields = {text("name", kName),
                      choice("type", {s("asset"), s("liability"), s("income"), s("expense"), s("equity")})};
    defs.append(ledgers);

    // A currency is matched by its code and not by an id, so the code has to be present in each
    // record.
    CollectionDef currencies;
    currencies.path = currencies.name = s("currencies");
    currencies.upsertKey = s("code");
    currencies.answersList = true;
    currencies.required = QStringList {s("code")};
    currencies.fields = {text("code", kCode), text("symbol", kCode), amount("rate")};
    defs.append(currencies);

    CollectionDef files;
    files.path = files.name = s("files");
    files.write = Access::Member;
    files.required = QStringList {s("name"), s("mimeType")};
    // The type is held to three image formats and PDF. Supporting another one means adding it to
    // this list.
    files.fields = {
        text("name", 255),
        choice("mimeType", {s("image/png"), s("image/jpeg"), s("image/webp"), s("application/pdf")})};
    files.serverKeys = QStringList {s("size")};
    defs.append(files);

    CollectionDef attachments;
    attachments.path = attachments.name = s("attachments");
    attachments.write = Access::Member;
    attachments.answersList = true;
    // Both keys are needed to name an owner, because ownerId does not say whether it belongs to an
    // invoice, a payment or an expense.
    attachments.listScope = QStringList {s("ownerType"), s("ownerId")};
    attachments.required = QStringList {s("ownerType"), s("ownerId"), s("fileId")};
    attachments.fields = {choice("ownerType", {s("invoice"), s("payment"), s("expense")}), id("ownerId"),
                          id("fileId")};
    // These describe the file and not the link to it. An attachment has only fileId as a field,
    // and the name and type are fields of the files collection.
    attachments.serverKeys = QStringList {s("name"), s("mimeType"), s("size")};
    defs.append(attachments);

    CollectionDef geofences;
    // Path and name differ here, so collectionDef() has to be given "geofences" and does not find
    // the longer path.
    geofences.path = s("locations/geofences");
    geofences.name = s("geofences");
    geofences.write = Access::Admin;
    geofences.required = QStringList {s("name"), s("latitude"), s("longitude"), s("radiusM")};
    // The limits of the coordinates are the full range in degrees. The radius has to be a whole
    // number from 10 to 100000.
    geofences.fields = {text("name", kName), number("latitude", -90, 90), number("longitude", -180, 180),
                        integer("radiusM", 10, 100000)};
    defs.append(geofences);

    CollectionDef challans;
    challans.path = s("tax-statements/challans");
    challans.name = s("tax-challans");
    challans.read = Access::NotSalesman;
    challans.required = QStringList {s("kind"), s("taxYear"), s("quarter")};
    // The four figures of a challan are whole numbers, so 1250.50 does not fit, unlike the amounts
    // of an invoice or a payment.
    challans.fields = {choice("kind", {s("tds"), s("tcs")}),
                       text("taxYear", 6),
                       choice("quarter", {s("Q1"), s("Q2"), s("Q3"), s("Q4")}),
                       text("bsrCode", kCode),
                       text("challanNo", kCode),
                       date("depositDate"),
                       integer("tax", 0, kMaxFigure),
                       integer("interest", 0, kMaxFigure),
                       integer("fee", 0, kMaxFigure),
                       integer("other", 0, kMaxFigure)};
    defs.append(challans);

    return defs;
}

} // namespace

// The list is built on the first call, which C++ guarantees to happen once even when threads
// arrive together. It lives until the process ends and is const, so references to its entries stay
// valid.
const QList<CollectionDef> &collectionDefs()
{
    static const QList<CollectionDef> defs = buildDefs();
    return defs;
}

// Searches by name, not by path. The reference points into the shared list and may be kept.
const CollectionDef &collectionDef(const QString &name)
{
    for (const CollectionDef &def : collectionDefs()) {
        if (def.name == name)
            return def;
    }
    // An unknown name counts as a mistake in the calling code, hence the logic_error. Callers get
    // a definition or an exception, so there is no empty result to test for.
    throw std::logic_error("no such collection");
}

// Built from the name and not the path, so no slash gets in: the invoices give
// "deleted-numbers-invoices".
QString deletedNumbersOf(const CollectionDef &def)
{
    return s("deleted-numbers-") + def.name;
}

// A deleted number is kept with its type where the collection has types, since the number alone
// would not tell a sale from an estimate. Invoices give number and type, journals only the number.
// The key is written as "type" and not taken from typeKey, which holds as long as each typeKey in
// the table is "type".
QList<FieldRule> deletedNumberFields(const CollectionDef &def)
{
    QList<FieldRule> fields {text("number", kNumber)};
    if (!def.typeKey.isEmpty())
        fields.append(choice("type", def.types));
    return fields;
}

} // namespace orvane::devserver
