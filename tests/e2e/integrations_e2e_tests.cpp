/*
 * Takes three integrations through the repository, cubits and widgets against a running service: a
 * WhatsApp send, an e-invoice cancellation and a Razorpay payment link. Each case first calls
 * invoice(), which writes the firm, a party and a sale invoice through the API client and returns
 * the id the rest works on. Work set off by widgets finishes on the event loop, so the screen
 * steps wait for a state or a notice, while repository and cubit calls are run to their end with
 * runTask. The link case also depends on the shared change bus, which carries the payment to lists
 * the link's cubit knows nothing of.
 */
#include "core/api_client.h"
#include "core/list_cubit.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/integrations_repository.h"
#include "features/integrations/einvoice_cubit.h"
#include "features/integrations/integrations_screen.h"
#include "features/integrations/messages_screen.h"
#include "features/integrations/payment_link_cubit.h"
#include "features/integrations/send_dialog.h"
#include "main/startup/app_services.h"
#include "platform/clipboard.h"
#include "platform/url_opener.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "support/e2e/e2e_fixture.h"
#include "support/fake_links.h"
#include "support/run_task.h"

#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The loader for the two list cubits of the payment link case, which count calls and ignore rows:
// an empty list that needs no request is enough.
QCoro::Task<QList<int>> noRows()
{
    co_return QList<int> {};
}

// The local service in this process (with its test knobs) and the program's services signed in as the demo
// owner.
class IntegrationsEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        ServiceSetup setup;
        setup.limits.integrationTestRoutes = true;
        startSignedIn(setup);
        // A fatal assertion inside startSignedIn() returns only from that function, so SetUp has
        // to stop here itself before it uses m_services.
        ASSERT_FALSE(HasFatalFailure());
        m_repository = std::make_unique<IntegrationsRepository>(m_services->client(), m_services->bus());
        m_host.resize(1200, 800);
        m_host.show();
        m_links.accepts = false; // nothing opens outside the program here
    }

    void TearDown() override
    {
        // The repository was built on the client and bus of m_services, so it goes before the base
        // teardown runs.
        m_repository.reset();
        E2eFixture::TearDown();
    }

    // A party with a phone and an unpaid sale invoice of 1000; the firm and the party have all an e-invoice
    // asks of them.
    QString invoice()
    {
        // ARecordedIrnIsCancelled expects an empty einvoiceProblems list, so the fields set here
        // and on the party below have to stay filled in.
        test::runTask(m_services->client().patch(u"/firm"_s,
                                                 QJsonObject {{u"gstin"_s, u"27AAPFU0939F1ZV"_s},
                                                              {u"address"_s, u"12 MG Road"_s},
                                                              {u"city"_s, u"Pune"_s},
                                                              {u"pincode"_s, u"411001"_s}}),
                      kServerWait);
        // The party comes before the invoice, which needs the id from this answer. The message log
        // is later expected to hold the phone exactly as written here, space included.
        const QJsonValue party =
            test::runTask(m_services->client().post(u"/parties"_s,
                                                    QJsonObject {{u"name"_s, u"Kiran Stores"_s},
                                                                 {u"phone"_s, u"98450 12345"_s},
                                                                 {u"gstin"_s, u"27AAAAA0000A1Z5"_s},
                                                                 {u"billingAddress"_s, u"7 Market Yard"_s},
                                                                 {u"city"_s, u"Pune"_s},
                                                                 {u"pincode"_s, u"411037"_s}}),
                          kServerWait);
        // Quantity 1 at price 1000 makes the amount 1000, and the invoice total below repeats it.
        // The request carries all of these figures itself, so they have to be changed together.
        const QJsonObject line {{u"name"_s, u"Rice"_s},
                                {u"quantity"_s, 1},
                                {u"price"_s, 1000},
                                {u"hsnCode"_s, u"1006"_s},
                                {u"amount"_s, 1000}};
        const QJsonValue doc = test::runTask(
            m_services->client().post(u"/invoices"_s,
                                      QJsonObject {{u"type"_s, u"sale"_s},
                                                   {u"partyId"_s, party.toObject().value(u"id"_s)},
                                                   {u"invoiceDate"_s, u"2026-12-01"_s},
                                                   {u"lines"_s, QJsonArray {line}},
                                                   {u"total"_s, 1000}}),
            kServerWait);
        return doc.toObject().value(u"id"_s).toString();
    }

    std::unique_ptr<IntegrationsRepository> m_repository;
    test::FakeUrlOpener m_links;
    test::FakeClipboard m_clipboard;
    // Parent of the screens and dialogs the cases open, which are deleted with it. As the last
    // member it is destroyed first, before the clipboard and link opener those widgets were given.
    QWidget m_host;
};

