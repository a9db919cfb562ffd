/*
 * Checks backups and the Drive link at three levels: the functions that make texts and judge
 * addresses, the cubits over a loopback service, and the whole page worked by clicks and keys. A
 * page test prepares the service's answers, opens the screen, acts, and waits for a request, a
 * state or a notice before it compares. An answer stays in force until another is set for the same
 * path, so a test swaps one between two steps, before the action that will fetch it.
 */
#include "../team/team_backend.h"
#include "data/models/firm_settings.h"
#include "features/utilities/backup_cubit.h"
#include "features/utilities/backup_screen.h"
#include "features/utilities/drive_cubit.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

// ---- names, sizes, summary and schedule ----

TEST(BackupFileName, KeepsLettersAndDigitsJoinedBySingleHyphens)
{
    const QDate day(2026, 5, 9);
    // A run of characters other than plain letters and digits becomes one hyphen, and none is left
    // at the ends. In "Café 24" the é and the space are one run, which gives "Caf-24". A name with
    // nothing left, or no name, becomes "company".
    const std::pair<QString, QString> cases[] = {
        {u"  Sharma Steel Works (Pune) "_s, u"Sharma-Steel-Works-Pune-backup-2026-05-09.json"_s},
        {u"R&D  Labs"_s, u"R-D-Labs-backup-2026-05-09.json"_s},
        {u"(&) !!"_s, u"company-backup-2026-05-09.json"_s},
        {QString(), u"company-backup-2026-05-09.json"_s},
        {u"Café 24"_s, u"Caf-24-backup-2026-05-09.json"_s},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(BackupCubit::fileNameFor(name, day), expected) << qPrintable(name);
}

TEST(BackupSize, ShowsWholeKilobytesRoundedUpBelowOneMegabyte)
{
    // Below 1048576 bytes the size is divided by 1024 and rounded up: 1025 gives 2 KB, and
    // 1048575, one byte short of a megabyte, still reads 1024 KB. From 1048576 on it is megabytes
    // with one decimal, so five megabytes and a half reads 5.5 MB.
    const std::pair<qint64, QString> cases[] = {
        {0, u"0 KB"_s},
        {1, u"1 KB"_s},
        {1024, u"1 KB"_s},
        {1025, u"2 KB"_s},
        {1048575, u"1024 KB"_s},
        {1048576, u"1.0 MB"_s},
        {5 * 1048576 + 524288, u"5.5 MB"_s},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(BackupCubit::sizeText(bytes), expected) << bytes;
}

TEST(BackupSummary, CountsSixTablesAndZeroForWhatIsMissing)
{
    // `invoices` are counted as documents, and `items` is a string here, so it counts as 0 instead
    // of failing.
    const QJsonObject backup {{u"tables"_s,
                               QJsonObject {{u"parties"_s, QJsonArray {1, 2}},
                                            {u"invoices"_s, QJsonArray {1, 2, 3}},
                                            {u"files"_s, QJsonArray {1}},
                                            {u"items"_s, u"not a list"_s}}}};
    EXPECT_EQ(BackupCubit::summaryOf(backup),
              u"2 parties, 0 items, 3 documents, 0 payments, 0 expenses, 1 files"_s);
    // A backup with no `tables` at all still gives the full line.
    EXPECT_EQ(BackupCubit::summaryOf(QJsonObject {{u"firm"_s, QJsonObject()}}),
              u"0 parties, 0 items, 0 documents, 0 payments, 0 expenses, 0 files"_s);
}

TEST(BackupSchedule, FollowsTheSettings)
{
    FirmSettings s;
    s.autoBackup = u"off"_s;
    EXPECT_EQ(BackupCubit::scheduleLine(s),
              u"Automatic backup is off. Turn it on under Settings → Backup, or back up now."_s);
    s.autoBackup = u"daily"_s;
    s.autoBackupKeep = 7;
    EXPECT_EQ(
        BackupCubit::scheduleLine(s),
        u"A backup is made every day and the latest 7 are kept. Backups made by hand are kept until you delete them."_s);
    s.autoBackup = u"monthly"_s; // anything but off and daily is weekly
    s.autoBackupKeep = 30;
    EXPECT_EQ(
        BackupCubit::scheduleLine(s),
        u"A backup is made every week and the latest 30 are kept. Backups made by hand are kept until you delete them."_s);
}

TEST(DriveSignIn, OpensOnlyHttpsOnGooglesSignInHost)
{
    // The refused addresses vary the scheme, the host, the user part and the port. The host must
    // match as a whole: one address only begins with the right host name, another only has it in
    // the path.
    const std::pair<const char *, bool> cases[] = {
        {"https://accounts.google.com/o/oauth2/v2/auth?client_id=a", true},
        {"http://accounts.google.com/o/oauth2/v2/auth", false},
        {"https://accounts.google.com.evil.example/auth", false},
        {"https://evil.example/accounts.google.com", false},
        {"https://user@accounts.google.com/auth", false},
        {"https://accounts.google.com:8443/auth", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(DriveCubit::signInAllowed(QUrl(QString::fromLatin1(url))), allowed) << url;
}

// ---- holders over the loopback service ----

class Backups : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so answers and recorded requests do not pass
    // from one test to the next. Within a test they do.
    test::TeamBackend backend;
};

TEST_F(Backups, APreparedBackupIsTheWholeAnswerNamedAfterTheFirm)
{
    const QJsonObject answer {
        {u"format"_s, u"orvane-backup"_s},
        {u"firm"_s, QJsonObject {{u"name"_s, u"Asha Traders"_s}}},
        {u"tables"_s, QJsonObject {{u"parties"_s, QJsonArray {QJsonObject {{u"id"_s, u"p"_s}}}}}}};
    backend.service.on("GET", u"/backup"_s, FakeAnswer::json(answer));
    auto cubit = std::make_shared<BackupCubit>(backend.utilities);
    // The task has run to its end when runTask returns, so the state is read without a wait.
    test::runTask(cubit->create(u"Asha Traders"_s));
    const BackupState &s = cubit->state();
    // Stops the test on a failure, because the lines below dereference optionals that a failed
    // backup may leave empty.
    ASSERT_EQ(s.status, SubmitStatus::success) << qPrintable(s.error.value_or(QString()));
    EXPECT_EQ(*s.fileName,
              u"Asha-Traders-backup-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".json"_s);
    ASSERT_TRUE(s.bytes);
    // These three bytes are the UTF-8 byte-order mark, which JSON parsers may reject in front of
    // the opening brace.
    EXPECT_FALSE(s.bytes->startsWith("\xEF\xBB\xBF"));
    // Compared as parsed objects, so spacing and the order of keys do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(*s.bytes).object(), answer);
    EXPECT_EQ(*s.summary, u"1 parties, 0 items, 0 documents, 0 payments, 0 expenses, 0 files"_s);

    backend.service.on("GET", u"/backup"_s, FakeAnswer::error(500, u"Disk full"_s));
    // The same cubit runs again, so the summary of the first backup is there to be cleared.
    test::runTask(cubit->create(u"Asha Traders"_s));
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Disk full"_s);
    EXPECT_FALSE(cubit->state().summary) << "a failed backup keeps no summary";
}

TEST_F(Backups, ADriveStatusThatCannotBeFetchedReadsAsNotConfigured)
{
    backend.service.on("GET", u"/backups/drive/status"_s, FakeAnswer::error(500, u"Down"_s));
    auto cubit = std::make_shared<DriveCubit>(backend.utilities);
    // No value means not fetched yet. A failed fetch does set a value, with both flags false, so
    // whoever waits for the state to be there is not left waiting.
    EXPECT_FALSE(cubit->state());
    test::runTask(cubit->load());
    ASSERT_TRUE(cubit->state());
    EXPECT_FALSE(cubit->state()->configured);
    EXPECT_FALSE(cubit->state()->connected);
}

// ---- the page ----

// Save dialogs that hand back the prepared path, or cancel when there is none.
class SaveDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &name, QWidget *, Picked picked) override
    {
        // Noted before the path is looked at, so the offered name can be read after a cancelled
        // dialog too.
        suggested = name;
        // The callback runs before saveFile returns. With no path it never runs, which is how a
        // cancel looks to the page.
        if (!path.isEmpty())
            picked(path);
    }

    QString path;
    QString suggested;
};

// One entry of the list the service gives. Its 2048 bytes are exactly two kilobytes, so the row
// reads "2 KB"; the kind `auto` is shown as Automatic and `manual` as Manual.
QJsonObject kept(const QString &id, const QString &kind)
{
    return {{u"id"_s, id},     {u"fileName"_s, QString(id + u".json"_s)},   {u"size"_s, 2048},
            {u"kind"_s, kind}, {u"createdAt"_s, u"2026-05-09T10:30:00Z"_s}, {u"onDrive"_s, false}};
}

class BackupPage : public Backups
{
protected:
    BackupPage()
    {
        // Both answers are set before a screen is built, because open() waits for the list and for
        // the Drive status. A test that needs others replaces them before it calls open().
        backend.service.on(
            "GET", u"/backups"_s,
            FakeAnswer::json(QJsonArray {kept(u"b1"_s, u"auto"_s), kept(u"b2"_s, u"manual"_s)}));
        backend.service.on("GET", u"/backups/drive/status"_s,
                           FakeAnswer::json(QJsonObject {{u"configured"_s, true}, {u"connected"_s, false}}));
    }

    // Returns a screen whose list and Drive status are loaded, so a test can look for rows at
    // once. Navigation and the opening of addresses are replaced by lambdas that only record. The
    // screen becomes a child of the host while the caller owns it, so a host of the test's own
    // must be declared before the screen and so outlive it; otherwise the host would delete the
    // screen first.
    std::unique_ptr<BackupScreen> open(std::optional<QString> drive = std::nullopt, QWidget *host = nullptr)
    {
        auto screen = std::make_unique<BackupScreen>(
            backend.utilities, dialogs, nullptr, nullptr, std::move(drive),
            [this](const QString &to) { went = to; },
            [this](const QUrl &url) {
                opened << url;
                return true;
            },
            host ? host : &window);
        screen->show();
        test::waitOrStop(
            [&] {
                return screen->list().state().status == LoadStatus::success
                    && screen->drive().state().has_value();
            },
            "the backups and the drive to load");
        return screen;
    }

    int requestsTo(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        // Method and path must match in full, so a count for "/backups" leaves out "/backups/b1".
        for (const test::FakeRequest &r : backend.service.requests())
            n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }

    QWidget window;
    SaveDialogs dialogs;
    QString went;
    QList<QUrl> opened;
};

TEST_F(BackupPage, ListsEachBackupWithItsKindAndSize)
{
    auto screen = open();
    auto *row = screen->findChild<QWidget *>(u"backup:b1"_s);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->findChild<QLabel *>(u"when"_s)->text().endsWith(u" · Automatic"_s));
    EXPECT_EQ(row->findChild<QLabel *>(u"details"_s)->text(), u"2 KB"_s);
    EXPECT_TRUE(screen->findChild<QWidget *>(u"backup:b2"_s)
                    ->findChild<QLabel *>(u"when"_s)
                    ->text()
                    .endsWith(u" · Manual"_s));
    // The first 33 characters are exactly the text compared, with its last space; the rest of the
    // sentence is left open.
    EXPECT_EQ(screen->findChild<QLabel *>(u"driveText"_s)->text().left(33),
              u"Copy every backup to your Google "_s);
    window.show();
    // A widget has the keyboard focus only in the active window, so the window must be shown and
    // made active before hasFocus can be true.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(
        test::waitUntil([&] { return screen->findChild<QPushButton *>(u"backUpNow"_s)->hasFocus(); }));
}

