/*
 * Checks the page that closes a firm's books and starts a company for a new year, from the date
 * rules up to its buttons. The fixture's open() builds the page on a fake service for a given role
 * and firm, with today fixed at 10 February 2026, so it starts with a closing date of 2025-03-31
 * and a new year from 2025-04-01. An action goes from a button or the cubit to a POST and back
 * into the state, and the tests compare the state, the labels and the recorded body. Tests that
 * act register the POST answer themselves.
 */
#include "../team/team_backend.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/firm_repository.h"
#include "features/utilities/close_year_screen.h"
#include "features/utilities/financial_year.h"
#include "session/auth_bloc.h"
#include "shared/date_field.h"
#include "shared/notices.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

TEST(FinancialYear, EndsOn31MarchAndIsLabelledByItsTwoYears)
{
    struct Case
    {
        QDate day;
        QString lastEnd;
        QString label;
    };
    // A year counts as ended from the day after 31 March: on 2026-03-31 the last end is still
    // 2025-03-31, and on 1 April it is 2026-03-31. The label names the year the day falls in, its
    // second part being two digits with a leading zero kept, so 2008 gives 2008-09 and 2099 gives
    // 2099-00.
    const Case cases[] = {
        {QDate(2026, 2, 10), u"2025-03-31"_s, u"2025-26"_s},
        {QDate(2026, 3, 31), u"2025-03-31"_s, u"2025-26"_s},
        {QDate(2026, 4, 1), u"2026-03-31"_s, u"2026-27"_s},
        {QDate(2026, 5, 15), u"2026-03-31"_s, u"2026-27"_s},
        {QDate(2099, 4, 2), u"2099-03-31"_s, u"2099-00"_s},
        {QDate(2009, 1, 1), u"2008-03-31"_s, u"2008-09"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lastFinancialYearEnd(c.day), c.lastEnd) << qPrintable(c.day.toString());
        EXPECT_EQ(financialYearLabel(c.day), c.label) << qPrintable(c.day.toString());
    }
}

QJsonObject firmJson(const QJsonValue &lockDate = QJsonValue())
{
    QJsonObject firm {
        {u"id"_s, u"A"_s}, {u"name"_s, u"Asha Traders"_s}, {u"booksStartDate"_s, u"2024-04-01"_s}};
    // Open books are told by leaving the key out, not by sending it as null.
    if (lockDate.isString())
        firm.insert(u"booksLockDate"_s, lockDate);
    return firm;
}

// Screens are locals of the tests and have the window member as parent, so they are destroyed
// before it and are not deleted twice.
class CloseYear : public testing::Test
{
protected:
    std::unique_ptr<CloseYearScreen> open(const QString &role, const QJsonObject &firm = firmJson())
    {
        // Must come before the page is made, since the page reads the firm as it loads. A test may
        // register another answer afterwards for later reads.
        backend.service.on("GET", u"/firm"_s, FakeAnswer::json(firm));
        session = std::make_shared<AuthBloc>(backend.auth);
        session->add(AuthSignedIn {AppUser::fromJson(test::TeamBackend::userJson(u"A"_s, role))});
        auto cubit = std::make_shared<CloseYearCubit>(backend.utilities, firmRepository, QDate(2026, 2, 10));
        auto screen = std::make_unique<CloseYearScreen>(
            cubit, session, [this](const QString &id) { switchedTo = id; }, &window);
        // The window itself is not shown here, so nothing in the page is really visible yet. That
        // is why tests ask isVisibleTo(screen) and not isVisible().
        screen->show();
        test::waitOrStop([&] { return cubit->state().loadStatus == LoadStatus::success; },
                         "the screen to load");
        return screen;
    }

