/*
 * Drives settings pages, the password dialog and the accent theme against the running service, and
 * checks what reaches the service, the session and the screen. One fixture puts a settings screen
 * or dialog on a bare host widget, so its tests can rebuild the screen and compare what loads with
 * what was saved. The other opens pages through the whole program, because its tests concern
 * navigation, unsaved drafts and the pages stacked over them. Both sign in before building any
 * widget. Results arrive through the event loop, so the tests poll for a state or notice before
 * they go on.
 */
#include "core/api_client.h"
#include "core/routing/router.h"
#include "data/models/tax_statement.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/tax_statements_repository.h"
#include "features/invoices/invoice_details_section.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/platform/change_password_dialog.h"
#include "features/settings/settings_cubit.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_view.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/design/app_colors.h"
#include "shared/design/theme_cubit.h"
#include "shared/notices.h"
#include "shell/app_shell.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;


// The local service in this process and the program's services signed in as the demo owner.
class SettingsEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // A fatal assertion inside a helper returns from that helper alone, so the failure is
        // checked here before anything uses services that may not have started.
        ASSERT_FALSE(HasFatalFailure());
        m_email = seed().ownerEmail;
        m_firm = std::make_unique<FirmRepository>(m_services->client(), m_services->bus());
        m_host.resize(1200, 800);
        m_host.show();
    }

    // Teardown runs from user to used: the screen holds a raw pointer to the repository, and the
    // repository was built on the client and bus of m_services. Resetting the screen here also
    // keeps it from being deleted twice, since m_host is its parent and is destroyed before the
    // unique_ptr members.
    void TearDown() override
    {
        m_screen.reset();
        m_firm.reset();
        E2eFixture::TearDown();
    }

    // Replaces any earlier screen with a new one that has its own cubit, and returns once its load
    // has succeeded. Calling it a second time therefore shows what the service stored, not the
    // former draft. The returned reference, and any box or button found in the screen, is valid
    // until the next call or TearDown.
    SettingsScreen &openSettings(const QString &tab)
    {
        m_screen.reset();
        SettingsServices services;
        services.firm = m_firm.get();
        services.session = m_services->session();
        m_screen = std::make_unique<SettingsScreen>(tab, std::move(services), &m_host);
        m_screen->show();
        test::waitOrStop([&] { return m_screen->cubit().state().loadStatus == LoadStatus::success; },
                         "the settings to load", kServerWait);
        return *m_screen;
    }

    QLineEdit *box(const QString &name) const { return named<QLineEdit>(m_screen.get(), name); }
    QAbstractButton *button(const QString &name) const
    {
        return named<QAbstractButton>(m_screen.get(), name);
    }

    // Lent to the screen as a plain pointer, so it must outlive m_screen.
    std::unique_ptr<FirmRepository> m_firm;
    std::unique_ptr<SettingsScreen> m_screen;
    QString m_email;
    QWidget m_host;
};

TEST_F(SettingsEndToEndTest, SavedSettingsComeBackAndKeepTheDeductorOfTheTaxPage)
{
    TaxStatementsRepository tax(m_services->client(), m_services->bus());
    // The whole record is read, one field changed and the record written back before the settings
    // page loads, so the later settings save has something of the tax page that it could
    // overwrite.
    Deductor deductor = test::runTask(tax.deductor(), kServerWait);
    deductor.responsibleName = u"Asha Rao"_s;
    test::runTask(tax.saveDeductor(deductor), kServerWait);

    openSettings(u"transaction"_s);
    QAbstractButton *dueDates = button(u"Due dates on credit invoices"_s);
    // Space toggles the button, so it is pressed only when the option is off; the test then
    // continues with it on whatever the firm had stored.
    const bool wasOn = dueDates->isChecked();
    if (!wasOn)
        QTest::keyClick(dueDates, Qt::Key_Space);
    QAbstractButton *cashSale = button(u"Cash sale by default"_s);
    // The starting value is remembered instead of assumed: if it was off, Space turns it on and
    // the reloaded page must show !false, that is, on.
    const bool cashWas = cashSale->isChecked();
    cashSale->setFocus();
    QTest::keyClick(cashSale, Qt::Key_Space);
    retype(box(u"Sale Invoice"_s), u"S/"_s);
    retype(box(u"Default credit period"_s), u"45"_s);
    m_screen->view()->saveButton()->click();
    // The save finishes later than the click, so the notice is awaited; reopening sooner could
    // load the old values.
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(m_screen.get()) == u"Settings saved"_s; },
                                kServerWait));

    openSettings(u"transaction"_s);
    EXPECT_EQ(button(u"Cash sale by default"_s)->isChecked(), !cashWas);
    EXPECT_TRUE(button(u"Due dates on credit invoices"_s)->isChecked());
    EXPECT_EQ(box(u"Sale Invoice"_s)->text(), u"S/"_s);
    EXPECT_EQ(box(u"Default credit period"_s)->text(), u"45"_s);
    EXPECT_EQ(test::runTask(tax.deductor(), kServerWait).responsibleName, u"Asha Rao"_s)
        << "the settings save leaves the keys it does not know";
}

