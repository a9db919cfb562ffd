/*
 * Covers payment and service reminders, from the pure functions that word them to the screens that
 * list them. The first tests compare texts, export cells and WhatsApp numbers directly. The screen
 * tests register JSON answers on a TeamBackend, open a real screen with fake link and clipboard
 * objects, wait for the rows to load, and then find widgets by object name. Those object names and
 * the order of the dependency fields are therefore relied on here, and expected texts must match
 * to the character.
 */
#include "../team/team_backend.h"

#include "features/reminders/message_actions.h"
#include "features/reminders/payment_reminders_screen.h"
#include "features/reminders/reminder_texts.h"
#include "features/reminders/service_reminders_screen.h"
#include "platform/whatsapp_link.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "support/fake_links.h"
#include "support/run_task.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The name, the oldest due date and the 12 days are fixed, so callers vary just the amounts, the
// invoice count and the phone. A missing phone and an empty one are different inputs and both are
// used.
PaymentReminder reminder(double balance, double overdue, qint64 invoices, std::optional<QString> phone)
{
    PaymentReminder r;
    r.partyId = u"p1"_s;
    r.name = u"Sharma Stores"_s;
    r.phone = std::move(phone);
    r.balance = balance;
    r.overdueAmount = overdue;
    r.invoices = invoices;
    r.oldestDue = u"2025-03-05"_s;
    r.daysOverdue = 12;
    return r;
}

// --- texts ---

TEST(ReminderTexts, PaymentSubtitleNamesTheDaysOnlyWithoutDueDates)
{
    // With the first flag set, the 7 days are passed in but left out of the sentence. Without it,
    // the same number appears as the limit for unpaid invoices.
    EXPECT_EQ(paymentRemindersSubtitle(true, 7, 1500),
              u"Customers with sale invoices past their due date. Overdue in all: ₹ 1,500.00."_s);
    EXPECT_EQ(
        paymentRemindersSubtitle(false, 7, 0),
        u"Customers with sale invoices past their due date (unpaid for more than 7 days). Overdue in all: ₹ 0.00."_s);
}

TEST(ReminderTexts, PaymentRowsCountInvoicesAndShowTheOwedLineOnlyWhenMoreIsOwed)
{
    // An empty phone adds no part and no trailing separator, and a count of one takes the
    // singular.
    EXPECT_EQ(paymentRowSubtitle(reminder(500, 500, 1, u""_s)),
              u"1 invoice · due since 05/03/2025 · 12 days overdue"_s);
    EXPECT_EQ(paymentRowSubtitle(reminder(900, 500, 2, u"98110 00000"_s)),
              u"2 invoices · due since 05/03/2025 · 12 days overdue · 98110 00000"_s);
    // When the balance equals the overdue amount the second line would repeat the first, so none
    // is returned. A balance of 900 against 500 overdue gives one.
    EXPECT_FALSE(owedLine(reminder(500, 500, 1, std::nullopt)));
    EXPECT_EQ(owedLine(reminder(900, 500, 1, std::nullopt)), u"of ₹ 900.00 owed"_s);
}

TEST(ReminderTexts, MessagesNameTheFirmEvenWhenItIsEmpty)
{
    // The message asks for the 500 that is overdue, not for the whole balance of 900.
    EXPECT_EQ(paymentMessage(reminder(900, 500, 1, std::nullopt), u"Demo Traders"_s),
              u"Dear Sharma Stores, this is a gentle reminder that ₹ 500.00 is overdue for payment to Demo "
              u"Traders. "
              u"Kindly pay at the earliest. Thank you."_s);
    ServiceReminder s;
    s.itemName = u"AC Service"_s;
    s.partyName = u"Anita"_s;
    s.dueDate = u"2025-04-01"_s;
    s.soldOn = u"2025-01-01"_s;
    s.invoiceNumber = u"INV-7"_s;
    // The firm name is inserted as it is, so a null one leaves two spaces between "contact" and
    // "to".
    EXPECT_EQ(
        serviceMessage(s, QString()),
        u"Dear Anita, your AC Service is due on 01/04/2025. Please contact  to schedule it. Thank you."_s);
    EXPECT_EQ(serviceTitle(s), u"AC Service  ·  Anita"_s);
    EXPECT_EQ(serviceSubtitle(s), u"Sold on 01/01/2025 (invoice INV-7)"_s);
}

