/*
 * Exercises the messages screen, which joins a log of sent messages with a composer for marketing
 * texts. MessagesFixture serves a given log, shows the screen and waits until the log has loaded.
 * The log tests then read the titles and subtitles of the shown rows, and the sending test goes
 * through sendConfirmed, which presses Send and accepts the confirmation. A sending test must
 * register the answer to the POST before that call, as the request leaves once the dialog is
 * confirmed.
 */
#include "features/integrations/messages_screen.h"
#include "integrations_backend.h"
#include "shared/empty_state.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "support/run_task.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

// Party and error are added only when they are strings, so a JSON null gives an entry without the
// key. The creation time is fixed; a test that needs another one overwrites it.
QJsonObject entry(const QString &to, bool sent, const QJsonValue &party,
                  const QJsonValue &error = QJsonValue())
{
    QJsonObject e {{u"channel"_s, u"sms"_s},
                   {u"kind"_s, u"invoice"_s},
                   {u"to"_s, to},
                   {u"body"_s, u"Your bill"_s},
                   {u"status"_s, sent ? u"sent"_s : u"failed"_s},
                   {u"createdAt"_s, u"2026-12-01T10:15:00Z"_s}};
    if (party.isString())
        e.insert(u"partyName"_s, party);
    if (error.isString())
        e.insert(u"error"_s, error);
    return e;
}

struct MessagesFixture
{
    explicit MessagesFixture(QJsonArray log)
    {
        backend.service.on("GET", u"/messages"_s, FakeAnswer::json(log));
        screen = new MessagesScreen(backend.integrations, {}, &window);
        window.resize(900, 800);
        window.show();
        test::waitOrStop([this] { return screen->holder().state().status == LoadStatus::success; },
                         "the messages to load");
    }

    // Presses Send and answers the confirmation; returns its message.
    QString sendConfirmed()
    {
        screen->findChild<QPushButton *>(u"send"_s)->click();
        // Looked for right after the click, so the screen has to open the dialog without blocking;
        // a dialog that ran its own loop would hold up the click and the test with it.
        auto *confirm = screen->findChild<QDialog *>(u"confirmDialog"_s);
        // Without a dialog the returned text is empty, so the caller's comparison fails instead of
        // the test crashing.
        if (!confirm)
            return {};
        QString asked;
        // The question is picked out by how it begins, and is read before confirming because the
        // dialog may be gone afterwards.
        for (QLabel *label : confirm->findChildren<QLabel *>())
            if (label->text().startsWith(u"This sends"_s))
                asked = label->text();
        confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
        return asked;
    }

    // Declared before window so that it outlives the window and the screen in it.
    IntegrationsBackend backend;
    QWidget window;
    MessagesScreen *screen = nullptr;
};

TEST(MessagesScreen, TheLogShowsFailuresAndAnEmptyLogItsEmptyView)
{
    {
        MessagesFixture f({});
        auto *rows = f.screen->findChild<RowsCard *>();
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->showsEmpty());
        EXPECT_NE(f.screen->messageField(), nullptr) << "the composer works without a log";
        // The composer does not start blank but with a greeting that holds the customer
        // placeholder.
        EXPECT_EQ(f.screen->messageField()->toPlainText(), u"Hello {customer}, "_s);
    }
    // Three entries for three forms of row: failed with neither party nor reason, sent to a known
    // party, and failed with a reason.
    MessagesFixture f({entry(u"98450"_s, false, QJsonValue()), entry(u"98451"_s, true, u"Asha"_s),
                       entry(u"98452"_s, false, u"Ravi"_s, u"Blocked"_s)});
    QStringList shown;
    for (QWidget *row : f.screen->findChild<RowsCard *>()->shownRows()) {
        auto *title = row->findChild<QLabel *>(u"title"_s);
        auto *subtitle = row->findChild<QLabel *>(u"subtitle"_s);
        if (title && subtitle)
            shown << title->text() + u" | "_s + subtitle->text();
    }
    // With no party name the number becomes the title, and with no reason the plain word "Failed"
    // comes before the body. A sent message, as in the next check, shows only its body.
    EXPECT_TRUE(shown.contains(u"98450 · invoice | Failed\nYour bill"_s)) << shown.join(u"; ").toStdString();
    EXPECT_TRUE(shown.contains(u"Asha · invoice | Your bill"_s));
    EXPECT_TRUE(shown.contains(u"Ravi · invoice | Blocked\nYour bill"_s));
}

