/*
 * Drives the master console's screens and dialogs as a user would, against a fake service: signing
 * up a business, listing and searching businesses, managing their logins and opening the audit
 * log. A test registers answers, acts on a widget, waits until the asynchronous result shows in a
 * widget or holder, and then checks texts, router location and recorded requests. The two fixtures
 * keep their dialog as a child of a plain parent widget, so the parent owns it. Pure text and
 * check functions are tested without any backend.
 */
#include "console_backend.h"

#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "features/platform/audit_screen.h"
#include "features/platform/new_password_dialog.h"
#include "features/platform/platform_cubit.h"
#include "features/platform/platform_screen.h"
#include "features/platform/tenant_dialog.h"
#include "features/platform/tenant_users_cubit.h"
#include "features/platform/tenant_users_dialog.h"
#include "shared/empty_state.h"
#include "shared/notices.h"
#include "support/escape_asks.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The new-business form

TEST(SignUpChecks, FirstFailingCheckNamesTheProblem)
{
    struct Case
    {
        const char *name;
        QString firm, owner, email, password;
        std::optional<QString> problem;
    };
    const QString names = u"Enter the business name and the owner's name."_s;
    // " A " is trimmed to one letter and refused. The row "namesBeforeEmail" breaks the name,
    // email and password rules together and gets the names message, which fixes the order of the
    // checks. A lone "@" passes as an email, so its row fails on the seven-character password
    // instead. Eight spaces pass, because the password is counted as typed.
    const QList<Case> cases = {
        {"oneLetterBusiness", u" A "_s, u"Asha Rao"_s, u"a@x.in"_s, u"12345678"_s, names},
        {"oneLetterOwner", u"Acme"_s, u"A"_s, u"a@x.in"_s, u"12345678"_s, names},
        {"namesBeforeEmail", u"A"_s, u"Asha"_s, u"no-at"_s, u"1"_s, names},
        {"noAt", u"Acme"_s, u"Asha"_s, u"asha.example.com"_s, u"12345678"_s, u"Enter the owner's email."_s},
        {"shortPassword", u"Acme"_s, u"Asha"_s, u"@"_s, u"1234567"_s,
         u"The first password needs at least 8 characters."_s},
        {"blankPasswordCountsAsTyped", u"Acme"_s, u"Asha"_s, u"a@x"_s, u"        "_s, std::nullopt},
        {"good", u"Acme"_s, u"Asha"_s, u"a@x.in"_s, u"secret-12"_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(signUpProblem(c.firm, c.owner, c.email, c.password), c.problem) << c.name;
}

// The spaces around the password must survive: trimming them would store something other than what
// the owner is told to type.
TEST(SignUpChecks, BodyTrimsNamesAndEmailButNotThePassword)
{
    EXPECT_EQ(signUpBody(u" Acme "_s, u"27"_s, u" Asha "_s, u" a@x.in "_s, u" pw pw pw "_s),
              (QJsonObject {{u"firmName"_s, u"Acme"_s},
                            {u"stateCode"_s, u"27"_s},
                            {u"ownerName"_s, u"Asha"_s},
                            {u"ownerEmail"_s, u"a@x.in"_s},
                            {u"ownerPassword"_s, u" pw pw pw "_s}}));
}

class TenantDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the list fetch that follows a sign-up something to succeed with; tests that need a
        // failing refresh register their own answer over it.
        backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::json(QJsonArray {}));
        cubit = std::make_shared<PlatformCubit>(backend.platform);
        console.resize(800, 600);
        console.show();
        dialog = new TenantDialog(cubit, &console);
        dialog->show();
    }

    // Leaves the state at its starting choice. The space before the email must not keep the form
    // from passing its checks.
    void fill(const QString &password)
    {
        dialog->firmName()->setText(u"Acme"_s);
        dialog->ownerName()->setText(u"Asha"_s);
        dialog->ownerEmail()->setText(u" asha@x.in"_s);
        dialog->password()->setText(password);
    }

    // The order matters on teardown: members go in reverse, so the console deletes its child
    // dialog while the cubit and backend still exist.
    ConsoleBackend backend;
    std::shared_ptr<PlatformCubit> cubit;
    QWidget console;
    TenantDialog *dialog = nullptr;
};