    // A closed dialog can remain a child of the window for a while, so only a visible one counts.
    // Null means that no question is being asked.
    QDialog *openDialog() const
    {
        for (QDialog *d : window.findChildren<QDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    int posts() const
    {
        int n = 0;
        for (const test::FakeRequest &r : backend.service.requests())
            n += r.method == "POST" ? 1 : 0;
        return n;
    }

    test::TeamBackend backend;
    // Takes parts of the backend, so it has to be declared after it: members are built in the
    // order of their declaration.
    FirmRepository firmRepository {backend.api, backend.bus};
    std::shared_ptr<AuthBloc> session;
    QWidget window;
    QString switchedTo;
};

TEST_F(CloseYear, OpensAtTheLastYearEndWithTheNameFilledOnce)
{
    auto screen = open(u"owner"_s);
    const CloseYearState &s = screen->holder().state();
    EXPECT_EQ(s.lockUpTo, u"2025-03-31"_s);
    EXPECT_EQ(s.newYearStart, u"2025-04-01"_s);
    EXPECT_EQ(screen->findChild<QLabel *>(u"lockLine"_s)->text(), u"The books are open."_s);
    EXPECT_EQ(screen->findChild<QPushButton *>(u"closeBooks"_s)->text(), u"Close Books"_s);
    EXPECT_FALSE(screen->findChild<QPushButton *>(u"reopenBooks"_s)->isVisibleTo(screen.get()));
    // The label is that of the new year's first day: 2025-04-01 lies in 2025-26.
    EXPECT_EQ(screen->nameEdit()->text(), u"Asha Traders 2025-26"_s);

    // This date belongs to 2026-27, so a name filled in again would differ. Filling it again would
    // also overwrite what the user has typed.
    screen->holder().newYearStartChanged(u"2026-04-01"_s);
    EXPECT_EQ(screen->nameEdit()->text(), u"Asha Traders 2025-26"_s) << "the name is filled only once";
}

TEST_F(CloseYear, ClosingAsksThenSendsTheDateAndReopeningSendsNull)
{
    backend.service.on("POST", u"/utilities/close-books"_s, FakeAnswer::json(QJsonObject {}));
    auto screen = open(u"admin"_s, firmJson(u"2025-03-31"_s));
    EXPECT_EQ(screen->findChild<QLabel *>(u"lockLine"_s)->text(), u"Books are closed up to 31/03/2025."_s);
    EXPECT_EQ(screen->findChild<QPushButton *>(u"closeBooks"_s)->text(), u"Change Closing Date"_s);

    screen->holder().lockUpToChanged(u"2025-09-30"_s);
    // The page opens in the closing date; Enter there asks, as the button does.
    window.show();
    QApplication::setActiveWindow(&window);
    QLineEdit *lockUpTo = screen->findChild<DateField *>(u"lockUpTo"_s)->editor();
    ASSERT_TRUE(test::waitUntil([&] { return lockUpTo->hasFocus(); }));
    // The program's Enter navigation must not take this Enter to the next field.
    test::ProgramKeys keys;
    QTest::keyClick(lockUpTo, Qt::Key_Return);
    keys.shortcuts.uninstall();
    // The question does not block: the key press has returned while the dialog is still open, so
    // the test can answer it.
    QDialog *ask = openDialog();
    ASSERT_TRUE(ask);
    ask->reject();
    // The service is given time to settle before the count, or a request still on its way would be
    // missed.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(posts(), 0);
    auto *close = screen->findChild<QPushButton *>(u"closeBooks"_s);
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Space);
    openDialog()->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().status == SubmitStatus::success; }));
    // The last request on record is the POST itself, so the page takes the new lock date from what
    // it sent and has not read the firm again.
    EXPECT_EQ(QJsonDocument::fromJson(backend.service.requests().last().body).object(),
              (QJsonObject {{u"date"_s, u"2025-09-30"_s}}));
    EXPECT_EQ(currentNoticeText(screen.get()), u"Books closed up to 30/09/2025"_s);
    // The button is off while the books close; the keyboard is back on it after, not in another part.
    EXPECT_TRUE(test::waitUntil([&] { return window.focusWidget() == close; }));

    // The question was a window of its own and may have taken the activation, so the main window
    // is made active again before keys are sent.
    QApplication::setActiveWindow(&window);
    auto *reopen = screen->findChild<QPushButton *>(u"reopenBooks"_s);
    reopen->setFocus();
    QTest::keyClick(reopen, Qt::Key_Space); // no question asked
    ASSERT_TRUE(test::waitUntil([&] { return !screen->holder().state().lockDate; }));
    // Re-opening uses the same path as closing, with the date present and null.
    EXPECT_EQ(QJsonDocument::fromJson(backend.service.requests().last().body).object(),
              (QJsonObject {{u"date"_s, QJsonValue()}}));
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(screen.get()) == u"Books re-opened"_s; }));
    EXPECT_EQ(window.focusWidget(), close) << "Re-open is gone: the keyboard is on Close Books";
}

