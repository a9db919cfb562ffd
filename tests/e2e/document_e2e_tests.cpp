// Documents end to end: the editor's holder against the local service, which works out and stores the
// document and moves stock and balances.
#include "core/api_client.h"
#include "core/change_bus.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "features/invoices/invoice_form_cubit.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Holds one repository per area on the signed-in client and bus, and opens editor forms on them. A
// test fills a form through the calls the editor makes, saves it, then reads the stored document,
// stock and balances back through the repositories, so the form's own state is not its only proof.
class DocumentsEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        // The setup has to be filled in before startSignedIn() receives it. The tests rely on the
        // named parties and items being there.
        ServiceSetup setup;
        setup.documentData = true;
        startSignedIn(setup);
        // Stops here if signing in failed, because the lines below take the client and bus from
        // m_services.
        ASSERT_FALSE(HasFatalFailure());
        ApiClient &client = m_services->client();
        ChangeBus &bus = m_services->bus();
        m_invoices = std::make_unique<InvoicesRepository>(client, bus);
        m_parties = std::make_unique<PartiesRepository>(client, bus);
        m_items = std::make_unique<ItemsRepository>(client, bus);
        m_cashBank = std::make_unique<CashBankRepository>(client, bus);
        m_firm = std::make_unique<FirmRepository>(client, bus);
        m_accounting = std::make_unique<AccountingRepository>(client, bus);
    }

    void TearDown() override
    {
        // The forms work with these repositories and the bus, so they are closed while the base
        // fixture still has its services.
        for (const auto &form : m_forms)
            form->close();
        E2eFixture::TearDown();
    }

    void givenSettings(const QJsonObject &settings)
    {
        // Tests call this before open(), so that the form loads with the settings already in
        // force.
        test::runTask(m_firm->update(orderedJsonOf(QJsonObject {{s("settings"), settings}})));
    }

    std::shared_ptr<InvoiceFormCubit> open(const QString &type, std::optional<QString> editId = std::nullopt,
                                           std::optional<QString> convertId = std::nullopt)
    {
        // The form gets bare pointers, so the fixture keeps ownership and the repositories must
        // outlive it. With editId the form loads a stored document, with convertId it starts a new
        // one from another document, and with neither it is blank.
        InvoiceFormRepositories repos {m_invoices.get(), m_parties.get(), m_items.get(),
                                       m_cashBank.get(), m_firm.get(),    m_accounting.get()};
        auto form = std::make_shared<InvoiceFormCubit>(InvoiceKind::of(type), std::move(editId),
                                                       std::move(convertId), repos, m_services->bus());
        // Kept here so that TearDown closes the form even when an assertion ends the test early.
        m_forms.append(form);
        test::runTask(form->load());
        EXPECT_EQ(form->state().loadStatus, LoadStatus::success);
        return form;
    }

    static const Party &partyNamed(const InvoiceFormCubit &form, const QString &name)
    {
        // Throws when the name is missing, which fails the test at once with the name in the
        // message. The result refers to an element of the form's list; tests that need the figures
        // later keep a copy.
        for (const Party &party : form.state().parties) {
            if (party.name == name)
                return party;
        }
        throw std::runtime_error("no party " + name.toStdString());
    }

    static const Item &itemNamed(const InvoiceFormCubit &form, const QString &name)
    {
        for (const Item &item : form.state().items) {
            if (item.name == name)
                return item;
        }
        throw std::runtime_error("no item " + name.toStdString());
    }

    // Picks `itemName` into the last (blank) line with `qty`.
    static void addItem(InvoiceFormCubit &form, const QString &itemName, const QString &qty)
    {
        // The uid is taken first, because once an item is picked the last line may be a new blank
        // one. Repeated calls fill one line after another this way.
        const int uid = form.state().lines.last().uid;
        form.itemSelected(uid, itemNamed(form, itemName));
        form.lineQtyChanged(uid, qty);
    }

    double stockOf(const QString &itemId)
    {
        // Asks the service each time, so a figure held by a form cannot hide a missing stock
        // change. The -1 stands for an item that is not in the list.
        for (const Item &item : test::runTask(m_items->list(s("all")))) {
            if (item.id == itemId)
                return item.stockQty;
        }
        return -1;
    }

    double balanceOf(const QString &partyId) { return test::runTask(m_parties->get(partyId)).balance; }

    std::unique_ptr<InvoicesRepository> m_invoices;
    std::unique_ptr<PartiesRepository> m_parties;
    std::unique_ptr<ItemsRepository> m_items;
    std::unique_ptr<CashBankRepository> m_cashBank;
    std::unique_ptr<FirmRepository> m_firm;
    std::unique_ptr<AccountingRepository> m_accounting;
    // Declared after the repositories, so its references to the forms are released before the
    // repositories are destroyed.
    QList<std::shared_ptr<InvoiceFormCubit>> m_forms;
};

