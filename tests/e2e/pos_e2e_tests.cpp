#include "core/keyboard/scan_field.h"
#include "core/routing/router.h"
#include "core/sync_cubit.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "features/pos/bill_panel.h"
#include "features/pos/item_picker.h"
#include "features/pos/pos_screen.h"
#include "features/pos/pos_view.h"
#include "features/printing/direct_print_button.h"
#include "features/printing/pdf_preview_screen.h"
#include "features/printing/printer_choice_dialog.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/split_parts_editor.h"
#include "shell/app_shell.h"
#include "shell/sidebar.h"
#include "shell/sidebar_row.h"
#include "support/e2e/e2e_fixture.h"
#include "support/fake_receipt_printer.h"
#include "support/lossy_proxy.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

const QString kRiceCode = u"8901000000011"_s;

// The till of the running program against the local service in this process, signed in as the demo owner.
class PosEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        showHome();
    }

    PosScreen *openTill()
    {
        m_app->go(u"/pos"_s);
        PosScreen *till = nullptr;
        test::waitOrStop(
            [&] {
                till = qobject_cast<PosScreen *>(m_app->currentPage());
                return till && till->holder().state().loadStatus == LoadStatus::success;
            },
            "the till to load", kWait);
        return till;
    }

    // Scans `code` into the bill, as a scanner types it.
    static void scan(PosScreen *till, const QString &code)
    {
        ScanField *box = till->view()->picker()->scanField();
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static void saveAndWait(PosScreen *till, QPushButton *button)
    {
        const int rev = till->holder().state().billRev;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil(
            [&] {
                const PosState &s = till->holder().state();
                return s.billRev != rev || s.submitStatus == SubmitStatus::failure;
            },
            kWait));
    }

    QList<InvoiceSummary> sales()
    {
        return test::runTask(m_services->invoicesRepository().list(u"sale"_s, std::nullopt, std::nullopt),
                             kWait);
    }

    double riceStock()
    {
        ItemsRepository items(m_services->client(), m_services->bus());
        for (const Item &item : test::runTask(items.list(u"all"_s), kWait)) {
            if (item.itemCode == kRiceCode)
                return item.stockQty;
        }
        return -1;
    }
};

TEST_F(PosEndToEnd, OnlineBillsAreStoredWithTheTillsTotalAndMoveStock)
{
    const qsizetype salesBefore = sales().size();
    const double stockBefore = riceStock();
    PosScreen *till = openTill();
    ASSERT_NE(till, nullptr);
    scan(till, kRiceCode);
    scan(till, kRiceCode);
    ASSERT_EQ(till->holder().state().itemCount(), 2);
    const double tillTotal = till->holder().state().total();
    saveAndWait(till, till->view()->bill()->saveButton());
    EXPECT_EQ(currentNoticeText(till), u"Bill saved"_s);
    const std::optional<QString> id = till->holder().state().savedId;
    ASSERT_TRUE(id.has_value());
    const Invoice stored = test::runTask(m_services->invoicesRepository().get(*id), kWait);
    EXPECT_DOUBLE_EQ(stored.total, tillTotal); // the service's arithmetic agrees with the till's
    EXPECT_EQ(sales().size(), salesBefore + 1);
    EXPECT_DOUBLE_EQ(riceStock(), stockBefore - 2);

    // Save & Print opens the thermal receipt of the new sale.
    scan(till, kRiceCode);
    saveAndWait(till, till->view()->bill()->savePrintButton());
    const QString printed = *till->holder().state().savedId;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return m_app->router().currentLocation()
                == u"/sale-invoices/"_s + printed + u"/preview?layout=thermal"_s;
        },
        kWait))
        << m_app->router().currentLocation().toStdString();
}

