/*
 * Checks the dialog that sends a message through connected channels or opens WhatsApp on this
 * device. The fixture serves a list of integrations, opens the dialog for one invoice and waits
 * until the channel list is loaded, since the channel buttons depend on it. The tests then click
 * or call the dialog and look at three places: the requests the fake service recorded, the links
 * that were opened and the notice on show. A successful send closes the dialog, so notices are
 * then read from the window.
 */
#include "features/integrations/send_dialog.h"
#include "integrations_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

struct SendFixture
{
    explicit SendFixture(QJsonArray list)
    {
        backend.service.on("GET", u"/integrations"_s, FakeAnswer::json(list));
        window.resize(800, 600);
        window.show();
        const QString id = u"inv7"_s;
        // The id is captured by value because the dialog calls this lambda on a later click, after
        // the constructor and its local id are gone.
        dialog = showSendDialog(
            &window, backend.integrations, backend.links, u"Dear Asha,\nbill #7 & more?"_s, std::nullopt,
            [id](IntegrationsRepository &r, QString channel, QString phone) {
                return r.sendInvoice(id, std::move(channel), std::move(phone));
            },
            u"Send Sale Invoice 7"_s);
        test::waitOrStop([this] { return dialog->channels().state().status != LoadStatus::loading; },
                         "the channels to load");
    }

    QStringList channelButtons() const
    {
        QStringList names;
        for (QPushButton *b : dialog->channelButtons())
            names << b->text();
        return names;
    }

    IntegrationsBackend backend;
    QWidget window;
    // Becomes null when the dialog is deleted, which is how a test sees that it has closed.
    QPointer<SendDialog> dialog;
};

TEST(SendDialog, OneButtonPerConnectedChannel)
{
    // An integration gives a button only if it is connected and is a message channel: the
    // unconnected whatsapp and the connected gsp give none. Buttons keep the order of the list, so
    // sms comes before whatsapp in the second case.
    const struct
    {
        const char *name;
        QJsonArray list;
        QStringList buttons;
    } cases[] = {
        {"onlySms",
         {IntegrationsBackend::integration(u"whatsapp"_s, false),
          IntegrationsBackend::integration(u"sms"_s, true)},
         {u"Send by SMS"_s}},
        {"bothInServerOrder",
         {IntegrationsBackend::integration(u"sms"_s, true), IntegrationsBackend::integration(u"gsp"_s, true),
          IntegrationsBackend::integration(u"whatsapp"_s, true)},
         {u"Send by SMS"_s, u"Send by WhatsApp"_s}},
        {"none", {IntegrationsBackend::integration(u"gsp"_s, true)}, {}},
    };
    for (const auto &c : cases) {
        // A new fixture for each case, because the list is served before the dialog opens.
        SendFixture f(c.list);
        EXPECT_EQ(f.channelButtons(), c.buttons) << c.name;
        // Tab goes from the number through the channels to this device.
        QWidget *next = f.dialog->numberField()->nextInFocusChain();
        for (QPushButton *b : f.dialog->channelButtons()) {
            EXPECT_EQ(next, b) << c.name;
            next = b->nextInFocusChain();
        }
        // Steps over widgets that do not take Tab. The focus chain is a ring, so stopping at the
        // dialog keeps the loop from going round for ever when no such widget follows.
        while (next && next != f.dialog && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, f.dialog->findChild<QPushButton *>(u"openOnDevice"_s))
            << c.name << " " << (next ? next->metaObject()->className() : "none") << " "
            << (next ? next->objectName().toStdString() : std::string());
        // The note shows exactly when there is no channel button, here just in the case "none".
        EXPECT_EQ(f.dialog->findChild<QLabel *>(u"notConnected"_s)->isVisibleTo(f.dialog),
                  c.buttons.isEmpty())
            << c.name;
        EXPECT_NE(f.dialog->findChild<QPushButton *>(u"openOnDevice"_s), nullptr) << c.name;
    }
}