TEST_F(DocumentsEndToEnd, SaleIsStoredWithTheHoldersFiguresAndEditsMoveStockByTheDifference)
{
    givenSettings({{s("billDiscountEnabled"), true}, {s("tcsEnabled"), true}});
    auto form = open(s("sale"));
    const Party sharma = partyNamed(*form, s("Sharma General Store"));
    const Item rice = itemNamed(*form, s("Basmati Rice 5 kg")); // 5 %
    const Item notebook = itemNamed(*form, s("Notebook A4")); // 12 %
    // The copies of rice and notebook above hold the stock before the sale, and this the balance;
    // every later figure is measured from them.
    const double balanceBefore = balanceOf(sharma.id);
    form->partySelected(sharma);
    addItem(*form, rice.name, s("3"));
    addItem(*form, notebook.name, s("7"));
    form->billDiscountChanged(s("7.5"));
    form->tcsRateChanged(s("1"));
    // Without rounding off, the total keeps its paisa, and a small difference between the two
    // calculations would show.
    form->roundOffToggled(false);
    form->receivedChanged(s("500"));
    // Taken from the form before saving, to be compared with what the service works out and
    // stores.
    const double total = form->state().total();
    const double unpaid = form->state().balance();
    ASSERT_FALSE(form->firstIssue());
    test::runTask(form->save(false));
    ASSERT_EQ(form->state().result, InvoiceFormResult::saved)
        << form->state().error.value_or(QString()).toStdString();

    const Invoice stored = test::runTask(m_invoices->get(*form->state().savedId));
    EXPECT_DOUBLE_EQ(stored.total, total);
    EXPECT_DOUBLE_EQ(stored.received, 500);
    EXPECT_DOUBLE_EQ(stored.balance, unpaid);
    EXPECT_GT(stored.tcsAmount, 0);
    EXPECT_FALSE(stored.interState);
    EXPECT_NEAR(stored.cgst + stored.sgst, form->state().taxTotal(), 0.001);
    EXPECT_DOUBLE_EQ(stored.igst, 0);
    EXPECT_DOUBLE_EQ(stockOf(rice.id), rice.stockQty - 3);
    EXPECT_DOUBLE_EQ(stockOf(notebook.id), notebook.stockQty - 7);
    // The party owes just the unpaid part, since 500 was received with the sale.
    EXPECT_DOUBLE_EQ(balanceOf(sharma.id), balanceBefore + unpaid);
    bool moved = false;
    // Stock leaving on a sale is recorded as a negative quantity, here -3.
    for (const StockMovement &movement : test::runTask(m_items->movements(rice.id)))
        moved = moved || movement.quantity == -3;
    EXPECT_TRUE(moved);

    // Edited: the rice goes from 3 to 5, the stock follows by the difference only.
    auto edit = open(s("sale"), stored.id);
    EXPECT_DOUBLE_EQ(edit->state().total(), total);
    // Loading a stored document must not count as a change by the user.
    EXPECT_FALSE(edit->hasChanges());
    // The first line is the rice, which was added first.
    edit->lineQtyChanged(edit->state().lines.first().uid, s("5"));
    test::runTask(edit->save(false));
    ASSERT_EQ(edit->state().result, InvoiceFormResult::saved)
        << edit->state().error.value_or(QString()).toStdString();
    // Measured from the start it is 5 less, not 8: the edit takes 2 more and does not add a second
    // sale of 5 to the first 3.
    EXPECT_DOUBLE_EQ(stockOf(rice.id), rice.stockQty - 5);
    EXPECT_DOUBLE_EQ(stockOf(notebook.id), notebook.stockQty - 7);
    EXPECT_DOUBLE_EQ(test::runTask(m_invoices->get(stored.id)).total, edit->state().total());

    // Deleting gives back the stock of both edits and clears the unpaid amount.
    test::runTask(m_invoices->del(stored.id));
    EXPECT_DOUBLE_EQ(stockOf(rice.id), rice.stockQty);
    EXPECT_DOUBLE_EQ(balanceOf(sharma.id), balanceBefore);
}