// Save & Print from the till to a receipt printer: the preview of the new bill sends it to the address typed
// once; the next bill's receipt goes to the remembered address.
TEST_F(PosEndToEnd, SaveAndPrintSendsTheBillToTheReceiptPrinter)
{
    test::FakeReceiptPrinter printer;
    PosScreen *till = openTill();
    ASSERT_NE(till, nullptr);
    const auto saveAndPrint = [&]() -> DirectPrintButton * {
        saveAndWait(till, till->view()->bill()->savePrintButton());
        const std::optional<QString> id = till->holder().state().savedId;
        EXPECT_TRUE(id.has_value());
        PdfPreviewScreen *preview = nullptr;
        const bool shown = test::waitUntil(
            [&] {
                preview = qobject_cast<PdfPreviewScreen *>(m_app->currentPage());
                return preview && id
                    && m_app->router().currentLocation()
                    == u"/sale-invoices/"_s + *id + u"/preview?layout=thermal"_s
                    && preview->receiptButton() && preview->receiptButton()->isVisible();
            },
            kWait);
        return shown ? preview->receiptButton() : nullptr;
    };
    const auto dialogOf = [&](DirectPrintButton *button) -> PrinterChoiceDialog * {
        QTest::mouseClick(button->button(), Qt::LeftButton);
        PrinterChoiceDialog *dialog = nullptr;
        test::waitUntil([&] { return (dialog = button->findChild<PrinterChoiceDialog *>()) != nullptr; });
        return dialog;
    };

    // A bill paid partly by UPI through the split editor.
    scan(till, kRiceCode);
    SplitPartsEditor *parts = till->view()->bill()->splitPartsEditor();
    parts->addButton()->click();
    ASSERT_EQ(till->holder().state().extraParts.size(), 1);
    const int key = till->holder().state().extraParts.first().key;
    QTest::keyClicks(parts->amountBox(key), u"10"_s);
    DirectPrintButton *button = saveAndPrint();
    ASSERT_NE(button, nullptr) << m_app->router().currentLocation().toStdString();
    const QString firstNumber = test::runTask(m_services->invoicesRepository().get(
                                                  m_app->router().currentLocation().section(u'/', 2, 2)),
                                              kWait)
                                    .number;
    PrinterChoiceDialog *dialog = dialogOf(button);
    ASSERT_NE(dialog, nullptr);
    dialog->drawer()->click();
    ASSERT_TRUE(test::waitUntil([&] { return button->cubit().state().prefs.openDrawer; }, kWait));
    QTest::keyClicks(dialog->address(), printer.address());
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return button->cubit().state().attempts == 1; }, kWait));
    EXPECT_EQ(button->cubit().state().message, u"Sent to the printer"_s);
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedByClient; }, kWait));
    EXPECT_TRUE(printer.received.startsWith(QByteArray("\x1b@", 2)));
    EXPECT_TRUE(printer.received.contains(firstNumber.toLatin1())) << firstNumber.toStdString();
    EXPECT_TRUE(printer.received.contains("TOTAL"));
    EXPECT_TRUE(
        printer.received.endsWith(QByteArray("\x1d\x56\x42\x00\x1bp\x00\x19\xfa\x1bp\x01\x19\xfa", 14)));

    // Back to the till for the next bill: its receipt goes to the remembered printer.
    m_app->router().pop();
    ASSERT_TRUE(test::waitUntil([&] { return m_app->currentPage() == till; }, kWait));
    scan(till, kRiceCode);
    button = saveAndPrint();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return button->cubit().state().address == printer.address(); }, kWait));
    dialog = dialogOf(button);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->address()->text(), printer.address());
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return button->cubit().state().attempts == 1; }, kWait));
    EXPECT_EQ(button->cubit().state().status, SubmitStatus::success);
    EXPECT_EQ(printer.connections, 2);
}