TEST_F(IntegrationsEndToEndTest, SavedWhatsappKeysSendAnInvoiceThatTheLogShows)
{
    const QString id = invoice();
    auto *screen = new IntegrationsScreen(*m_repository, m_clipboard, {}, &m_host);
    screen->show();
    // edit() below is handed the first entry of the loaded list, so the list has to be in before
    // first() is called on it.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }, kServerWait));
    screen->edit(screen->holder().state().items.first()); // WhatsApp comes first
    // The form is looked up without waiting, so edit() has to have made it under the screen by the
    // time it returns.
    QDialog *form = screen->findChild<QDialog *>();
    ASSERT_NE(form, nullptr);
    form->findChild<QLineEdit *>(u"field:phoneNumberId"_s)->setText(u"1234"_s);
    form->findChild<QLineEdit *>(u"field:accessToken"_s)->setText(u"EAAG-token-abcdef"_s);
    // Save is matched by its visible text: with other wording nothing is clicked, and the wait for
    // the notice fails.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->text() == u"Save"_s)
            b->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(screen) == u"WhatsApp saved"_s; }, kServerWait));
    // The notice and the list's state need not change on the same turn of the event loop, so the
    // connected flag gets a wait of its own.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->holder().state().items.first().connected; }, kServerWait));

    // The QPointer turns null when the dialog is deleted, and that is how the wait after the click
    // knows the dialog has finished.
    QPointer<SendDialog> send = showSendDialog(
        &m_host, *m_repository, m_links, u"Dear Kiran"_s, std::nullopt,
        [id](IntegrationsRepository &r, QString channel, QString phone) {
            return r.sendInvoice(id, std::move(channel), std::move(phone));
        },
        u"Send Sale Invoice 1"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !send->channelButtons().isEmpty(); }, kServerWait));
    send->channelButtons().first()->click();
    ASSERT_TRUE(test::waitUntil([&] { return send.isNull(); }, kServerWait));
    // Read from the host, as the dialog no longer exists at this point.
    EXPECT_EQ(currentNoticeText(&m_host), u"Sent"_s);

    // This screen is never shown or told to load, so the wait relies on it fetching its list by
    // itself.
    auto *messages = new MessagesScreen(*m_repository, {}, &m_host);
    ASSERT_TRUE(test::waitUntil([&] { return messages->holder().state().status == LoadStatus::success; },
                                kServerWait));
    const QList<MessageEntry> &log = messages->holder().state().items;
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().kind, u"invoice"_s);
    EXPECT_EQ(log.first().to, u"98450 12345"_s);
    EXPECT_EQ(log.first().partyName, u"Kiran Stores"_s);
    EXPECT_TRUE(log.first().sent);
}

TEST_F(IntegrationsEndToEndTest, ARecordedIrnIsCancelled)
{
    const QString id = invoice();
    auto cubit = std::make_shared<EinvoiceCubit>(*m_repository, id);
    test::runTask(cubit->load(), kServerWait);
    ASSERT_TRUE(cubit->state().info);
    EXPECT_TRUE(cubit->state().info->einvoiceProblems.isEmpty());
    // An IRN is 64 characters long, and QString(64, u'a') gives one of that length.
    test::runTask(cubit->recordIrn(QString(64, u'a'), u"112010036563310"_s, QString()), kServerWait);
    ASSERT_EQ(cubit->state().message, u"IRN saved"_s);
    EXPECT_TRUE(cubit->state().info->hasIrn());
    test::runTask(cubit->cancel(u"2"_s, u"Cancelled"_s, false), kServerWait);
    EXPECT_EQ(cubit->state().message, u"E-invoice cancelled"_s);
    EXPECT_EQ(cubit->state().info->einvoiceStatus, u"cancelled"_s);
    // After a cancellation hasIrn() is false, as it is for an invoice that never had an IRN;
    // einvoiceStatus is what tells the two apart.
    EXPECT_FALSE(cubit->state().info->hasIrn());
}

TEST_F(IntegrationsEndToEndTest, APaidLinkReloadsTheOpenInvoiceAndPaymentLists)
{
    const QString id = invoice();
    // The keys are saved before the cubit loads, because load() is expected to come back with a
    // link.
    test::runTask(
        m_repository->save(u"razorpay"_s, {{u"keyId"_s, u"key_1"_s}, {u"keySecret"_s, u"secret-value-1"_s}}),
        kServerWait);
    int invoiceLoads = 0;
    int paymentLoads = 0;
    // These two play the open lists. The case never loads them itself, so a count rises only when
    // the bus reports the topic that list was given.
    auto invoices = std::make_shared<ListCubit<int>>(
        [&invoiceLoads] {
            ++invoiceLoads;
            return noRows();
        },
        &m_services->bus(), QSet<DataTopic> {DataTopic::invoices});
    auto payments = std::make_shared<ListCubit<int>>(
        [&paymentLoads] {
            ++paymentLoads;
            return noRows();
        },
        &m_services->bus(), QSet<DataTopic> {DataTopic::payments});

    auto cubit = std::make_shared<PaymentLinkCubit>(*m_repository, id);
    test::runTask(cubit->load(), kServerWait);
    ASSERT_TRUE(cubit->state().link);
    test::runTask(cubit->check(), kServerWait);
    EXPECT_FALSE(cubit->state().link->paid());
    // Lets queued deliveries run first, so that a reload caused by checking an unpaid link would
    // be counted before the sum is compared with 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(invoiceLoads + paymentLoads, 0);

    // This changes the link at the service only; the cubit learns of the payment from the check()
    // that follows.
    test::runTask(
        m_services->client().post(u"/online-payments/links/"_s + cubit->state().link->id + u"/test-pay"_s),
        kServerWait);
    test::runTask(cubit->check(), kServerWait);
    EXPECT_TRUE(cubit->state().link->paid());
    ASSERT_TRUE(test::waitUntil([&] { return invoiceLoads > 0 && paymentLoads > 0; }, kServerWait));
    const QJsonValue doc = test::runTask(m_services->client().get(u"/invoices/"_s + id), kServerWait);
    EXPECT_EQ(doc.toObject().value(u"balance"_s).toDouble(), 0);
    // The loaders write to this function's counters, so both cubits are closed while the counters
    // are still alive.
    invoices->close();
    payments->close();
}

} // namespace
} // namespace orvane
