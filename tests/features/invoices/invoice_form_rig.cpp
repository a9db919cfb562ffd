/*
 * Builds canned server records and a rig that opens invoice forms against a fake HTTP service. The
 * constructor registers answers for the lookups, the firm and the next number; the given...()
 * methods register again on the same route, and the later answer wins. make() wires a form to the
 * rig's repositories and open() also loads it, so whatever the load reads has to be set before
 * open(). Forms are kept in opened so that the destructor can close them.
 */
#include "invoice_form_rig.h"
#include "support/test_text.h"

#include "support/run_task.h"

#include <stdexcept>

namespace orvane::test {

// Half the sale price becomes the purchase price, so 100 gives 50. A key in extra replaces the
// default of the same name.
QJsonObject itemJson(const QString &id, const QString &name, double salePrice, QJsonObject extra)
{
    return merged({{s("id"), id},
                   {s("type"), s("product")},
                   {s("name"), name},
                   {s("salePrice"), salePrice},
                   {s("salePriceIncludesTax"), false},
                   {s("purchasePriceIncludesTax"), false},
                   {s("lowStock"), false},
                   {s("saleDiscount"), 0},
                   {s("saleDiscountType"), s("percent")},
                   {s("purchasePrice"), salePrice / 2},
                   {s("openingQty"), 0},
                   {s("openingDate"), s("2026-04-01")},
                   {s("stockQty"), 10},
                   {s("stockValue"), 0}},
                  extra);
}

QJsonObject invoiceJson(QJsonObject fields)
{
    // The amounts are plain literals, not worked out from each other: overriding total with 1000
    // leaves subtotal and balance at 1180.
    return merged({{s("id"), s("d1")},
                   {s("type"), s("sale")},
                   {s("number"), s("INV-4")},
                   {s("invoiceDate"), s("2026-05-10")},
                   {s("isCash"), false},
                   {s("partyId"), s("p1")},
                   {s("partyName"), s("Asha Stores")},
                   {s("total"), 1180},
                   {s("received"), 0},
                   {s("balance"), 1180},
                   {s("paymentMode"), s("cash")},
                   {s("subtotal"), 1180},
                   {s("roundOff"), 0},
                   {s("lines"), QJsonArray()}},
                  fields);
}

QJsonObject lineJson(QJsonObject fields)
{
    // The amount is not derived either: passing quantity 10 leaves it at 100 unless it is
    // overridden too.
    return merged({{s("name"), s("Rice")},
                   {s("quantity"), 1},
                   {s("price"), 100},
                   {s("discountPct"), 0},
                   {s("discountAmount"), 0},
                   {s("amount"), 100}},
                  fields);
}

InvoiceFormRig::InvoiceFormRig()
{
    givenSettings({});
    givenParties({partyJson(s("p1"), s("Asha Stores"))});
    givenItems({});
    givenBankAccounts({});
    rig.service.on("GET", s("/units"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/currencies"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/godowns"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/invoices/next-number"),
                   FakeAnswer::json(QJsonObject {{s("number"), s("INV-7")}}));
}

InvoiceFormRig::~InvoiceFormRig()
{
    // This body runs before the members are destroyed, so the forms close while the repositories
    // and the bus they were given still exist.
    for (const auto &cubit : opened)
        cubit->close();
}

void InvoiceFormRig::givenSettings(const QJsonObject &settings)
{
    rig.service.on("GET", s("/firm"),
                   FakeAnswer::json(QJsonObject {{s("id"), s("f1")},
                                                 {s("name"), s("Shree Traders")},
                                                 {s("booksStartDate"), s("2026-04-01")},
                                                 {s("stateCode"), s("27")},
                                                 {s("settings"), settings}}));
}

void InvoiceFormRig::givenParties(const QJsonArray &parties)
{
    rig.service.on("GET", s("/parties"), FakeAnswer::json(parties));
}

void InvoiceFormRig::givenItems(const QJsonArray &items)
{
    rig.service.on("GET", s("/items"), FakeAnswer::json(items));
}

void InvoiceFormRig::givenBankAccounts(const QJsonArray &accounts)
{
    rig.service.on("GET", s("/bank-accounts"), FakeAnswer::json(accounts));
}

void InvoiceFormRig::givenDocument(const QJsonObject &invoice)
{
    // The record's own id picks the route: the default d1 answers GET /invoices/d1, so open()
    // needs that same id as its editId.
    rig.service.on("GET", s("/invoices/") + invoice.value(s("id")).toString(), FakeAnswer::json(invoice));
}

std::shared_ptr<InvoiceFormCubit> InvoiceFormRig::make(const QString &type, std::optional<QString> editId,
                                                       std::optional<QString> convertId)
{
    // These are bare addresses of the rig's members, so a form must not be used once the rig is
    // gone.
    InvoiceFormRepositories repos {&invoices, &parties, &items, &cashBank, rig.firms.get(), &accounting};
    auto cubit = std::make_shared<InvoiceFormCubit>(InvoiceKind::of(type), std::move(editId),
                                                    std::move(convertId), repos, rig.bus);
    opened.append(cubit);
    return cubit;
}

std::shared_ptr<InvoiceFormCubit> InvoiceFormRig::open(const QString &type, std::optional<QString> editId,
                                                       std::optional<QString> convertId)
{
    auto cubit = make(type, std::move(editId), std::move(convertId));
    runTask(cubit->load());
    // A failed load shows in the state, not as an exception. Throwing here stops the test with the
    // state's error text instead of letting it go on with a form that never loaded.
    if (cubit->state().loadStatus != LoadStatus::success)
        throw std::runtime_error("load failed: " + cubit->state().error.value_or(QString()).toStdString());
    return cubit;
}

} // namespace orvane::test
