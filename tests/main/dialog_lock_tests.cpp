// Dialogs open over a page when the app lock engages: the lock drops the page under them. Each kind of
// shared dialog must close at once, run nothing it would run when accepted, send nothing typed into it,
// and leave nothing behind. Run under the asan preset too: a dialog on the stack crashed here.

#include "core/routing/router.h"
#include "features/auth/session_rig.h"
#include "features/lock/lock_screen.h"
#include "features/platform/change_password_dialog.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "shared/compact_range_picker.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/native_file_dialogs.h"
#include "shared/print_pdf.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/table_pdf.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

QCoro::Task<QString> saveUnit(ApiClient *api, QString name)
{
    // Built before the co_await: g++ 12 cannot keep a literal's array in a coroutine frame.
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    QString path = QStringLiteral("/units");
    const QJsonValue answer = co_await api->post(std::move(path), QJsonValue(body));
    Q_UNUSED(answer);
    co_return name;
}

struct DialogCase
{
    const char *name;
    // Opens the dialog over `page`; `ran` is raised by anything the dialog runs when accepted.
    std::function<QDialog *(QWidget *page, AppServices &services, int *ran)> open;
    // The requests the dialog would send when its form were saved.
    QString sends;
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

// The signed-in program with a PIN, unlocked, showing its home page inside the shell.
class DialogLockTest : public testing::TestWithParam<DialogCase>
{
protected:
    DialogLockTest()
    {
        auto prefs = std::make_unique<test::MemoryPrefsStore>();
        auto secrets = std::make_unique<test::MemorySecureStore>();
        test::signIn(*secrets, u"f1"_s);
        {
            PasscodeStore earlier(*secrets);
            test::runTask(earlier.setPin(u"2468"_s));
        }
        service.on("GET", u"/auth/me"_s, FakeAnswer::json(test::userJson(u"u1"_s, u"f1"_s)));
        service.on("GET", u"/firm"_s,
                   FakeAnswer::json(QJsonObject {{u"id"_s, u"f1"_s}, {u"name"_s, u"Shree Traders"_s}}));
        services = std::make_unique<AppServices>(std::move(prefs), std::move(secrets), service.base(),
                                                 test::ClientStores::patientTimeouts());
        service.watch(&services->client());
        services->start();
        app = std::make_unique<OrvaneApp>(*services);
        app->resize(1280, 720);
        app->show();
    }

    ~DialogLockTest() override
    {
        app.reset();
        services.reset();
    }

    // Unlocks with the PIN and answers the page now showing.
    QWidget *unlock()
    {
        if (!test::waitUntil([this] { return app->findChild<LockScreen *>() != nullptr; }))
            return nullptr;
        auto *lockScreen = app->findChild<LockScreen *>();
        QTest::keyClicks(lockScreen->pinBox(), u"2468"_s);
        QTest::keyClick(lockScreen->pinBox(), Qt::Key_Return);
        test::waitUntil([this] { return app->currentPage() != nullptr; });
        return app->currentPage();
    }

    test::FakeService service;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<OrvaneApp> app;
};

TEST_P(DialogLockTest, TheLockClosesTheDialogAndRunsNothing)
{
    const DialogCase &c = GetParam();
    QPointer<QWidget> page = unlock();
    ASSERT_NE(page, nullptr);
    int ran = 0;
    QPointer<QDialog> dialog = c.open(page, *services, &ran);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitUntil([&dialog] { return dialog && dialog->isVisible(); }));

    services->lock()->lockNow();
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog closes as the lock engages";
    // A click that was already on its way when the lock engaged.
    if (dialog)
        dialog->accept();
    // (qWaitFor runs deferred deletions, as the program's own event loop does.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !dialog; }, test::waitBound()))
        << "the page and its dialog are gone";
    ASSERT_TRUE(service.settle());

    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(app->findChildren<QDialog *>().isEmpty());
    if (!c.sends.isEmpty()) {
        EXPECT_TRUE(service.requestsTo("POST", c.sends).isEmpty()) << "a typed-in form is not sent";
    }
    EXPECT_EQ(app->currentPage(), nullptr);
}