// The closing date is read-only: its calendar opens from the keys a drop-down opens with, as well as Space
// and F4.
TEST_F(CloseYear, TheClosingDateOpensItsCalendarFromTheKeyboard)
{
    auto screen = open(u"owner"_s);
    auto *field = screen->findChild<DateField *>(u"lockUpTo"_s);
    int opened = 0;
    // Stands in for the calendar and answers at once with 31 December 2025, so no window opens and
    // the openings can be counted.
    DateField::setPickerForTests([&opened](QWidget *, const QDate &) {
        ++opened;
        return std::optional<QDate>(QDate(2025, 12, 31));
    });
    // The picker is static and holds a reference to a local counter, so it must be taken out
    // however the test ends. A later test would otherwise call into a dead variable.
    const auto guard = qScopeGuard([] { DateField::setPickerForTests({}); });
    const std::pair<Qt::Key, Qt::KeyboardModifier> keys[] {
        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const auto &[key, mods] : keys) {
        const int before = opened;
        QTest::keyClick(field->editor(), key, mods);
        // Exactly one more opening is expected, so a key handled twice fails as well as one not
        // handled.
        EXPECT_EQ(opened, before + 1) << QKeySequence(key | mods).toString().toStdString();
    }
    EXPECT_EQ(screen->holder().state().lockUpTo, u"2025-12-31"_s);
}

TEST_F(CloseYear, ADateChangedWhileAnActionRunsIsKept)
{
    // The delay keeps the request in flight while both dates are changed below.
    backend.service.on("POST", u"/utilities/close-books"_s, FakeAnswer::json(QJsonObject {}).after(200));
    auto screen = open(u"owner"_s);
    CloseYearCubit &cubit = screen->holder();
    // The action starts with the call and not when the task is run: the status is already
    // submitting on the next line, and the date to send has been read by then.
    auto closing = cubit.closeBooks();
    ASSERT_EQ(cubit.state().status, SubmitStatus::submitting);
    cubit.lockUpToChanged(u"2025-12-31"_s);
    cubit.newYearStartChanged(u"2026-01-01"_s);
    test::runTask(std::move(closing));
    EXPECT_EQ(cubit.state().status, SubmitStatus::success);
    // The lock date is the one that was sent, 2025-03-31, though the field has since moved to
    // 2025-12-31. Finishing the action must not reset either field.
    EXPECT_EQ(cubit.state().lockDate, u"2025-03-31"_s) << "closed up to the date sent";
    EXPECT_EQ(cubit.state().lockUpTo, u"2025-12-31"_s);
    EXPECT_EQ(cubit.state().newYearStart, u"2026-01-01"_s);
}

