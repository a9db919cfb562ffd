/*
 * Exercises company and user administration: role tables, the typed-name check, reading backup
 * files, restoring, deleting and switching companies, and editing logins. The plain checks call
 * free functions directly, while the screen and switch tests share one pattern. An answer is
 * registered on the fake service, the screen or cubit is driven by a method call, click or key,
 * and the test then waits on visible state before it reads the recorded requests. Answers have to
 * be registered before the action that needs them. Request counts include the list load made when
 * a screen opens, so a reload shows up as the second GET.
 */
#include "team_backend.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/router.h"
#include "features/team/backup_file.h"
#include "features/team/companies_screen.h"
#include "features/team/company_list_cubit.h"
#include "features/team/company_name_check.h"
#include "features/team/team_row.h"
#include "features/team/users_screen.h"
#include "session/auth_bloc.h"
#include "session/roles.h"
#include "shared/notices.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog_base.h"
#include "shared/table_export.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The submit dialog a screen opened over itself.
SubmitDialogBase *dialogOver(QWidget *screen)
{
    // findChild searches the whole tree under the screen and gives null when no dialog is open, so
    // callers assert on the result before using it.
    return screen->findChild<SubmitDialogBase *>();
}

// Finds an input by its accessible name, which has to match the label exactly, including the " *"
// of a required field. The result is null when nothing matches, and a changed label therefore
// shows up here first.
QLineEdit *field(QWidget *dialog, const QString &label)
{
    for (auto *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == label)
            return edit;
    }
    return nullptr;
}

// Roles

TEST(Roles, TablesInOrderAndUnknownRolesShownRaw)
{
    // The keys are collected in table order and compared as a list, so a reordered, added or
    // missing role fails the test as well as a renamed one.
    QStringList keys;
    for (const auto &[role, label] : roleLabels())
        keys << role;
    EXPECT_EQ(keys, (QStringList {u"owner"_s, u"admin"_s, u"accountant"_s, u"salesman"_s}));
    // The roles that carry a description leave out "owner", although the label table above holds
    // it.
    QStringList offered;
    for (const RoleDescription &d : roleDescriptions())
        offered << d.role;
    EXPECT_EQ(offered, (QStringList {u"admin"_s, u"accountant"_s, u"salesman"_s}));
    EXPECT_EQ(roleDisplayName(u"salesman"_s), u"Salesman"_s);
    // A role without a label is shown as its raw key, so a role this program doesn't know still
    // appears on screen.
    EXPECT_EQ(roleDisplayName(u"auditor"_s), u"auditor"_s);
    // The lookup is case-sensitive: "owner" is a key, while "Owner" finds nothing.
    EXPECT_FALSE(knownRoleLabel(u"Owner"_s).has_value());
    EXPECT_TRUE(roleManagesUsers(u"admin"_s));
    EXPECT_FALSE(roleManagesUsers(u"accountant"_s));
    // Leading blanks are skipped and the letter is raised, so "  zed" gives "Z". An empty name has
    // no letter and gives "?".
    EXPECT_EQ(TeamRow::initial(u"  zed"_s), u"Z"_s);
    EXPECT_EQ(TeamRow::initial(QString()), u"?"_s);
}

// Deleting a company: the typed name

TEST(CompanyNameCheck, CaseAndOuterBlanksAreIgnored)
{
    struct Case
    {
        const char *name;
        QString typed;
        bool accepted;
    };
    // Only case and outer blanks may differ. "Acme  Traders" with two inner blanks is refused,
    // because inner blanks are compared as typed, and a prefix or an empty entry is not enough
    // either.
    const QList<Case> cases = {
        {"exact", u"Acme Traders"_s, true},
        {"otherCase", u"acme TRADERS"_s, true},
        {"outerBlanks", u"  Acme Traders \t"_s, true},
        {"innerBlanksDiffer", u"Acme  Traders"_s, false},
        {"prefix", u"Acme"_s, false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        // The company's own name carries a leading blank here, so the check passes only if both
        // sides are trimmed, not just the typed one.
        const auto problem = companyNameProblem(c.typed, u" Acme Traders"_s);
        EXPECT_EQ(!problem.has_value(), c.accepted) << c.name;
        // The optional is empty for an accepted name, so the message is read only when there is a
        // problem.
        if (problem) {
            EXPECT_EQ(*problem, u"Type the company name exactly as shown"_s) << c.name;
        }
    }
}

// Backup files

class BackupFiles : public ::testing::Test
{
protected:
    // Writes the bytes under the temporary directory and returns the full path. The QFile is
    // closed as it leaves scope, which flushes the data before a caller reads it back. EXPECT is
    // used because ASSERT can't be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Removed with its contents when the fixture is destroyed, so every test starts with an empty
    // directory.
    QTemporaryDir dir;
};

TEST_F(BackupFiles, OnlyAJsonObjectWithinTheLimitIsABackup)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        BackupPick::Outcome outcome;
    };
    // The byte-order mark case has to be accepted: the three bytes EF BB BF come before the brace
    // and would otherwise make the text invalid JSON. The array case is valid JSON and is still
    // refused, since only an object at the top level counts.
    const QList<Case> cases = {
        {"object", R"({"firm":{"name":"Acme"},"parties":[]})", BackupPick::Outcome::backup},
        {"objectWithBom", "\xEF\xBB\xBF{\"firm\":{}}", BackupPick::Outcome::backup},
        {"array", R"([{"firm":{}}])", BackupPick::Outcome::notBackup},
        {"notJson", "firm,name\nAcme", BackupPick::Outcome::notBackup},
        {"empty", "", BackupPick::Outcome::notBackup},
    };
    for (const Case &c : cases) {
        const BackupPick pick = readBackupFile(write(QString::fromLatin1(c.name) + u".json"_s, c.bytes));
        EXPECT_EQ(pick.outcome, c.outcome) << c.name;
    }
    // A good pick also carries the parsed object, so the content is followed down from "firm" to
    // "name" rather than trusting the outcome alone.
    EXPECT_EQ(readBackupFile(write(u"ok.json"_s, R"({"firm":{"name":"Acme"}})"))
                  .backup.value(u"firm"_s)
                  .toObject()
                  .value(u"name"_s),
              QJsonValue(u"Acme"_s));
    // A path that can't be opened gives the same outcome as a file with the wrong content, so
    // callers have one refusal to handle.
    EXPECT_EQ(readBackupFile(dir.filePath(u"missing.json"_s)).outcome, BackupPick::Outcome::notBackup);
}