TEST_F(TenantDialogTest, StartsOnDelhiAndAFailingCheckSendsNothing)
{
    // The item's data holds the bare code, while its text shows name and code together.
    EXPECT_EQ(dialog->state()->currentData().toString(), u"07"_s);
    EXPECT_EQ(dialog->state()->currentText(), u"Delhi (07)"_s) << "states read alike in every picker";
    fill(u"short"_s);
    dialog->save();
    // No wait is needed, as a failing check has to fill the error line before save() returns.
    EXPECT_EQ(dialog->errorLine()->text(), u"The first password needs at least 8 characters."_s);
    EXPECT_TRUE(dialog->errorLine()->isVisible());
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

TEST_F(TenantDialogTest, ARefusalKeepsTheDialogOpenWithTheServersMessage)
{
    backend.service.on("POST", u"/platform/tenants"_s,
                       FakeAnswer::error(409, u"That email already has a login"_s));
    fill(u"secret-12"_s);
    dialog->save();
    // The button must be off as soon as save() returns, before any answer, so that a second click
    // cannot post the business twice.
    EXPECT_FALSE(dialog->signUpButton()->isEnabled());
    // The line stays hidden until the refusal arrives, so its visibility serves as the signal that
    // the answer was handled.
    ASSERT_TRUE(waitUntil([this] { return dialog->errorLine()->isVisible(); }));
    EXPECT_EQ(dialog->errorLine()->text(), u"That email already has a login"_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->firmName()->text(), u"Acme"_s);
    EXPECT_TRUE(dialog->signUpButton()->isEnabled());
}

TEST_F(TenantDialogTest, ASignUpWhoseRefreshFailsClosesAsCreated)
{
    backend.service.on("POST", u"/platform/tenants"_s, FakeAnswer::json(tenantJson(u"9"_s, u"Acme"_s)));
    // Replaces the empty list from SetUp, so the POST succeeds and just the fetch after it fails.
    backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::error(500, u"List unavailable"_s));
    fill(u"secret-12"_s);
    dialog->save();
    // The business exists by now, so the dialog has to close despite the failed refresh; left
    // open, it would invite a second sign-up.
    ASSERT_TRUE(waitUntil([this] { return !dialog->isVisible(); }));
    const QString notice = currentNoticeText(&console);
    EXPECT_TRUE(notice.startsWith(u"Business signed up. Give the owner the email and first password."_s))
        << notice.toStdString();
    // The same notice carries both parts: the success wording first, then the reason why the list
    // could not be refreshed.
    EXPECT_TRUE(notice.contains(u"List unavailable"_s)) << notice.toStdString();
    EXPECT_EQ(backend.service.requestsTo("POST", u"/platform/tenants"_s).size(), 1);
}

// The console

TEST(PlatformScreenText, CountsAndTheCardLine)
{
    EXPECT_EQ(PlatformScreen::membersText(1), u"1 user"_s);
    EXPECT_EQ(PlatformScreen::membersText(0), u"0 users"_s);
    Tenant tenant;
    tenant.members = 3;
    tenant.sales30d = 12;
    // A tenant without an owner's email gets "-" in its place, so the line keeps its three parts.
    EXPECT_EQ(PlatformScreen::tenantLine(tenant), u"- · 3 users · 12 sale bills in 30 days"_s);
    tenant.ownerEmail = u"o@x.in"_s;
    EXPECT_EQ(PlatformScreen::tenantLine(tenant), u"o@x.in · 3 users · 12 sale bills in 30 days"_s);
}

