/*
 * Runs the integrations screen against a fake service and checks what each card offers and what
 * its actions send. ScreenFixture installs the list, builds the screen in a shown window and
 * returns only when the list has loaded, so a test can use the items at once. Actions start either
 * from a button or by calling the screen with an item, and go on through the dialog that opens.
 * Their effect is read from the recorded requests, the notice, the clipboard or the routes
 * collected in pushed. Answers that an action needs must be registered before the click that
 * triggers it.
 */
#include "features/integrations/integration_card.h"
#include "features/integrations/integrations_screen.h"
#include "integrations_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

// An empty stored text means that the key is left out, as for a field that has nothing saved. The
// label equals the key.
QJsonObject fieldJson(const QString &key, bool secret, bool required, const QString &stored = {})
{
    QJsonObject f {{u"key"_s, key}, {u"label"_s, key}, {u"secret"_s, secret}, {u"required"_s, required}};
    if (!stored.isEmpty())
        f.insert(u"stored"_s, stored);
    return f;
}

struct ScreenFixture
{
    explicit ScreenFixture(QJsonArray list)
    {
        // Must be in place before the screen is made, since no line here starts the load by hand.
        backend.service.on("GET", u"/integrations"_s, FakeAnswer::json(list));
        screen = new IntegrationsScreen(
            backend.integrations, backend.clipboard, [this](const QString &to) { pushed << to; }, &window);
        window.resize(900, 700);
        window.show();
        // Tests call items.first() right after construction, which is valid only once the list has
        // arrived.
        test::waitOrStop([this] { return screen->holder().state().status == LoadStatus::success; },
                         "the integrations to load");
    }

    // The texts come in the order in which findChildren returns them, and callers compare that
    // order too. Tool buttons, such as the one that copies the webhook address, are not
    // QPushButtons and are not listed. A missing card gives a marker text, so it cannot be
    // mistaken for a card without buttons.
    QStringList buttonsOf(const QString &provider) const
    {
        QStringList names;
        auto *card = screen->findChild<IntegrationCard *>(u"integration:"_s + provider);
        if (!card)
            return {u"<no card>"_s};
        for (QPushButton *b : card->findChildren<QPushButton *>())
            names << b->text();
        return names;
    }

    // Declared before window, so it is destroyed after the window and the screen the window owns.
    IntegrationsBackend backend;
    QWidget window;
    IntegrationsScreen *screen = nullptr;
    // The routes the screen asked to go to, in order.
    QStringList pushed;
};

TEST(IntegrationsScreen, EachKindOffersItsOwnButtons)
{
    QJsonObject google = IntegrationsBackend::integration(u"google_profile"_s, true);
    google.insert(u"info"_s, QJsonObject {{u"email"_s, u"owner@example.com"_s}});
    ScreenFixture f(QJsonArray {
        IntegrationsBackend::integration(u"whatsapp"_s, true),
        IntegrationsBackend::integration(u"sms"_s, false),
        IntegrationsBackend::integration(u"gsp"_s, true),
        google,
        IntegrationsBackend::integration(u"razorpay"_s, false),
    });
    const struct
    {
        const char *provider;
        QStringList buttons;
    } cases[] = {
        {"whatsapp", {u"Edit keys"_s, u"Send a test message"_s, u"Disconnect"_s}},
        {"sms", {u"Set up"_s}},
        {"gsp", {u"Edit keys"_s, u"Disconnect"_s}},
        {"google_profile", {u"Open"_s}},
        {"razorpay", {u"Set up"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.buttonsOf(QString::fromLatin1(c.provider)), c.buttons) << c.provider;
    auto *account = f.screen->findChild<QLabel *>(u"account"_s);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->text(), u"Account: owner@example.com"_s) << "no location part without a location";
    // Five cards are shown but only the Google one carries account info, so one label is expected
    // in the whole screen.
    EXPECT_EQ(f.screen->findChildren<QLabel *>(u"account"_s).size(), 1);

    f.screen->findChild<IntegrationCard *>(u"integration:google_profile"_s)
        ->findChild<QPushButton *>(u"open"_s)
        ->click();
    EXPECT_EQ(f.pushed, QStringList {u"/google-profile"_s});
}

// Saves a form with three kinds of field: a required plain one, a required secret that is already
// stored, and an optional secret typed over several lines.
TEST(IntegrationsScreen, TheKeyFormKeepsAStoredSecretAndSendsValuesAsTyped)
{
    QJsonObject wa =
        IntegrationsBackend::integration(u"whatsapp"_s, true,
                                         QJsonArray {fieldJson(u"phoneNumberId"_s, false, true),
                                                     fieldJson(u"accessToken"_s, true, true, u"••••9876"_s),
                                                     fieldJson(u"publicKey"_s, true, false)});
    ScreenFixture f(QJsonArray {wa});
    f.backend.service.on("PUT", u"/integrations/whatsapp"_s, FakeAnswer::json(QJsonArray {wa}));
    f.screen->edit(f.screen->holder().state().items.first());
    auto *dialog = f.screen->findChild<QDialog *>();
    ASSERT_NE(dialog, nullptr);
    auto *secret = dialog->findChild<QLineEdit *>(u"field:accessToken"_s);
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    // The stored marker "••••9876" must not be put into the field, or saving would send the marker
    // as the new token.
    EXPECT_TRUE(secret->text().isEmpty());
    auto *publicKey = dialog->findChild<QPlainTextEdit *>(u"field:publicKey"_s);
    ASSERT_NE(publicKey, nullptr) << "the public key is typed in clear over several lines";

    // The required plain field is refused empty; typed with spaces it goes as typed.
    auto *id = dialog->findChild<QLineEdit *>(u"field:phoneNumberId"_s);
    QPushButton *save = nullptr;
    // Found by its text, as the test has no object name to go by.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == u"Save"_s)
            save = b;
    ASSERT_NE(save, nullptr);
    save->click();
    // Only the empty phoneNumberId stands in the way: accessToken is required and empty too, but
    // has a stored value.
    EXPECT_TRUE(f.backend.service.requestsTo("PUT", u"/integrations/whatsapp"_s).isEmpty());
    id->setText(u" 1234 "_s);
    save->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !f.backend.service.requestsTo("PUT", u"/integrations/whatsapp"_s).isEmpty(); }));
    const QJsonObject values = f.backend.service.requestsTo("PUT", u"/integrations/whatsapp"_s)
                                   .first()
                                   .json()
                                   .toObject()
                                   .value(u"values"_s)
                                   .toObject();
    // All three keys are sent, the untouched ones as empty texts, and " 1234 " keeps its spaces.
    EXPECT_EQ(values,
              (QJsonObject {
                  {u"phoneNumberId"_s, u" 1234 "_s}, {u"accessToken"_s, u""_s}, {u"publicKey"_s, u""_s}}));
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(f.screen) == u"WHATSAPP saved"_s; }));
    // One read comes from the fixture's load and the second from the save. The PUT answer holds a
    // list as well, but the screen is still expected to ask again.
    EXPECT_TRUE(test::waitUntil([&] {
        return f.backend.service.requestsTo("GET", u"/integrations"_s).size() >= 2;
    })) << "the list is read again";
}