TEST(SendDialog, AFailedListStillOffersWhatsappOnThisDevice)
{
    // Set up by hand because the fixture can only serve a list, not an error.
    IntegrationsBackend backend;
    backend.service.on("GET", u"/integrations"_s, FakeAnswer::error(500, u"Down"_s));
    QWidget window;
    window.show();
    // The send callback is left empty, as a failed list gives no channel button to call it.
    QPointer<SendDialog> dialog = showSendDialog(&window, backend.integrations, backend.links, u"Hi"_s,
                                                 u"98450 12345"_s, {}, u"Remind Asha"_s);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->channels().state().status == LoadStatus::failure; }));
    EXPECT_TRUE(dialog->channelButtons().isEmpty());
    auto *note = dialog->findChild<QLabel *>(u"notConnected"_s);
    EXPECT_TRUE(note->isVisibleTo(dialog));
    // Shown after the load, the wrapped note gets the height it needs and sits above this device's button.
    EXPECT_TRUE(test::waitUntil([&] { return note->height() >= note->heightForWidth(note->width()); }))
        << note->height() << " " << note->heightForWidth(note->width());
    EXPECT_LE(note->geometry().bottom(),
              dialog->findChild<QPushButton *>(u"openOnDevice"_s)->geometry().top());
    EXPECT_EQ(dialog->numberField()->text(), u"98450 12345"_s);
    dialog->openOnDevice();
    ASSERT_EQ(backend.links.opened.size(), 1);
    // The space is dropped and 91 put in front: 98450 12345 becomes 919845012345.
    EXPECT_EQ(backend.links.opened.first().path(), u"/919845012345"_s);
}

TEST(SendDialog, SendsOnceWithTheTrimmedNumberAndClosesOnSuccess)
{
    SendFixture f({IntegrationsBackend::integration(u"sms"_s, true)});
    // The delay leaves the first send unfinished when the second click arrives.
    f.backend.service.on("POST", u"/messages/invoices/inv7"_s, FakeAnswer::json(QJsonObject {}).after(200));
    f.dialog->numberField()->setText(u"   "_s);
    QPushButton *sms = f.dialog->channelButtons().first();
    sms->click();
    sms->click(); // ignored while the first runs
    // Waiting for the pointer to turn null also waits for the answer, so the requests counted next
    // are final.
    ASSERT_TRUE(test::waitUntil([&] { return f.dialog.isNull(); }));
    const auto sent = f.backend.service.requestsTo("POST", u"/messages/invoices/inv7"_s);
    ASSERT_EQ(sent.size(), 1);
    // Three spaces trim to nothing, and the phone key is then left out altogether, not sent as an
    // empty string.
    EXPECT_EQ(sent.first().json().toObject(), (QJsonObject {{u"channel"_s, u"sms"_s}}))
        << "no phone when empty";
    // The dialog is gone by now, so the notice has to be on the window.
    EXPECT_EQ(currentNoticeText(&f.window), u"Sent"_s);
}

TEST(SendDialog, AFailedSendKeepsTheDialogAndTheNumber)
{
    SendFixture f({IntegrationsBackend::integration(u"whatsapp"_s, true)});
    f.backend.service.on("POST", u"/messages/invoices/inv7"_s,
                         FakeAnswer::error(422, u"This number is not on WhatsApp."_s));
    f.dialog->numberField()->setText(u" 99999 00001 "_s);
    f.dialog->sendBy(u"whatsapp"_s);
    // The notice is the sign that the failed send has finished; the state of the dialog is checked
    // only after it.
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(f.dialog) == u"This number is not on WhatsApp."_s; }));
    ASSERT_FALSE(f.dialog.isNull());
    // Trimming applies to the request alone. The field keeps the spaces as typed, while the phone
    // sent is "99999 00001" with its inner space.
    EXPECT_EQ(f.dialog->numberField()->text(), u" 99999 00001 "_s);
    EXPECT_TRUE(f.dialog->channelButtons().first()->isEnabled());
    EXPECT_EQ(f.backend.service.requestsTo("POST", u"/messages/invoices/inv7"_s)
                  .first()
                  .json()
                  .toObject()
                  .value(u"phone"_s),
              u"99999 00001"_s);
}

TEST(SendDialog, WhatsappOnThisDeviceNeedsAUsableNumber)
{
    SendFixture f({});
    f.dialog->numberField()->setText(u"12345"_s);
    f.dialog->openOnDevice();
    // Five digits are refused, and no link is opened for them.
    EXPECT_EQ(currentNoticeText(f.dialog), u"Enter a valid mobile number."_s);
    EXPECT_TRUE(f.backend.links.opened.isEmpty());
    f.dialog->numberField()->setText(u"+91 98450-12345"_s);
    f.dialog->openOnDevice();
    ASSERT_EQ(f.backend.links.opened.size(), 1);
    const QUrl url = f.backend.links.opened.first();
    // A number that already has +91 does not get the prefix twice; the space and the hyphen are
    // removed.
    EXPECT_EQ(url.path(), u"/919845012345"_s);
    // The text has a line break, # and &, which must be encoded in the link: a bare & would start
    // another query item and a bare # would end the query.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"text"_s, QUrl::FullyDecoded), u"Dear Asha,\nbill #7 & more?"_s);
    EXPECT_FALSE(f.dialog.isNull()) << "the dialog stays open";
}

} // namespace
} // namespace orvane
