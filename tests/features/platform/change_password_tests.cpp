/*
 * Exercises the change-password form from its widgets down to the posted request, with a fake
 * service answering in place of the server. The dialog tests type into line edits found by
 * accessible name, then read back the notice, the widget state and the recorded requests; the
 * cubit test calls submit directly and compares the whole state. Each test builds the backend
 * first, then the repository over its api and prefs, then what uses the repository, so destruction
 * runs the other way round. Answers are registered before the action that sends the request.
 */
#include "console_backend.h"

#include "data/repositories/auth_repository.h"
#include "features/platform/change_password_cubit.h"
#include "features/platform/change_password_dialog.h"
#include "shared/notices.h"
#include "shared/submit_dialog_base.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Compares the accessible name exactly and returns the first match, or null if there is none.
// Callers use the result without checking it, so the labels passed in must stay in step with the
// dialog's.
QLineEdit *field(QWidget *dialog, const QString &label)
{
    for (auto *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == label)
            return edit;
    }
    return nullptr;
}

TEST(ChangePasswordDialogTest, AMismatchSendsNothingAndAMatchChangesThePassword)
{
    ConsoleBackend backend;
    backend.service.on("POST", u"/auth/change-password"_s, FakeAnswer::json(QJsonObject {}));
    AuthRepository auth(backend.api, backend.prefs);
    QWidget console;
    console.resize(800, 600);
    console.show();

    showChangePasswordDialog(&console, auth);
    // Finding the dialog below the console also proves that it was parented there.
    auto *dialog = console.findChild<SubmitDialogBase *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->saveButton()->text(), u"Change Password"_s);
    field(dialog, u"Current password"_s)->setText(u"old-secret"_s);
    field(dialog, u"New password"_s)->setText(u"new-secret-1"_s);
    field(dialog, u"Confirm new password"_s)->setText(u"new-secret-2"_s);
    // Both new passwords have 12 characters, clear of the minimum of 8, so the differing last
    // digit is the one check left to fail.
    dialog->saveButton()->click();
    // A form that fails its checks never starts sending, so Save stays enabled.
    const bool savedWhileMismatched = !dialog->saveButton()->isEnabled();
    field(dialog, u"Confirm new password"_s)->setText(u"new-secret-1"_s);
    // The second attempt goes in by the Return key, so the two attempts cover both ways of
    // submitting.
    QTest::keyClick(field(dialog, u"Confirm new password"_s), Qt::Key_Return);
    // Success is announced on the console, whereas the refusal tests below look for the notice on
    // the dialog itself.
    ASSERT_TRUE(waitUntil([&console] { return currentNoticeText(&console) == u"Password changed"_s; }));

    EXPECT_FALSE(savedWhileMismatched);
    const auto posts = backend.service.requestsTo("POST", u"/auth/change-password"_s);
    // One post after two attempts proves that the mismatch sent nothing. Counting after the
    // success notice also catches a late request from the first attempt.
    ASSERT_EQ(posts.size(), 1);
    // The whole body is compared, so the confirmation must not be sent along as a third key.
    EXPECT_EQ(posts.first().json(),
              QJsonValue(QJsonObject {{u"currentPassword"_s, u"old-secret"_s},
                                      {u"newPassword"_s, u"new-secret-1"_s}}));
    EXPECT_EQ(currentNoticeText(&console), u"Password changed"_s);
}

// ---- the holder ----

TEST(ChangePasswordCubitTest, ARefusalCarriesTheServersMessageAndASuccessNone)
{
    ConsoleBackend backend;
    // The answers are used up in order: the first submit meets the 400, the second the empty
    // object.
    backend.service.onSequence("POST", u"/auth/change-password"_s,
                               {FakeAnswer::error(400, u"The current password is not correct."_s),
                                FakeAnswer::json(QJsonObject {})});
    AuthRepository auth(backend.api, backend.prefs);
    auto cubit = std::make_shared<ChangePasswordCubit>(auth);
    EXPECT_EQ(cubit->state(), ChangePasswordState {});

    runTask(cubit->submit(u"wrong"_s, u"new-secret-1"_s));
    EXPECT_EQ(cubit->state(),
              (ChangePasswordState {SubmitStatus::failure, u"The current password is not correct."_s}));
    runTask(cubit->submit(u"right"_s, u"new-secret-1"_s));
    // Comparing with nullopt proves that the message of the earlier refusal is cleared, not
    // carried into the success.
    EXPECT_EQ(cubit->state(), (ChangePasswordState {SubmitStatus::success, std::nullopt}));
}