// The editor and the service work the same document out to the same paisa: within the state its GST is two
// equal halves, so the CGST and SGST the service stores add up to the tax the editor showed, line by line.
TEST_F(DocumentsEndToEnd, WithinTheStateTheEditorsTaxIsStoredAsEqualCgstAndSgst)
{
    for (const bool pricesIncludeTax : {false, true}) {
        SCOPED_TRACE(pricesIncludeTax);
        auto form = open(s("sale"));
        form->partySelected(partyNamed(*form, s("Sharma General Store")));
        form->pricesIncludeTaxChanged(pricesIncludeTax);
        form->roundOffToggled(false);
        // The first two and the last line differ when tax is rounded once instead of in halves.
        // Before tax, 14.83 at 18 % gives 9 % = 1.3347, so 1.33 twice = 2.66, while the whole
        // 2.6694 rounds to 2.67. For 10.11 at 5 % it is 0.50 against 0.51, and for 100.11 at 12 %
        // it is 12.02 against 12.01. The line of 100 comes to 18 either way.
        const struct
        {
            const char *price;
            const char *qty;
            double rate;
        } lines[] = {{"14.83", "1", 18}, {"10.11", "1", 5}, {"100", "1", 18}, {"33.37", "3", 12}};
        QList<int> uids;
        for (const auto &line : lines) {
            addItem(*form, s("Notebook A4"), s(line.qty));
            // The number of uids gathered so far is also the index of the line just filled.
            const int uid = form->state().lines[uids.size()].uid;
            form->linePriceChanged(uid, s(line.price));
            form->lineGstRateChanged(uid, line.rate);
            uids.append(uid);
        }
        form->receivedInFullToggled(true);
        ASSERT_FALSE(form->firstIssue());
        const double total = form->state().total();
        const double tax = form->state().taxTotal();
        QList<double> lineTax, lineAmount;
        for (int uid : uids) {
            lineTax.append(form->state().taxOf(uid));
            lineAmount.append(form->state().amountOf(uid));
        }
        test::runTask(form->save(false));
        ASSERT_EQ(form->state().result, InvoiceFormResult::saved)
            << form->state().error.value_or(QString()).toStdString();

        const Invoice stored = test::runTask(m_invoices->get(*form->state().savedId));
        EXPECT_FALSE(stored.interState);
        EXPECT_DOUBLE_EQ(stored.total, total);
        EXPECT_DOUBLE_EQ(stored.cgst, stored.sgst);
        EXPECT_NEAR(stored.cgst + stored.sgst, tax, 0.001);
        // The sizes must agree before the loop indexes both lists; the form's blank last line is
        // not stored.
        ASSERT_EQ(stored.lines.size(), uids.size());
        for (qsizetype i = 0; i < uids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(stored.lines[i].cgst, stored.lines[i].sgst);
            // The tolerance is far below a paisa, so 2.67 against 2.66 would fail.
            EXPECT_NEAR(stored.lines[i].cgst + stored.lines[i].sgst, lineTax[i], 0.001);
            EXPECT_NEAR(stored.lines[i].amount, lineAmount[i], 0.001);
        }
    }
}

