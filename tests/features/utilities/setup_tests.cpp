/*
 * Drives the setup checklist screen against a fake backend and checks what it shows and where its
 * buttons lead. The fixture scripts the checklist answer, builds the screen with two navigation
 * callbacks that append to string lists, and waits until loading has succeeded, so a test body
 * starts from a loaded page. One test then swaps the answer and publishes a topic on the bus to
 * see the page reload, the other covers an empty list.
 */
#include "../team/team_backend.h"
#include "features/utilities/setup_screen.h"
#include "shared/rows_card.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

QJsonObject step(const QString &id, const QString &route, bool done)
{
    return {{u"id"_s, id},
            {u"title"_s, QString(u"Step "_s + id)},
            {u"hint"_s, u"Hint"_s},
            {u"route"_s, route},
            {u"done"_s, done}};
}

class Setup : public testing::Test
{
protected:
    // The answer is registered before the screen is built, so the first load finds it whenever it
    // starts. The callbacks write into the fixture, which outlives the screen held by the test
    // body.
    std::unique_ptr<SetupScreen> open(const QJsonArray &steps)
    {
        backend.service.on("GET", u"/utilities/setup"_s, FakeAnswer::json(QJsonObject {{u"steps"_s, steps}}));
        auto screen = std::make_unique<SetupScreen>(
            backend.utilities, backend.bus, [this](const QString &to) { gone << to; },
            [this](const QString &to) { pushed << to; }, &window);
        screen->show();
        test::waitOrStop([&] { return screen->holder().state().status == LoadStatus::success; },
                         "the screen to load");
        return screen;
    }

    test::TeamBackend backend;
    QWidget window;
    QStringList gone;
    QStringList pushed;
};

TEST_F(Setup, ShowsProgressAndFollowsFormsByPushAndPagesByReplacing)
{
    // Qt gives keyboard focus only inside the active window, so the hasFocus() wait below depends
    // on this.
    window.show();
    QApplication::setActiveWindow(&window);
    auto screen =
        open(QJsonArray {step(u"firm"_s, u"/company"_s, true), step(u"party"_s, u"/parties/new"_s, false),
                         step(u"bank"_s, u"/bank-accounts"_s, false)});
    EXPECT_EQ(screen->findChild<QLabel *>(u"subtitle"_s)->text(), u"1 of 3 steps done."_s);
    auto *bar = screen->findChild<QProgressBar *>(u"progress"_s);
    // The tolerance leaves the bar free to use whole percentages: 33 of 100 passes just as 1 of 3
    // does.
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), 1.0 / 3, 0.01);
    EXPECT_FALSE(screen->findChild<QWidget *>(u"step:firm"_s)->findChild<QPushButton *>(u"doIt"_s));
    // The page opens on the first open step's button, so Space follows it at once.
    auto *party = screen->findChild<QWidget *>(u"step:party"_s)->findChild<QPushButton *>(u"doIt"_s);
    ASSERT_TRUE(test::waitUntil([&] { return party->hasFocus(); }));
    QTest::keyClick(party, Qt::Key_Space);
    screen->findChild<QWidget *>(u"step:bank"_s)->findChild<QPushButton *>(u"doIt"_s)->click();
    EXPECT_EQ(pushed, QStringList {u"/parties/new"_s});
    EXPECT_EQ(gone, QStringList {u"/bank-accounts"_s});

    // Finishing a step elsewhere reloads the checklist.
    backend.service.on(
        "GET", u"/utilities/setup"_s,
        FakeAnswer::json(QJsonObject {
            {u"steps"_s,
             QJsonArray {step(u"firm"_s, u"/company"_s, true), step(u"party"_s, u"/parties/new"_s, true),
                         step(u"bank"_s, u"/bank-accounts"_s, true)}}}));
    // The new answer is already in place here, so the reload that this topic sets off reads three
    // finished steps.
    backend.bus.publish(DataTopic::parties);
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->findChild<QLabel *>(u"subtitle"_s)->text() == u"All done. Your business is set up."_s;
    }));
}

TEST_F(Setup, AnEmptyChecklistIsAllDone)
{
    auto screen = open(QJsonArray {});
    EXPECT_EQ(screen->findChild<QLabel *>(u"subtitle"_s)->text(), u"All done. Your business is set up."_s);
    EXPECT_TRUE(screen->findChild<RowsCard *>()->showsEmpty());
    EXPECT_EQ(screen->findChild<QProgressBar *>(u"progress"_s)->value(), 0);
}

} // namespace
} // namespace orvane