TEST_F(BackupPage, EachRowsActionsAreReachedWithTabAndTheKeyboardComesBackAfterAnAction)
{
    backend.service.on("POST", u"/backups"_s, FakeAnswer::json(QJsonObject {}, 201));
    backend.service.on("DELETE", u"/backups/b1"_s, FakeAnswer::json(QJsonObject {}));
    window.resize(900, 700);
    auto screen = open();
    window.show();
    QApplication::setActiveWindow(&window);
    auto *backUpNow = screen->findChild<QPushButton *>(u"backUpNow"_s);
    ASSERT_TRUE(test::waitUntil([&] { return backUpNow->hasFocus(); }));
    // Finds the button anew at each call: the rows change after a deletion, and a pointer kept
    // from before could belong to a row that is gone. The row must exist, since the result is used
    // unchecked.
    const auto button = [&](const QString &row, const QString &name) {
        return screen->findChild<QWidget *>(u"backup:"_s + row)->findChild<QToolButton *>(name);
    };
    // The focus starts on "Back Up Now", and each Tab is sent to whatever holds it then, so the
    // three names also fix the order of the buttons in a row.
    for (const QString &name : {u"download"_s, u"restore"_s, u"delete"_s}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), button(u"b1"_s, name)) << qPrintable(name);
    }

    // "Back Up Now" is off while it works; then the keyboard is on it again, not on the next card.
    backUpNow->setFocus();
    QTest::keyClick(backUpNow, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", u"/backups"_s) == 1; }));
    // The request is waited for first, because `busy` is also false before the work begins and
    // this wait alone could pass too early.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->list().state().busy; }));
    // Qt moves the focus on when the widget holding it is disabled, so this passes only if the
    // page takes it back.
    EXPECT_TRUE(test::waitUntil([&] { return backUpNow->hasFocus(); }));

    // Deleting a row leaves the keyboard on the same button of the row now in its place.
    button(u"b1"_s, u"delete"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QDialog *ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Hidden dialogs may still be children of the window, so only a visible one counts.
        for (QDialog *d : window.findChildren<QDialog *>())
            ask = d->isVisible() ? d : ask;
        return ask != nullptr;
    }));
    // Set before the confirming click, so that a list read after the deletion no longer holds b1.
    backend.service.on("GET", u"/backups"_s, FakeAnswer::json(QJsonArray {kept(u"b2"_s, u"manual"_s)}));
    ask->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("DELETE", u"/backups/b1"_s) == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->list().state().busy; }));
    // (The window takes the focus back once the question's window is gone.)
    EXPECT_TRUE(test::waitUntil([&] { return window.focusWidget() == button(u"b2"_s, u"delete"_s); }));

    // "Download Backup" is off while it prepares; the keyboard is back on it once the file is offered.
    backend.service.on("GET", u"/backup"_s, FakeAnswer::json(QJsonObject {{u"format"_s, u"x"_s}}).after(50));
    QApplication::setActiveWindow(&window);
    auto *download = screen->findChild<QPushButton *>(u"downloadBackup"_s);
    download->setFocus();
    QTest::keyClick(download, Qt::Key_Space);
    // `dialogs.path` is empty in this test, so the save is cancelled; the preparation ends in
    // success all the same.
    ASSERT_TRUE(test::waitUntil([&] { return screen->backup().state().status == SubmitStatus::success; }));
    EXPECT_EQ(window.focusWidget(), download);
}