TEST_F(SettingsEndToEndTest, AWrongPasswordShowsTheServersMessageAndTheNewOneSignsIn)
{
    showChangePasswordDialog(&m_host, m_services->authRepository());
    auto *dialog = m_host.findChild<ChangePasswordDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Every box other than the current password gets the same new text, so the new password and
    // any repetition of it agree.
    const auto fill = [dialog](const QString &current) {
        const QList<QLineEdit *> boxes = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *edit : boxes) {
            if (edit->accessibleName() == u"Current password"_s)
                edit->setText(current);
            else
                edit->setText(u"fresh-password-9"_s);
        }
    };
    fill(u"not-my-password"_s);
    dialog->saveButton()->click();
    // The refusal is looked for on the dialog, which must stay open for another try, while the
    // success notice further down is looked for on the host.
    ASSERT_TRUE(test::waitUntil(
        [&] { return currentNoticeText(dialog) == u"The current password is not correct."_s; }, kServerWait));
    EXPECT_TRUE(dialog->isVisible());

    fill(kDemoPassword);
    dialog->saveButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(&m_host) == u"Password changed"_s; }, kServerWait));

    // A login with the new password proves that the service took the change, which the notice
    // alone would not.
    const AppUser again =
        test::runTask(m_services->authRepository().login(m_email, u"fresh-password-9"_s), kServerWait);
    EXPECT_EQ(again.email, m_email);
}

// The accent follows the login through the session: each user's own choice comes back when he signs in.
TEST_F(SettingsEndToEndTest, EachLoginGetsItsOwnAccentBackWhenItSignsIn)
{
    const QColor teal(0x0F, 0x76, 0x6E), blue(0x25, 0x63, 0xEB);
    ThemeCubit &theme = *m_services->theme();
    AuthBloc &session = *m_services->session();
    const auto signOut = [&] {
        session.add(AuthLogoutRequested {});
        ASSERT_TRUE(test::waitUntil([&] { return session.state().currentUser() == nullptr; }));
    };
    // The cubit's state and the colour the widgets paint with are separate values, so both have to
    // reach the expected accent.
    const auto accentBecomes = [&](const QColor &colour) {
        return test::waitUntil([&] { return theme.state() == colour && AppColors::primary() == colour; });
    };
    test::runTask(theme.choose(teal));
    signOut();
    EXPECT_TRUE(accentBecomes(teal)) << "the sign-in pages show the last accent chosen";
    signIn(seed().salesmanEmail, kDemoPassword);
    EXPECT_TRUE(accentBecomes(teal)) << "a login that never chose one gets the last accent chosen here";
    test::runTask(theme.choose(blue));
    signOut();
    // The last accent chosen is now the salesman's blue, so teal can come back only as the owner's
    // own choice. The salesman's return below is the reverse case: teal was showing, and blue must
    // replace it.
    signInOwner();
    EXPECT_TRUE(accentBecomes(teal));
    signOut();
    signIn(seed().salesmanEmail, kDemoPassword);
    EXPECT_TRUE(accentBecomes(blue));
    // The accent is static state that outlives this fixture, so the default is put back for the
    // tests that follow.
    AppColors::applyAccent(AppColors::defaultAccent());
}