// ---- the dialog's checks: (current, new, confirmation) → the one notice, nothing sent ----

struct PasswordCase
{
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char *name;
    QString current;
    QString next;
    QString confirm;
    QString notice;
};

// GoogleTest finds this operator through the type's namespace and uses it to print a failing case;
// without it the parameter would appear as raw bytes.
std::ostream &operator<<(std::ostream &out, const PasswordCase &c)
{
    return out << c.name;
}

class PasswordChecksTest : public testing::TestWithParam<PasswordCase>
{ };

TEST_P(PasswordChecksTest, RefusesTheFormWithItsMessage)
{
    const PasswordCase &c = GetParam();
    ConsoleBackend backend;
    AuthRepository auth(backend.api, backend.prefs);
    QWidget page;
    page.resize(800, 600);
    page.show();
    showChangePasswordDialog(&page, auth);
    auto *dialog = page.findChild<ChangePasswordDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, u"Current password"_s)->echoMode(), QLineEdit::Password);
    field(dialog, u"Current password"_s)->setText(c.current);
    field(dialog, u"New password"_s)->setText(c.next);
    field(dialog, u"Confirm new password"_s)->setText(c.confirm);
    QTest::keyClick(field(dialog, u"Confirm new password"_s), Qt::Key_Return);

    // Read straight after the key press with no wait, because the checks must answer within the
    // event itself.
    EXPECT_EQ(currentNoticeText(dialog), c.notice);
    EXPECT_TRUE(backend.service.requests().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

// Two spaces count as no current password. " 1234567 " is nine characters as typed but seven once
// trimmed, so it falls short of eight. " 12345678 " and "12345678" would be equal after trimming,
// yet are refused, so the confirmation is compared as typed.
INSTANTIATE_TEST_SUITE_P(Checks, PasswordChecksTest,
                         testing::Values(PasswordCase {"no_current", u"  "_s, u"new-secret-1"_s,
                                                       u"new-secret-1"_s, u"Current password is required"_s},
                                         PasswordCase {"seven_padded_to_nine", u"old"_s, u" 1234567 "_s,
                                                       u" 1234567 "_s,
                                                       u"Password must be at least 8 characters"_s},
                                         PasswordCase {"spaces_not_repeated", u"old"_s, u" 12345678 "_s,
                                                       u"12345678"_s, u"Passwords does not match"_s}),
                         [](const testing::TestParamInfo<PasswordCase> &info) { return info.param.name; });

TEST(ChangePasswordDialogTest, ARefusalKeepsTheDialogAndWhatWasTyped)
{
    ConsoleBackend backend;
    backend.service.on("POST", u"/auth/change-password"_s,
                       FakeAnswer::error(400, u"The current password is not correct."_s));
    AuthRepository auth(backend.api, backend.prefs);
    QWidget page;
    page.resize(800, 600);
    page.show();
    showChangePasswordDialog(&page, auth);
    auto *dialog = page.findChild<ChangePasswordDialog *>();
    field(dialog, u"Current password"_s)->setText(u"wrong-one"_s);
    field(dialog, u"New password"_s)->setText(u"new-secret-1"_s);
    field(dialog, u"Confirm new password"_s)->setText(u"new-secret-1"_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->cubit().state().status == SubmitStatus::failure; }));

    EXPECT_EQ(currentNoticeText(dialog), u"The current password is not correct."_s);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(field(dialog, u"Current password"_s)->text(), u"wrong-one"_s);
    // Save has to come back after a refusal, or the user could not correct the password and try
    // again.
    EXPECT_TRUE(dialog->saveButton()->isEnabled());

    // Rejecting may destroy the field along with the dialog. The QPointer then turns null, so the
    // check accepts either a field that is gone or one that is emptied.
    QPointer<QLineEdit> current = field(dialog, u"Current password"_s);
    dialog->reject();
    EXPECT_TRUE(!current || current->text().isEmpty()) << "typed passwords are wiped on close";
}

} // namespace
} // namespace orvane::test
