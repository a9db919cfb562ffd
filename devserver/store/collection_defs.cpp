/*
 * Describes the collections of records the server keeps, as data: paths and names, who may read
 * and write, starting values, the keys a caller may send with their limits, and the keys the
 * server fills in itself. Small helpers each make one FieldRule, buildDefs() gathers these into
 * one CollectionDef per collection, and collectionDefs() holds the finished list for the life of
 * the process. collectionDef() looks an entry up in that list by name, and the last two functions
 * derive from an entry the name and fields of a companion collection for deleted numbers. No
 * record is checked here, so a changed limit or key takes effect through the code that reads the
 * table.
 */
#include "store/collection_defs.h"

#include <QJsonArray>

#include <stdexcept>

namespace orvane::devserver {

namespace {

// A key or name as written here.
QString latin(const char *text)
{
    // The text is decoded as UTF-8, so a literal with letters outside ASCII would come through
    // whole despite the helper's name.
    return QString::fromUtf8(text);
}

using Kind = FieldRule::Kind;

// The limit has no default, so whoever adds a text field has to choose one.
FieldRule text(const char *key, int maxLength)
{
    FieldRule rule {latin(key), Kind::Text};
    rule.maxLength = maxLength;
    return rule;
}

// An id has no kind of its own: it is a text of at most 64, and code that reads the rule sees
// Kind::Text.
FieldRule id(const char *key)
{
    return text(key, 64);
}

FieldRule number(const char *key, double minimum = -kMaxFigure, double maximum = kMaxFigure)
{
    FieldRule rule {latin(key), Kind::Number};
    rule.minimum = minimum;
    rule.maximum = maximum;
    return rule;
}

// Amounts, prices and quantities that cannot be below zero.
FieldRule amount(const char *key)
{
    return number(key, 0);
}

// Rates are written as per cent and not as a fraction, so 18 stands for 18%. The kind stays
// Number, which leaves room for rates such as 0.25.
FieldRule percent(const char *key)
{
    return number(key, 0, 100);
}

// Starts from number() so that the bounds are set in one place, then changes the kind. Both bounds
// must be given, unlike in number(), so a count doesn't get a negative range by oversight.
FieldRule integer(const char *key, double minimum, double maximum)
{
    FieldRule rule = number(key, minimum, maximum);
    rule.kind = Kind::Integer;
    return rule;
}

FieldRule flag(const char *key)
{
    return FieldRule {latin(key), Kind::Flag};
}

FieldRule date(const char *key)
{
    return FieldRule {latin(key), Kind::Date};
}

// The choices are the exact texts a record holds, so rewording one here parts it from the records
// already stored with the old word.
FieldRule choice(const char *key, const QStringList &choices)
{
    FieldRule rule {latin(key), Kind::Choice};
    rule.choices = choices;
    return rule;
}

// `items` describes the keys of one entry of the list, not the entries in turn: {mode,
// bankAccountId, amount} fits a list of one payment part or of ten. As each item is itself a
// FieldRule, the same helpers serve inside a list and outside it.
FieldRule list(const char *key, const QList<FieldRule> &items = {})
{
    FieldRule rule {latin(key), Kind::List};
    rule.items = items;
    return rule;
}

// Length limits shared by many fields, so raising one moves them all. kCode, for example, bounds
// phones, units, payment modes and currency codes alike, and kNumber bounds both a document's
// number and the copy described by deletedNumberFields(). A field with a length of its own has it
// written in its rule, such as 15 for a GSTIN.
constexpr int kName = 200;
constexpr int kAddress = 1000;
constexpr int kNotes = 5000;
constexpr int kNumber = 50;
constexpr int kCode = 20;

// Builds each entry in a local variable and appends it when complete. Whatever an entry doesn't
// set keeps the value CollectionDef gives it, so a change to those defaults in the struct reaches
// the entries below that are silent on it, above all in `read`, `write` and `updateVerb`.
QList<CollectionDef> buildDefs()
{
    // The defaults carry this word and not a date, because the list is built once: a date worked
    // out here would stay at the day of the first call for as long as the server runs. Code that
    // applies the defaults has to put the current day in its place.
    const QString today = latin("$today");
    QList<CollectionDef> defs;

    CollectionDef invoices;
    // Path and name are the same for most collections, but they are separate things:
    // collectionDef() compares the name alone. Geofences and tax challans, further down, have two
    // different ones.
    invoices.path = invoices.name = latin("invoices");
    invoices.read = invoices.write = Access::Member;
    invoices.updateVerb = latin("PUT");
    invoices.dateKey = latin("invoiceDate");
    invoices.typeKey = latin("type");
    // The allowed types stand here and not as a choice() among the fields, and
    // deletedNumberFields() reads them from here too. A new type added to this list is therefore
    // accepted for deleted numbers without another change.
    invoices.types = QStringList {latin("sale"),        latin("purchase"),         latin("estimate"),
                                  latin("sale_order"),  latin("delivery_challan"), latin("proforma"),
                                  latin("credit_note"), latin("purchase_order"),   latin("debit_note")};
    // The buying side of the documents: the purchase, its order and its return. The words must be
    // spelled as in `types` to match, and a new document type of that side needs adding to both
    // lists. Payments do the same with "out".
    invoices.restrictedTypes = QStringList {latin("purchase"), latin("purchase_order"), latin("debit_note")};
    invoices.numbered = latin("invoices");
    invoices.defaults = QJsonObject {{latin("invoiceDate"), today},
                                     {latin("isCash"), false},
                                     {latin("total"), 0},
                                     {latin("received"), 0},
                                     {latin("paymentMode"), latin("cash")},
                                     {latin("subtotal"), 0},
                                     {latin("roundOff"), 0},
                                     {latin("lines"), QJsonArray()}};
    // Figures that can fall below zero use number(): the subtotal, the taxable amounts, the
    // rounding, the charges and a line's own amount. The rest use amount() and start at zero, so a
    // credit note is told by its type and not by a negative total. The party's name, phone and
    // addresses are fields of the document itself, beside partyId.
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
    invoices.serverKeys = QStringList {
        latin("balance"), latin("linkedAmount"), latin("convertedInvoiceId"), latin("convertedType"),
        latin("status"),  latin("paymentLabel"), latin("discountByAmount"),   latin("einvoiceStatus"),
        latin("irn"),     latin("ackNo"),        latin("ewayBillNo")};
    // The list takes a copy, so a member set on the local variable after this line would not reach
    // the table. Keep the append last in each block.
    defs.append(invoices);

    CollectionDef payments;
    payments.path = payments.name = latin("payments");
    payments.read = payments.write = Access::Member;
    payments.updateVerb = latin("PUT");
    payments.dateKey = latin("paymentDate");
    payments.typeKey = latin("type");
    payments.types = QStringList {latin("in"), latin("out")};
    payments.restrictedTypes = QStringList {latin("out")};
    payments.numbered = latin("payments");
    // A payment must name its party, while an invoice has no such demand: a cash sale can be made
    // out to nobody on record.
    payments.required = QStringList {latin("partyId")};
    payments.defaults = QJsonObject {
        {latin("paymentDate"), today}, {latin("amount"), 0}, {latin("paymentMode"), latin("cash")}};
    // `parts` splits the money by how it was paid and `allocations` by what it settles, two
    // independent divisions of one amount. A payment of 1000 can be 600 in cash and 400 by bank,
    // and at the same time 700 against one invoice and 300 against another.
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
    // Here partyName belongs to the server, whereas on an invoice it is a field the caller may
    // send. A rule copied from one collection to the other would get this wrong.
    payments.serverKeys = QStringList {latin("partyName"), latin("linkedAmount")};
    defs.append(payments);

    CollectionDef parties;
    parties.path = parties.name = latin("parties");
    parties.read = parties.write = Access::Member;
    parties.updateVerb = latin("PATCH");
    parties.required = QStringList {latin("name")};
    // loyaltyPoints is not among the fields but among the server's keys. It stands here so that a
    // new party begins with 0 points; a caller who has points to bring in sends loyaltyOpening.
    parties.defaults = QJsonObject {{latin("gstType"), latin("unregistered")},
                                    {latin("openingBalance"), 0},
                                    {latin("openingBalanceDate"), today},
                                    {latin("additionalFields"), QJsonArray()},
                                    {latin("loyaltyPoints"), 0}};
    // openingBalance is a number() because a party can start out owing the firm or being owed by
    // it, while creditLimit can't go below zero.
    parties.fields = {text("name", kName),
                      text("phone", kCode),
                      text("gstin", 15),
                      choice("gstType", {latin("unregistered"), latin("regular"), latin("composition")}),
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
    // Names the key of the opening figure, the key of its date, and any further keys that belong
    // with them. A party has none of the last, while items add openingPrice and loans add
    // bankAccountId. These are plain key names, so renaming a field above means renaming it here
    // as well.
    parties.opening = OpeningFigure {latin("openingBalance"), latin("openingBalanceDate"), {}};
    // groupName and assignedUserName accompany the ids groupId and assignedUserId: the caller
    // sends the id, and the name is the server's to give.
    parties.serverKeys = QStringList {latin("balance"), latin("fxBalance"), latin("loyaltyPoints"),
                                      latin("groupName"), latin("assignedUserName")};
    defs.append(parties);

    // Sets neither `read` nor `write`, so both stay as CollectionDef has them; the same goes for
    // items, categories, units, godowns, bank accounts and currencies.
    CollectionDef groups;
    groups.path = groups.name = latin("party-groups");
    groups.updateVerb = latin("PATCH");
    groups.answersList = true;
    groups.required = QStringList {latin("name")};
    groups.fields = {text("name", kName)};
    groups.serverKeys = QStringList {latin("partyCount")};
    defs.append(groups);

    CollectionDef items;
    items.path = items.name = latin("items");
    items.updateVerb = latin("PATCH");
    items.typeKey = latin("type");
    items.types = QStringList {latin("product"), latin("service")};
    items.required = QStringList {latin("name")};
    // saleDiscount is read by saleDiscountType: 10 means 10% with "percent" and 10 off the price
    // with "amount". That is why its rule is amount() and not percent(), since a discount of 150
    // in money is valid. stockValue and lowStock are server keys, given here so that a new item
    // has them from the start.
    items.defaults = QJsonObject {{latin("type"), latin("product")},
                                  {latin("salePrice"), 0},
                                  {latin("salePriceIncludesTax"), false},
                                  {latin("saleDiscount"), 0},
                                  {latin("saleDiscountType"), latin("percent")},
                                  {latin("purchasePrice"), 0},
                                  {latin("purchasePriceIncludesTax"), false},
                                  {latin("openingQty"), 0},
                                  {latin("openingDate"), today},
                                  {latin("stockValue"), 0},
                                  {latin("lowStock"), false}};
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
                    choice("saleDiscountType", {latin("percent"), latin("amount")}),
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
    // The opening price goes with the quantity, because a quantity alone gives no value: 20 pieces
    // at 50 open the stock at 1000.
    items.opening = OpeningFigure {latin("openingQty"), latin("openingDate"), {latin("openingPrice")}};
    items.serverKeys =
        QStringList {latin("stockQty"), latin("stockValue"), latin("lowStock"), latin("categoryName")};
    defs.append(items);

    CollectionDef categories;
    categories.path = categories.name = latin("categories");
    categories.updateVerb = latin("PATCH");
    categories.required = QStringList {latin("name")};
    categories.fields = {text("name", kName)};
    categories.serverKeys = QStringList {latin("itemCount")};
    defs.append(categories);

    // Has no update verb of its own, and both the name and the short name are required.
    CollectionDef units;
    units.path = units.name = latin("units");
    units.required = QStringList {latin("name"), latin("shortName")};
    units.fields = {text("name", 100), text("shortName", kCode)};
    defs.append(units);

    CollectionDef godowns;
    godowns.path = godowns.name = latin("godowns");
    godowns.updateVerb = latin("PUT");
    godowns.answersList = true;
    godowns.required = QStringList {latin("name")};
    godowns.fields = {text("name", kName), text("address", kAddress)};
    godowns.serverKeys = QStringList {latin("itemCount"), latin("stockValue")};
    defs.append(godowns);

    CollectionDef banks;
    banks.path = banks.name = latin("bank-accounts");
    banks.updateVerb = latin("PATCH");
    banks.required = QStringList {latin("name")};
    banks.defaults = QJsonObject {{latin("openingBalance"), 0}, {latin("openingDate"), today}};
    // The opening balance may be below zero, as with an overdrawn account. A loan's opening
    // balance, by contrast, is an amount() that starts at zero.
    banks.fields = {text("name", kName), text("bankName", kName),  text("accountNumber", 40),
                    text("ifsc", kCode), number("openingBalance"), date("openingDate")};
    banks.opening = OpeningFigure {latin("openingBalance"), latin("openingDate"), {}};
    banks.serverKeys = QStringList {latin("balance")};
    defs.append(banks);

    CollectionDef adjustments;
    adjustments.path = adjustments.name = latin("fund-adjustments");
    adjustments.read = Access::NotSalesman;
    adjustments.updateVerb = latin("PUT");
    adjustments.dateKey = latin("date");
    adjustments.required = QStringList {latin("kind")};
    adjustments.defaults = QJsonObject {{latin("date"), today}};
    // `kind` is held to a length here and not to a list of words, though `required` demands it.
    // Loan transactions treat theirs the same way.
    adjustments.fields = {text("kind", kCode), date("date"), amount("amount"), text("description", kNotes)};
    defs.append(adjustments);

    CollectionDef loans;
    loans.path = loans.name = latin("loan-accounts");
    loans.read = Access::NotSalesman;
    loans.updateVerb = latin("PATCH");
    loans.required = QStringList {latin("name")};
    loans.fields = {text("name", kName),         text("lender", kName),   text("accountNumber", 40),
                    amount("openingBalance"),    percent("interestRate"), integer("termMonths", 0, 1200),
                    text("description", kNotes), date("balanceDate"),     id("bankAccountId")};
    // The date key is balanceDate here, not openingDate as for items and bank accounts, so code
    // that needs the opening date must take the key from this entry and not assume one.
    loans.opening = OpeningFigure {latin("openingBalance"), latin("balanceDate"), {latin("bankAccountId")}};
    defs.append(loans);

    CollectionDef loanTxns;
    loanTxns.path = loanTxns.name = latin("loan-transactions");
    loanTxns.read = Access::NotSalesman;
    loanTxns.updateVerb = latin("PUT");
    loanTxns.dateKey = latin("date");
    // Places the transactions under a loan: parentPath must equal the path of the loan accounts
    // above, and parentKey is the key that ties a transaction to its loan. loanAccountId is not
    // among the fields, so it isn't described as something the caller sends in the body.
    loanTxns.parentPath = latin("loan-accounts");
    loanTxns.subPath = latin("transactions");
    loanTxns.parentKey = latin("loanAccountId");
    loanTxns.required = QStringList {latin("kind")};
    loanTxns.defaults = QJsonObject {{latin("date"), today}};
    loanTxns.fields = {text("kind", kCode), date("date"), amount("principal"), amount("interest")};
    defs.append(loanTxns);

    CollectionDef expenses;
    expenses.path = expenses.name = latin("expenses");
    expenses.read = Access::NotSalesman;
    expenses.updateVerb = latin("PUT");
    expenses.dateKey = latin("date");
    expenses.defaults = QJsonObject {{latin("date"), today}};
    // The number is a plain text field: no `numbered` series is named, unlike for invoices,
    // payments and journals.
    expenses.fields = {text("number", kNumber), date("date"), amount("total"), text("description", kNotes)};
    defs.append(expenses);

    CollectionDef expenseCategories;
    expenseCategories.path = expenseCategories.name = latin("expense-categories");
    expenseCategories.read = Access::NotSalesman;
    expenseCategories.updateVerb = latin("PATCH");
    expenseCategories.required = QStringList {latin("name")};
    expenseCategories.fields = {text("name", kName)};
    defs.append(expenseCategories);

    CollectionDef expenseItems;
    expenseItems.path = expenseItems.name = latin("expense-items");
    expenseItems.read = Access::NotSalesman;
    expenseItems.updateVerb = latin("PUT");
    expenseItems.answersList = true;
    expenseItems.required = QStringList {latin("name")};
    expenseItems.fields = {text("name", kName)};
    defs.append(expenseItems);

    CollectionDef journals;
    journals.path = journals.name = latin("journals");
    journals.read = Access::NotSalesman;
    journals.updateVerb = latin("PUT");
    journals.dateKey = latin("date");
    journals.numbered = latin("journals");
    journals.defaults = QJsonObject {{latin("date"), today}};
    journals.fields = {text("number", kNumber), date("date"), text("description", kNotes)};
    defs.append(journals);

    CollectionDef ledgers;
    ledgers.path = ledgers.name = latin("ledger-accounts");
    ledgers.read = Access::NotSalesman;
    ledgers.updateVerb = latin("PUT");
    ledgers.answersList = true;
    ledgers.required = QStringList {latin("name"), latin("type")};
    // The account's type is an ordinary field with five choices, so typeKey stays empty. Code that
    // asks whether a collection has types by looking at typeKey, as deletedNumberFields() does,
    // takes ledger accounts as having none.
    ledgers.fields = {
        text("name", kName),
        choice("type",
               {latin("asset"), latin("liability"), latin("income"), latin("expense"), latin("equity")})};
    defs.append(ledgers);

    CollectionDef currencies;
    currencies.path = currencies.name = latin("currencies");
    // A currency is known by its code, which is also what currencyCode holds on invoices, payments
    // and parties. All of them share the limit kCode, so a code accepted here fits there; keep
    // them equal.
    currencies.upsertKey = latin("code");
    currencies.answersList = true;
    currencies.required = QStringList {latin("code")};
    currencies.fields = {text("code", kCode), text("symbol", kCode), amount("rate")};
    defs.append(currencies);

    CollectionDef files;
    files.path = files.name = latin("files");
    files.write = Access::Member;
    // The caller declares the name and one of the four MIME types, while the size is a server key.
    files.required = QStringList {latin("name"), latin("mimeType")};
    files.fields = {
        text("name", 255),
        choice("mimeType",
               {latin("image/png"), latin("image/jpeg"), latin("image/webp"), latin("application/pdf")})};
    files.serverKeys = QStringList {latin("size")};
    defs.append(files);

    CollectionDef attachments;
    attachments.path = attachments.name = latin("attachments");
    attachments.write = Access::Member;
    attachments.answersList = true;
    // The owner is told by two keys together, because an ownerId alone doesn't say which
    // collection it belongs to. The ownerType words are singular ("invoice"), so they can't be
    // handed to collectionDef(), which knows "invoices".
    attachments.listScope = QStringList {latin("ownerType"), latin("ownerId")};
    attachments.required = QStringList {latin("ownerType"), latin("ownerId"), latin("fileId")};
    attachments.fields = {choice("ownerType", {latin("invoice"), latin("payment"), latin("expense")}),
                          id("ownerId"), id("fileId")};
    attachments.serverKeys = QStringList {latin("name"), latin("mimeType"), latin("size")};
    defs.append(attachments);

    CollectionDef geofences;
    // With a path unlike the name, collectionDef("geofences") finds this entry and
    // collectionDef("locations/geofences") throws.
    geofences.path = latin("locations/geofences");
    geofences.name = latin("geofences");
    geofences.write = Access::Admin;
    geofences.required = QStringList {latin("name"), latin("latitude"), latin("longitude"), latin("radiusM")};
    // Latitude and longitude have their natural ranges in degrees. The radius is a whole number of
    // metres, from 10 m to 100 km.
    geofences.fields = {text("name", kName), number("latitude", -90, 90), number("longitude", -180, 180),
                        integer("radiusM", 10, 100000)};
    defs.append(geofences);

    CollectionDef challans;
    challans.path = latin("tax-statements/challans");
    challans.name = latin("tax-challans");
    challans.read = Access::NotSalesman;
    challans.required = QStringList {latin("kind"), latin("taxYear"), latin("quarter")};
    // The four money figures are integers from zero up, so a tax of 1500 fits the rule and 1500.50
    // does not. On invoices and payments the money is a plain number with decimals.
    challans.fields = {choice("kind", {latin("tds"), latin("tcs")}),
                       text("taxYear", 6),
                       choice("quarter", {latin("Q1"), latin("Q2"), latin("Q3"), latin("Q4")}),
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

// The list is built on the first call, and C++ makes that safe when several threads arrive
// together. Later calls return the same list, so a reference to an entry stays valid until the
// process ends; nobody may cast the const away and alter it.
const QList<CollectionDef> &collectionDefs()
{
    static const QList<CollectionDef> defs = buildDefs();
    return defs;
}

// Walks the list and compares names exactly, upper and lower case included. The list is short, so
// no index is kept; the result refers to the shared entry and is not a copy.
const CollectionDef &collectionDef(const QString &name)
{
    for (const CollectionDef &def : collectionDefs()) {
        if (def.name == name)
            return def;
    }
    // An unknown name counts as a mistake in the program, not as an empty result. A name that
    // comes from outside must be checked, or the exception caught, before relying on the return.
    throw std::logic_error("no such collection");
}

// Gives "deleted-numbers-invoices" for invoices. It is made from the name and not the path, which
// keeps slashes out: tax challans give "deleted-numbers-tax-challans". Renaming a collection
// changes this name too, and records kept under the old one would no longer be found.
QString deletedNumbersOf(const CollectionDef &def)
{
    return latin("deleted-numbers-") + def.name;
}

// A number is told apart by its type where the collection has types: invoices give number and
// type, the type being one of their nine, while journals give the number alone.
QList<FieldRule> deletedNumberFields(const CollectionDef &def)
{
    QList<FieldRule> fields {text("number", kNumber)};
    // The key is written out as "type" and not taken from typeKey. The two agree for invoices,
    // payments and items, which are the collections that set one; a collection with another
    // typeKey would still get "type" here.
    if (!def.typeKey.isEmpty())
        fields.append(choice("type", def.types));
    return fields;
}

} // namespace orvane::devserver