TEST_F(BackupPage, RestoreAsksFirstAndCancellingSendsNothing)
{
    // A restore needs both answers: the kept backup is read from this one, then posted to the
    // next.
    backend.service.on("GET", u"/backups/b1"_s,
                       FakeAnswer::json(QJsonObject {{u"fileName"_s, u"b1.json"_s},
                                                     {u"backup"_s, QJsonObject {{u"format"_s, u"x"_s}}}}));
    backend.service.on("POST", u"/firms/restore"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"F2"_s}, {u"name"_s, u"Asha Copy"_s}}, 201));
    auto screen = open();
    auto *restore = screen->findChild<QWidget *>(u"backup:b1"_s)->findChild<QToolButton *>(u"restore"_s);

    restore->click();
    // Looked for without a wait, so the question has to be open by the time click() returns.
    auto *ask = window.findChild<QDialog *>();
    ASSERT_TRUE(ask);
    ask->reject();
    // Gives a request sent in spite of the cancel time to arrive, so that the count of 0 means
    // something.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(requestsTo("POST", u"/firms/restore"_s), 0);

    restore->click();
    QDialog *again = nullptr;
    // The rejected dialog may still be a hidden child of the window, and findChild could return
    // that one.
    for (QDialog *d : window.findChildren<QDialog *>())
        again = d->isVisible() ? d : again;
    ASSERT_TRUE(again);
    again->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", u"/firms/restore"_s) == 1; }));
    // The request is counted before its answer is in, and the notice needs the answer: the
    // restored name comes from there.
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"Restored as \"Asha Copy\". Open it from Companies."_s);
}