TEST_F(PosEndToEnd, BillsKeptWhileTheServiceIsAwayAreSentOnceEachAtTheSync)
{
    PosScreen *till = openTill(); // warms the next number
    ASSERT_NE(till, nullptr);
    const qsizetype salesBefore = sales().size();
    m_service->stop();
    for (int i = 0; i < 2; ++i) {
        scan(till, kRiceCode);
        saveAndWait(till, till->view()->bill()->saveButton());
        EXPECT_TRUE(till->holder().state().queued);
    }
    EXPECT_EQ(currentNoticeText(till), PosScreen::offlineNotice());
    ASSERT_TRUE(test::waitUntil([&] { return m_services->sync()->state().waiting() == 2; }, kWait));
    const QList<PendingSave> kept = m_services->sync()->state().pending;
    ASSERT_EQ(kept.size(), 2);
    const QString first = kept[0].body.toObject().value(u"number"_s).toString();
    const QString second = kept[1].body.toObject().value(u"number"_s).toString();
    EXPECT_NE(first, second); // numbers from the warmed cache, moved on per bill

    // Back online, and a sale made elsewhere took the first kept number meanwhile.
    ASSERT_NE(m_service->start(), 0);
    QJsonObject elsewhere = kept[0].body.toObject();
    test::runTask(m_services->invoicesRepository().save(std::nullopt, elsewhere), kWait);
    test::runTask(m_services->sync()->sync(), kWait);
    EXPECT_EQ(m_services->sync()->state().waiting(), 0);
    const QList<InvoiceSummary> after = sales();
    EXPECT_EQ(after.size(), salesBefore + 3); // the sale elsewhere and each kept bill once
    QStringList numbers;
    for (const InvoiceSummary &sale : after)
        numbers.append(sale.number);
    EXPECT_EQ(numbers.count(first), 1);
    EXPECT_EQ(numbers.count(second), 1);
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), after.size());
}