// Books closed with no answer, or with a server failure, may be closed all the same: the page reads the
// firm again and says how the books stand, with the failure told. Books the server refused to close stay
// open.
TEST_F(CloseYear, AClosingOfUnknownOutcomeReadsTheBooksAgain)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        // What the page should believe afterwards, with no value for open books.
        std::optional<QString> lockDate;
        QString line;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), u"2025-03-31"_s, u"Books are closed up to 31/03/2025."_s},
        {"server fault", FakeAnswer::error(500, u"Server down"_s), u"2025-03-31"_s,
         u"Books are closed up to 31/03/2025."_s},
        {"refused", FakeAnswer::error(409, u"Bills are being saved"_s), std::nullopt,
         u"The books are open."_s},
    };
    for (const Case &c : cases) {
        backend.service.on("POST", u"/utilities/close-books"_s, c.answer);
        auto screen = open(u"owner"_s);
        CloseYearCubit &cubit = screen->holder();
        // open() has loaded a firm with open books, and from here on the service says they are
        // closed. The result thus shows whether the firm was read again: the first two cases must
        // pick up 2025-03-31, while a refusal must keep the books open, which it could not do
        // after a second read.
        backend.service.on("GET", u"/firm"_s, FakeAnswer::json(firmJson(u"2025-03-31"_s)));
        test::runTask(cubit.closeBooks());
        EXPECT_EQ(cubit.state().status, SubmitStatus::failure) << c.name;
        EXPECT_TRUE(cubit.state().error.has_value()) << c.name << ": the failure is told";
        EXPECT_EQ(cubit.state().lockDate, c.lockDate) << c.name;
        EXPECT_EQ(screen->findChild<QLabel *>(u"lockLine"_s)->text(), c.line) << c.name;
        EXPECT_EQ(cubit.state().lockUpTo, u"2025-03-31"_s) << c.name;
    }
}

TEST_F(CloseYear, ANewCompanyNeedsANameAndCanBeOpened)
{
    backend.service.on("POST", u"/utilities/new-year"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"F9"_s}, {u"name"_s, u"Asha 26"_s}}, 201));
    auto screen = open(u"owner"_s);
    // Three characters as typed but one once trimmed, which is too short for a name. The refusal
    // comes before the question, so no dialog opens.
    screen->nameEdit()->setText(u" A "_s);
    screen->createCompany();
    EXPECT_EQ(currentNoticeText(screen.get()), u"Enter a name for the new company."_s);
    EXPECT_FALSE(openDialog());

    screen->nameEdit()->setText(u"  Asha 26 "_s);
    screen->createCompany();
    openDialog()->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().created.has_value(); }));
    // The name is sent without its outer spaces, with the start date the page opened with.
    EXPECT_EQ(QJsonDocument::fromJson(backend.service.requests().last().body).object(),
              (QJsonObject {{u"name"_s, u"Asha 26"_s}, {u"startDate"_s, u"2025-04-01"_s}}));
    EXPECT_EQ(screen->findChild<QLabel *>(u"createdText"_s)->text(), u"\"Asha 26\" has been created."_s);
    // Opening the new company hands its id, taken from the server's answer, to the callback given
    // to the screen.
    screen->findChild<QPushButton *>(u"openIt"_s)->click();
    EXPECT_EQ(switchedTo, u"F9"_s);
}

TEST_F(CloseYear, OnlyOwnersAndAdminsMayAct)
{
    for (const QString &role : {u"accountant"_s, u"salesman"_s}) {
        auto screen = open(role);
        EXPECT_TRUE(screen->findChild<QLabel *>(u"subtitle"_s)->isVisibleTo(screen.get()))
            << qPrintable(role);
        EXPECT_FALSE(screen->findChild<QPushButton *>(u"closeBooks"_s)->isEnabled()) << qPrintable(role);
        EXPECT_FALSE(screen->findChild<QPushButton *>(u"createCompany"_s)->isEnabled()) << qPrintable(role);
        // These roles are barred from acting, not from seeing dates: the field still follows a
        // date set in the state.
        screen->holder().lockUpToChanged(u"2025-06-30"_s);
        EXPECT_EQ(screen->findChild<DateField *>(u"lockUpTo"_s)->value(), u"2025-06-30"_s)
            << qPrintable(role);
    }
    EXPECT_EQ(posts(), 0);
}

} // namespace
} // namespace orvane