TEST(ReminderTexts, DaysLeftReadsOverdueTodayOrAhead)
{
    EXPECT_EQ(daysLeftText(-3), u"3 days overdue"_s);
    EXPECT_TRUE(daysLeftUrgent(-3));
    // The day itself already counts as urgent, so the boundary lies between 0 and 1.
    EXPECT_EQ(daysLeftText(0), u"due today"_s);
    EXPECT_TRUE(daysLeftUrgent(0));
    EXPECT_EQ(daysLeftText(12), u"in 12 days"_s);
    EXPECT_FALSE(daysLeftUrgent(12));
}

TEST(ReminderTexts, ExportRowsFollowTheColumns)
{
    const TableExport payments = paymentExport({reminder(900, 500, 2, std::nullopt)});
    EXPECT_EQ(payments.headers,
              (QStringList {u"Customer"_s, u"Phone"_s, u"Invoices"_s, u"Due since"_s, u"Days overdue"_s,
                            u"Overdue"_s, u"Balance"_s}));
    ASSERT_EQ(payments.rows.size(), 1);
    // Cells are read by position and must follow the headers above: 1 is the phone, 3 the due date
    // and 6 the balance. Dates are exported in the form shown on screen, not as stored.
    EXPECT_EQ(payments.rows.first().at(3).toString(), u"05/03/2025"_s);
    // A missing phone must be an invalid QVariant, which stays distinct from an empty text.
    EXPECT_FALSE(payments.rows.first().at(1).isValid());
    // The two amounts differ, so 900 here also shows that Balance and Overdue have not been
    // swapped.
    EXPECT_DOUBLE_EQ(payments.rows.first().at(6).toDouble(), 900);
}

struct NumberCase
{
    // Becomes part of the test name, so it has to be unique and made of letters and digits.
    const char *name;
    // Holds nullopt for a party without a phone and an empty text for a blank one; both must give
    // no number.
    std::optional<QString> phone;
    std::optional<QString> expected;
};

class WhatsappNumbers : public ::testing::TestWithParam<NumberCase>
{ };

TEST_P(WhatsappNumbers, NormalisesIndianMobiles)
{
    EXPECT_EQ(whatsappNumber(GetParam().phone), GetParam().expected);
}