// The till of the signed-in program, but talking to the service through a proxy that can lose an answer, with
// a receive time-out short enough for the test yet long enough for a sanitized service on two busy cores to
// answer the till's first loads. The sync runs on the program's own client.
TEST_F(PosEndToEnd, LostAnswersNeverMakeASecondBill)
{
    test::LossyProxy proxy(QUrl(m_service->baseUrl()).port());
    ApiClient &app = m_services->client();
    ApiClient lossy(app.tokens(), app.cache(), app.queue(), proxy.base(),
                    ApiClient::Timeouts {20000ms, 20000ms});
    InvoicesRepository invoices(lossy, m_services->bus());
    ItemsRepository items(lossy, m_services->bus());
    CashBankRepository cashBank(lossy, m_services->bus());
    std::weak_ptr<SyncCubit> sync = m_services->sync();
    auto till = std::make_unique<PosScreen>(PosScreen::Services {invoices,
                                                                 items,
                                                                 cashBank,
                                                                 m_services->bus(),
                                                                 [sync] {
                                                                     if (auto holder = sync.lock())
                                                                         holder->noteQueued();
                                                                 },
                                                                 {},
                                                                 {}});
    till->resize(1280, 800);
    till->show();
    ASSERT_TRUE(
        test::waitUntil([&] { return till->holder().state().loadStatus == LoadStatus::success; }, kWait));
    const qsizetype salesBefore = sales().size();

    // The service stores the bill but its answer comes after the time-out: the bill stays, and Save again
    // (under the same key) gets the stored bill back instead of making a second.
    proxy.holdNextAnswer("POST /api/v1/invoices", 45000);
    scan(till.get(), kRiceCode);
    saveAndWait(till.get(), till->view()->bill()->saveButton());
    ASSERT_EQ(till->holder().state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(till->holder().state().cart.size(), 1);
    EXPECT_EQ(proxy.lost(), 1);
    EXPECT_EQ(sales().size(), salesBefore + 1); // stored while the till saw a failure
    saveAndWait(till.get(), till->view()->bill()->saveButton());
    EXPECT_EQ(currentNoticeText(till.get()), u"Bill saved"_s);
    EXPECT_EQ(sales().size(), salesBefore + 1);

    // The connection drops after the service stored the bill: the till keeps it under its key, and the
    // sync sends it once more under that key, which the service answers with the bill it has.
    // The network stack resends a post once when a reused connection closes; the service stays away for both.
    proxy.dropNextAnswer("POST /api/v1/invoices", 2);
    scan(till.get(), kRiceCode);
    saveAndWait(till.get(), till->view()->bill()->saveButton());
    EXPECT_TRUE(till->holder().state().queued) << till->holder().state().error.value_or(u""_s).toStdString();
    EXPECT_GE(proxy.lost(), 2);
    EXPECT_EQ(sales().size(), salesBefore + 2);
    ASSERT_TRUE(test::waitUntil([&] { return m_services->sync()->state().waiting() == 1; }, kWait));
    test::runTask(m_services->sync()->sync(), kWait);
    EXPECT_EQ(m_services->sync()->state().waiting(), 0);
    EXPECT_EQ(sales().size(), salesBefore + 2);
}

// A send that fails (no answer in time, a refusal, a stock refusal) leaves the bill exactly as it was sent,
// and what the next customer had scanned meanwhile stays the next bill, shown as such. Saved once the
// service is back, the bill is stored as it was sent, and then the next one as a bill of its own. The bill
// goes through a proxy that holds back or refuses it and through a client with a short receive time-out;
// the till's loads go straight to the service.
TEST_F(PosEndToEnd, AFailedSendLeavesTheBillAsItWasAndTheNextBillApart)
{
    test::LossyProxy proxy(QUrl(m_service->baseUrl()).port());
    ApiClient &app = m_services->client();
    ApiClient slow(app.tokens(), app.cache(), app.queue(), proxy.base(),
                   ApiClient::Timeouts {20000ms, 6000ms});
    InvoicesRepository invoices(slow, m_services->bus());
    ItemsRepository items(app, m_services->bus());
    CashBankRepository cashBank(app, m_services->bus());
    auto till =
        std::make_unique<PosScreen>(PosScreen::Services {invoices, items, cashBank, m_services->bus()});
    till->resize(1280, 800);
    till->show();
    ASSERT_TRUE(
        test::waitUntil([&] { return till->holder().state().loadStatus == LoadStatus::success; }, kWait));
    const auto stopSaleOnNegativeStock = [&](bool on) {
        test::runTask(
            app.patch(u"/firm"_s, QJsonObject {{u"settings"_s, QJsonObject {{u"blockNegativeStock"_s, on}}}}),
            kWait);
    };
    const auto lines = [](const QList<CartLine> &cart) {
        QStringList out;
        for (const CartLine &line : cart)
            out << line.item.name + u" × "_s + QString::number(line.quantity);
        return out;
    };
    const auto storedLines = [&](const QString &id) {
        QStringList out;
        for (const InvoiceLine &line : test::runTask(m_services->invoicesRepository().get(id), kWait).lines)
            out << line.name + u" × "_s + QString::number(line.quantity);
        return out;
    };
    const QString nextShown = u"Next bill (after this one is saved): Sunflower Oil 1 L × 1"_s;

    struct Case
    {
        const char *name;
        std::function<void()> fail;
        bool overStock; // the bill asks for one more of its item than the store holds
        QString message; // what the till says, from its start
        std::function<void()> serviceBack;
    };
    const QList<Case> cases = {
        // Stored by the service, but its answer comes after the time-out: Save again (under the same key)
        // gets the stored bill back.
        {"NoAnswerInTime",
         [&] { proxy.holdNextAnswer("POST /api/v1/invoices", 15000); },
         false,
         u"The server took too long to answer. Please try again."_s,
         {}},
        {"Refused", [&] { proxy.refuseNextRequest("POST /api/v1/invoices", 503, 1500); }, false, {}, {}},
        {"RefusedForStock",
         [&] {
             stopSaleOnNegativeStock(true);
             proxy.holdNextAnswer("POST /api/v1/invoices", 1500);
         },
         true, u"Main Store holds only "_s,
         [&] {
             stopSaleOnNegativeStock(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype salesBefore = sales().size();
        const PosState &state = till->holder().state();
        BillPanel *bill = till->view()->bill();
        scan(till.get(), kRiceCode);
        ASSERT_EQ(state.cart.size(), 1);
        if (c.overStock)
            till->holder().changeQty(state.cart.first().item, int(riceStock()));
        const QStringList sent = lines(state.cart);
        const double total = state.total();

        c.fail();
        QTest::mouseClick(bill->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(state.sending());
        scan(till.get(), u"8901000000028"_s); // the next customer's oil
        EXPECT_EQ(lines(state.nextCart), QStringList {u"Sunflower Oil 1 L × 1"_s});
        ASSERT_TRUE(test::waitUntil([&] { return state.submitStatus == SubmitStatus::failure; }, kWait));
        const QString said = state.error.value_or(u""_s);
        EXPECT_TRUE(!said.isEmpty() && said.startsWith(c.message)) << said.toStdString();
        EXPECT_EQ(lines(state.cart), sent);
        EXPECT_DOUBLE_EQ(state.total(), total);
        EXPECT_EQ(lines(state.nextCart), QStringList {u"Sunflower Oil 1 L × 1"_s});
        EXPECT_TRUE(bill->nextBill()->isVisible());
        EXPECT_EQ(bill->nextBill()->text(), nextShown);

        // The service back: Save stores the bill as it was sent, and only it.
        if (c.serviceBack)
            c.serviceBack();
        saveAndWait(till.get(), bill->saveButton());
        ASSERT_EQ(state.submitStatus, SubmitStatus::success) << state.error.value_or(u""_s).toStdString();
        ASSERT_TRUE(state.savedId.has_value());
        EXPECT_EQ(storedLines(*state.savedId), sent);
        EXPECT_EQ(sales().size(), salesBefore + 1);
        // The next customer's bill is the bill now, and is stored apart.
        EXPECT_EQ(lines(state.cart), QStringList {u"Sunflower Oil 1 L × 1"_s});
        EXPECT_TRUE(state.nextCart.isEmpty());
        EXPECT_FALSE(bill->nextBill()->isVisible());
        const QString first = *state.savedId;
        saveAndWait(till.get(), bill->saveButton());
        ASSERT_EQ(state.submitStatus, SubmitStatus::success) << state.error.value_or(u""_s).toStdString();
        EXPECT_NE(*state.savedId, first);
        EXPECT_EQ(storedLines(*state.savedId), QStringList {u"Sunflower Oil 1 L × 1"_s});
        EXPECT_EQ(sales().size(), salesBefore + 2);
    }
}

// Leaving the till with a bill on it for a sidebar entry asks "Discard changes?". Keep Editing, or Esc (also
// after a click on the window behind the question, which must not take the keyboard from it), keeps the
// bill and puts the keyboard back where it was in the till, so that the next scan lands on the bill.
TEST_F(PosEndToEnd, KeepingTheBillPutsTheKeyboardBackInTheTill)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog *)> keep;
    };
    const QList<Case> cases = {
        {"Esc after a click behind",
         [this](QDialog *question) {
             // The window manager hands the keyboard to the window clicked; the key comes once that is done.
             bool behindFocused = false;
             QMetaObject::Connection seen =
                 QObject::connect(qApp, &QGuiApplication::focusWindowChanged,
                                  [&](QWindow *window) { behindFocused |= window == m_app->windowHandle(); });
             m_app->activateWindow();
             QTest::mouseClick(m_app->windowHandle(), Qt::LeftButton, {}, QPoint(600, 20));
             test::waitUntil(
                 [&] { return behindFocused && QGuiApplication::focusWindow() == question->windowHandle(); },
                 3000);
             QObject::disconnect(seen);
             ASSERT_TRUE(behindFocused);
             ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
             QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
         }},
        {"Keep Editing",
         [](QDialog *question) {
             auto *keep = question->findChild<QPushButton *>(u"cancelButton"_s);
             ASSERT_NE(keep, nullptr);
             EXPECT_EQ(keep->text(), u"Keep Editing"_s);
             QTest::mouseClick(keep, Qt::LeftButton);
         }},
    };
    PosScreen *till = openTill();
    ASSERT_NE(till, nullptr);
    ScanField *box = till->view()->picker()->scanField();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scan(till, kRiceCode);
        const int count = till->holder().state().itemCount();
        ASSERT_EQ(focus(), box);
        SidebarRow *parties = m_app->shell()->sidebarColumn()->row(u"/parties"_s);
        ASSERT_NE(parties, nullptr);
        parties->setFocus(Qt::TabFocusReason);
        QTest::keyClick(parties, Qt::Key_Return);
        QPointer<QDialog> question = waitForDialog(till, u"Discard changes?"_s);
        ASSERT_FALSE(question.isNull());
        c.keep(question);
        ASSERT_TRUE(test::waitUntil([&] { return question.isNull() || !question->isVisible(); }, kWait))
            << "the question took no key";
        EXPECT_EQ(m_app->currentPage(), till);
        // The window behind takes the keyboard back once the question has gone.
        ASSERT_TRUE(test::waitUntil([&] { return focus() == box; }, 3000))
            << (focus() ? focus()->metaObject()->className() : "none");
        typeIntoFocus(kRiceCode);
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_EQ(till->holder().state().itemCount(), count + 1);
        EXPECT_EQ(m_app->currentPage(), till);
    }
}

} // namespace
} // namespace orvane