TEST(PlatformScreenTest, ListsTheBusinessesAndLeadsToTheirHistory)
{
    ConsoleBackend backend;
    AuthRepository auth(backend.api, backend.prefs);
    // The callback returns nullopt for every match, which leaves navigation as asked; the
    // locations checked below are the ones the screen went to.
    Router router({Route {u"console"_s, u"/platform"_s}, Route {u"audit"_s, u"/platform-audit"_s}},
                  [](const RouteMatch &) { return std::optional<QString>(); });
    backend.service.on(
        "GET", u"/platform/tenants"_s,
        FakeAnswer::json(QJsonArray {tenantJson(u"t1"_s, u"Acme"_s), tenantJson(u"t2"_s, u"Zed"_s, 0)}));
    PlatformScreen screen(backend.platform, auth, router);
    screen.resize(1000, 700);
    screen.show();
    // Nothing here calls load: the screen has to fetch its list by itself.
    ASSERT_TRUE(waitUntil([&screen] { return screen.cards().size() == 2; }));
    QLineEdit *search = screen.searchBox();
    ASSERT_NE(search, nullptr);

    // Typing keeps the same box (the holder's list is re-rendered under it).
    backend.service.on("GET", u"/platform/tenants?q=ze"_s,
                       FakeAnswer::json(QJsonArray {tenantJson(u"t2"_s, u"Zed"_s, 0)}));
    search->setText(u"ze"_s);
    ASSERT_TRUE(waitUntil([&screen] { return screen.cards().size() == 1; }));
    // Compares pointers, not texts: a rebuilt box with the same text would lose the focus and
    // cursor in the middle of typing.
    EXPECT_EQ(screen.searchBox(), search);
    EXPECT_EQ(screen.cards().first()->findChild<QLabel *>(u"tenantLine"_s)->text(),
              u"- · 0 users · 0 sale bills in 30 days"_s);

    Tenant acme;
    acme.id = u"t1"_s;
    screen.openHistory(acme);
    // This tenant has no name yet, so the link carries the id alone, with no empty name parameter.
    EXPECT_EQ(router.currentLocation(), u"/platform-audit?firm=t1"_s);
    // The ampersand has to be escaped in the link. Left raw, it would end the value early and the
    // name would read back as "Acme ".
    acme.name = u"Acme & Sons"_s;
    screen.openHistory(acme);
    EXPECT_EQ(QUrlQuery(QUrl(router.currentLocation()).query()).queryItemValue(u"name"_s, QUrl::FullyDecoded),
              u"Acme & Sons"_s);
}

// The logins of a business

class TenantUsersDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One login of each kind the buttons depend on: the owner, a disabled accountant and an
        // enabled salesman.
        backend.service.on(
            "GET", u"/platform/tenants/t1/users"_s,
            FakeAnswer::json(QJsonArray {loginJson(u"u1"_s, u"owner@x.in"_s, u"owner"_s),
                                         loginJson(u"u2"_s, u"off@x.in"_s, u"accountant"_s, true),
                                         loginJson(u"u3"_s, u"on@x.in"_s, u"salesman"_s)}));
        Tenant tenant;
        tenant.id = u"t1"_s;
        tenant.name = u"Acme"_s;
        parent.resize(900, 700);
        parent.show();
        dialog = new TenantUsersDialog(backend.platform, tenant, &parent);
        // Stands in for the question box. Each question is recorded as title, message and button
        // label, and the action runs only when answer is true, so the default of false means
        // declining.
        dialog->setConfirm([this](QWidget *, const QString &title, const QString &message,
                                  const QString &label, std::function<void()> confirmed) {
            asked << QStringList {title, message, label};
            if (answer)
                confirmed();
        });
        dialog->show();
        // The cards exist only after the first load; waiting here lets the tests look up buttons
        // at once.
        ASSERT_TRUE(waitUntil([this] { return dialog->holder().state().status == LoadStatus::success; }));
    }

    // Declared before parent so that it outlives the dialog, which parent deletes as its child.
    ConsoleBackend backend;
    QWidget parent;
    TenantUsersDialog *dialog = nullptr;
    QList<QStringList> asked;
    bool answer = false;
};

TEST_F(TenantUsersDialogTest, TheOwnersCardHasNoMakeOwnerButton)
{
    EXPECT_EQ(dialog->windowTitle(), u"Users · Acme"_s);
    // The button lookup returns null when a card lacks that button, which is how its absence is
    // checked.
    EXPECT_EQ(dialog->button(u"owner@x.in"_s, u"Make owner"_s), nullptr);
    EXPECT_NE(dialog->button(u"owner@x.in"_s, u"Reset password"_s), nullptr);
    EXPECT_NE(dialog->button(u"on@x.in"_s, u"Make owner"_s), nullptr);
    EXPECT_NE(dialog->button(u"off@x.in"_s, u"Enable"_s), nullptr);
    EXPECT_NE(dialog->button(u"on@x.in"_s, u"Disable"_s), nullptr);
}

TEST_F(TenantUsersDialogTest, ThreeLoginsShowWithoutScrolling)
{
    // Runs the pending deleteLater calls first, so that widgets already replaced neither take up
    // room in the layout nor turn up in findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog->adjustSize();
    auto *scroll = dialog->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->widget(), nullptr);
    // The logins fit without scrolling when the viewport is at least as tall as the height its
    // content asks for.
    EXPECT_GE(scroll->viewport()->height(), scroll->widget()->sizeHint().height());
}