// The log is served as old, newest, middle. Neither that order nor its reverse is the expected
// one, so the test passes only if the rows are sorted by time.
TEST(MessagesScreen, TheLogOpensNewestFirst)
{
    QJsonArray log;
    for (const auto &[to, at] :
         {std::pair {u"old"_s, u"2026-11-01T10:00:00Z"_s}, std::pair {u"newest"_s, u"2026-12-03T09:00:00Z"_s},
          std::pair {u"middle"_s, u"2026-12-01T10:15:00Z"_s}}) {
        QJsonObject e = entry(to, true, QJsonValue());
        // Replaces the fixed time that entry has put in.
        e.insert(u"createdAt"_s, at);
        log.append(e);
    }
    MessagesFixture f(log);
    QStringList order;
    for (QWidget *row : f.screen->findChild<RowsCard *>()->shownRows())
        if (auto *title = row->findChild<QLabel *>(u"title"_s))
            order << title->text().section(u" · "_s, 0, 0);
    EXPECT_EQ(order, (QStringList {u"newest"_s, u"middle"_s, u"old"_s}));
}

// Sets the text in one go, as a paste might, so the limit cannot rest on counting key presses: 600
// characters go in and the first 500 places are all that is left.
TEST(MessagesScreen, TheMessageCannotGrowPastFiveHundred)
{
    MessagesFixture f({});
    f.screen->messageField()->setPlainText(QString(600, u'x'));
    EXPECT_EQ(f.screen->messageField()->toPlainText().size(), 500);
}

TEST(MessagesScreen, MarketingNamesTheChannelAndReportsTheOutcome)
{
    // The second answer lists two failures, Ravi's and Meera's, and the notice names only the
    // first of them.
    const struct
    {
        const char *name;
        QJsonObject answer;
        QString notice;
    } cases[] = {
        {"allSent",
         {{u"recipients"_s, 3}, {u"sent"_s, 3}, {u"failed"_s, QJsonArray {}}},
         u"Sent to 3 of 3"_s},
        {"firstFailureOnly",
         {{u"recipients"_s, 3},
          {u"sent"_s, 1},
          {u"failed"_s,
           QJsonArray {QJsonObject {{u"name"_s, u"Ravi"_s}, {u"error"_s, u"Blocked"_s}},
                       QJsonObject {{u"name"_s, u"Meera"_s}, {u"error"_s, u"Invalid"_s}}}}},
         u"Sent 1 of 3. First failure: Ravi: Blocked"_s},
    };
    for (const auto &c : cases) {
        MessagesFixture f({});
        f.backend.service.on("POST", u"/messages/marketing"_s, FakeAnswer::json(c.answer));
        f.screen->findChild<QPushButton *>(u"channel:sms"_s)->click();
        f.screen->messageField()->setPlainText(u"  Diwali offer for {customer}  "_s);
        EXPECT_EQ(f.sendConfirmed(),
                  u"This sends the message by SMS to every party that has a phone number (up to 500)."_s)
            << c.name;
        ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(f.screen) == c.notice; }))
            << c.name << " " << currentNoticeText(f.screen).toStdString();
        // The spaces at the ends are gone, but {customer} is sent as written: the screen does not
        // fill it in.
        EXPECT_EQ(f.backend.service.requestsTo("POST", u"/messages/marketing"_s).first().json().toObject(),
                  (QJsonObject {{u"channel"_s, u"sms"_s}, {u"text"_s, u"Diwali offer for {customer}"_s}}))
            << c.name;
        // One read from the fixture's load and one after sending.
        EXPECT_EQ(f.backend.service.requestsTo("GET", u"/messages"_s).size(), 2)
            << c.name << ": the log reloads";
        // The composer is not emptied after sending, even when all three messages went out, and it
        // keeps the spaces that were trimmed from the request.
        EXPECT_EQ(f.screen->messageField()->toPlainText(), u"  Diwali offer for {customer}  "_s) << c.name;
    }
}

} // namespace
} // namespace orvane