// A kept backup restored with a link the service dropped: the notice names it after what was restored.
TEST_F(BackupPage, ARestoreTellsWhatTheServiceDropped)
{
    backend.service.on("GET", u"/backups/b1"_s,
                       FakeAnswer::json(QJsonObject {{u"fileName"_s, u"b1.json"_s},
                                                     {u"backup"_s, QJsonObject {{u"format"_s, u"x"_s}}}}));
    // One entry gives the singular "1 link", and its four values appear in the notice as "payments
    // p1 (bankAccountId → b9)".
    const QJsonObject dropped {{u"table"_s, u"payments"_s},
                               {u"id"_s, u"p1"_s},
                               {u"field"_s, u"bankAccountId"_s},
                               {u"named"_s, u"b9"_s}};
    backend.service.on("POST", u"/firms/restore"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"F2"_s},
                                                     {u"name"_s, u"Asha Copy"_s},
                                                     {u"dropped"_s, QJsonArray {dropped}}},
                                        201));
    auto screen = open();
    screen->findChild<QWidget *>(u"backup:b1"_s)->findChild<QToolButton *>(u"restore"_s)->click();
    QDialog *ask = nullptr;
    for (QDialog *d : window.findChildren<QDialog *>())
        ask = d->isVisible() ? d : ask;
    ASSERT_TRUE(ask);
    ask->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(
        currentNoticeText(screen.get()),
        u"Restored as \"Asha Copy\". Open it from Companies. 1 link to a record the backup did not hold "
        u"was dropped: payments p1 (bankAccountId → b9)."_s);
}