TEST_F(DocumentsEndToEnd, InterStateSaleIsTaxedAsIgst)
{
    auto form = open(s("sale"));
    form->partySelected(partyNamed(*form, s("Reddy Distributors")));
    addItem(*form, s("Cola 300 ml"), s("10")); // 28 % and 12 % cess
    form->receivedInFullToggled(true);
    test::runTask(form->save(false));
    ASSERT_EQ(form->state().result, InvoiceFormResult::saved)
        << form->state().error.value_or(QString()).toStdString();
    const Invoice stored = test::runTask(m_invoices->get(*form->state().savedId));
    EXPECT_TRUE(stored.interState);
    // 28 % of 400 is 112, charged as one tax with no CGST or SGST. The 12 % cess would have added
    // 48 and made the total 560.
    EXPECT_DOUBLE_EQ(stored.igst, 112);
    EXPECT_DOUBLE_EQ(stored.cgst, 0);
    EXPECT_DOUBLE_EQ(stored.total, 400 + 112); // cess not asked for: the firm has cess off
    EXPECT_DOUBLE_EQ(stored.balance, 0);
}

TEST_F(DocumentsEndToEnd, ForeignCurrencySaleIsStoredInRupeesAndReloadsInItsOwnCurrency)
{
    auto form = open(s("sale"));
    form->partySelected(partyNamed(*form, s("Patel Wholesale")));
    form->currencyChanged(s("USD"));
    // The rate is filled in by choosing the currency; the test enters none.
    EXPECT_EQ(form->state().exchangeRate, s("83.25"));
    addItem(*form, s("Home Delivery"), s("3")); // 18 %
    // The price is typed in dollars, as is the 5 received below.
    form->linePriceChanged(form->state().lines.first().uid, s("2.5"));
    form->roundOffToggled(false);
    form->receivedChanged(s("5"));
    // 7.50 with GST of 2 × 0.68 (CGST and SGST at 9 % of 7.50 = 0.675 each, rounded alike).
    EXPECT_DOUBLE_EQ(form->state().total(), 8.86);
    test::runTask(form->save(false));
    ASSERT_EQ(form->state().result, InvoiceFormResult::saved)
        << form->state().error.value_or(QString()).toStdString();

    const Invoice stored = test::runTask(m_invoices->get(*form->state().savedId));
    EXPECT_EQ(stored.fxTotal, 8.86);
    EXPECT_DOUBLE_EQ(stored.total, 737.59); // 8.86 × 83.25 = 737.595, held as 737.5949…
    // 5 × 83.25 = 416.25, while the dollar figures are kept beside the rupee ones.
    EXPECT_DOUBLE_EQ(stored.received, 416.25);
    EXPECT_EQ(stored.lines.first().fxPrice, 2.5);

    auto edit = open(s("sale"), stored.id);
    // The editor shows the dollars that were typed, not rupees divided back by the rate.
    EXPECT_EQ(edit->state().lines.first().price, s("2.5"));
    EXPECT_EQ(edit->state().received, s("5"));
    EXPECT_DOUBLE_EQ(edit->state().total(), 8.86);
    EXPECT_FALSE(edit->state().roundOff);
}

