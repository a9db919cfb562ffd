/*
 * Checks the payment link dialog against a fake service: what it shows for a paid, failed or
 * unpaid link, and what a status check changes. The fixture registers the answer for creating the
 * link, opens the dialog and waits for loading to end; the tests then find widgets by object name
 * and read notices. The last test replaces the refresh answer before each check and listens on the
 * change bus for the topics that follow a payment.
 */
#include "features/integrations/payment_link_dialog.h"
#include "integrations_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

QJsonObject link(const QString &status)
{
    return {{u"id"_s, u"pl1"_s},
            {u"url"_s, u"https://pay.example/l/pl1"_s},
            {u"amount"_s, 1180},
            {u"status"_s, status}};
}

struct LinkFixture
{
    // The answer is registered before the dialog opens, so its first request already finds it. The
    // wait ends on success and on failure alike, which lets both outcomes share this constructor.
    explicit LinkFixture(FakeAnswer answer)
    {
        backend.service.on("POST", u"/online-payments/invoices/i1/link"_s, answer);
        window.resize(800, 600);
        window.show();
        dialog = showPaymentLinkDialog(&window, backend.integrations, backend.clipboard, backend.links,
                                       u"Asha"_s, u"i1"_s, u"INV-7"_s);
        test::waitOrStop([this] { return dialog->holder().state().status != LoadStatus::loading; },
                         "the dialog to load");
    }

    bool offers(const char *name) const
    {
        // isVisibleTo does not depend on the window being on screen; it tells whether the button
        // is hidden inside the dialog. The name must match an existing child, as the result is
        // dereferenced at once.
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name))->isVisibleTo(dialog);
    }

    IntegrationsBackend backend;
    QWidget window;
    QPointer<PaymentLinkDialog> dialog;
};

TEST(PaymentLinkDialog, APaidLinkOffersOnlyClose)
{
    LinkFixture f(FakeAnswer::json(link(u"paid"_s)));
    EXPECT_TRUE(f.dialog->findChild<QLabel *>(u"paid"_s)->isVisibleTo(f.dialog));
    EXPECT_FALSE(f.offers("copy"));
    EXPECT_FALSE(f.offers("send"));
    EXPECT_FALSE(f.offers("check"));
    EXPECT_TRUE(f.offers("close"));
}

TEST(PaymentLinkDialog, AFailedLinkShowsTheMessageInTheBody)
{
    LinkFixture f(FakeAnswer::error(400, u"Connect online payments first."_s));
    EXPECT_EQ(f.dialog->findChild<QLabel *>(u"failure"_s)->text(), u"Connect online payments first."_s);
    EXPECT_FALSE(f.offers("copy"));
    EXPECT_TRUE(currentNoticeText(f.dialog).isEmpty());
}

TEST(PaymentLinkCubit, ChecksOnceAtATimeAndAPaidLinkReloadsTheLists)
{
    LinkFixture f(FakeAnswer::json(link(u"created"_s)));
    ASSERT_TRUE(f.offers("check"));
    f.dialog->copy();
    EXPECT_EQ(f.backend.clipboard.text(), u"https://pay.example/l/pl1"_s);
    EXPECT_EQ(currentNoticeText(f.dialog), u"Link copied"_s);
    EXPECT_EQ(f.dialog->message(),
              u"Dear Asha, invoice INV-7 for ₹ 1,180.00 is ready. Pay online: https://pay.example/l/pl1"_s);

    // Listening starts after the load, so the list holds just the topics published by the checks
    // below.
    QList<DataTopic> announced;
    QObject::connect(&f.backend.bus, &ChangeBus::published, &f.window,
                     [&announced](DataTopic topic) { announced << topic; });

    // Still unpaid: nothing changes and nothing is said.
    f.backend.service.on("POST", u"/online-payments/links/pl1/refresh"_s,
                         FakeAnswer::json(link(u"created"_s)));
    test::runTask(f.dialog->holder().check());
    EXPECT_EQ(f.dialog->holder().state().revision, 0);
    EXPECT_TRUE(announced.isEmpty());

    // A failed check keeps the link and says why.
    f.backend.service.on("POST", u"/online-payments/links/pl1/refresh"_s,
                         FakeAnswer::error(502, u"Gateway down"_s));
    test::runTask(f.dialog->holder().check());
    EXPECT_EQ(currentNoticeText(f.dialog), u"Gateway down"_s);
    EXPECT_TRUE(f.offers("check"));

    // The delay keeps this check unfinished while the second call is made.
    f.backend.service.on("POST", u"/online-payments/links/pl1/refresh"_s,
                         FakeAnswer::json(link(u"paid"_s)).after(150));
    // The task is held here so that it can be awaited after the overlapping call.
    auto first = f.dialog->holder().check();
    test::runTask(f.dialog->holder().check()); // ignored while the first runs
    test::runTask(std::move(first));
    // One request each for the unpaid, failed and paid checks; an overlapping check that went out
    // would make it 4.
    EXPECT_EQ(f.backend.service.requestsTo("POST", u"/online-payments/links/pl1/refresh"_s).size(), 3);
    EXPECT_TRUE(f.dialog->findChild<QLabel *>(u"paid"_s)->isVisibleTo(f.dialog));
    EXPECT_FALSE(f.offers("check"));
    EXPECT_TRUE(announced.contains(DataTopic::payments));
    EXPECT_TRUE(announced.contains(DataTopic::invoices));
}

} // namespace
} // namespace orvane