// Bytes this process has read through read() so far, from the kernel's own count.
qint64 bytesReadSoFar()
{
    // This file exists on Linux only. Its rchar figure counts bytes returned by read calls even
    // when they come from the page cache, so a file written a moment ago still counts.
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // Skips the six characters of "rchar:" and trims the rest, so "rchar: 5120" gives 5120.
        // Both failures, no file and no such line, give -1, which no real count can be.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

TEST_F(BackupFiles, AnOversizedFileIsRefusedUnread)
{
    // A valid object padded with blanks to one byte over the limit.
    QByteArray bytes = "{\"firm\":{}}";
    // The object is 11 bytes long, so padding with limit + 1 - 11 blanks makes the total exactly
    // limit + 1. Blanks after the object are legal JSON, which leaves the size as the only reason
    // to refuse the file.
    bytes.append(QByteArray(kMaxBackupFileBytes + 1 - bytes.size(), ' '));
    const QString big = write(u"big.json"_s, bytes);
    // A smaller file of the same kind is read whole: the count sees a read.
    const QString small = write(u"small.json"_s, bytes.left(4 * 1024 * 1024));
    // The padded buffer is no longer needed once both files are on disk, so its memory is released
    // before the measuring starts.
    bytes.clear();

    const qint64 beforeSmall = bytesReadSoFar();
    // Without a count the differences below would mean nothing, so the test stops here instead of
    // passing by accident.
    ASSERT_GE(beforeSmall, 0) << "the kernel's read count is available";
    EXPECT_EQ(readBackupFile(small).outcome, BackupPick::Outcome::backup);
    // This shows that the measure works: reading 4 MiB must raise the count by at least 4194304.
    // It relies on the limit being no lower than 4 MiB, otherwise the small file would be shorter
    // or refused.
    EXPECT_GE(bytesReadSoFar() - beforeSmall, 4 * 1024 * 1024);

    const qint64 beforeBig = bytesReadSoFar();
    EXPECT_EQ(readBackupFile(big).outcome, BackupPick::Outcome::notBackup);
    // The bound is 1 MiB rather than zero because reading the count is itself a read and adds a
    // little. A full read of the big file would go far past it.
    EXPECT_LT(bytesReadSoFar() - beforeBig, 1024 * 1024) << "the oversized file was read";
}

// Restoring a backup from the companies screen

class CompaniesScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the screen is built, so the load the screen starts by itself finds an
        // answer.
        backend.service.on("GET", u"/firms"_s,
                           FakeAnswer::json(QJsonArray {QJsonObject {
                               {u"id"_s, u"A"_s}, {u"name"_s, u"Acme"_s}, {u"current"_s, true}}}));
        // The session switch is left empty: these tests only try a switch that the service
        // refuses. Granted switches are covered by SwitchTest.
        screen = std::make_unique<CompaniesScreen>(backend.auth, backend.utilities, backend.dialogs,
                                                   SessionSwitch {});
        screen->resize(900, 600);
        screen->show();
        // The first GET has been answered by the time a test starts, which is why later checks
        // expect two GETs after one reload.
        ASSERT_TRUE(waitUntil([this] { return screen->holder().state().status == LoadStatus::success; }));
    }

    // Writes the bytes to a file and queues its path for the next open dialog. It has to be called
    // before each restore(), since the dialog takes the path off the queue. The name is the same
    // each time, and WriteOnly truncates, so a second call replaces the earlier content.
    QString pickFile(const QByteArray &bytes)
    {
        QFile file(dir.filePath(u"backup.json"_s));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        backend.dialogs.paths << file.fileName();
        return file.fileName();
    }

    int restores() const { return backend.service.requestsTo("POST", u"/firms/restore"_s).size(); }

    TeamBackend backend;
    QTemporaryDir dir;
    // Declared last so that it is destroyed first: the screen was built on the repositories and
    // dialogs inside backend, which have to outlive it.
    std::unique_ptr<CompaniesScreen> screen;
};

// The Companies screen with the program's keyboard layer installed.
class CompaniesKeysTest : public CompaniesScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the screen that is activated below.
        CompaniesScreenTest::SetUp();
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
        QApplication::setActiveWindow(screen.get());
        // Key tests depend on QApplication::focusWidget(), which is null unless one of the
        // program's windows is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    // Uninstalled while both key objects still exist. They are members of this fixture and are
    // destroyed only after TearDown.
    void TearDown() override { shortcuts.uninstall(); }

    // Presses the new-record key (Ctrl+N) from the screen's first button; the dialog it opened, if any.
    SubmitDialogBase *addByKey()
    {
        // Gives the page a focus widget, so the key press below has a target inside the screen.
        screen->findChild<QPushButton *>()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        SubmitDialogBase *dialog = nullptr;
        // The lambda stores what it finds in dialog, so the wait's own result can be ignored: on a
        // timeout dialog is still null, and callers assert on that.
        waitUntil([&] { return (dialog = screen->findChild<SubmitDialogBase *>()) != nullptr; });
        return dialog;
    }

    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
};

