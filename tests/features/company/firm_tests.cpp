/*
 * Runs the holder of the current firm, the holder of the company profile and the profile page
 * against scripted answers from a fake service. A test sets the answer for a route first, then
 * signs in or loads, waits for the state to change, and reads back the state, the widgets or the
 * request that went out. Requests, bus messages and the session go through one rig, and publishing
 * a topic on its bus stands for a change made elsewhere in the program. Where a test sends keys to
 * the page, it depends on the right widget holding focus.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/files_repository.h"
#include "features/auth/session_rig.h"
#include "features/company/company_cubit.h"
#include "features/company/company_screen.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/wheel_guard.h"
#include "support/fake_file_dialogs.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string_view>

namespace orvane {
namespace {

using test::FakeAnswer;

// Has no GSTIN, state, e-mail, pincode, address or signature, so a test that reverts one of those
// expects it empty unless it inserts a value itself. The logo and business type are set, which
// gives tests something to clear or change.
QJsonObject firmJson(const QString &id, const QString &name, bool accounting = false)
{
    return QJsonObject {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("booksStartDate"), QStringLiteral("2026-04-01")},
        {QStringLiteral("businessType"), QStringLiteral("Wholesale")},
        {QStringLiteral("logoFileId"), QStringLiteral("logo-1")},
        {QStringLiteral("settings"), QJsonObject {{QStringLiteral("accountingEnabled"), accounting}}}};
}

// The question open over the page, if any.
QDialog *openQuestion()
{
    // The list of top-level widgets also holds hidden ones and the page itself, hence both the
    // cast and the visibility check.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Presses the open question's button named `button` ("cancelButton" or "confirmButton").
void answerQuestion(const char *button)
{
    // A guarded pointer, because closing may delete the dialog; the wait at the end accepts either
    // a deleted or a hidden one.
    QPointer<QDialog> asked = openQuestion();
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, so its own
    // checks after the call must still hold the result to account.
    ASSERT_FALSE(asked.isNull());
    auto *b = asked->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return asked.isNull() || !asked->isVisible(); }));
}

// The user id is the same for each firm, so signing in with another firm id is a switch of firm by
// one user, not a change of user.
AppUser userOf(const QString &firmId)
{
    return AppUser::fromJson(test::userJson(QStringLiteral("u1"), firmId));
}

// The rig is declared before the session, so it is built first and destroyed last; the session is
// made from the rig's auth object. Keep that order when adding members.
class FirmTest : public testing::Test
{
protected:
    FirmTest() { session = std::make_shared<AuthBloc>(*rig.auth); }
    std::shared_ptr<FirmCubit> makeFirm()
    {
        return std::make_shared<FirmCubit>(*rig.firms, rig.bus, session);
    }
    // Gives an empty id when no firm is loaded, so a wait can poll it without reading through an
    // empty state.
    static QString firmIdOf(const FirmCubit &f) { return f.state() ? f.state()->id : QString(); }

    test::SessionRig rig;
    std::shared_ptr<AuthBloc> session;
};

// ---- the current firm ----

TEST_F(FirmTest, LoadsOnSignInFollowsTheBusAndForgetsOnSignOut)
{
    // Made before anyone signs in, so there is nothing to load yet and the settings read as
    // defaults. A null holder must give the same defaults.
    auto firm = makeFirm();
    EXPECT_FALSE(firm->state());
    EXPECT_EQ(settingsOf(firm.get()), FirmSettings {});
    EXPECT_EQ(settingsOf(nullptr), FirmSettings {});

    // Set before the sign-in event, because that event is what sends the request.
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A"))));
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    ASSERT_TRUE(test::waitUntil([&] { return firm->state().has_value(); }));
    EXPECT_FALSE(settingsOf(firm.get()).accountingEnabled);

    // The same firm with only the accounting flag turned on, so the flag going from false to true
    // shows that the bus message caused a reload.
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A"), true)));
    rig.bus.publish(DataTopic::firm);
    ASSERT_TRUE(test::waitUntil([&] { return settingsOf(firm.get()).accountingEnabled; }));

    // A failed reload keeps the firm.
    rig.service.on("GET", QStringLiteral("/firm"), FakeAnswer::error(500, QStringLiteral("boom")));
    rig.bus.publish(DataTopic::firm);
    // Three requests: the load on sign-in, the reload above and this failing one. Waiting on the
    // count is needed because a failed reload changes nothing in the firm to wait for.
    ASSERT_TRUE(
        test::waitUntil([&] { return rig.service.requestsTo("GET", QStringLiteral("/firm")).size() == 3; }));
    // A request that has been counted may still be unanswered. Settling first makes sure the error
    // has come in before the firm is checked.
    ASSERT_TRUE(rig.service.settle());
    EXPECT_EQ(firmIdOf(*firm), QStringLiteral("f1"));

    test::runTask(session->logout());
    EXPECT_FALSE(firm->state());
}

TEST_F(FirmTest, ASwitchShowsDefaultsAndDropsTheOldFirmsLateAnswer)
{
    // The first request gets firm f1 late, the second gets f2 at once, so the answers arrive in
    // the opposite order to the requests.
    rig.service.onSequence(
        "GET", QStringLiteral("/firm"),
        {FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A"), true)).after(300),
         FakeAnswer::json(firmJson(QStringLiteral("f2"), QStringLiteral("B")))});
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    auto firm = makeFirm(); // signed in already: loads at once
    // The request for f1 must be out before the switch, or f2's request would take the first,
    // delayed answer of the sequence.
    ASSERT_TRUE(test::waitUntil([&] { return rig.service.requests().size() == 1; }));

    session->add(AuthSignedIn {userOf(QStringLiteral("f2"))});
    EXPECT_FALSE(firm->state()) << "defaults until the new firm is in";
    // At this point f1's answer is normally still on its way, so f2 arriving first is what sets up
    // the late answer.
    ASSERT_TRUE(test::waitUntil([&] { return firmIdOf(*firm) == QStringLiteral("f2"); }));
    ASSERT_TRUE(rig.service.settle()); // the old answer arrives and is dropped
    EXPECT_EQ(firmIdOf(*firm), QStringLiteral("f2"));
}

// ---- the company profile ----

TEST_F(FirmTest, SavingSendsTheHeldChoicesAndRenamesTheSession)
{
    // This test uses the company holder without a page, so the sign-in and the load are both done
    // by hand.
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A"))));
    auto company = std::make_shared<CompanyCubit>(*rig.firms, session);
    test::runTask(company->load());
    ASSERT_EQ(company->state().loadStatus, LoadStatus::success);
    EXPECT_EQ(company->state().businessType, QStringLiteral("Wholesale"));

    // Clears the stored "logo-1". This choice and the state below live in the holder and are not
    // part of what is passed to save, which receives only the name.
    company->logoChanged(std::nullopt);
    company->stateChanged(QStringLiteral("27"));
    rig.service.on("PATCH", QStringLiteral("/firm"),
                   FakeAnswer::error(422, QStringLiteral("GSTIN is not valid")));
    test::runTask(company->save(QJsonObject {{QStringLiteral("name"), QStringLiteral("Asha Stores")}}));
    EXPECT_EQ(company->state().submitStatus, SubmitStatus::failure);
    // The service's own message reaches the state unchanged, ready to be shown.
    EXPECT_EQ(company->state().error, QStringLiteral("GSTIN is not valid"));
    EXPECT_EQ(company->state().stateCode, QStringLiteral("27")) << "a failed save keeps the choices";
    EXPECT_EQ(company->state().logoFileId, std::nullopt);

    // Replaces the 422 answer for the same route. The second save passes the name alone again, so
    // the state and logo in its body can only come from what the holder kept through the failure.
    rig.service.on("PATCH", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("Asha Stores"))));
    test::runTask(company->save(QJsonObject {{QStringLiteral("name"), QStringLiteral("Asha Stores")}}));
    // Two saves have gone out by now; the last one is the one that succeeded.
    const QJsonObject body =
        rig.service.requestsTo("PATCH", QStringLiteral("/firm")).constLast().json().toObject();
    // A missing key reads as undefined, for which isNull is false. So this passes only if the key
    // is sent with an explicit null, which is how a cleared logo differs from an untouched one.
    EXPECT_TRUE(body.value(QStringLiteral("logoFileId")).isNull());
    EXPECT_EQ(body.value(QStringLiteral("stateCode")).toString(), QStringLiteral("27"));
    // The stored firm has no category. toString gives an empty string for a missing key, a null
    // and an empty string alike, so this checks only that no category text is sent.
    EXPECT_EQ(body.value(QStringLiteral("businessCategory")).toString(), QString());
    // Nobody touched the start date in this test, yet it is sent along with the changed fields.
    EXPECT_EQ(body.value(QStringLiteral("booksStartDate")).toString(), QStringLiteral("2026-04-01"));
    EXPECT_EQ(company->state().submitStatus, SubmitStatus::success);
    // The session holds its own copy of the firm's name, which has to follow a successful save.
    EXPECT_EQ(session->state().user->firmName, QStringLiteral("Asha Stores"));
}

TEST_F(FirmTest, TheProfileFormKeepsTypedEditsWhenASaveFails)
{
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A1"))));
    rig.service.on("PATCH", QStringLiteral("/firm"),
                   FakeAnswer::error(500, QStringLiteral("Could not save")));
    CompanyScreen screen(*rig.firms, session);
    screen.resize(1000, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    // The wait watches the holder; this checks that the loaded firm has also reached the input.
    EXPECT_EQ(screen.box(QStringLiteral("name"))->text(), QStringLiteral("A1"));

    // A valid GSTIN picks its state; an incomplete one changes nothing.
    QTest::keyClicks(screen.box(QStringLiteral("gstin")), QStringLiteral("27aaaca1234c1z"));
    // Fourteen of the fifteen characters are in, so the state is still unset even though the
    // leading "27" is already there.
    EXPECT_EQ(screen.cubit()->state().stateCode, std::nullopt);
    // The second call types on from where the first stopped, giving 27aaaca1234c1z5. With the
    // fifteenth character in, its first two digits, 27, become the state code.
    QTest::keyClicks(screen.box(QStringLiteral("gstin")), QStringLiteral("5"));
    EXPECT_EQ(screen.cubit()->state().stateCode, QStringLiteral("27"));
    // The state list keeps the code as item data, so the code is compared and not the label shown.
    EXPECT_EQ(screen.stateChoice()->currentData().toString(), QStringLiteral("27"));

    screen.box(QStringLiteral("name"))->setText(QStringLiteral("Asha Stores"));
    screen.saveButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.cubit()->state().submitStatus == SubmitStatus::failure; }));
    const QJsonObject body =
        rig.service.requestsTo("PATCH", QStringLiteral("/firm")).constLast().json().toObject();
    // Typed in lower case, sent in capitals. The box below shows the same capitals, so what the
    // user sees is what is sent.
    EXPECT_EQ(body.value(QStringLiteral("gstin")).toString(), QStringLiteral("27AAACA1234C1Z5"));
    // The stored name is still "A1", so finding the typed name here shows that the failure did not
    // refill the form.
    EXPECT_EQ(screen.box(QStringLiteral("name"))->text(), QStringLiteral("Asha Stores"));
    EXPECT_EQ(screen.box(QStringLiteral("gstin"))->text(), QStringLiteral("27AAACA1234C1Z5"));
}

// Beside the sidebar of a 1600 × 900 window the profile's fields stand in three columns, not one long one.
TEST_F(FirmTest, TheProfileFillsAWidePageInThreeColumns)
{
    // The answer is delayed so that the page is shown before its firm arrives, and the columns
    // must come out right after the late fill.
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A1"))).after(50));
    CompanyScreen screen(*rig.firms, session);
    // What is left of the window beside and around the page: 1600 - 232 - 32 = 1336 wide and 900 -
    // 160 = 740 high.
    screen.resize(1600 - 232 - 32, 900 - 160);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    // Positions are mapped to the screen widget because boxes may sit in different parents, whose
    // own coordinates cannot be compared.
    const auto top = [&](const char *key) {
        QWidget *box = screen.box(QString::fromLatin1(key));
        return box->mapTo(&screen, QPoint(0, 0));
    };
    // An equal y puts the name and the GSTIN in the same row. It is polled because the layout may
    // settle only after the firm is in.
    ASSERT_TRUE(test::waitUntil([&] { return top("name").y() == top("gstin").y(); }))
        << "name at " << top("name").y() << ", GSTIN at " << top("gstin").y();
    // Three different left edges in rising order, name, phone, GSTIN, are what make three columns;
    // one or two columns would break one of these two checks.
    EXPECT_LT(top("name").x(), top("phone").x());
    EXPECT_LT(top("phone").x(), top("gstin").x());
}

TEST_F(FirmTest, TheProfileIsKeyboardFirstAndTheWheelNeverSetsAChoice)
{
    test::ProgramKeys keys;
    WheelGuard::install();
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A1"))));
    // The answer names the firm "A2", unlike the "A1x" typed later, so the check of the saved name
    // has to read the request and not the form.
    rig.service.on("PATCH", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A2"))));
    CompanyScreen screen(*rig.firms, session);
    screen.resize(700, 400);
    screen.show();
    // Without an active window no widget holds the application's focus, and the key events below
    // would have no target.
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    QLineEdit *name = screen.box(QStringLiteral("name"));
    ASSERT_TRUE(test::waitUntil([name] { return name->hasFocus(); })) << "the first field has focus";

    // Save and Cancel come right after the last field.
    screen.findChild<QWidget *>(QStringLiteral("addressBox"))->setFocus();
    // Each key goes to whichever widget has focus at that moment, as it would for a user, so a
    // wrong step in the Tab order shows up at the next check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.cancelButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.saveButton());

    // The wheel over Business Type while it has no focus scrolls the page and keeps "Wholesale".
    QComboBox *type = screen.businessTypeChoice();
    // The focus is moved off the choice first, because the rule under test is about a choice that
    // is not focused.
    name->setFocus();
    const QPoint at = type->rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel, turned down. An unguarded combo
    // box would move to its next entry.
    QWheelEvent wheel(at, type->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the combo box but still through the application's event filters, and
    // handled before the call returns, so no wait is needed.
    QApplication::sendEvent(type, &wheel);
    EXPECT_EQ(type->currentText(), QStringLiteral("Wholesale"));
    EXPECT_EQ(screen.cubit()->state().businessType, QStringLiteral("Wholesale"));

    // A wrong e-mail is marked under its field; Escape, once its edit is discarded, puts the saved values
    // back and clears the mark.
    QLineEdit *email = screen.box(QStringLiteral("email"));
    email->setFocus();
    QTest::keyClicks(email, QStringLiteral("nope"));
    // Ctrl+S tries to save. The bad address stops it before any request, which is why the list of
    // PATCH requests must still be empty.
    QTest::keyClick(email, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(email->property("invalid").toBool());
    EXPECT_TRUE(email->hasFocus()) << "focus goes to the first invalid input";
    EXPECT_TRUE(rig.service.requestsTo("PATCH", QStringLiteral("/firm")).isEmpty());
    QTest::keyClick(email, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] { return openQuestion() != nullptr; }));
    answerQuestion("confirmButton");
    // The stored firm has no e-mail, so the value put back is an empty one.
    EXPECT_EQ(email->text(), QString());
    EXPECT_FALSE(email->property("invalid").toBool());

    // F10 saves from any field; focus stays on the page.
    name->setFocus();
    // Typed at the end of the stored "A1", which gives the "A1x" expected in the request.
    QTest::keyClicks(name, QStringLiteral("x"));
    QTest::keyClick(name, Qt::Key_F10);
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.cubit()->state().submitStatus == SubmitStatus::success; }));
    // One request in total: the refused Ctrl+S above must not have queued a save that goes out
    // now.
    EXPECT_EQ(rig.service.requestsTo("PATCH", QStringLiteral("/firm")).size(), 1);
    EXPECT_EQ(rig.service.requestsTo("PATCH", QStringLiteral("/firm"))
                  .constFirst()
                  .json()
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("A1x"));
    // isAncestorOf is false for a null widget, so this also fails if the focus is lost altogether.
    // It is polled because focus may come back a little after the save is reported.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screen.isAncestorOf(QApplication::focusWidget()); }, test::waitBound()));
    keys.shortcuts.uninstall();
}

// Escape on a profile holding typed edits asks "Discard changes?" before putting the saved values back:
// Keep Editing keeps every typed value, Discard reverts. Escape on an unchanged profile asks nothing.
TEST_F(FirmTest, EscapeOnAnEditedProfileAsksBeforeRevertingIt)
{
    test::ProgramKeys keys;
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    // An address is stored so that discarding has to bring back real text and not just clear the
    // box.
    QJsonObject stored = firmJson(QStringLiteral("f1"), QStringLiteral("A1"));
    stored.insert(QStringLiteral("address"), QStringLiteral("12 MG Road"));
    rig.service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(stored));
    CompanyScreen screen(*rig.firms, session);
    screen.resize(1000, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    auto *address = screen.findChild<QPlainTextEdit *>(QStringLiteral("addressBox"));
    ASSERT_NE(address, nullptr);
    QLineEdit *pincode = screen.box(QStringLiteral("pincode"));

    // Nothing typed: Escape has nothing to put back and asks nothing.
    pincode->setFocus();
    QTest::keyClick(pincode, Qt::Key_Escape);
    // A question that should not appear gives nothing to wait for, so a short fixed pause gives it
    // the chance to show.
    QTest::qWait(50);
    EXPECT_EQ(openQuestion(), nullptr);

    address->setFocus();
    // The cursor starts before the loaded text. Moving it to the end makes the typed part follow
    // it: "12 MG Road, Pune".
    address->moveCursor(QTextCursor::End);
    QTest::keyClicks(address, QStringLiteral(", Pune"));
    pincode->setFocus();
    QTest::keyClicks(pincode, QStringLiteral("411001"));
    // A third kind of edit, a choice held by the cubit, beside the multi-line and single-line
    // texts; all three have to be kept or reverted together.
    screen.businessTypeChoice()->setCurrentIndex(
        screen.businessTypeChoice()->findText(QStringLiteral("Retail")));

    // The order matters: Keep Editing leaves the edits in place, so the second round still has
    // something to discard. The other way round, the second Escape would find an unchanged profile
    // and ask nothing.
    for (const char *button : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(button);
        // Sent to the focused widget. In the second round that is wherever Keep Editing put the
        // focus, so the loop also relies on focus having returned to the form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return openQuestion() != nullptr; }))
            << "typed edits were dropped without asking";
        EXPECT_EQ(openQuestion()->windowTitle(), QStringLiteral("Discard changes?"));
        EXPECT_EQ(address->toPlainText(), QStringLiteral("12 MG Road, Pune"))
            << "nothing reverts while asking";
        answerQuestion(button);
        // Wrapped in a string_view so that the text is compared; two plain char pointers would
        // compare by address.
        if (std::string_view(button) == "cancelButton") {
            EXPECT_EQ(address->toPlainText(), QStringLiteral("12 MG Road, Pune"));
            EXPECT_EQ(pincode->text(), QStringLiteral("411001"));
            EXPECT_EQ(screen.cubit()->state().businessType, QStringLiteral("Retail"));
            EXPECT_TRUE(screen.isAncestorOf(QApplication::focusWidget()))
                << "Keep Editing goes back to the form";
        }
    }
    EXPECT_EQ(address->toPlainText(), QStringLiteral("12 MG Road"));
    EXPECT_EQ(pincode->text(), QString());
    // The holder and the combo box are checked apart, since either could be reverted without the
    // other.
    EXPECT_EQ(screen.cubit()->state().businessType, QStringLiteral("Wholesale"));
    EXPECT_EQ(screen.businessTypeChoice()->currentText(), QStringLiteral("Wholesale"));
    EXPECT_TRUE(screen.isVisible()) << "the profile stays open";
    keys.shortcuts.uninstall();
}

// Escape while a save is on its way puts nothing back and starts nothing: the typed values stay, the save
// stays the only one, and once its answer lands the form shows what was saved.
TEST_F(FirmTest, EscapeWhileTheProfileSavesKeepsWhatIsBeingSaved)
{
    test::ProgramKeys keys;
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A1"))));
    QJsonObject saved = firmJson(QStringLiteral("f1"), QStringLiteral("A1"));
    saved.insert(QStringLiteral("pincode"), QStringLiteral("411001"));
    // The answer waits until release is called, so the page stays in its saving state for as long
    // as the test needs.
    rig.service.on("PATCH", QStringLiteral("/firm"), FakeAnswer::json(saved).heldBack());
    CompanyScreen screen(*rig.firms, session);
    screen.resize(1000, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    QLineEdit *pincode = screen.box(QStringLiteral("pincode"));
    pincode->setFocus();
    QTest::keyClicks(pincode, QStringLiteral("411001"));
    QTest::keyClick(pincode, Qt::Key_S, Qt::ControlModifier);
    // Checked without waiting: the state has to be submitting by the time the key press has been
    // handled, or the Escape below would not fall within the save.
    ASSERT_EQ(screen.cubit()->state().submitStatus, SubmitStatus::submitting);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(50);
    // If a question does open, the failure is recorded and the question answered, so that it does
    // not stay in the way of the remaining steps.
    if (openQuestion()) {
        ADD_FAILURE() << "Escape asked to discard values that are being saved";
        answerQuestion("confirmButton");
    }
    EXPECT_EQ(pincode->text(), QStringLiteral("411001")) << "Escape put the old value back mid-save";
    EXPECT_EQ(screen.cubit()->state().submitStatus, SubmitStatus::submitting);
    // A second Ctrl+S while the first save is still out; the request count at the end shows that
    // it was ignored.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);

    ASSERT_TRUE(rig.service.release());
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.cubit()->state().submitStatus == SubmitStatus::success; }));
    // Lets any further request finish before the count, so that a late second save cannot slip
    // past it.
    EXPECT_TRUE(rig.service.settle());
    EXPECT_EQ(rig.service.requestsTo("PATCH", QStringLiteral("/firm")).size(), 1) << "a second save started";
    EXPECT_EQ(pincode->text(), QStringLiteral("411001"));
    EXPECT_EQ(screen.cubit()->state().firm->pincode, QStringLiteral("411001"));
    keys.shortcuts.uninstall();
}

// With its pictures, the profile's Tab order runs from the address through each picture and its "Remove"
// to the buttons, as the page is drawn.
TEST_F(FirmTest, TabFromTheAddressReachesThePicturesAndTheirRemoveButtons)
{
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    QJsonObject firm = firmJson(QStringLiteral("f1"), QStringLiteral("A1"));
    // The logo already comes with firmJson. Adding a signature gives both pictures a file, and
    // with it a "Remove" button each.
    firm.insert(QStringLiteral("signatureFileId"), QStringLiteral("sign-1"));
    rig.service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(firm));
    FilesRepository files(*rig.client);
    test::FakeFileDialogs dialogs;
    CompanyScreen screen(*rig.firms, session, &files, &dialogs);
    screen.resize(700, 500);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    // Finds a picture or button by its accessible name. The focus policy check passes over widgets
    // of the same name that Tab cannot reach.
    const auto named = [&](const QString &name) -> QWidget * {
        for (auto *w : screen.findChildren<QWidget *>()) {
            if (w->accessibleName() == name && w->focusPolicy() & Qt::TabFocus)
                return w;
        }
        return nullptr;
    };
    // The buttons for the pictures may not be ready as soon as the firm is in. Tabbing earlier
    // could skip one and give a shorter order.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *remove = named(QStringLiteral("Remove Signature"));
        return remove && remove->isVisible();
    }));
    screen.findChild<QWidget *>(QStringLiteral("addressBox"))->setFocus();
    QList<QWidget *> reached;
    // Six presses, one for each entry of the expected list; the focused widget is noted after
    // each.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    const QList<QWidget *> expected {named(QStringLiteral("Business logo")),
                                     named(QStringLiteral("Remove Business logo")),
                                     named(QStringLiteral("Signature")),
                                     named(QStringLiteral("Remove Signature")),
                                     screen.cancelButton(),
                                     screen.saveButton()};
    // Guards the comparison below: a lookup that found nothing could otherwise match a moment when
    // no widget had focus.
    EXPECT_FALSE(expected.contains(nullptr));
    EXPECT_EQ(reached, expected);
}

// The pictures stand under their heading and the note on what they are for and what files they take.
TEST_F(FirmTest, ThePicturesStandUnderTheirHeadingAndNote)
{
    session->add(AuthSignedIn {userOf(QStringLiteral("f1"))});
    rig.service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(firmJson(QStringLiteral("f1"), QStringLiteral("A1"))));
    FilesRepository files(*rig.client);
    test::FakeFileDialogs dialogs;
    CompanyScreen screen(*rig.firms, session, &files, &dialogs);
    screen.resize(1000, 900);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit()->state().firm.has_value(); }));
    // Matches the whole text of a visible label, so any change in the wording makes the lookup
    // return null and the test fail.
    const auto label = [&](const QString &text) -> QLabel * {
        for (auto *l : screen.findChildren<QLabel *>()) {
            if (l->text() == text && l->isVisible())
                return l;
        }
        return nullptr;
    };
    QLabel *heading = label(QStringLiteral("Logo and signature"));
    QLabel *note =
        label(QStringLiteral("Printed on invoices and other documents. PNG, JPEG or WebP, up to 5 MB."));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(note, nullptr);
    QWidget *logo = nullptr;
    for (auto *w : screen.findChildren<QWidget *>()) {
        if (w->accessibleName() == QStringLiteral("Business logo") && w->focusPolicy() & Qt::TabFocus)
            logo = w;
    }
    ASSERT_NE(logo, nullptr);
    // Heights are measured from the top of the page, since the widgets may have different parents.
    const auto top = [&](QWidget *w) {
        return w->mapTo(&screen, QPoint()).y();
    };
    EXPECT_LT(top(heading), top(note));
    EXPECT_LT(top(note), top(logo));
    // With the two checks above, this fixes the order down the page: address, heading, note, logo.
    EXPECT_GT(top(heading), top(screen.findChild<QWidget *>(QStringLiteral("addressBox"))));
}

} // namespace
} // namespace orvane
