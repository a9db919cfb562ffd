/*
 * Checks the home page from the bottom up: the plain functions that turn a summary into a daily
 * series, cards, columns and captions, then the holder that loads the summary, then the page and
 * its cards on screen. The holder asks the service for the month of a fixed date and reloads when
 * a topic is published on the bus; the page draws what the holder has and reports navigation
 * through callbacks that the tests record. The card tests need no service, but they draw with the
 * application-wide theme.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/dashboard_repository.h"
#include "features/auth/session_rig.h"
#include "features/dashboard/dashboard_cubit.h"
#include "features/dashboard/dashboard_layout.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/sales_card.h"
#include "features/dashboard/stat_card.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_theme.h"
#include "shared/state_switcher.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChartView>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane {
namespace {

using test::FakeAnswer;

// Sales fall on two days, 1000 on 4 April and 200 on 30 April, with a total of 1200; the other 28
// days are left out on purpose. The two parameters are the figures that tests vary to tell one
// answer from another.
QJsonObject summaryJson(double receivable, double parties = 1)
{
    return {{QStringLiteral("cashInHand"), 500},
            {QStringLiteral("bankBalance"), 25000},
            {QStringLiteral("receivable"), receivable},
            {QStringLiteral("receivableParties"), parties},
            {QStringLiteral("payable"), 0},
            {QStringLiteral("payableParties"), 0},
            {QStringLiteral("lowStockItems"), 0},
            {QStringLiteral("sales"),
             QJsonObject {{QStringLiteral("total"), 1200},
                          {QStringLiteral("from"), QStringLiteral("2026-04-01")},
                          {QStringLiteral("to"), QStringLiteral("2026-04-30")},
                          {QStringLiteral("daily"),
                           QJsonArray {QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-04-04")},
                                                    {QStringLiteral("amount"), 1000}},
                                       QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-04-30")},
                                                    {QStringLiteral("amount"), 200}}}}}}};
}

// ---- the page's rules ----

TEST(DashboardLayoutTest, AprilGivesThirtyDaysAndTheAxisTop)
{
    // The two daily entries become one amount per day of the period, with zero for days without
    // sales. The index is the day less one, so 4 April is amounts[3] and 30 April is amounts[29].
    const SalesSeries april = salesSeriesOf(DashboardSummary::fromJson(summaryJson(0)));
    ASSERT_EQ(april.days.size(), 30);
    EXPECT_EQ(april.amounts[3], 1000);
    EXPECT_EQ(april.amounts[29], 200);
    EXPECT_EQ(april.amounts[0], 0);
    // The highest day is 1000 and the top leaves a fifth above it: 1000 × 1.2 = 1200. The month's
    // total happens to be 1200 too, but the axis test further down, with another peak and the same
    // total, tells the two apart.
    EXPECT_DOUBLE_EQ(april.axisTop, 1200);

    DashboardSummary quiet = DashboardSummary::fromJson(summaryJson(0));
    quiet.daily.clear();
    // Without any sales the top is 100 and not zero, so the axis still has a height.
    EXPECT_EQ(salesSeriesOf(quiet).axisTop, 100);
}

TEST(DashboardLayoutTest, CardsByRoleAndStockAndColumnsByWidth)
{
    using C = DashboardCard;
    // Setting the first flag takes cash in hand away, clearing the second takes low stock away,
    // and the remaining cards keep their order.
    EXPECT_EQ(dashboardCards(false, true),
              (QList<C> {C::receivable, C::payable, C::cashInHand, C::lowStock}));
    EXPECT_EQ(dashboardCards(true, true), (QList<C> {C::receivable, C::payable, C::lowStock}));
    EXPECT_EQ(dashboardCards(true, false), (QList<C> {C::receivable, C::payable}));
    // One width from each range; the exact widths at which the column count changes are not fixed
    // here.
    EXPECT_EQ(dashboardColumns(1200), 4);
    EXPECT_EQ(dashboardColumns(900), 2);
    EXPECT_EQ(dashboardColumns(500), 1);
    // One party is singular and two are plural, while zero gives a full sentence instead of a
    // count.
    EXPECT_EQ(partiesSubtitle(true, 1), QStringLiteral("From 1 Party"));
    EXPECT_EQ(partiesSubtitle(false, 2), QStringLiteral("To 2 Parties"));
    EXPECT_EQ(partiesSubtitle(true, 0), QStringLiteral("You don't have any receivables as of now."));
}

// ---- the holder ----

class DashboardTest : public testing::Test
{
protected:
    // The stored session is in place before a test makes a holder or a page.
    DashboardTest() { rig.givenStoredSession(QStringLiteral("f1")); }
    std::shared_ptr<DashboardCubit> make()
    {
        // The date is passed in as a function, so the month asked for is April 2026 whatever day
        // the tests run.
        return std::make_shared<DashboardCubit>(repository, rig.bus, [] { return QDate(2026, 4, 15); });
    }

    test::SessionRig rig;
    // Initialised from the rig's client, so it has to stay declared after the rig.
    DashboardRepository repository {*rig.client};
};

TEST_F(DashboardTest, AsksForTheMonthAndReloadsOnChangesWithoutALoadingState)
{
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summaryJson(100)));
    auto cubit = make();
    QList<LoadStatus> seen;
    // Records the status at each change signal. A passing loading state would be missed by looking
    // only at the end result.
    QObject::connect(cubit.get(), &HolderBase::changed, [&] { seen.append(cubit->state().status); });
    test::runTask(cubit->load());
    // Both ends of the month are asked for, though the date given is the 15th.
    EXPECT_EQ(rig.service.requestsTo("GET", QStringLiteral("/dashboard"))[0].query,
              QStringLiteral("from=2026-04-01&to=2026-04-30"));
    EXPECT_EQ(seen, (QList<LoadStatus> {LoadStatus::loading, LoadStatus::success}));

    seen.clear();
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summaryJson(300)));
    rig.bus.publish(DataTopic::invoices);
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().summary->receivable == 300; }));
    // A single success and no loading before it: a reload from the bus swaps the figures in place,
    // so the page does not flicker.
    EXPECT_EQ(seen, QList<LoadStatus> {LoadStatus::success});

    // A failed reload keeps the figures.
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::error(500, QStringLiteral("Down")));
    // Loaded directly this time, so the test can wait for the task itself.
    test::runTask(cubit->load());
    // The status reports the failure while the summary stays at 300, so a reader of the state must
    // not take a failure to mean that there are no figures.
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().summary->receivable, 300);

    // Closed: the bus no longer reaches it.
    cubit->close();
    // Earlier loads are in the request log, so it is emptied to leave only what comes after
    // closing.
    rig.service.clearRequests();
    rig.bus.publish(DataTopic::payments);
    // Gives an unwanted reload the time to show up before the log is checked.
    ASSERT_TRUE(rig.service.settle());
    EXPECT_TRUE(rig.service.requestsTo("GET", QStringLiteral("/dashboard")).isEmpty());
}

TEST_F(DashboardTest, AnOlderAnswerNeverOverwritesANewerOne)
{
    // The first load gets 1 late and the second gets 2 at once, so the older answer comes in last.
    rig.service.onSequence("GET", QStringLiteral("/dashboard"),
                           {FakeAnswer::json(summaryJson(1)).after(300), FakeAnswer::json(summaryJson(2))});
    auto cubit = make();
    // Started and kept, not awaited, so that the second load can overtake it.
    auto first = cubit->load();
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().summary->receivable, 2);
    // Waits for the overtaken load to finish; only then does the check below show that its figure
    // was dropped.
    test::runTask(std::move(first));
    EXPECT_EQ(cubit->state().summary->receivable, 2);
}

// ---- the page ----

TEST_F(DashboardTest, PageShowsTheCardsForTheRoleAndLaysThemOutByWidth)
{
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summaryJson(100, 2)));
    auto session = std::make_shared<AuthBloc>(*rig.auth);
    QString went;
    // The callback stands in for navigation and notes the route asked for.
    DashboardScreen screen(make(), session, nullptr, [&went](const QString &to) { went = to; });
    screen.resize(1240, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cards().size() == 4; }));
    EXPECT_EQ(screen.cards()[0]->subtitle(), QStringLiteral("From 2 Parties"));
    // The card order is receivable, payable, cash in hand, low stock, so index 2 is cash in hand,
    // with the bank's 25,000 in its subtitle.
    EXPECT_EQ(screen.cards()[2]->subtitle(), QStringLiteral("Bank balance: ₹ 25,000.00"));
    EXPECT_EQ(screen.cards()[3]->value(), QStringLiteral("0"));
    EXPECT_EQ(screen.columns(), 4);
    EXPECT_EQ(screen.salesCard()->totalText(), QStringLiteral("₹ 1,200.00"));
    EXPECT_EQ(screen.salesCard()->points().size(), 30);
    const QStringList labels = screen.salesCard()->dateLabels();
    // Every third day is labelled: 1, 4, 7 and so on up to 28, which makes ten labels for thirty
    // days.
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels.mid(0, 3),
              (QStringList {QStringLiteral("1 Apr"), QStringLiteral("4 Apr"), QStringLiteral("7 Apr")}));
    // Draws the whole page into an image, which runs the paint code of the cards and the chart as
    // well.
    EXPECT_FALSE(screen.grab().isNull());

    // A visible widget handles its resize before the call returns, so the column count can be read
    // at once.
    screen.resize(940, 800);
    EXPECT_EQ(screen.columns(), 2);
    screen.resize(540, 800);
    EXPECT_EQ(screen.columns(), 1);

    QTest::mouseClick(screen.cards()[2], Qt::LeftButton);
    EXPECT_EQ(went, QStringLiteral("/cash-in-hand"));

    // Saving an invoice elsewhere reloads the open page without its loading view.
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summaryJson(900, 1)));
    rig.bus.publish(DataTopic::invoices);
    // The parties go from 2 to 1, so the new caption is the sign that the reload has reached the
    // open page.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.cards()[0]->subtitle() == QLatin1String("From 1 Party"); }));
    EXPECT_EQ(screen.switcher()->key(), QStringLiteral("content"));
}

// The sales axis reads a month of ₹11,488 in thousands ("K"), never as "T".
TEST_F(DashboardTest, SalesAxisCountsInThousandsLakhsAndCrores)
{
    QJsonObject summary = summaryJson(0);
    // Qt's JSON objects are values: this is a copy, so the changed sales have to be inserted back
    // into the summary.
    QJsonObject sales = summary.value(QStringLiteral("sales")).toObject();
    sales.insert(QStringLiteral("daily"),
                 QJsonArray {QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-04-04")},
                                          {QStringLiteral("amount"), 9573.33}}});
    summary.insert(QStringLiteral("sales"), sales);
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summary));
    auto session = std::make_shared<AuthBloc>(*rig.auth);
    DashboardScreen screen(make(), session, nullptr, [](const QString &) {});
    screen.resize(1240, 800);
    screen.show();
    // The sales card may not exist until the content is in, hence the null check before its points
    // are read.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.salesCard() && screen.salesCard()->points().size() == 30; }));
    auto *view = screen.salesCard()->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    const QList<QAbstractAxis *> axes = view->chart()->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
    // The labels follow from the peak: 9573.33 × 1.2 is about 11,488, and its quarters are 2,872,
    // 5,744 and 8,616, which round to 2.9K, 5.7K and 8.6K.
    ASSERT_NE(axis, nullptr);
    // The top, 11,488, is not labelled.
    EXPECT_EQ(axis->categoriesLabels(),
              (QStringList {QStringLiteral("0"), QStringLiteral("2.9K"), QStringLiteral("5.7K"),
                            QStringLiteral("8.6K")}));
}

// The new-record key on the home page starts a new sale, as the keyboard guide teaches ("Start a new
// invoice"), and as the app bar's "Add Sale" does: the sale opens over the page, which is kept to go back to.
TEST_F(DashboardTest, TheNewRecordKeyStartsASale)
{
    rig.service.on("GET", QStringLiteral("/dashboard"), FakeAnswer::json(summaryJson(100)));
    auto session = std::make_shared<AuthBloc>(*rig.auth);
    // Two separate records: one for going to a route, one for opening a route over the page. The
    // key must use the second and leave the first empty.
    QStringList went;
    QStringList pushed;
    DashboardScreen screen(make(), session, nullptr, [&went](const QString &to) { went << to; });
    screen.setPush([&pushed](const QString &to) { pushed << to; });
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    screen.resize(1240, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_TRUE(test::waitUntil([&] { return screen.cards().size() == 4; }));
    // Puts the focus inside the page, so the key starts from a card as it would for someone using
    // the keyboard.
    screen.cards().first()->setFocus(Qt::TabFocusReason);
    // keyClick needs a widget to send to, so the page itself takes the key if nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_N,
                    Qt::ControlModifier);
    QApplication::processEvents();
    // Removed before the checks, so the shortcuts do not outlive the part that needs them even if
    // a check fails.
    shortcuts.uninstall();
    EXPECT_EQ(pushed, QStringList {QStringLiteral("/sale-invoices/new")});
    EXPECT_TRUE(went.isEmpty());
}

// The disc behind a card's icon, in the theme: a 12 % wash of the tone's colour, the accent's following a
// new accent.
TEST(StatCardTest, EachToneDrawsItsIconOnAWashOfItsColour)
{
    // The accent has to be applied before the theme is built, so that the theme is made with the
    // new colour.
    const auto put = [](const QColor &accent) {
        AppColors::applyAccent(accent);
        applyTheme(*qApp, buildTheme(false));
    };
    put(AppColors::defaultAccent());
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    // Holds functions and not colours, so each expected colour is read when it is compared and
    // follows a change of accent.
    const std::pair<StatCard::Tone, QColor (*)()> tones[] = {{StatCard::Tone::accent, &AppColors::primary},
                                                             {StatCard::Tone::success, &AppColors::success},
                                                             {StatCard::Tone::error, &AppColors::error},
                                                             {StatCard::Tone::pending, &AppColors::pending}};
    QList<StatCard *> cards;
    for (const auto &[tone, colour] : tones) {
        cards << new StatCard(QStringLiteral("Total"), QStringLiteral("1,000.00"), QString(),
                              QStringLiteral("inventory_2"), tone, {}, &window);
        row->addWidget(cards.last());
    }
    window.resize(1100, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // White under the colour at 12 %, give or take the painter's rounding.
    const auto washed = [](QColor colour) {
        // Lets Qt's own painter do the blending on a single pixel, so the expected colour goes
        // through the same kind of arithmetic as the card's.
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(Qt::white);
        colour.setAlphaF(0.12f);
        // The painter is a temporary that ends with this statement, so the pixel is finished
        // before it is read.
        QPainter(&pixel).fillRect(0, 0, 1, 1, colour);
        return pixel.pixelColor(0, 0);
    };
    // Allows a difference of one step in each of red, green and blue.
    const auto alike = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
            && std::abs(a.blue() - b.blue()) <= 1;
    };
    // Inside the disc, above the icon.
    const auto disc = [](StatCard *card) {
        // Relies on the icon's label being the last one found in the card; a label added after it
        // would move the sample point.
        const QList<QLabel *> labels = card->findChildren<QLabel *>();
        const QLabel *badge = labels.last();
        return card->grab().toImage().pixelColor(badge->geometry().topLeft() + QPoint(22, 5));
    };
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_TRUE(alike(disc(cards[i]), washed(tones[i].second()))) << "tone " << i;

    // The cards are not rebuilt, so this checks that existing ones take up the new accent. At 12 %
    // over white, 0F766E comes to about red 226, green 239, blue 238.
    put(QColor(0x0F, 0x76, 0x6E));
    EXPECT_TRUE(alike(disc(cards[0]), washed(QColor(0x0F, 0x76, 0x6E))))
        << "the accent's disc in the new accent";
    // The success tone does not depend on the accent and must stay as it was.
    EXPECT_TRUE(alike(disc(cards[1]), washed(AppColors::success())));
    // Accent and style sheet belong to the whole application, so both are put back for the tests
    // that follow.
    put(AppColors::defaultAccent());
    qApp->setStyleSheet(QString());
}

// A card too narrow for its subtitle on one line breaks it between words, never between the rupee sign
// and its figure.
TEST(StatCardTest, ASubtitleWrapsWithTheRupeeSignBesideItsFigure)
{
    const QString subtitle = QStringLiteral("Bank balance: ₹ 1,62,000.00");
    StatCard card(QStringLiteral("Cash In Hand"), QStringLiteral("₹ 2,525.00"), subtitle,
                  QStringLiteral("account_balance_wallet"), StatCard::Tone::accent, {});
    EXPECT_EQ(card.subtitle(), subtitle);
    QLabel *label = nullptr;
    // The subtitle is recognised as the label that wraps its words.
    for (auto *l : card.findChildren<QLabel *>()) {
        if (l->wordWrap())
            label = l;
    }
    ASSERT_NE(label, nullptr);
    // Wide enough for "Bank balance: ₹", too narrow for the whole subtitle: the width that broke it.
    const QFontMetrics metrics(label->font());
    // Four pixels more than the text up to the rupee sign, so the sign would fit on the first line
    // and only the figure would not.
    const int width = metrics.horizontalAdvance(QStringLiteral("Bank balance: ₹")) + 4;
    // Makes sure the width does force a break; otherwise the test would prove nothing.
    ASSERT_LT(width, metrics.horizontalAdvance(subtitle));
    // Breaks the label's own text in its own font, so whatever the card does to keep sign and
    // figure together is part of what is tested.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // Each line needs its width before the next is created, because the width decides where the
    // following line starts. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line keeps the space it was broken at. Without trimming, a line ending in the sign and
        // a space would pass the check below.
        lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    ASSERT_GT(lines.size(), 1);
    for (const QString &line : lines)
        EXPECT_FALSE(line.endsWith(QStringLiteral("₹"))) << lines.join(u'|').toStdString();
}

} // namespace
} // namespace orvane