TEST_F(CompaniesKeysTest, TheNewRecordKeyAddsACompanyAsTheButtonDoes)
{
    SubmitDialogBase *dialog = addByKey();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Company"_s);
    // Closes the form through its own button, so nothing is submitted and the dialog is not left
    // open when the screen goes.
    dialog->cancelButton()->click();
}

TEST_F(CompaniesKeysTest, TheAddCompanyFormIsFilledAndSentFromTheKeyboard)
{
    backend.service.on("POST", u"/firms"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"B"_s}, {u"name"_s, u"Test Co"_s}}));
    ASSERT_NE(addByKey(), nullptr);
    // The form has to put the focus in a text field by itself. The test sets no focus, so a form
    // that opened without one would fail here.
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), u"Test Co"_s);
    // Return in the name field moves on to the next field, as the wait for a combo box below
    // shows, rather than sending the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QComboBox *>(QApplication::focusWidget()) != nullptr; }));
    // Typing in a focused combo box searches its entries, so "Guj" is enough to select "Gujarat".
    QTest::keyClicks(QApplication::focusWidget(), u"Guj"_s);
    EXPECT_EQ(qobject_cast<QComboBox *>(QApplication::focusWidget())->currentText(), u"Gujarat"_s);
    // From the combo box, Return leads to the form being sent; the POST awaited below is the
    // proof.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // On a timeout the current notice is printed, which tells a form that was refused locally from
    // one that was never submitted.
    EXPECT_TRUE(waitUntil([this] { return !backend.service.requestsTo("POST", u"/firms"_s).isEmpty(); }))
        << currentNoticeText(screen.get()).toStdString();
}

TEST_F(CompaniesScreenTest, AGoodBackupIsSentUnchangedAndListedWithoutSwitching)
{
    backend.service.on("POST", u"/firms/restore"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"B"_s}, {u"name"_s, u"Acme (restored)"_s}}));
    pickFile(R"({"firm":{"name":"Acme"},"items":[1,2]})");
    // Kept for comparison: a restore adds a company but must leave the user signed in to the
    // present one, so the stored token may not change.
    const QString tokenBefore = backend.secure.values.value(TokenStore::key());

    screen->restore();
    // Read straight after the call, before any waiting, so the button has to change its text and
    // be disabled synchronously. That is what keeps a second click from starting another restore.
    EXPECT_EQ(screen->restoreButton()->text(), u"Restoring…"_s);
    EXPECT_FALSE(screen->restoreButton()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return !currentNoticeText(screen.get()).isEmpty(); }));

    EXPECT_EQ(currentNoticeText(screen.get()), u"Restored as \"Acme (restored)\". Open it from the list."_s);
    ASSERT_EQ(restores(), 1);
    // The file's object is sent whole under the key "backup". "items" is there to show that
    // content the screen has no use for is passed on too.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/firms/restore"_s).first().json(),
              QJsonValue(QJsonObject {{u"backup"_s,
                                       QJsonObject {{u"firm"_s, QJsonObject {{u"name"_s, u"Acme"_s}}},
                                                    {u"items"_s, QJsonArray {1, 2}}}}}));
    // One GET came from SetUp and one from the reload. There is no wait here, so the reload has to
    // be requested before the notice appears.
    EXPECT_EQ(backend.service.requestsTo("GET", u"/firms"_s).size(), 2) << "the list reloads";
    EXPECT_EQ(backend.secure.values.value(TokenStore::key()), tokenBefore);
    EXPECT_EQ(backend.dialogs.askedFor, QStringList {u"json"_s});
    EXPECT_EQ(screen->restoreButton()->text(), u"Restore Backup"_s);
}