TEST_F(BackupPage, ADownloadSaysSavedOnlyOnceTheFileIsWritten)
{
    const QJsonObject answer {{u"format"_s, u"orvane-backup"_s}, {u"note"_s, u"ünïcode"_s}};
    backend.service.on("GET", u"/backup"_s, FakeAnswer::json(answer));
    auto screen = open();

    // Cancelled: nothing is said.
    screen->downloadBackup();
    ASSERT_TRUE(test::waitUntil([&] { return screen->backup().state().status == SubmitStatus::success; }));
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(currentNoticeText(screen.get()).isEmpty());
    EXPECT_EQ(dialogs.suggested, *screen->backup().state().fileName);

    // Written: the file is the answer in UTF-8 without a byte-order mark.
    QTemporaryDir dir;
    dialogs.path = dir.filePath(u"b.json"_s);
    screen->downloadBackup();
    // Waits for the notice and not for success, which may still stand from the first download.
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    // The notice names the file written: the user chose another name than the one offered.
    EXPECT_EQ(currentNoticeText(screen.get()), u"Backup saved as b.json"_s);
    // The page's last download is the file written, not the name that was offered.
    auto *last = screen->findChild<QLabel *>(u"lastDownload"_s);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->text().startsWith(u"Last download: b.json\n"_s)) << last->text().toStdString();
    QFile file(dialogs.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An opening brace as the first byte rules out a byte-order mark, and the accented letters of
    // `note` coming back below show that the text was written as UTF-8.
    EXPECT_EQ(bytes.at(0), '{');
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(), answer);
}

// The page's "Last download" line tells of a file written: a save dialog cancelled or a write that failed
// leaves it unsaid, and a failed write says so.
TEST_F(BackupPage, TheLastDownloadLineFollowsOnlyAWrittenFile)
{
    backend.service.on(
        "GET", u"/backup"_s,
        FakeAnswer::json(QJsonObject {{u"tables"_s, QJsonObject {{u"parties"_s, QJsonArray {1, 2}}}}}));
    auto screen = open();
    auto *last = screen->findChild<QLabel *>(u"lastDownload"_s);
    ASSERT_TRUE(last);

    // Cancelled in the save dialog.
    screen->downloadBackup();
    ASSERT_TRUE(test::waitUntil([&] { return screen->backup().state().status == SubmitStatus::success; }));
    ASSERT_TRUE(backend.service.settle());
    // isVisibleTo asks whether the line would show if the screen did. The window is never shown in
    // this test, so isVisible would be false in any case.
    EXPECT_FALSE(last->isVisibleTo(screen.get())) << last->text().toStdString();
    EXPECT_TRUE(currentNoticeText(screen.get()).isEmpty());

    // A place that cannot be written.
    QTemporaryDir dir;
    // The folders do not exist in the new temporary directory, and opening a file for writing does
    // not create them, so the write fails.
    dialogs.path = dir.filePath(u"missing/folder/b.json"_s);
    screen->downloadBackup();
    // No notice stood before this step, as checked above, so the first one to appear is about the
    // failed write.
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_TRUE(currentNoticeText(screen.get()).startsWith(u"Could not save the file."_s))
        << currentNoticeText(screen.get()).toStdString();
    EXPECT_FALSE(last->isVisibleTo(screen.get())) << last->text().toStdString();

    // Written.
    dialogs.path = dir.filePath(u"b.json"_s);
    screen->downloadBackup();
    // Waits for the line and not for a notice: the one about the failed write may still be up and
    // would end such a wait at once.
    ASSERT_TRUE(test::waitUntil([&] { return last->isVisibleTo(screen.get()); }));
    EXPECT_EQ(
        last->text(),
        u"Last download: b.json\nContains 2 parties, 0 items, 0 documents, 0 payments, 0 expenses, 0 files."_s);
    EXPECT_TRUE(QFile::exists(dialogs.path));
}

