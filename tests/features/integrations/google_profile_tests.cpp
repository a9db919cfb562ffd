/*
 * Drives the Google listing page at two levels: first the cubit by itself, with its tasks run to
 * the end, then the real screen inside a shown window. Both talk to a fake service whose answers
 * are small JSON values built by the helpers. serveReady installs answers that lead to the ready
 * stage, and a test then registers a path again where it needs a different answer, before the
 * request that reads it. The integration list decides the stage, while the profile, the reviews
 * and the locations come from calls of their own. Screen tests wait for the expected stage before
 * they touch widgets, then compare both the visible text and the request the service received.
 */
#include "features/integrations/google_profile_screen.h"
#include "integrations_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

// The default location is a JSON null, which is not a string, so the key is left out of info
// altogether. That is how a connected account with no listing chosen is expressed. When connected
// is false the location is ignored and no info is added.
QJsonObject google(bool connected, const QJsonValue &location = QJsonValue())
{
    QJsonObject g = IntegrationsBackend::integration(u"google_profile"_s, connected);
    if (connected) {
        QJsonObject info {{u"email"_s, u"owner@example.com"_s}};
        if (location.isString())
            info.insert(u"location"_s, location);
        g.insert(u"info"_s, info);
    }
    return g;
}

// The average and the total stay the same in both answers, so only the reply key tells them apart.
// Its absence makes the row's button read "Reply", its presence "Edit reply".
QJsonObject reviews(bool replied)
{
    QJsonObject r3 {{u"id"_s, u"r3"_s}, {u"name"_s, u"Farah"_s}, {u"stars"_s, 1}};
    if (replied)
        r3.insert(u"reply"_s, u"Sorry"_s);
    return {{u"average"_s, 3.0}, {u"total"_s, 1}, {u"reviews"_s, QJsonArray {r3}}};
}

// Call this before registering the answers a test wants to change: the tests count on a later
// registration of the same path taking the place of the earlier one.
void serveReady(IntegrationsBackend &backend)
{
    backend.service.on("GET", u"/integrations"_s,
                       FakeAnswer::json(QJsonArray {google(true, u"Demo Traders"_s)}));
    backend.service.on("GET", u"/google-profile/profile"_s,
                       FakeAnswer::json(QJsonObject {{u"title"_s, u""_s},
                                                     {u"description"_s, u"Since 1998"_s},
                                                     {u"phone"_s, u"+91 20 1234"_s}}));
    backend.service.on("GET", u"/google-profile/reviews"_s, FakeAnswer::json(reviews(false)));
}

TEST(GoogleProfileCubit, TheIntegrationListDecidesTheStage)
{
    const struct
    {
        const char *name;
        QJsonArray list;
        GoogleStage stage;
    } cases[] = {
        {"noEntry", {IntegrationsBackend::integration(u"sms"_s, true)}, GoogleStage::failure},
        {"notConnected", {google(false)}, GoogleStage::notConnected},
        {"noListingYet", {google(true)}, GoogleStage::pickLocation},
        {"listingChosen", {google(true, u"Demo Traders"_s)}, GoogleStage::ready},
    };
    for (const auto &c : cases) {
        // A new backend for each case, so that no answer or recorded request carries over from the
        // one before.
        IntegrationsBackend backend;
        serveReady(backend);
        // Has to follow serveReady, which registers a list of its own that would lead each case to
        // the ready stage.
        backend.service.on("GET", u"/integrations"_s, FakeAnswer::json(c.list));
        // Served in all four cases, although only the one without a listing checks the locations.
        backend.service.on("GET", u"/google-profile/locations"_s,
                           FakeAnswer::json(QJsonArray {QJsonObject {
                               {u"account"_s, u"a"_s}, {u"location"_s, u"l"_s}, {u"title"_s, u"Shop"_s}}}));
        auto cubit = std::make_shared<GoogleProfileCubit>(backend.integrations);
        // The state is read straight after this line, so runTask has to return only when the load
        // is finished.
        test::runTask(cubit->load());
        EXPECT_EQ(cubit->state().stage, c.stage) << c.name;
        // Loading alone leaves the revision at 0; the next test sees it become 1 after a choice.
        EXPECT_EQ(cubit->state().revision, 0) << c.name;
        if (c.stage == GoogleStage::pickLocation) {
            EXPECT_EQ(cubit->state().locations.size(), 1) << c.name;
        }
        if (c.stage == GoogleStage::ready) {
            EXPECT_EQ(cubit->state().email, u"owner@example.com"_s);
            EXPECT_EQ(cubit->state().profile->description, u"Since 1998"_s);
        }
    }
}