TEST_F(TenantUsersDialogTest, EnableAsksNothingDisableAsksAndDecliningSendsNothing)
{
    backend.service.on("PATCH", u"/platform/tenants/t1/users/u2"_s, FakeAnswer::json(QJsonArray {}));
    dialog->button(u"off@x.in"_s, u"Enable"_s)->click();
    // Both waits are needed. The busy flag is also false before the change begins, so the request
    // has to be seen first; and the reload below must not start while the change is still running.
    ASSERT_TRUE(waitUntil([this] {
        return !backend.service.requestsTo("PATCH", u"/platform/tenants/t1/users/u2"_s).isEmpty();
    }));
    ASSERT_TRUE(waitUntil([this] { return !dialog->holder().state().busy; }));
    EXPECT_TRUE(asked.isEmpty());

    // The list is now what the server answered: empty. Reload the three logins to go on.
    runTask(dialog->holder().load());
    answer = false;
    dialog->button(u"on@x.in"_s, u"Disable"_s)->click();
    ASSERT_TRUE(waitUntil([this] { return asked.size() == 1; }));
    EXPECT_EQ(
        asked.first(),
        (QStringList {u"Disable login"_s,
                      u"on@x.in will be signed out and cannot sign in, in any business."_s, u"Disable"_s}));
    // The earlier refusal left the card in place, so the same login can be asked about again; the
    // second question becomes the last entry in asked.
    dialog->button(u"on@x.in"_s, u"Make owner"_s)->click();
    ASSERT_TRUE(waitUntil([this] { return asked.size() == 2; }));
    EXPECT_EQ(asked.last(),
              (QStringList {u"Change owner"_s,
                            u"Make on@x.in the owner of Acme? The current owner becomes an admin."_s,
                            u"Make owner"_s}));
    // Comes before the two emptiness checks, since a request still on its way would otherwise not
    // be counted.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("PATCH", u"/platform/tenants/t1/users/u3"_s).isEmpty());
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/platform/tenants/t1/owner"_s).isEmpty());
}

TEST_F(TenantUsersDialogTest, EachResetShowsTheNewPasswordOnce)
{
    backend.service.on("POST", u"/platform/tenants/t1/users/u3/reset-password"_s,
                       FakeAnswer::json(QJsonObject {{u"password"_s, u"Tmp-4471-x"_s}}));
    answer = true;
    // The dialogs pile up: the first pass waits for one, the second for two. Both answers hold the
    // same password, so the second dialog must open even though the value has not changed.
    for (int i = 0; i < 2; ++i) {
        dialog->button(u"on@x.in"_s, u"Reset password"_s)->click();
        ASSERT_TRUE(
            waitUntil([this, i] { return dialog->findChildren<NewPasswordDialog *>().size() == i + 1; }));
    }
    EXPECT_EQ(asked.first(),
              (QStringList {u"Reset password"_s,
                            u"Make a new password for on@x.in? The old one stops working."_s, u"Reset"_s}));
    auto *shown = dialog->findChildren<NewPasswordDialog *>().first();
    EXPECT_EQ(shown->passwordLabel()->text(), u"Tmp-4471-x"_s);
    // The password must leave the holder's state once a dialog shows it, or a later change of
    // state could show it again.
    EXPECT_FALSE(dialog->holder().state().newPassword.has_value());
}

TEST(NewPasswordDialogTest, ACopiedPasswordLeavesTheClipboardUnlessReplaced)
{
    NewPasswordDialog dialog(u"a@x.in"_s, u"Tmp-4471-x"_s);
    dialog.copy();
    QClipboard *clipboard = QGuiApplication::clipboard();
    EXPECT_EQ(clipboard->text(), u"Tmp-4471-x"_s);
    // Clears the clipboard only while it still holds this very password; text copied since then
    // belongs to the user and stays, as the second half checks.
    NewPasswordDialog::forgetFromClipboard(u"Tmp-4471-x"_s);
    EXPECT_TRUE(clipboard->text().isEmpty());

    clipboard->setText(u"something else"_s);
    NewPasswordDialog::forgetFromClipboard(u"Tmp-4471-x"_s);
    EXPECT_EQ(clipboard->text(), u"something else"_s);
}

// The audit log screen