TEST_F(DocumentsEndToEnd, EstimateConvertedIntoASaleIsMarkedConverted)
{
    auto estimate = open(s("estimate"));
    estimate->partySelected(partyNamed(*estimate, s("Patel Wholesale")));
    addItem(*estimate, s("Sunflower Oil 1 L"), s("4"));
    test::runTask(estimate->save(false));
    ASSERT_EQ(estimate->state().result, InvoiceFormResult::saved);
    const QString estimateId = *estimate->state().savedId;

    // No editId and the estimate as convertId: this is a new sale that takes its party from the
    // estimate.
    auto sale = open(s("sale"), std::nullopt, estimateId);
    EXPECT_EQ(sale->state().partyName, s("Patel Wholesale"));
    // The saved estimate has not used up a sale number.
    EXPECT_EQ(sale->state().number, s("INV-1"));
    sale->receivedInFullToggled(true);
    test::runTask(sale->save(false));
    ASSERT_EQ(sale->state().result, InvoiceFormResult::saved)
        << sale->state().error.value_or(QString()).toStdString();

    const Invoice source = test::runTask(m_invoices->get(estimateId));
    // The link is written on the estimate when the sale is saved, so the estimate is read again
    // from the service.
    EXPECT_EQ(source.convertedInvoiceId, sale->state().savedId);
    EXPECT_EQ(source.convertedType, s("sale"));
}

TEST_F(DocumentsEndToEnd, TwoSaveAndNewInARowGiveConsecutiveNumbers)
{
    auto form = open(s("sale"));
    EXPECT_EQ(form->state().number, s("INV-1"));
    // Each round saves the number shown and expects the next: INV-1 is stored and INV-2 offered,
    // then INV-2 is stored and INV-3 offered. Cash and the item are set again because the form
    // starts a new document each time.
    for (const char *expected : {"INV-2", "INV-3"}) {
        form->cashToggled(true);
        addItem(*form, s("Home Delivery"), s("1"));
        test::runTask(form->save(true));
        ASSERT_EQ(form->state().result, InvoiceFormResult::savedAndNew)
            << form->state().error.value_or(QString()).toStdString();
        EXPECT_EQ(form->state().number, s(expected));
    }
}

TEST_F(DocumentsEndToEnd, BlockModeRefusesWithoutStoringAnything)
{
    givenSettings({{s("creditLimitMode"), s("block")}});
    auto form = open(s("sale"));
    // That leaves 1,000 of credit, and nothing is received here, so the phone's full price counts
    // against it.
    form->partySelected(partyNamed(*form, s("Kumar Retail"))); // owes 4,000 of a 5,000 limit
    addItem(*form, s("Smartphone X1"), s("1"));
    test::runTask(form->save(false));
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    // Only the end of the message is compared, which leaves out the part before it.
    EXPECT_TRUE(form->state().error->endsWith(s(" Take a payment first or raise the limit.")));
    // No other sale exists in this test, so an empty list shows that the refused one was not
    // stored.
    EXPECT_TRUE(test::runTask(m_invoices->list(s("sale"), std::nullopt, std::nullopt)).isEmpty());
}

TEST_F(DocumentsEndToEnd, DuplicateNumberShowsTheServersMessage)
{
    auto first = open(s("sale"));
    first->cashToggled(true);
    addItem(*first, s("Home Delivery"), s("1"));
    test::runTask(first->save(false));
    ASSERT_EQ(first->state().result, InvoiceFormResult::saved);

    auto second = open(s("sale"));
    second->cashToggled(true);
    // The first sale kept the number it was offered, INV-1, so typing it here makes the clash.
    second->numberChanged(s("INV-1"));
    addItem(*second, s("Home Delivery"), s("1"));
    test::runTask(second->save(false));
    EXPECT_EQ(second->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(second->state().error, s("Number INV-1 is already used. Choose another number."));
}

// The form stays empty: batches and serials are asked for by item id, without the item being on a
// line.
TEST_F(DocumentsEndToEnd, BatchesAndSerialsOfSeededItems)
{
    auto form = open(s("sale"));
    const QList<ItemBatch> batches =
        test::runTask(form->batchesOf(itemNamed(*form, s("Paracetamol 500 mg")).id));
    // Asserted before first() is used, which needs a list that is not empty.
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.first().batchNo, s("PCM-2401"));
    EXPECT_EQ(test::runTask(form->serialsOf(itemNamed(*form, s("Smartphone X1")).id)).size(), 3);
}

} // namespace
} // namespace orvane