TEST(IntegrationsScreen, DisconnectAsksThenDeletesAndReloads)
{
    ScreenFixture f(QJsonArray {IntegrationsBackend::integration(u"sms"_s, true)});
    f.backend.service.on("DELETE", u"/integrations/sms"_s, FakeAnswer::bare(204));
    f.screen->disconnect(f.screen->holder().state().items.first());
    auto *confirm = f.screen->findChild<QDialog *>(u"confirmDialog"_s);
    ASSERT_NE(confirm, nullptr);
    // Changed while the confirmation is open, so that the reload after the delete finds the
    // integration disconnected. Set after the click, it could come too late.
    f.backend.service.on("GET", u"/integrations"_s,
                         FakeAnswer::json(QJsonArray {IntegrationsBackend::integration(u"sms"_s, false)}));
    confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] {
        // The list may be empty while it reloads, and first() needs at least one item.
        return !f.screen->holder().state().items.isEmpty()
            && !f.screen->holder().state().items.first().connected;
    }));
    EXPECT_EQ(f.backend.service.requestsTo("DELETE", u"/integrations/sms"_s).size(), 1);
    EXPECT_EQ(f.buttonsOf(u"sms"_s), QStringList {u"Set up"_s});
}

// Builds two screens: the fixture's, made before the webhook answer exists, and a second one that
// finds it.
TEST(IntegrationsScreen, TheWebhookAddressIsCopied)
{
    ScreenFixture f(QJsonArray {IntegrationsBackend::integration(u"razorpay"_s, true)});
    // The row asked once when it was made; answer and make the screen again.
    f.backend.service.on("GET", u"/online-payments/webhook-url"_s,
                         FakeAnswer::json(QJsonObject {{u"url"_s, u"https://hooks.example/w/A"_s}}));
    // Lives on the stack although it has a parent. It is declared after the fixture, so it is
    // destroyed first and removes itself from the window, which then does not delete it again.
    IntegrationsScreen again(f.backend.integrations, f.backend.clipboard, {}, &f.window);
    again.show();
    ASSERT_TRUE(test::waitUntil([&] {
        auto *label = again.findChild<QLabel *>(u"webhookUrl"_s);
        // Finding the label is not enough: the wait goes on until it is also shown within this
        // screen.
        return label && label->isVisibleTo(&again);
    }));
    EXPECT_EQ(again.findChild<QLabel *>(u"webhookUrl"_s)->text(),
              u"Webhook address: https://hooks.example/w/A"_s);
    again.findChild<QToolButton *>(u"copyWebhook"_s)->click();
    // Only the address is copied, without the "Webhook address: " in front of it.
    EXPECT_EQ(f.backend.clipboard.text(), u"https://hooks.example/w/A"_s);
}

} // namespace
} // namespace orvane