// A save under way when the lock engages: the server gets what was sent, the page hears nothing.
TEST_F(DialogLockTest, ASaveThatEndsAfterTheLockReachesNoOne)
{
    FakeAnswer slow = FakeAnswer::json(QJsonObject {});
    slow.delayMs = 300;
    service.on("POST", u"/units"_s, slow);
    QPointer<QWidget> page = unlock();
    ASSERT_NE(page, nullptr);
    int ran = 0;
    auto *name = new QLineEdit(u"Dozen"_s);
    ApiClient *api = &services->client();
    QPointer<SubmitDialog<QString>> dialog = showSubmitDialog<QString>(
        page, u"Add unit"_s, [name](std::function<void()>) { return QList<QWidget *> {name}; },
        [api, name] { return saveUnit(api, name->text()); }, [&ran](const QString &) { ++ran; });
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([this] { return !service.requestsTo("POST", u"/units"_s).isEmpty(); }));

    services->lock()->lockNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !dialog; }, test::waitBound()));
    ASSERT_TRUE(service.settle());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(service.requestsTo("POST", u"/units"_s).size(), 1);
}

// Signing out drops the shell the same way: the dialog over it closes unrun.
TEST_F(DialogLockTest, SigningOutClosesTheDialogOverTheShell)
{
    QPointer<QWidget> page = unlock();
    ASSERT_NE(page, nullptr);
    int ran = 0;
    QPointer<QDialog> dialog =
        confirmDelete(page, u"Delete this party?"_s, u"Delete party"_s, [&ran] { ++ran; });
    auto signOut = services->session()->logout();
    ASSERT_TRUE(test::waitUntil([&] { return app->router().currentLocation() == u"/login"_s; }));
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog closes as the shell goes";
    if (dialog)
        dialog->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page && !dialog; }, test::waitBound()));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(app->findChildren<QDialog *>().isEmpty());
}

QDialog *typedSubmitDialog(QWidget *page, AppServices &services, int *ran)
{
    auto *name = new QLineEdit(u"Dozen"_s);
    ApiClient *api = &services.client();
    return showSubmitDialog<QString>(
        page, u"Add unit"_s, [name](std::function<void()>) { return QList<QWidget *> {name}; },
        [api, name, ran] {
            ++*ran;
            return saveUnit(api, name->text());
        },
        [ran](const QString &) { ++*ran; });
}

QDialog *confirmation(QWidget *page, AppServices &, int *ran)
{
    return confirmDelete(page, u"Delete this party?"_s, u"Delete party"_s, [ran] { ++*ran; });
}

QDialog *calendar(QWidget *page, AppServices &, int *ran)
{
    auto *field = new DateField(
        u"Date"_s, u"2025-03-05"_s, [ran](const QString &) { ++*ran; }, page);
    field->openPicker();
    return field->findChild<QDialog *>();
}

QDialog *rangePicker(QWidget *page, AppServices &, int *ran)
{
    return showCompactRangePicker(page, u"2025-04-01"_s, u"2025-04-30"_s,
                                  [ran](const CompactRangePicker::Range &) { ++*ran; });
}

QDialog *printing(QWidget *page, AppServices &, int *ran)
{
    TableExport rows;
    rows.title = u"Sale invoices"_s;
    rows.headers = {u"No."_s, u"Party"_s};
    rows.rows = {QVariantList {1, u"Asha"_s}};
    return printPdf(page, buildTablePdf(rows, u"Shree Traders"_s), u"sale-invoices"_s,
                    [ran](const QString &) { ++*ran; });
}

QDialog *changePassword(QWidget *page, AppServices &services, int *ran)
{
    Q_UNUSED(ran);
    showChangePasswordDialog(page, services.authRepository());
    auto *dialog = page->findChild<QDialog *>();
    if (dialog) {
        for (auto *edit : dialog->findChildren<QLineEdit *>())
            edit->setText(u"typed-secret"_s);
    }
    return dialog;
}

QDialog *filePicker(QWidget *page, AppServices &, int *ran)
{
    NativeFileDialogs dialogs;
    dialogs.openFile({u"json"_s}, page, [ran](const QString &) { ++*ran; });
    auto *dialog = page->findChild<QFileDialog *>();
    // A file is chosen, as a user about to press Open would have it.
    if (dialog)
        dialog->selectFile(QCoreApplication::applicationFilePath());
    return dialog;
}

INSTANTIATE_TEST_SUITE_P(
    SharedDialogs, DialogLockTest,
    testing::Values(DialogCase {"SubmitDialogTypedIn", &typedSubmitDialog, u"/units"_s},
                    DialogCase {"ConfirmDelete", &confirmation, {}},
                    DialogCase {"DateFieldCalendar", &calendar, {}},
                    DialogCase {"CompactRangePicker", &rangePicker, {}},
                    DialogCase {"PrintPdf", &printing, {}},
                    DialogCase {"ChangePassword", &changePassword, u"/auth/change-password"_s},
                    DialogCase {"FilePicker", &filePicker, {}}),
    [](const testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