// The settings page of the running program, signed in as the demo owner.
class SettingsPageEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        showHome();
    }

    // Settings › Transaction once loaded, with "Cash sale by default" turned from the keyboard and not saved;
    // none when a step does not come.
    QPointer<SettingsScreen> transactionSettingsLeftUnsaved()
    {
        // Held in a QPointer because navigation may delete the page; callers can then test for
        // that instead of touching a dead widget.
        QPointer<SettingsScreen> settings = go<SettingsScreen>(u"/settings?tab=transaction"_s);
        if (!settings
            || !test::waitUntil(
                [&] { return settings->cubit().state().loadStatus == LoadStatus::success; }, kServerWait))
            return nullptr;
        auto *cashSale = named<QAbstractButton>(settings, u"Cash sale by default"_s);
        if (!cashSale)
            return nullptr;
        cashSale->setFocus();
        QTest::keyClick(cashSale, Qt::Key_Space);
        // Callers rely on a real draft: had the key changed nothing, leaving would have nothing to
        // ask about, so none is returned.
        return settings->cubit().dirty() ? settings : nullptr;
    }
};

// Unsaved settings are asked about as a form's unsaved input is: leaving the page asks "Discard changes?",
// Keep Editing stays with the draft and Discard leaves. Another group is the same page, its draft and its
// bar, and asks nothing.
TEST_F(SettingsPageEndToEndTest, LeavingUnsavedSettingsAsksFirst)
{
    QPointer<SettingsScreen> settings = transactionSettingsLeftUnsaved();
    ASSERT_NE(settings, nullptr);
    // The helper has already toggled the button, so the stored value is the opposite of what it
    // shows: shown on means cashWas is false, and the draft is intact while the button equals
    // !cashWas.
    const bool cashWas = !named<QAbstractButton>(settings, u"Cash sale by default"_s)->isChecked();
    ASSERT_TRUE(settings->view()->saveBar()->isVisible());
    const auto question = [&]() -> QDialog * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    };

    m_app->go(u"/settings?tab=print"_s);
    ASSERT_TRUE(test::waitUntil([&] { return settings->group() == u"print"_s; }));
    // The absence of a dialog cannot be awaited, so one that opens a little late gets this time to
    // appear.
    QTest::qWait(50);
    EXPECT_EQ(question(), nullptr) << "another group of the settings is not leaving them";
    EXPECT_EQ(m_app->currentPage(), settings.data());
    EXPECT_TRUE(settings->cubit().dirty());

    // Cancel has to come first, as it leaves the page and its draft in place for the second round;
    // confirm ends the page.
    for (const char *answer : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(answer);
        m_app->go(u"/parties"_s);
        QPointer<QDialog> asked = waitForDialog(m_app.get(), u"Discard changes?"_s);
        ASSERT_FALSE(asked.isNull()) << "unsaved settings were dropped without asking";
        auto *button = asked->findChild<QPushButton *>(QString::fromLatin1(answer));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // A closed dialog may be hidden or already deleted, and either counts as answered.
        ASSERT_TRUE(test::waitUntil([&] { return asked.isNull() || !asked->isVisible(); }));
        if (std::string_view(answer) == "cancelButton") {
            QTest::qWait(50);
            ASSERT_FALSE(settings.isNull());
            EXPECT_EQ(m_app->currentPage(), settings.data()) << "Keep Editing stays";
            EXPECT_TRUE(settings->cubit().dirty());
            EXPECT_EQ(named<QAbstractButton>(settings, u"Cash sale by default"_s)->isChecked(), !cashWas);
        }
    }
    EXPECT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation() == u"/parties"_s; }))
        << "Discard leaves";
}