// Spaces, dashes and the plus sign are ignored. Ten digits get 91 in front, and twelve that start
// with 91 stay as they are. Other lengths or prefixes give no number instead of a guess, so
// 09811012345 with its leading zero is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhatsappNumbers,
    ::testing::Values(NumberCase {"TenDigitsWithSpaces", u"98110 12345"_s, u"919811012345"_s},
                      NumberCase {"PlusNinetyOneAndDash", u"+91 98110-12345"_s, u"919811012345"_s},
                      NumberCase {"TwelveStartingNinetyOne", u"919811012345"_s, u"919811012345"_s},
                      NumberCase {"LeadingZero", u"09811012345"_s, std::nullopt},
                      NumberCase {"TwelveOtherwise", u"449811012345"_s, std::nullopt},
                      NumberCase {"Empty", u""_s, std::nullopt},
                      NumberCase {"Missing", std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the pages ---

TEST(MessageActions, AnEmptyPhoneReportsTheMissingNumberAndCopyFillsTheClipboard)
{
    QWidget page;
    page.show();
    FakeUrlOpener links;
    FakeClipboard clipboard;
    const QList<QWidget *> buttons = messageActions(&page, links, clipboard, u""_s, u"Hello"_s);
    ASSERT_EQ(buttons.size(), 2);
    // Puts the buttons under the page, which then owns and deletes them.
    for (QWidget *b : buttons)
        b->setParent(&page);
    // The order is part of the check: the clicks below use index 0 for WhatsApp and 1 for copying.
    for (const auto &[index, label] :
         {std::pair {0, u"Remind on WhatsApp"_s}, std::pair {1, u"Copy message"_s}}) {
        auto *button = static_cast<QToolButton *>(buttons[index]);
        EXPECT_EQ(button->text(), label) << "a labelled button, not a bare icon";
        EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    static_cast<QToolButton *>(buttons[0])->click();
    // With no usable number the link opener must not be called, and the notice points to the other
    // button instead.
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_EQ(currentNoticeText(&page),
              u"This party has no valid mobile number. Use \"Copy message\" instead."_s);
    static_cast<QToolButton *>(buttons[1])->click();
    EXPECT_EQ(clipboard.text(), u"Hello"_s);
    EXPECT_EQ(currentNoticeText(&page), u"Message copied"_s);
    // The opener now reports failure but still records the address, so one call checks both the
    // link that was tried and the notice that follows. The typed number reaches the link in its
    // normalised form.
    links.accepts = false;
    openWhatsApp(&page, links, u"98110 12345"_s, u"Hi & bye"_s);
    EXPECT_EQ(links.opened, QList<QUrl> {whatsappChatUrl(u"919811012345"_s, u"Hi & bye"_s)});
    EXPECT_EQ(currentNoticeText(&page), u"Could not open WhatsApp."_s);
}

TEST(ServiceReminders, TwoQuickPressesOnMarkAsDonePostOnce)
{
    TeamBackend backend;
    QJsonObject row {{u"id"_s, u"inv1-0"_s},          {u"itemName"_s, u"AC Service"_s},
                     {u"invoiceId"_s, u"inv1"_s},     {u"invoiceNumber"_s, u"INV-1"_s},
                     {u"soldOn"_s, u"2025-01-01"_s},  {u"partyName"_s, u"Anita"_s},
                     {u"dueDate"_s, u"2025-04-01"_s}, {u"daysLeft"_s, -3}};
    // The first load returns the row and the load after it returns an empty list, as the service
    // would once the job is done.
    backend.service.onSequence("GET", u"/reminders/services"_s,
                               {FakeAnswer::json(QJsonArray {row}), FakeAnswer::json(QJsonArray {})});
    // The delay keeps the first request open while the second press arrives, which is the moment
    // the test is about.
    backend.service.on("POST", u"/reminders/services/inv1-0/done"_s,
                       FakeAnswer::json(QJsonObject {}).after(100));
    QStringList pushed;
    FakeUrlOpener links;
    FakeClipboard clipboard;
    ServiceRemindersScreen screen(
        {{backend.utilities, backend.bus, backend.dialogs, nullptr, links, clipboard}, [&](const QString &l) {
             pushed << l;
         }});
    screen.resize(900, 600);
    screen.show();
    // Loading is asynchronous, so the button exists only after the answer has been turned into a
    // row.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<QPushButton *>(u"markDone"_s) != nullptr; }));
    auto *done = screen.findChild<QPushButton *>(u"markDone"_s);
    EXPECT_EQ(screen.findChild<QLabel *>(u"daysLeft"_s)->text(), u"3 days overdue"_s);
    done->click();
    // The second press calls the method directly, so a disabled button cannot absorb it and the
    // screen's own check against a repeat has to hold.
    screen.markDone(u"inv1-0"_s);
    // An empty list means that the post and the reload after it have both finished, so the request
    // count below is final.
    ASSERT_TRUE(waitUntil([&] { return screen.holder().state().items.isEmpty(); }));
    // Qt may delete a removed row's widgets later, so the test asks whether a button is still
    // visible, not whether it exists.
    for (auto *button : screen.findChildren<QPushButton *>(u"markDone"_s))
        EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(backend.service.requestsTo("POST", u"/reminders/services/inv1-0/done"_s).size(), 1);
    // Marking a row as done must not navigate anywhere.
    EXPECT_TRUE(pushed.isEmpty());
}

TEST(PaymentReminders, RowsShowTheAmountsAndRecordPaymentOpensForTheParty)
{
    TeamBackend backend;
    QJsonObject row {{u"partyId"_s, u"p1"_s}, {u"name"_s, u"Sharma Stores"_s},
                     {u"balance"_s, 900},     {u"overdueAmount"_s, 500},
                     {u"invoices"_s, 2},      {u"oldestDue"_s, u"2025-03-05"_s},
                     {u"daysOverdue"_s, 12}};
    backend.service.on("GET", u"/reminders/payments"_s, FakeAnswer::json(QJsonArray {row}));
    QStringList recorded;
    FakeUrlOpener links;
    FakeClipboard clipboard;
    // The last field is the callback behind the record payment button. It gets the party's id,
    // which is what the test collects.
    PaymentRemindersScreen screen(
        {{backend.utilities, backend.bus, backend.dialogs, nullptr, links, clipboard},
         nullptr,
         {},
         [&](QWidget *, const QString &partyId) {
             recorded << partyId;
         }});
    screen.resize(900, 600);
    screen.show();
    // This label is expected because 900 is owed and 500 overdue; with equal amounts the wait
    // would run out.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<QLabel *>(u"owed"_s) != nullptr; }));
    EXPECT_FALSE(screen.showsSwitchedOff());
    // The total adds up overdue amounts, so it reads 500 and not the balance of 900.
    EXPECT_EQ(screen.subtitle(),
              u"Customers with sale invoices past their due date (unpaid for more than 7 days). "
              u"Overdue in all: ₹ 500.00."_s);
    EXPECT_EQ(screen.findChild<QLabel *>(u"overdue"_s)->text(), u"₹ 500.00"_s);
    EXPECT_EQ(screen.findChild<QLabel *>(u"owed"_s)->text(), u"of ₹ 900.00 owed"_s);
    screen.findChild<QPushButton *>(u"recordPayment"_s)->click();
    EXPECT_EQ(recorded, QStringList {u"p1"_s});
}

// A customer whose due is what he owed when the books began has no overdue invoice: the row names the
// opening balance, and a balance due since today is not "0 days overdue".
TEST(PaymentReminders, AnOpeningBalanceRowSaysSoInPlaceOfCountingInvoices)
{
    TeamBackend backend;
    // Party id and name are the same text, so a row can be found by the word that describes its
    // case.
    const auto row = [](const char *id, qint64 invoices, const char *since, qint64 days) {
        return QJsonObject {{u"partyId"_s, QString::fromLatin1(id)},
                            {u"name"_s, QString::fromLatin1(id)},
                            {u"balance"_s, 700},
                            {u"overdueAmount"_s, 700},
                            {u"invoices"_s, invoices},
                            {u"oldestDue"_s, QString::fromLatin1(since)},
                            {u"daysOverdue"_s, days}};
    };
    // The days come from the answer and are not worked out from the clock, so the expected texts
    // hold on whatever date the test runs.
    backend.service.on(
        "GET", u"/reminders/payments"_s,
        FakeAnswer::json(QJsonArray {row("today", 0, "2026-12-18", 0), row("older", 0, "2026-04-01", 261),
                                     row("billed", 1, "2026-12-01", 17)}));
    FakeUrlOpener links;
    FakeClipboard clipboard;
    PaymentRemindersScreen screen(
        {{backend.utilities, backend.bus, backend.dialogs, nullptr, links, clipboard}, nullptr, {}, {}});
    screen.resize(900, 600);
    screen.show();
    // Waits for the third row as well, since the checks below look at each of them.
    ASSERT_TRUE(waitUntil([&] { return screen.findChildren<QLabel *>(u"overdue"_s).size() == 3; }));
    const auto subtitleOf = [&](const QString &partyId) {
        auto *entry = screen.findChild<QWidget *>(u"reminder:"_s + partyId);
        // Returning an empty text makes a missing row fail as a readable mismatch instead of a
        // null dereference.
        if (!entry)
            return QString();
        for (QLabel *label : entry->findChildren<QLabel *>()) {
            // The subtitle is recognised by its wording, as it is picked out from the other labels
            // of the same row.
            if (label->text().contains(u"due since"_s))
                return label->text();
        }
        return QString();
    };
    // No invoices means the opening balance is named, and 0 days drops the overdue part
    // completely.
    EXPECT_EQ(subtitleOf(u"today"_s), u"Opening balance · due since 18/12/2026"_s);
    EXPECT_EQ(subtitleOf(u"older"_s), u"Opening balance · due since 01/04/2026 · 261 days overdue"_s);
    EXPECT_EQ(subtitleOf(u"billed"_s), u"1 invoice · due since 01/12/2026 · 17 days overdue"_s);
}

TEST(PaymentReminders, SendFromTheAppShowsOnlyWithASenderAndHandsItTheRowAndMessage)
{
    TeamBackend backend;
    QJsonObject row {{u"partyId"_s, u"p1"_s},           {u"name"_s, u"Sharma Stores"_s},
                     {u"phone"_s, u"98110 12345"_s},    {u"balance"_s, 900},
                     {u"overdueAmount"_s, 500},         {u"invoices"_s, 2},
                     {u"oldestDue"_s, u"2025-03-05"_s}, {u"daysOverdue"_s, 12}};
    backend.service.on("GET", u"/reminders/payments"_s, FakeAnswer::json(QJsonArray {row}));
    // Both rounds use the same registered answer but build their own screen, because the sender is
    // handed over when the screen is created.
    for (const bool withSender : {false, true}) {
        SCOPED_TRACE(withSender ? "with a sender" : "without a sender");
        QList<PaymentReminder> sent;
        QStringList messages;
        FakeUrlOpener links;
        FakeClipboard clipboard;
        PaymentRemindersScreen::Deps deps {
            {backend.utilities, backend.bus, backend.dialogs, nullptr, links, clipboard}, nullptr, {}, {}};
        // Setting this callback is the single difference between the rounds, so the button's
        // presence must follow from it.
        if (withSender) {
            deps.sendReminder = [&](QWidget *, const PaymentReminder &reminder, const QString &message) {
                sent << reminder;
                messages << message;
            };
        }
        // Declared after the lists and fakes it refers to, so it is destroyed before them and its
        // callbacks cannot outlive what they capture.
        PaymentRemindersScreen screen(std::move(deps));
        screen.resize(1100, 600);
        screen.show();
        // The row has to be there before the button is looked for; otherwise its absence in the
        // first round would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return screen.findChild<QLabel *>(u"overdue"_s) != nullptr; }));
        auto *send = screen.findChild<QPushButton *>(u"sendReminder"_s);
        if (!withSender) {
            EXPECT_EQ(send, nullptr);
            continue;
        }
        ASSERT_NE(send, nullptr);
        // The accessible name includes the customer, which tells apart buttons that look the same
        // in every row.
        EXPECT_EQ(send->accessibleName(), u"Send reminder from the app to Sharma Stores"_s);
        send->click();
        // Asserted first because the lines below index both lists.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].partyId, u"p1"_s);
        EXPECT_DOUBLE_EQ(sent[0].overdueAmount, 500);
        EXPECT_EQ(sent[0].phone, std::optional<QString>(u"98110 12345"_s));
        // The sender receives the finished wording, and the amount in it is again the overdue 500.
        EXPECT_TRUE(messages[0].startsWith(u"Dear Sharma Stores, this is a gentle reminder that ₹ 500.00"_s))
            << messages[0].toStdString();
    }
}

// A firm that imported tens of thousands of parties with opening balances: the page makes rows only for the
// page it shows, so it opens and answers keys, and every customer stays reachable through search.
TEST(PaymentReminders, TwentyThousandRowsOpenWithOnlyTheShownPageBuilt)
{
    TeamBackend backend;
    constexpr int count = 20000;
    QJsonArray rows;
    // Names are padded to five digits, so "Party 19999" matches a single customer and shorter
    // numbers have the same form, as in "Party 00007".
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject {{u"partyId"_s, u"p%1"_s.arg(i)},
                                 {u"name"_s, u"Party %1"_s.arg(i, 5, 10, QLatin1Char('0'))},
                                 {u"balance"_s, 2},
                                 {u"overdueAmount"_s, 2},
                                 {u"invoices"_s, 0},
                                 {u"oldestDue"_s, u"2026-04-01"_s},
                                 {u"daysOverdue"_s, 261}});
    backend.service.on("GET", u"/reminders/payments"_s, FakeAnswer::json(rows));
    FakeUrlOpener links;
    FakeClipboard clipboard;
    PaymentRemindersScreen screen(
        {{backend.utilities, backend.bus, backend.dialogs, nullptr, links, clipboard}, nullptr, {}, {}});
    screen.resize(1100, 600);
    screen.show();
    // Counts the row widgets that exist now, whether visible or not. The comparison adds 1 for a
    // matching object name and 0 otherwise.
    const auto made = [&] {
        int n = 0;
        for (QWidget *w : screen.findChildren<QWidget *>())
            n += w->objectName().startsWith(u"reminder:"_s);
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return made() > 0; }, 300000));
    // The total covers the full list, 20,000 times 2, although few of its rows have widgets.
    EXPECT_EQ(screen.subtitle(),
              u"Customers with sale invoices past their due date (unpaid for more than 7 "
              u"days). Overdue in all: ₹ 40,000.00."_s);
    // The limit sits far below 20,000, so building the whole list at the start would fail here.
    EXPECT_LE(made(), 100);

    auto *card = screen.findChild<RowsCard *>();
    ASSERT_NE(card, nullptr);
    QLineEdit *search = card->searchBox();
    // Real key events go to the focused box, so the filter runs as it does for a user typing
    // letter by letter.
    search->setFocus();
    QTest::keyClicks(search, u"Party 19999"_s);
    // This is the last party in the list, well past the first page, so its row can appear only if
    // the search covers customers that have no widget yet.
    ASSERT_TRUE(waitUntil([&] { return screen.findChild<QWidget *>(u"reminder:p19999"_s) != nullptr; }));
    // Being created is not enough: the row must also be shown.
    EXPECT_TRUE(screen.findChild<QWidget *>(u"reminder:p19999"_s)->isVisible());
    // Each keystroke shows one page of matches; those rows are made, the others still wait.
    EXPECT_LE(made(), 500);
}

} // namespace
} // namespace orvane::test