// A listing chosen with no answer, or with a server failure, may be chosen all the same: the page reads
// again and shows the stage the server holds, with the failure told once. One refused stays on the choice.
TEST(GoogleProfileCubit, AListingChoiceOfUnknownOutcomeReadsThePageAgain)
{
    const struct
    {
        const char *name;
        FakeAnswer answer;
        GoogleStage stage;
    } cases[] = {
        {"connection lost", FakeAnswer::drop(), GoogleStage::ready},
        {"server fault", FakeAnswer::error(500, u"Server down"_s), GoogleStage::ready},
        {"refused", FakeAnswer::error(409, u"Listing not verified"_s), GoogleStage::pickLocation},
    };
    for (const auto &c : cases) {
        IntegrationsBackend backend;
        serveReady(backend);
        // The first read finds no location and stops at the choice; a second read would find "Demo
        // Traders" and give ready. So the two unknown outcomes must read again to pass, and the
        // refused one must not, since a needless reload would move it off pickLocation.
        backend.service.onSequence("GET", u"/integrations"_s,
                                   {FakeAnswer::json(QJsonArray {google(true)}),
                                    FakeAnswer::json(QJsonArray {google(true, u"Demo Traders"_s)})});
        backend.service.on("GET", u"/google-profile/locations"_s,
                           FakeAnswer::json(QJsonArray {QJsonObject {
                               {u"account"_s, u"a"_s}, {u"location"_s, u"l"_s}, {u"title"_s, u"Shop"_s}}}));
        backend.service.on("POST", u"/google-profile/location"_s, c.answer);
        auto cubit = std::make_shared<GoogleProfileCubit>(backend.integrations);
        test::runTask(cubit->load());
        // Stops here on a wrong stage, because the next line takes the first location and first()
        // must not be called on an empty list.
        ASSERT_EQ(cubit->state().stage, GoogleStage::pickLocation) << c.name;
        test::runTask(cubit->choose(cubit->state().locations.first()));
        EXPECT_EQ(cubit->state().stage, c.stage) << c.name;
        // In the first two cases the page has since loaded well and is ready, so this also shows
        // that the reload does not wipe out the error.
        EXPECT_TRUE(cubit->state().error.has_value()) << c.name << ": the failure is told";
        // One step from 0 to 1 in all three cases, the refused one included: the reload after an
        // unknown outcome must not add a second.
        EXPECT_EQ(cubit->state().revision, 1) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
    }
}

// Opens the reply dialog twice, first with blanks and then with a real answer, and follows the
// second one through to the rebuilt row.
TEST(GoogleProfileScreen, AReplyReloadsTheReviews)
{
    IntegrationsBackend backend;
    serveReady(backend);
    // Declared after the backend and so destroyed before it. The window is the screen's parent and
    // deletes it, which means the screen goes while the services it was built on still exist.
    QWidget window;
    window.resize(1000, 900);
    auto *screen = new GoogleProfileScreen(std::make_shared<GoogleProfileCubit>(backend.integrations),
                                           backend.links, &window);
    window.show();
    // The test never calls load: the screen has to start it on its own.
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().stage == GoogleStage::ready; }));
    EXPECT_EQ(GoogleProfileScreen::reviewsHeading(screen->holder().state().reviews),
              u"Reviews · 3.0 ★ from 1"_s);
    auto *reply = screen->findChild<QWidget *>(u"review:r3"_s)->findChild<QPushButton *>(u"reply"_s);
    EXPECT_EQ(reply->text(), u"Reply"_s);

    // An empty reply sends nothing.
    screen->replyTo(screen->holder().state().reviews->reviews.first());
    auto *dialog = screen->findChild<QDialog *>(u"replyDialog"_s);
    dialog->findChild<QPlainTextEdit *>(u"replyText"_s)->setPlainText(u"   "_s);
    dialog->findChild<QPushButton *>(u"postReply"_s)->click();
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/google-profile/reviews/reply"_s).isEmpty());

    backend.service.on("POST", u"/google-profile/reviews/reply"_s, FakeAnswer::json(QJsonObject {}));
    // The reviews now carry the reply, but the screen can learn of it only by asking again, which
    // is what the last check relies on.
    backend.service.on("GET", u"/google-profile/reviews"_s, FakeAnswer::json(reviews(true)));
    screen->replyTo(screen->holder().state().reviews->reviews.first());
    dialog = screen->findChild<QDialog *>(u"replyDialog"_s);
    dialog->findChild<QPlainTextEdit *>(u"replyText"_s)->setPlainText(u"  Sorry  "_s);
    dialog->findChild<QPushButton *>(u"postReply"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(screen) == u"Reply posted"_s; }));
    // The blank attempt sent nothing, so the first recorded request is this one. "  Sorry  " was
    // typed and "Sorry" is sent, so the ends are trimmed.
    EXPECT_EQ(
        backend.service.requestsTo("POST", u"/google-profile/reviews/reply"_s).first().json().toObject(),
        (QJsonObject {{u"reviewId"_s, u"r3"_s}, {u"comment"_s, u"Sorry"_s}}));
    // The reviews reload after the notice; the list is rebuilt when they arrive.
    auto replyShown = [&] {
        // Looked up again on each poll, since rebuilding the list may delete the old row and leave
        // earlier pointers dangling. A missing row, button or label counts as not there yet.
        auto *row = screen->findChild<QWidget *>(u"review:r3"_s);
        auto *button = row ? row->findChild<QPushButton *>(u"reply"_s) : nullptr;
        auto *detail = row ? row->findChild<QLabel *>(u"detail"_s) : nullptr;
        return button && detail && button->text() == u"Edit reply"_s
            && detail->text() == u"Your reply: Sorry"_s;
    };
    EXPECT_TRUE(test::waitUntil(replyShown));
}