// The service drops the links of the backup that name records it lacks and lists them: the notice says how
// many went and names the first few, so the user knows what to put right in the new company. An answer whose
// list is not one of links still restores, and says nothing of it.
TEST_F(CompaniesScreenTest, ARestoreTellsWhichLinksTheServiceDropped)
{
    // Builds one dropped-link entry with the four keys the notice is made from. For example, firm,
    // B, logoFileId and f9 read as "firm B (logoFileId → f9)".
    const auto link = [](const QString &table, const QString &id, const QString &field,
                         const QString &named) {
        return QJsonObject {{u"table"_s, table}, {u"id"_s, id}, {u"field"_s, field}, {u"named"_s, named}};
    };
    struct Case
    {
        const char *name;
        QJsonValue dropped;
        QString notice;
    };
    const QString restored = u"Restored as \"Acme (restored)\". Open it from the list."_s;
    // One link takes the singular wording. Four links give the total, name the first three and
    // close with 4 - 3 = "1 more". An empty list, a plain string and a list of non-objects all
    // leave just the restored sentence.
    const std::vector<Case> cases {
        {"one", QJsonArray {link(u"firm"_s, u"B"_s, u"logoFileId"_s, u"f9"_s)},
         restored + u" 1 link to a record the backup did not hold was dropped: firm B (logoFileId → f9)."_s},
        {"four, the first three named",
         QJsonArray {link(u"invoices"_s, u"i1"_s, u"lines.itemId"_s, u"it7"_s),
                     link(u"payments"_s, u"p2"_s, u"bankAccountId"_s, u"b4"_s),
                     link(u"expenses"_s, u"e3"_s, u"categoryId"_s, u"c1"_s),
                     link(u"firm"_s, u"B"_s, u"signatureFileId"_s, u"f2"_s)},
         restored
             + u" 4 links to records the backup did not hold were dropped: invoices i1 (lines.itemId → it7), "
               u"payments p2 (bankAccountId → b4), expenses e3 (categoryId → c1) and 1 more."_s},
        {"none", QJsonArray {}, restored},
        {"not a list", QJsonValue(u"three"_s), restored},
        {"entries that are not links", QJsonArray {1, u"x"_s}, restored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.service.on(
            "POST", u"/firms/restore"_s,
            FakeAnswer::json(
                QJsonObject {{u"id"_s, u"B"_s}, {u"name"_s, u"Acme (restored)"_s}, {u"dropped"_s, c.dropped}},
                201));
        // Queued again for each case, because the previous restore used up its path.
        pickFile(R"({"firm":{"name":"Acme"}})");
        screen->restore();
        // Waits for the prefix rather than the full text, so a wrong ending shows as a readable
        // mismatch below instead of a timeout.
        ASSERT_TRUE(waitUntil([this] { return currentNoticeText(screen.get()).startsWith(u"Restored"_s); }));
        EXPECT_EQ(currentNoticeText(screen.get()), c.notice);
        // The notice can appear while the holder is still busy, so the next case waits until this
        // restore has finished completely.
        ASSERT_TRUE(waitUntil([this] { return !screen->holder().state().busy; }));
        showSuccess(screen.get(), QString()); // the next case's notice is told apart from this one
        ASSERT_TRUE(waitUntil([this] { return !currentNoticeText(screen.get()).startsWith(u"Restored"_s); }));
    }
}

// A restored company listed above an older row: Tab reaches the rows in the order they stand.
TEST_F(CompaniesKeysTest, AfterARestoreTabWalksTheRowsTopToBottom)
{
    const auto firm = [](const QString &id, const QString &name, bool current) {
        return QJsonObject {{u"id"_s, id}, {u"name"_s, name}, {u"current"_s, current}};
    };
    backend.service.on("GET", u"/firms"_s,
                       FakeAnswer::json(QJsonArray {firm(u"A"_s, u"Acme"_s, true),
                                                    firm(u"T"_s, u"Acme (Tally)"_s, false)}));
    // Loads again so that the Tally row exists before the restore. The restored row is then
    // created later than a row it has to stand above, and Qt's default tab order follows creation.
    screen->holder().load();
    ASSERT_TRUE(waitUntil([this] { return screen->findChild<QWidget *>(u"company:T"_s) != nullptr; }));
    backend.service.on("POST", u"/firms/restore"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"B"_s}, {u"name"_s, u"Acme (Backup)"_s}}));
    // The service lists B last, after T, while the screen is expected to show it above T. The
    // response order alone would therefore give the wrong result.
    backend.service.on("GET", u"/firms"_s,
                       FakeAnswer::json(QJsonArray {firm(u"A"_s, u"Acme"_s, true),
                                                    firm(u"T"_s, u"Acme (Tally)"_s, false),
                                                    firm(u"B"_s, u"Acme (Backup)"_s, false)}));
    pickFile(R"({"firm":{"name":"Acme"}})");
    screen->restore();
    // The row can exist before it is shown, so both are required before its position is measured.
    ASSERT_TRUE(waitUntil([this] {
        auto *b = screen->findChild<QWidget *>(u"company:B"_s);
        return b && b->isVisible();
    }));
    auto *backup = screen->findChild<QWidget *>(u"company:B"_s);
    auto *tally = screen->findChild<QWidget *>(u"company:T"_s);
    // Both positions are mapped to the screen so they share one origin, and they are polled
    // because the layout may settle after the row appears.
    ASSERT_TRUE(waitUntil([&] {
        return backup->mapTo(screen.get(), QPoint()).y() < tally->mapTo(screen.get(), QPoint()).y();
    })) << "the restored row stands above";

    screen->restoreButton()->setFocus();
    int backupAt = -1;
    int tallyAt = -1;
    // Stops once both rows have been reached, or after 40 presses if one never is. That row's
    // index then stays -1 and fails the checks below.
    for (int i = 0; i < 40 && (backupAt < 0 || tallyAt < 0); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        // The focus lands on a control inside the row, so the test is for an ancestor. Only the
        // first hit is recorded: reaching the restored row at presses 3 and 4 keeps 3.
        if (backupAt < 0 && backup->isAncestorOf(f))
            backupAt = i;
        if (tallyAt < 0 && tally->isAncestorOf(f))
            tallyAt = i;
    }
    ASSERT_GE(backupAt, 0);
    ASSERT_GE(tallyAt, 0);
    EXPECT_LT(backupAt, tallyAt) << "the row above comes first";
}

TEST_F(CompaniesScreenTest, AnythingButABackupObjectIsRefusedAndNothingIsSent)
{
    // A JSON array, text that is not JSON, and a bare JSON string: the last two differ in that
    // only the string parses, yet neither is an object.
    const QList<QByteArray> files = {R"([{"firm":{}}])", "not json at all", R"("text")"};
    for (const QByteArray &bytes : files) {
        pickFile(bytes);
        screen->restore();
        // Checked without a wait, so the refusal has to happen inside restore(), before anything
        // could be sent.
        EXPECT_EQ(currentNoticeText(screen.get()), u"That file is not a backup from this app."_s)
            << bytes.constData();
    }
    EXPECT_EQ(restores(), 0);
}

TEST_F(CompaniesScreenTest, CancellingThePickerShowsNothing)
{
    // No path was queued, so the scripted dialog never calls back, just as when a user closes the
    // picker.
    screen->restore();
    EXPECT_TRUE(currentNoticeText(screen.get()).isEmpty());
    EXPECT_EQ(restores(), 0);
}