// The new-document key on a sale opened from the app bar over unsaved settings asks about the sale alone,
// as leaving it does: Keep Editing keeps what was typed, Discard starts a fresh sale in its place, and the
// settings under it keep their draft.
TEST_F(SettingsPageEndToEndTest, TheNewSaleKeyOverUnsavedSettingsAsksAboutTheSaleOnly)
{
    QPointer<SettingsScreen> settings = transactionSettingsLeftUnsaved();
    ASSERT_NE(settings, nullptr);

    QTest::mouseClick(m_app->shell()->addSaleButton(), Qt::LeftButton);
    InvoiceFormScreen *editor = nullptr;
    // The page can become current before its body exists, so both are awaited before the number
    // box is reached through the body.
    test::waitOrStop(
        [&] {
            editor = qobject_cast<InvoiceFormScreen *>(m_app->currentPage());
            return editor && editor->body();
        },
        "the sale to open", kServerWait);
    QPointer<InvoiceFormScreen> typedOn(editor);
    QLineEdit *number = editor->body()->details()->number();
    number->setFocus();
    // The suffix makes the sale differ from a fresh one, so there are now two drafts, the sale's
    // and that of the settings beneath it.
    QTest::keyClicks(number, u"-A"_s);
    // Collects visible dialogs both among the top-level windows and inside the program's own
    // widget tree. A dialog with a parent can turn up in both searches, so the second skips those
    // already found; otherwise one question would count as two.
    const auto questions = [&] {
        QList<QDialog *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                open << d;
        for (QDialog *d : m_app->findChildren<QDialog *>())
            if (d->isVisible() && !open.contains(d))
                open << d;
        return open;
    };

    for (const char *answer : {"cancelButton", "confirmButton"}) {
        SCOPED_TRACE(answer);
        QWidget *at = QApplication::focusWidget();
        // The shortcut goes to the widget holding the focus, as a user's key would, and to the
        // number box when nothing has it.
        QTest::keyClick(at ? at : number, Qt::Key_N, Qt::ControlModifier);
        // Exactly one is required: a second question would mean the settings draft was being asked
        // about too.
        ASSERT_TRUE(test::waitUntil([&] { return questions().size() == 1; }))
            << "the sale's typed number was not asked about";
        EXPECT_EQ(questions().first()->windowTitle(), u"Discard changes?"_s);
        QTest::mouseClick(questions().first()->findChild<QPushButton *>(QString::fromLatin1(answer)),
                          Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return questions().isEmpty(); }));
        if (std::string_view(answer) == "cancelButton") {
            ASSERT_FALSE(typedOn.isNull());
            EXPECT_EQ(m_app->currentPage(), typedOn.data()) << "Keep Editing stays on the sale";
            EXPECT_TRUE(number->text().endsWith(u"-A"_s));
        }
    }
    // The typed sale has changes and cannot meet this condition, so a match means another,
    // untouched editor has taken its place.
    InvoiceFormScreen *fresh = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            fresh = qobject_cast<InvoiceFormScreen *>(m_app->currentPage());
            return fresh && fresh->body() && !fresh->holder().hasChanges();
        },
        kServerWait))
        << "Discard did not start a fresh sale";
    QTest::qWait(100);
    EXPECT_TRUE(questions().isEmpty()) << "the settings under the sale were asked about";
    ASSERT_FALSE(settings.isNull());
    EXPECT_TRUE(settings->cubit().dirty()) << "the settings under the sale lost their draft";
    // The settings and one sale: the fresh sale replaced the old entry, where opening it on top
    // would have made three.
    EXPECT_EQ(m_app->router().stack().size(), 2);
}

// A paste into a box that holds at most so many characters is cut to them, in the box and in the draft; a
// paste while the clipboard offers nothing changes nothing.
TEST_F(SettingsPageEndToEndTest, APasteIntoALimitedBoxIsCutToItsLength)
{
    QPointer<SettingsScreen> settings = go<SettingsScreen>(u"/settings?tab=print"_s);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return settings->cubit().state().loadStatus == LoadStatus::success; },
                                kServerWait));
    auto *terms = settings->findChild<QPlainTextEdit *>(u"terms"_s);
    ASSERT_NE(terms, nullptr);
    terms->setFocus();
    // With everything selected the paste replaces any stored terms, so the result depends on the
    // clipboard alone: 1200 characters go in and the first 1000 remain.
    terms->selectAll();
    QGuiApplication::clipboard()->setText(QString(1200, u'x'));
    QTest::keyClick(terms, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(terms->toPlainText(), QString(1000, u'x'));
    // The draft is what gets saved, so it has to be cut as well as the visible text.
    EXPECT_EQ(settings->cubit().state().draft.invoiceTerms, QString(1000, u'x'));

    // Mime data without any format stands for a clipboard that offers nothing; the clipboard takes
    // ownership of the object.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(terms, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(terms->toPlainText(), QString(1000, u'x'));
    // One character less, 999, must show up in the draft too, so editing still reaches it after
    // the empty paste.
    QTest::keyClick(terms, Qt::Key_Backspace);
    EXPECT_EQ(settings->cubit().state().draft.invoiceTerms, QString(999, u'x')) << "the box goes on working";
}

} // namespace
} // namespace orvane