TEST_F(BackupPage, TheReturnFromGoogleIsJudgedByTheFetchedStatus)
{
    struct Case
    {
        const char *name;
        QString query;
        bool connected;
        QString notice;
    };
    // The query is what the page is opened with on the return, and `connected` is what the service
    // says. In the second case they disagree, and the fetched status decides: the failure is told.
    const Case cases[] = {
        {"connectedAndSaysSo", u"connected"_s, true, u"Google Drive connected"_s},
        {"saysConnectedButIsNot", u"connected"_s, false,
         u"Could not connect Google Drive. Please try again."_s},
        {"failed", u"error"_s, false, u"Could not connect Google Drive. Please try again."_s},
    };
    for (const Case &c : cases) {
        // Replaces the answer of the fixture or of the case before, and has to do so before
        // open(), which fetches it.
        backend.service.on(
            "GET", u"/backups/drive/status"_s,
            FakeAnswer::json(QJsonObject {{u"configured"_s, true}, {u"connected"_s, c.connected}}));
        QWidget host; // a window of its own, so an earlier case's notice is not read
        auto screen = open(c.query, &host);
        ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); })) << c.name;
        EXPECT_EQ(currentNoticeText(screen.get()), c.notice) << c.name;
    }
}

// A disconnect that fails is told. One whose answer never came, or that the server failed on, may have
// landed: the page reads the link again and shows it as the server holds it. One refused keeps the link.
TEST_F(BackupPage, AFailedDisconnectIsToldAndOneOfUnknownOutcomeReadsTheLinkAgain)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        QString button;
        // How often the status is fetched: once on opening, and once more when the outcome of the
        // disconnect is unknown.
        int reads;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), u"Connect Google Drive"_s, 2},
        {"server fault", FakeAnswer::error(500, u"Server down"_s), u"Connect Google Drive"_s, 2},
        {"refused", FakeAnswer::error(409, u"A copy to Drive is under way"_s), u"Disconnect Google Drive"_s,
         1},
    };
    for (const Case &c : cases) {
        // The first answer serves the opening, the second the read after the failure, when the
        // link turns out to be gone. A refused disconnect never fetches the second, so its button
        // still says "Disconnect Google Drive".
        backend.service.onSequence(
            "GET", u"/backups/drive/status"_s,
            {FakeAnswer::json(QJsonObject {{u"configured"_s, true}, {u"connected"_s, true}}),
             FakeAnswer::json(QJsonObject {{u"configured"_s, true}, {u"connected"_s, false}})});
        backend.service.on("DELETE", u"/backups/drive"_s, c.answer);
        // The backend is shared by the three cases, so the count starts afresh, and before open(),
        // whose own fetch is part of `reads`.
        backend.service.clearRequests();
        QWidget host; // a window of its own, so an earlier case's notice is not read
        auto screen = open(std::nullopt, &host);
        auto *button = screen->findChild<QPushButton *>(u"driveButton"_s);
        ASSERT_EQ(button->text(), u"Disconnect Google Drive"_s) << c.name;
        button->click();
        ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }))
            << c.name << ": the failure is told";
        // The notice may come before the second read has ended, so the button and the count are
        // compared once the service is quiet.
        ASSERT_TRUE(backend.service.settle()) << c.name;
        EXPECT_EQ(button->text(), c.button) << c.name;
        EXPECT_EQ(requestsTo("GET", u"/backups/drive/status"_s), c.reads) << c.name;
    }
}

TEST_F(BackupPage, ConnectOpensOnlyAnAllowedSignInAddress)
{
    auto screen = open();
    backend.service.on("GET", u"/backups/drive/auth-url"_s,
                       FakeAnswer::json(QJsonObject {{u"url"_s, u"https://evil.example/login"_s}}));
    screen->connectDrive();
    ASSERT_TRUE(test::waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), u"Could not open Google."_s);
    // The address was refused before it reached the callback that opens it; a notice alone would
    // not show that.
    EXPECT_TRUE(opened.isEmpty());

    backend.service.on(
        "GET", u"/backups/drive/auth-url"_s,
        FakeAnswer::json(QJsonObject {{u"url"_s, u"https://accounts.google.com/o/oauth2/v2/auth"_s}}));
    screen->connectDrive();
    // The notice from the refused address may still be up, so the wait is for the recorded
    // address.
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first().host(), u"accounts.google.com"_s);
}

} // namespace
} // namespace orvane