TEST_F(CompaniesScreenTest, ARefusedRestoreShowsTheServersMessageAndNoSuccess)
{
    backend.service.on("POST", u"/firms/restore"_s,
                       FakeAnswer::error(422, u"Backup is from a newer version"_s));
    // An object with a "firm" passes the local check, so the refusal shown can only come from the
    // service.
    pickFile(R"({"firm":{}})");
    screen->restore();
    // Waiting for the holder to finish first means the notice read below is the final one, and a
    // success shown after the error would be noticed.
    ASSERT_TRUE(waitUntil([this] { return !screen->holder().state().busy; }));
    ASSERT_TRUE(waitUntil([this] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"Backup is from a newer version"_s);
}

TEST_F(CompaniesScreenTest, ARefusedSwitchShowsTheServersMessage)
{
    backend.service.on("POST", u"/auth/switch-firm"_s,
                       FakeAnswer::error(403, u"You are not a member of that firm"_s));
    screen->open(Company {u"B"_s, u"Acme Traders"_s, u"owner"_s, false});
    ASSERT_TRUE(waitUntil([this] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"You are not a member of that firm"_s);
}

TEST_F(CompaniesScreenTest, DeletingTakesTheNameInAnyCaseAndSendsItTrimmed)
{
    backend.service.on("DELETE", u"/firms/B"_s, FakeAnswer::bare(204));
    const Company other {u"B"_s, u"Acme Traders"_s, u"owner"_s, false};
    screen->deleteCompany(other);
    SubmitDialogBase *dialog = dialogOver(screen.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Delete \"Acme Traders\"?"_s);
    auto *typed = dialog->findChild<QLineEdit *>(u"confirmName"_s);
    ASSERT_NE(typed, nullptr);
    // Only the first word of the name: a prefix must not be enough to delete.
    typed->setText(u"Acme"_s);
    dialog->saveButton()->click();
    // Gives a request sent by mistake time to arrive, so the count of zero taken next means
    // something.
    ASSERT_TRUE(backend.service.settle());
    const int deletesAfterWrongName = backend.service.requestsTo("DELETE", u"/firms/B"_s).size();
    // The same dialog is used again, so a refused name has to leave it open for another try.
    typed->setText(u"  acme TRADERS "_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(
        waitUntil([this] { return currentNoticeText(screen.get()) == u"\"Acme Traders\" was deleted"_s; }));
    EXPECT_EQ(deletesAfterWrongName, 0);
    const auto deletes = backend.service.requestsTo("DELETE", u"/firms/B"_s);
    ASSERT_EQ(deletes.size(), 1);
    // The blanks are trimmed but the typed case is kept, so the body holds "acme TRADERS" and not
    // the company's stored spelling.
    EXPECT_EQ(deletes.first().json(), QJsonValue(QJsonObject {{u"name"_s, u"acme TRADERS"_s}}));
    EXPECT_EQ(backend.service.requestsTo("GET", u"/firms"_s).size(), 2);
}

// Switching company

class SwitchTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order: the cubit comes last because it is given the
    // session and the router's address. The router's guard returns an empty optional, so no route
    // is redirected.
    SwitchTest()
        : session(std::make_shared<AuthBloc>(backend.auth))
        , router({Route {u"home"_s, u"/"_s}, Route {u"companies"_s, u"/companies"_s}},
                 [](const RouteMatch &) { return std::optional<QString>(); })
        , companies(std::make_shared<CompanyListCubit>(backend.auth, backend.utilities,
                                                       SessionSwitch {session, &router}))
    {
        // Starts away from "/", so arriving there, or staying here, shows whether a switch was
        // carried through.
        router.go(u"/companies"_s);
    }

    TeamBackend backend;
    std::shared_ptr<AuthBloc> session;
    Router router;
    std::shared_ptr<CompanyListCubit> companies;
};

TEST_F(SwitchTest, SwitchingChangesTheTokenTheFirmScopeAndLandsOnHome)
{
    backend.service.on(
        "POST", u"/auth/switch-firm"_s,
        FakeAnswer::json(QJsonObject {{u"accessToken"_s, test::tokenFor(u"B"_s)},
                                      {u"user"_s, TeamBackend::userJson(u"B"_s, u"admin"_s)}}));
    runTask(companies->switchTo(u"B"_s));

    // This fixture opens no screen, so the switch is the first request the service sees.
    EXPECT_EQ(backend.service.requests().first().json(), QJsonValue(QJsonObject {{u"firmId"_s, u"B"_s}}));
    // The rig starts out signed in to firm A, so B here shows that later requests are made for the
    // new company.
    EXPECT_EQ(runTask(backend.api.scope()), u"B"_s);
    ASSERT_NE(session->state().currentUser(), nullptr);
    EXPECT_EQ(session->state().currentUser()->firmId, u"B"_s);
    EXPECT_EQ(router.currentLocation(), u"/"_s);
    EXPECT_EQ(companies->state().errorRev, 0);
}

TEST_F(SwitchTest, ARefusedSwitchPublishesTheMessageAndChangesNothing)
{
    backend.service.on("POST", u"/auth/switch-firm"_s,
                       FakeAnswer::error(403, u"You are not a member of that firm"_s));
    const QString tokenBefore = backend.secure.values.value(TokenStore::key());
    runTask(companies->switchTo(u"Z"_s));

    EXPECT_EQ(companies->state().error, u"You are not a member of that firm"_s);
    // The revision goes from 0 to 1 along with the message, so a listener can tell a new error
    // from an old one, even when the text is the same.
    EXPECT_EQ(companies->state().errorRev, 1);
    EXPECT_EQ(backend.secure.values.value(TokenStore::key()), tokenBefore);
    EXPECT_EQ(runTask(backend.api.scope()), u"A"_s);
    // The session in this fixture was never given a user, so after a refusal it still has none.
    EXPECT_EQ(session->state().currentUser(), nullptr);
    EXPECT_EQ(router.currentLocation(), u"/companies"_s);
}

TEST_F(SwitchTest, AFailureAfterTheScreenWentPublishesNothing)
{
    backend.service.on("POST", u"/auth/switch-firm"_s, FakeAnswer::error(500, u"Boom"_s).after(100));
    int published = 0;
    // Connected before the switch starts, so the zero expected below covers a change published at
    // the start as well as one published on failure.
    QObject::connect(companies.get(), &HolderBase::changed, [&published] { ++published; });
    auto task = companies->switchTo(u"B"_s);
    // The screen goes: its holder is closed and its own pointer dropped while the request is out.
    companies->close();
    // Drops the fixture's own reference while the request is still out, so the task may not depend
    // on the caller keeping the cubit alive.
    companies.reset();
    runTask(std::move(task));
    EXPECT_EQ(published, 0);
    EXPECT_EQ(router.currentLocation(), u"/companies"_s);
    // Rules out an empty pass: nothing was published even though the request did go out.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/auth/switch-firm"_s).size(), 1) << "the switch was tried";
}

TEST_F(SwitchTest, AGrantedSwitchCompletesAfterTheScreenWent)
{
    backend.service.on("POST", u"/auth/switch-firm"_s,
                       FakeAnswer::json(QJsonObject {{u"accessToken"_s, test::tokenFor(u"B"_s)},
                                                     {u"user"_s, TeamBackend::userJson(u"B"_s, u"admin"_s)}})
                           .after(100));
    // The same order as in the failure case, start, close, drop, finish. Closing silences the
    // holder but must not stop the session and the route from being updated.
    auto task = companies->switchTo(u"B"_s);
    companies->close();
    companies.reset();
    runTask(std::move(task));
    // The token is already the new company's: the session follows it rather than staying behind.
    ASSERT_NE(session->state().currentUser(), nullptr);
    EXPECT_EQ(session->state().currentUser()->firmId, u"B"_s);
    EXPECT_EQ(router.currentLocation(), u"/"_s);
}

// The users screen: who may change what

class UsersScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the answer is set up here. Each test opens the screen itself, because what the rows
        // offer depends on the role of the user looking at them.
        backend.service.on("GET", u"/users"_s,
                           FakeAnswer::json(QJsonArray {
                               member(u"m1"_s, u"Owen Owner"_s, u"owner"_s),
                               member(u"u1"_s, u"Asha Admin"_s, u"admin"_s),
                               member(u"m3"_s, u"sam Sales"_s, u"salesman"_s),
                               member(u"m4"_s, u"Ada Auditor"_s, u"auditor"_s),
                           }));
    }

    static QJsonObject member(const QString &id, const QString &name, const QString &role)
    {
        return {
            {u"id"_s, id}, {u"fullName"_s, name}, {u"email"_s, QString(id + u"@x.in"_s)}, {u"role"_s, role}};
    }

    std::unique_ptr<UsersScreen> open(const QString &myRole)
    {
        // The user is always "u1", whatever role is asked for, so that row is the user's own. The
        // list still gives it the role "admin", independent of myRole.
        AppUser me;
        me.id = u"u1"_s;
        me.role = myRole;
        auto screen =
            std::make_unique<UsersScreen>(backend.auth, me, backend.dialogs, [] { return u"Acme"_s; });
        screen->resize(900, 700);
        screen->show();
        // Returns only once the list has loaded, so callers can look up rows at once and the first
        // GET has already been counted.
        test::waitOrStop([&screen] { return screen->holder().state().status == LoadStatus::success; },
                         "the users to load");
        return screen;
    }

    // Rows are found by object name, "member:" plus the login's id, so "m3" is looked up as
    // "member:m3". The result is null for a login that is not listed.
    static QWidget *row(QWidget *screen, const QString &id)
    {
        return screen->findChild<QWidget *>(QString(u"member:"_s + id));
    }

    TeamBackend backend;
};