// Posts three times: blank, failing and succeeding. The fields may be emptied only by the last.
TEST(GoogleProfileScreen, AFailedPostKeepsWhatWasWritten)
{
    IntegrationsBackend backend;
    serveReady(backend);
    QWidget window;
    window.resize(1000, 900);
    auto *screen = new GoogleProfileScreen(std::make_shared<GoogleProfileCubit>(backend.integrations),
                                           backend.links, &window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().stage == GoogleStage::ready; }));

    screen->postField()->setPlainText(u"   "_s);
    screen->post();
    // Read without waiting, because a blank text is turned down on the spot and no answer from the
    // service is involved.
    EXPECT_EQ(currentNoticeText(screen), u"Write what you want to post."_s);
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/google-profile/posts"_s).isEmpty());

    backend.service.on("POST", u"/google-profile/posts"_s,
                       FakeAnswer::error(502, u"Google did not answer"_s));
    screen->postField()->setPlainText(u" Diwali sale "_s);
    screen->linkField()->setText(u"https://shop.example/sale"_s);
    screen->post();
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(screen) == u"Google did not answer"_s; }));
    // The spaces around the text are still there: trimming applies to what is sent, not to what
    // the user sees in the field.
    EXPECT_EQ(screen->postField()->toPlainText(), u" Diwali sale "_s);
    EXPECT_EQ(screen->linkField()->text(), u"https://shop.example/sale"_s);

    backend.service.on("POST", u"/google-profile/posts"_s, FakeAnswer::json(QJsonObject {}));
    // Nothing is typed again before this second try, so it also shows that the kept text and link
    // can be sent as they are.
    screen->post();
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(screen) == u"Posted to your Google listing"_s; }));
    EXPECT_TRUE(screen->postField()->toPlainText().isEmpty());
    EXPECT_TRUE(screen->linkField()->text().isEmpty());
    // The failed try reached the service too, so the successful one is the last request, not the
    // first.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/google-profile/posts"_s).last().json().toObject(),
              (QJsonObject {{u"summary"_s, u"Diwali sale"_s},
                            {u"learnMoreUrl"_s, u"https://shop.example/sale"_s}}));
}

// The address comes from the service's answer, so the screen has to check it before handing it to
// the opener.
TEST(GoogleProfileScreen, OnlyGooglesOwnSignInPageIsOpened)
{
    const struct
    {
        const char *name;
        QString address;
        bool opened;
    } cases[] = {
        {"google", u"https://accounts.google.com/o/oauth2/v2/auth?state=A"_s, true},
        {"localProgram", u"file:///C:/Windows/System32/cmd.exe"_s, false},
        {"otherHost", u"https://accounts.example.net/login"_s, false},
    };
    for (const auto &c : cases) {
        IntegrationsBackend backend;
        backend.service.on("GET", u"/integrations"_s, FakeAnswer::json(QJsonArray {google(false)}));
        backend.service.on("GET", u"/google-profile/auth-url"_s,
                           FakeAnswer::json(QJsonObject {{u"url"_s, c.address}}));
        QWidget window;
        auto *screen = new GoogleProfileScreen(std::make_shared<GoogleProfileCubit>(backend.integrations),
                                               backend.links, &window);
        window.show();
        ASSERT_TRUE(
            test::waitUntil([&] { return screen->holder().state().stage == GoogleStage::notConnected; }));
        screen->findChild<QPushButton *>(u"connect"_s)->click();
        // Waits for either outcome, an opened link or a notice, so that accepted and refused
        // addresses can share one loop.
        ASSERT_TRUE(test::waitUntil([&] {
            return !backend.links.opened.isEmpty() || !currentNoticeText(screen).isEmpty();
        })) << c.name;
        EXPECT_EQ(backend.links.opened.size(), c.opened ? 1 : 0) << c.name;
        if (!c.opened) {
            EXPECT_EQ(currentNoticeText(screen), u"Could not open Google."_s) << c.name;
        }
    }
}

// These are static functions of their arguments, so no window or backend is needed.
TEST(GoogleProfileScreen, StarsAndHeadings)
{
    GoogleReview review;
    review.name = u"Meera"_s;
    review.stars = 5;
    // The title has five star signs in both checks: a rating of 1 gives one filled and four
    // hollow.
    EXPECT_EQ(GoogleProfileScreen::reviewTitle(review), u"Meera · ★★★★★"_s);
    review.stars = 1;
    EXPECT_EQ(GoogleProfileScreen::reviewTitle(review), u"Meera · ★☆☆☆☆"_s);
    GoogleReviews none;
    none.total = 0;
    // A loaded but empty result still shows its numbers, with "-" for the average that was not
    // set. With no result at all, as in the next check, the heading is the bare word.
    EXPECT_EQ(GoogleProfileScreen::reviewsHeading(none), u"Reviews · - ★ from 0"_s);
    EXPECT_EQ(GoogleProfileScreen::reviewsHeading(std::nullopt), u"Reviews"_s);
}

} // namespace
} // namespace orvane
