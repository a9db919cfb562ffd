/*
 * Checks the data verification page from the server's answer to the text, buttons and keyboard
 * focus the user gets. A table of cases runs load, optional "Fix" and result through a fresh
 * backend and screen each time; a second test covers the limit on listed issues and the "Check
 * Again" button. Both wait on the screen's load status before looking at widgets, because the
 * answers arrive through the event loop.
 */
#include "../team/team_backend.h"
#include "features/utilities/verify_data_screen.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

// The issues are labelled from INV-1 upwards, so a test can tell which one comes first. A count of
// 0 leaves the list empty, which is how a check without problems looks.
QJsonObject check(const QString &id, bool fixable, int issues)
{
    QJsonArray list;
    for (int i = 1; i <= issues; ++i)
        list.append(QJsonObject {{u"label"_s, u"INV-%1"_s.arg(i)}, {u"detail"_s, u"Total is off"_s}});
    return {
        {u"id"_s, id}, {u"title"_s, QString(u"Check "_s + id)}, {u"fixable"_s, fixable}, {u"issues"_s, list}};
}

// Used for both the GET and the fix POST, which answer in the same shape.
FakeAnswer checks(QJsonArray list)
{
    return FakeAnswer::json(QJsonObject {{u"checks"_s, list}});
}

// One table of server answers: what the page shows, and what "Fix" leads to.
struct Case
{
    const char *name;
    QJsonArray first;
    bool fixOffered;
    QString subtitleStart;
    std::optional<FakeAnswer> fixAnswer; // none: Fix is not pressed
    QString notice; // after the fix; empty: the failure view
};

TEST(VerifyPage, ShowsEachCheckAndFixesWhatItCan)
{
    const QString clean = u"Everything adds up"_s;
    const QString off = u"Some figures do not add up."_s;
    // "Fix" is expected only where one check is both fixable and has issues: a fixable check with
    // 0 issues does not offer it, nor does an unfixable one with 2. In fixLeavesAProblem the fix
    // answer still holds one unfixable issue, so the notice claims only a partial success.
    const Case cases[] = {
        {"allClean", QJsonArray {check(u"stock"_s, true, 0)}, false, clean, std::nullopt, {}},
        {"noChecksAtAll", QJsonArray {}, false, clean, std::nullopt, {}},
        {"onlyUnfixable", QJsonArray {check(u"received"_s, false, 2)}, false, off, std::nullopt, {}},
        {"fixLeavesAProblem", QJsonArray {check(u"stock"_s, true, 3), check(u"received"_s, false, 1)}, true,
         off, checks(QJsonArray {check(u"stock"_s, true, 0), check(u"received"_s, false, 1)}),
         u"Fixed what could be fixed automatically."_s},
        {"fixAnswersClean", QJsonArray {check(u"stock"_s, true, 3)}, true, off,
         checks(QJsonArray {check(u"stock"_s, true, 0)}), u"Fixed. Everything adds up now."_s},
        {"fixFails", QJsonArray {check(u"stock"_s, true, 3)}, true, off,
         FakeAnswer::error(500, u"Could not recalculate"_s), QString()},
    };
    // Backend, window and screen are new for each case, so recorded requests and scripted answers
    // cannot leak into the next one.
    for (const Case &c : cases) {
        test::TeamBackend backend;
        backend.service.on("GET", u"/utilities/verify"_s, checks(c.first));
        if (c.fixAnswer)
            backend.service.on("POST", u"/utilities/verify/fix"_s, *c.fixAnswer);
        QWidget window;
        // Declared after the window so that it is destroyed first. A stack object still listed as
        // the window's child would otherwise be deleted a second time by the window.
        VerifyDataScreen screen(std::make_shared<VerifyCubit>(backend.utilities), &window);
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == LoadStatus::success; }))
            << c.name;
        EXPECT_TRUE(screen.findChild<QLabel *>(u"subtitle"_s)->text().startsWith(c.subtitleStart)) << c.name;
        auto *fix = screen.findChild<QPushButton *>(u"fix"_s);
        // isVisibleTo() asks whether the button would show if the screen did, so the result does
        // not hang on the state of the window itself.
        EXPECT_EQ(fix->isVisibleTo(&screen), c.fixOffered) << c.name;
        // Checks without issues get a frame too: allClean expects 1, noChecksAtAll expects 0.
        EXPECT_EQ(screen.findChildren<QFrame *>(QRegularExpression(u"^check:"_s)).size(), c.first.size())
            << c.name;
        if (!c.fixAnswer)
            continue;
        QApplication::setActiveWindow(&window);
        fix->setFocus();
        QTest::keyClick(fix, Qt::Key_Space);
        // Only fixFails gets here with an empty notice, as the cases without a fix answer have
        // already moved on.
        if (c.notice.isEmpty()) {
            ASSERT_TRUE(test::waitUntil([&] {
                return screen.holder().state().status == LoadStatus::failure;
            })) << c.name;
            EXPECT_TRUE(screen.holder().state().checks.isEmpty()) << c.name;
            continue;
        }
        // The notice marks the end of the fix, so the request and focus checks below must come
        // after this wait.
        ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(&screen).isEmpty(); })) << c.name;
        EXPECT_EQ(currentNoticeText(&screen), c.notice) << c.name;
        // The fix request being the last one shows that the page uses its answer and does not load
        // the checks again.
        EXPECT_EQ(backend.service.requests().last().path, u"/utilities/verify/fix"_s) << c.name;
        // "Fix" is gone once nothing more can be fixed: the keyboard is on "Check Again", not lost.
        EXPECT_EQ(window.focusWidget(), screen.findChild<QPushButton *>(u"checkAgain"_s)) << c.name;
    }
}

TEST(VerifyPage, ListsTwentyIssuesAndCountsTheRest)
{
    test::TeamBackend backend;
    // The two counts sit on either side of the limit: 20 issues are listed in full with no "more"
    // line, while 23 give 20 lines and a remainder of 3.
    backend.service.on("GET", u"/utilities/verify"_s,
                       checks(QJsonArray {check(u"twenty"_s, false, 20), check(u"more"_s, false, 23)}));
    QWidget window;
    VerifyDataScreen screen(std::make_shared<VerifyCubit>(backend.utilities), &window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == LoadStatus::success; }));
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(
        test::waitUntil([&] { return screen.findChild<QPushButton *>(u"checkAgain"_s)->hasFocus(); }));
    auto *twenty = screen.findChild<QFrame *>(u"check:twenty"_s);
    EXPECT_EQ(twenty->findChildren<QLabel *>(u"issue"_s).size(), 20);
    EXPECT_FALSE(twenty->findChild<QLabel *>(u"more"_s));
    EXPECT_EQ(twenty->findChild<QLabel *>(u"kind"_s)->text(), u"Needs a look"_s);
    auto *more = screen.findChild<QFrame *>(u"check:more"_s);
    EXPECT_EQ(more->findChildren<QLabel *>(u"issue"_s).size(), 20);
    EXPECT_EQ(more->findChild<QLabel *>(u"more"_s)->text(), u"…and 3 more"_s);
    EXPECT_EQ(more->findChildren<QLabel *>(u"issue"_s).first()->text(), u"INV-1 — Total is off"_s);

    // Checking again shows the loading view for a moment; the keyboard is back on the button after.
    auto *again = screen.findChild<QPushButton *>(u"checkAgain"_s);
    QTest::keyClick(again, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == LoadStatus::success; }));
    EXPECT_TRUE(test::waitUntil([&] { return again->hasFocus(); }));
}

} // namespace
} // namespace orvane