TEST_F(UsersScreenTest, AnAdminMayChangeOthersButNotTheOwnerOrThemselves)
{
    auto screen = open(u"admin"_s);
    struct Case
    {
        QString id;
        bool picker;
        QString title;
    };
    // The owner's row and the user's own offer no controls, and the own title gains " (you)". The
    // login with the unknown role "auditor" can still be changed.
    const QList<Case> cases = {
        {u"m1"_s, false, u"Owen Owner"_s},
        {u"u1"_s, false, u"Asha Admin (you)"_s},
        {u"m3"_s, true, u"sam Sales"_s},
        {u"m4"_s, true, u"Ada Auditor"_s},
    };
    for (const Case &c : cases) {
        QWidget *r = row(screen.get(), c.id);
        ASSERT_NE(r, nullptr) << c.id.toStdString();
        // The role picker and the remove button go together: a row has both or neither.
        EXPECT_EQ(r->findChild<QComboBox *>() != nullptr, c.picker) << c.id.toStdString();
        EXPECT_EQ(r->findChild<QToolButton *>(u"removeAccess"_s) != nullptr, c.picker) << c.id.toStdString();
        EXPECT_EQ(r->findChild<QLabel *>(u"rowTitle"_s)->text(), c.title);
    }
    // The picker has to show the role the login really holds, even one outside the offered roles,
    // instead of falling back to another entry.
    EXPECT_EQ(row(screen.get(), u"m4"_s)->findChild<QComboBox *>()->currentText(), u"auditor"_s);
}

