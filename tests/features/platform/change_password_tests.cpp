#include "console_backend.h"

#include "data/repositories/auth_repository.h"
#include "features/platform/change_password_dialog.h"
#include "shared/notices.h"
#include "shared/submit_dialog_base.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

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
    auto *dialog = console.findChild<SubmitDialogBase *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->saveButton()->text(), u"Change Password"_s);
    field(dialog, u"Current password"_s)->setText(u"old-secret"_s);
    field(dialog, u"New password"_s)->setText(u"new-secret-1"_s);
    field(dialog, u"Confirm new password"_s)->setText(u"new-secret-2"_s);
    dialog->saveButton()->click();
    // A form that fails its checks never starts sending, so Save stays enabled.
    const bool savedWhileMismatched = !dialog->saveButton()->isEnabled();
    field(dialog, u"Confirm new password"_s)->setText(u"new-secret-1"_s);
    QTest::keyClick(field(dialog, u"Confirm new password"_s), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&console] { return currentNoticeText(&console) == u"Password changed"_s; }));

    EXPECT_FALSE(savedWhileMismatched);
    const auto posts = backend.service.requestsTo("POST", u"/auth/change-password"_s);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().json(),
              QJsonValue(QJsonObject {{u"currentPassword"_s, u"old-secret"_s},
                                      {u"newPassword"_s, u"new-secret-1"_s}}));
    EXPECT_EQ(currentNoticeText(&console), u"Password changed"_s);
}

} // namespace
} // namespace orvane::test