TEST(AuditScreenTest, AFilteredEmptyLogNamesThisBusinessAndOffersAll)
{
    ConsoleBackend backend;
    backend.service.on("GET", u"/platform/audit"_s, FakeAnswer::json(QJsonArray {}));
    Router router({Route {u"audit"_s, u"/platform-audit"_s}},
                  [](const RouteMatch &) { return std::optional<QString>(); });
    // The screen is given the id directly, but takes the name from the router's location, so the
    // router has to be there before the screen is built. With no name in the link, the title falls
    // back to "this business".
    router.go(u"/platform-audit?firm=t1"_s);
    AuditScreen screen(backend.platform, u"t1"_s, router);
    screen.show();
    ASSERT_TRUE(waitUntil([&screen] { return screen.findChild<QLabel *>(u"auditTitle"_s) != nullptr; }));
    EXPECT_EQ(screen.findChild<QLabel *>(u"auditTitle"_s)->text(), u"Audit log · this business"_s);
    {
        // The second screen lives only within this block. "Acme%20Traders" must come out decoded
        // in its title.
        router.go(u"/platform-audit?firm=t1&name=Acme%20Traders"_s);
        AuditScreen named(backend.platform, u"t1"_s, router);
        named.show();
        ASSERT_TRUE(waitUntil([&named] { return named.findChild<QLabel *>(u"auditTitle"_s) != nullptr; }));
        EXPECT_EQ(named.findChild<QLabel *>(u"auditTitle"_s)->text(), u"Audit log · Acme Traders"_s)
            << "the console's link names the business even before anything is recorded";
    }
    auto *empty = screen.findChild<EmptyState *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), u"Nothing recorded yet"_s);
    QPushButton *all = nullptr;
    for (auto *b : screen.findChildren<QPushButton *>()) {
        if (b->text() == u"Show all businesses"_s)
            all = b;
    }
    ASSERT_NE(all, nullptr);
    // Dropping the filter means going to the bare path, with neither firm nor name left in the
    // query.
    all->click();
    EXPECT_EQ(router.currentLocation(), u"/platform-audit"_s);
}

// Escape on a business being typed in asks before dropping it; an untouched one closes at once.
TEST_F(TenantDialogTest, EscapeAsksOnlyAfterTyping)
{
    // The helper opens dialogs of its own through the first callback, so the fixture's one is
    // removed beforehand.
    delete dialog;
    test::expectEscapeAsksOnlyAfterTyping(
        {[&]() -> QDialog * {
             dialog = new TenantDialog(cubit, &console);
             dialog->show();
             return dialog;
         },
         [](QDialog *d) { return static_cast<TenantDialog *>(d)->firmName(); }, u"Acme Traders"_s});
    // The dialog last assigned by the callback may already be destroyed, so the pointer is not
    // kept.
    dialog = nullptr;
}

// Escape while the business is being signed up neither asks nor leaves: the sign-up ends as ever, closing
// with its notice on the console.
TEST_F(TenantDialogTest, EscapeWhileSigningUpWaitsForTheAnswer)
{
    // The answer is held until the release callback below runs, which keeps the sign-up in flight
    // while Escape is pressed.
    backend.service.on("POST", u"/platform/tenants"_s,
                       FakeAnswer::json(tenantJson(u"9"_s, u"Acme Traders"_s)).heldBack());
    delete dialog;
    test::expectEscapeWaitsForTheSave(
        {[&]() -> QDialog * {
             dialog = new TenantDialog(cubit, &console);
             // fill() writes through the member pointer, so the new dialog has to be assigned to
             // it first.
             fill(u"secret-12"_s);
             dialog->show();
             return dialog;
         },
         [](QDialog *d) { return static_cast<TenantDialog *>(d)->firmName(); }, u"Acme Traders"_s,
         [](QDialog *d) { static_cast<TenantDialog *>(d)->save(); },
         [&] { return backend.service.release(); },
         [&](const QPointer<QDialog> &d) {
             // Closing may destroy the dialog, so it is handed over as a QPointer, and the notice
             // is read from the console, which outlives it.
             return test::closed(d) && currentNoticeText(&console).startsWith(u"Business signed up."_s);
         }});
    dialog = nullptr;
    // A single POST shows that Escape did not lead to the sign-up being sent again.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/platform/tenants"_s).size(), 1);
}

} // namespace
} // namespace orvane::test