TEST_F(UsersScreenTest, RemovingAccessAsksByNameAndSendsTheDeleteOnlyWhenConfirmed)
{
    backend.service.on("DELETE", u"/users/m3"_s, FakeAnswer::bare(204));
    auto screen = open(u"admin"_s);
    auto *remove = row(screen.get(), u"m3"_s)->findChild<QToolButton *>(u"removeAccess"_s);
    ASSERT_NE(remove, nullptr);

    // Answers the confirmation from inside its loop with the named button, after reading its text.
    QString asked;
    // Has to be called before the click, because the confirmation runs its own event loop and the
    // click may not return until it is answered.
    const auto answer = [&asked](const char *button) {
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, button, &asked] {
            auto *dialog = QApplication::activeModalWidget();
            // Until the confirmation is the active modal widget the tick does nothing, and the
            // timer tries again 10 ms later.
            if (!dialog || dialog->objectName() != u"confirmDialog"_s)
                return;
            // Stopped before the button is clicked, so no further tick can answer a second time.
            // deleteLater is used because the timer is still inside its own signal.
            poll->stop();
            poll->deleteLater();
            QStringList texts;
            for (auto *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            // Stored before the click closes the dialog and its labels go. A filled string also
            // tells the test that the question was answered.
            asked = texts.join(u'|');
            dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
        poll->start();
    };

    answer("cancelButton");
    remove->click();
    ASSERT_TRUE(waitUntil([&asked] { return !asked.isEmpty(); }));
    EXPECT_TRUE(asked.contains(u"Remove sam Sales's access to this company?"_s)) << asked.toStdString();
    EXPECT_TRUE(asked.contains(u"Remove user"_s)) << asked.toStdString();
    // Lets a delete sent by mistake reach the service before the count is checked.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("DELETE", u"/users/m3"_s).isEmpty()) << "Cancel sends nothing";

    asked.clear();
    answer("confirmButton");
    // Looked up again rather than reused, so the test doesn't depend on the earlier button having
    // survived.
    remove = row(screen.get(), u"m3"_s)->findChild<QToolButton *>(u"removeAccess"_s);
    remove->click();
    ASSERT_TRUE(
        waitUntil([this] { return backend.service.requestsTo("DELETE", u"/users/m3"_s).size() == 1; }));
    ASSERT_TRUE(waitUntil([this] { return backend.service.requestsTo("GET", u"/users"_s).size() == 2; }))
        << "the list reloads";
    EXPECT_TRUE(backend.service.requestsTo("DELETE", u"/users/m1"_s).isEmpty());
}

TEST_F(UsersScreenTest, AnAccountantSeesTheListReadOnly)
{
    auto screen = open(u"accountant"_s);
    for (const QString &id : {u"m1"_s, u"u1"_s, u"m3"_s, u"m4"_s}) {
        ASSERT_NE(row(screen.get(), id), nullptr);
        EXPECT_EQ(row(screen.get(), id)->findChild<QComboBox *>(), nullptr) << id.toStdString();
    }
    EXPECT_TRUE(screen->findChildren<QToolButton *>(u"removeAccess"_s).isEmpty());
    // Even when asked directly, nothing is sent.
    const Member sam {u"m3"_s, u"sam Sales"_s, u"m3@x.in"_s, u"salesman"_s};
    // The role check therefore can't rest on hidden controls alone: changeRole itself has to
    // refuse an accountant.
    screen->changeRole(sam, u"admin"_s);
    EXPECT_TRUE(backend.service.requestsTo("PATCH", u"/users/m3"_s).isEmpty());
    // Without a picker the role is shown as a label, and an unknown role appears there by its raw
    // key too.
    QLabel *chip = row(screen.get(), u"m4"_s)->findChild<QLabel *>(u"chip"_s);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), u"auditor"_s);
}

TEST_F(UsersScreenTest, ARoleChangeIsSentAndTheListReloads)
{
    backend.service.on("PATCH", u"/users/m3"_s,
                       FakeAnswer::json(member(u"m3"_s, u"sam Sales"_s, u"accountant"_s)));
    auto screen = open(u"owner"_s);
    const Member sam {u"m3"_s, u"sam Sales"_s, u"m3@x.in"_s, u"salesman"_s};
    screen->changeRole(sam, u"accountant"_s);
    // The second GET follows the save, so once it is seen the PATCH has been recorded and first()
    // below has an entry to return.
    ASSERT_TRUE(waitUntil([this] { return backend.service.requestsTo("GET", u"/users"_s).size() == 2; }));
    EXPECT_EQ(backend.service.requestsTo("PATCH", u"/users/m3"_s).first().json(),
              QJsonValue(QJsonObject {{u"role"_s, u"accountant"_s}}));
}

// A role picked and refused by the service goes back to the role the service holds, with its sentence.
TEST_F(UsersScreenTest, ARefusedRoleChangePutsThePickerBackAndSaysWhy)
{
    backend.service.on("PATCH", u"/users/m3"_s, FakeAnswer::error(403, u"Only the owner may do that"_s));
    auto screen = open(u"owner"_s);
    auto *picker = row(screen.get(), u"m3"_s)->findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    picker->setCurrentIndex(picker->findData(u"accountant"_s));
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand to stand for the choice.
    Q_EMIT picker->activated(picker->currentIndex());
    ASSERT_TRUE(waitUntil([this] { return !backend.service.requestsTo("PATCH", u"/users/m3"_s).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&screen] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"Only the owner may do that"_s);
    // The picker was moved to "accountant" above, so "salesman" here means the refusal actively
    // put it back.
    EXPECT_EQ(picker->currentData().toString(), u"salesman"_s);
}

// A save reloads the list; the list is updated in place: the search text, the row controls and the focus
// on the picker that made the change all stay, and the picker shows the new role.
TEST_F(UsersScreenTest, AReloadKeepsTheSearchTheRowsAndTheFocus)
{
    backend.service.on("PATCH", u"/users/m3"_s,
                       FakeAnswer::json(member(u"m3"_s, u"sam Sales"_s, u"accountant"_s)));
    auto screen = open(u"owner"_s);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto *card = screen->findChild<RowsCard *>();
    ASSERT_NE(card, nullptr);
    // The letter "s" matches "sam Sales", so the row under test stays in view while the search is
    // active.
    QTest::keyClicks(card->searchBox(), u"s"_s);
    // The pointers are kept to compare identity after the reload: a rebuilt row with the same
    // content would not pass.
    QWidget *samRow = row(screen.get(), u"m3"_s);
    auto *picker = samRow->findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), picker);

    // Replaces the answer only after the first load, so the reload brings two differences at once:
    // a new role for m3 and no m4.
    backend.service.on("GET", u"/users"_s,
                       FakeAnswer::json(QJsonArray {
                           member(u"m1"_s, u"Owen Owner"_s, u"owner"_s),
                           member(u"u1"_s, u"Asha Admin"_s, u"admin"_s),
                           member(u"m3"_s, u"sam Sales"_s, u"accountant"_s),
                       }));
    picker->setCurrentIndex(picker->findData(u"accountant"_s));
    Q_EMIT picker->activated(picker->currentIndex());
    ASSERT_TRUE(waitUntil([this] { return backend.service.requestsTo("GET", u"/users"_s).size() == 2; }));
    ASSERT_TRUE(waitUntil([&screen] { return !screen->holder().state().busy; }));

    EXPECT_EQ(row(screen.get(), u"m3"_s), samRow) << "the row's control is kept";
    EXPECT_EQ(samRow->findChild<QComboBox *>(), picker);
    EXPECT_EQ(picker->currentData().toString(), u"accountant"_s);
    EXPECT_EQ(QApplication::focusWidget(), picker);
    EXPECT_EQ(card->searchBox()->text(), u"s"_s);
    // Waited for rather than checked at once, since a removed row may be deleted a little later
    // than the list is updated.
    ASSERT_TRUE(waitUntil([&screen] { return screen->findChild<QWidget *>(u"member:m4"_s) == nullptr; }))
        << "a login that went away loses its row";
}

TEST_F(UsersScreenTest, AddUserCountsThePasswordTrimmedButSendsItAsTyped)
{
    backend.service.on("POST", u"/users"_s, FakeAnswer::json(member(u"m9"_s, u"Neha"_s, u"accountant"_s)));
    auto screen = open(u"admin"_s);
    screen->showAddUserDialog();
    SubmitDialogBase *dialog = dialogOver(screen.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(field(dialog, u"Password *"_s), nullptr);
    field(dialog, u"Full Name *"_s)->setText(u"Neha"_s);
    field(dialog, u"Email *"_s)->setText(u"neha@x.in"_s);
    // Eight blanks are long enough as typed but trim to nothing, so the form must refuse them and
    // send no request.
    field(dialog, u"Password *"_s)->setText(u"        "_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(backend.service.requestsTo("POST", u"/users"_s).size(), 0);
    // Trimming serves only the length check: " pass word1 " counts as 10 characters but is sent
    // with all 12, because blanks may be a real part of a password.
    field(dialog, u"Password *"_s)->setText(u" pass word1 "_s);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return backend.service.requestsTo("POST", u"/users"_s).size() == 1; }));
    const auto posts = backend.service.requestsTo("POST", u"/users"_s);
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().json().toObject();
    EXPECT_EQ(body.value(u"password"_s), QJsonValue(u" pass word1 "_s));
    // The test never touches the role field, so this is the role the form starts with.
    EXPECT_EQ(body.value(u"role"_s), QJsonValue(u"accountant"_s));
    ASSERT_TRUE(waitUntil([this] { return backend.service.requestsTo("GET", u"/users"_s).size() == 2; }));
}

// Ctrl+N on the Users page adds a login, as the "Add User" button does, wherever the focus is on the page.
TEST_F(UsersScreenTest, TheNewRecordKeyAddsALogin)
{
    auto screen = open(u"admin"_s);
    // This fixture has no keyboard layer of its own, so the test installs one and has to remove it
    // again.
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QPushButton *add = nullptr;
    for (auto *button : screen->findChildren<QPushButton *>()) {
        if (button->text() == u"Add User"_s)
            add = button;
    }
    ASSERT_NE(add, nullptr);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_N, Qt::ControlModifier);
    // Removed before the wait below, whose failure would leave the test early. The dialog is
    // already on its way and no more keys are pressed.
    shortcuts.uninstall();
    SubmitDialogBase *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogOver(screen.get())) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), u"Add User"_s);
    dialog->cancelButton()->click();
}

TEST_F(UsersScreenTest, TheExportListsNameEmailAndRoleName)
{
    auto screen = open(u"admin"_s);
    const TableExport data = screen->exportRows();
    EXPECT_EQ(data.title, u"Users"_s);
    EXPECT_EQ(data.headers, (QStringList {u"Name"_s, u"Email"_s, u"Role"_s}));
    ASSERT_EQ(data.rows.size(), 4);
    // Rows follow the service's order, so index 2 is m3. The role is written as its display name,
    // "Salesman", and not as the key "salesman".
    EXPECT_EQ(data.rows.at(2), (QVariantList {u"sam Sales"_s, u"m3@x.in"_s, u"Salesman"_s}));
}

} // namespace
} // namespace orvane::test
