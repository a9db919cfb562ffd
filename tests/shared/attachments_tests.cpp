/*
 * Drives the attachments holder, its field widget, the viewer and the save-name rule against a
 * fake service that records requests and gives prepared answers. The fixture joins them: tests
 * take cubits from holder or withDrafts, all on one FilesRepository, and its handler answers
 * posted links with the list linked so far. An item without an id is a draft, uploaded but not
 * linked, and commit turns drafts into links. Tests either run a task to its end or wait until a
 * condition holds, and they clear the request log between phases so that later counts cover only
 * what follows.
 */
#include "core/api_client.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/files_repository.h"
#include "shared/attachment_viewer.h"
#include "shared/attachments_commit.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::FakeRequest;
using namespace Qt::StringLiterals;

// Replaces the system's file dialogs, so a test never waits for a user: choices come from a queue,
// and names offered for saving are recorded.
class Dialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked picked) override
    {
        // Calls back before returning, so a choice has been handed over by the time the click
        // returns. With an empty queue there is no call at all, as when a user cancels.
        if (!paths.isEmpty())
            picked(paths.takeFirst());
    }
    // The callback is never called, so a test sees the offered name and no file is written.
    void saveFile(const QString &name, QWidget *, Picked) override { saved.append(name); }

    QStringList paths;
    QStringList saved;
};

QJsonObject stored(const QString &id, const QString &name, const QString &mime)
{
    // The service's answer to an upload. The size is a fixed 10 whatever was sent, so tests must
    // not draw conclusions from it.
    return {{u"id"_s, id}, {u"name"_s, name}, {u"mimeType"_s, mime}, {u"size"_s, 10}};
}

QJsonObject link(const QString &id, const QString &fileId, const QString &name = u"a.png"_s)
{
    // A link has an id of its own besides the file's; the link's id is the one that a DELETE
    // request names.
    return {{u"id"_s, id},
            {u"fileId"_s, fileId},
            {u"name"_s, name},
            {u"mimeType"_s, u"image/png"_s},
            {u"size"_s, 10}};
}

QByteArray png()
{
    // A real encoded picture, because the viewer has to decode it; arbitrary bytes would not do.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Attachments : public testing::Test, public test::SignedInRig
{
protected:
    Attachments()
        : SignedInRig(u"F"_s)
    {
        // Every link answers the owner's list with the linked files so far.
        service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
            // No value means that this handler does not answer, which leaves the request to the
            // answers registered with on. Uploads and list requests take that way.
            if (r.method != "POST" || r.path != u"/attachments")
                return std::nullopt;
            const QString fileId = r.json()[u"fileId"_s].toString();
            // Refused before anything is appended, so linked holds only the files that were really
            // linked.
            if (failing.contains(fileId))
                return FakeAnswer::error(500, u"The store is down."_s);
            // The link's id is derived from the file's, so tests can predict it: f1 becomes a-f1.
            linked.append(link(u"a-"_s + fileId, fileId));
            return FakeAnswer::json(linked);
        });
        // The default upload answer; tests that need another file or a failure register their own
        // for the same path.
        service.on("POST", u"/files"_s,
                   FakeAnswer::json(stored(u"f1"_s, u"bill.png"_s, u"image/png"_s), 201));
        page.resize(600, 300);
        page.show();
    }

    std::shared_ptr<AttachmentsCubit> holder(std::optional<QString> ownerId = std::nullopt)
    {
        auto made = std::make_shared<AttachmentsCubit>(files, std::move(ownerId), u"invoice"_s);
        // Kept here so that the destructor can close each cubit, even when a test drops its own
        // pointer.
        holders.append(made);
        return made;
    }

    // A new owner's holder with drafts of these files, uploaded but not linked.
    std::shared_ptr<AttachmentsCubit> withDrafts(const QStringList &fileIds)
    {
        auto cubit = holder();
        for (const QString &fileId : fileIds) {
            // Registered anew before each add, so that each upload comes back with its own file
            // id.
            service.on("POST", u"/files"_s,
                       FakeAnswer::json(stored(fileId, fileId + u".png"_s, u"image/png"_s)));
            test::runTask(cubit->add("x", u"image/png"_s, fileId + u".png"_s));
        }
        // Forgets the uploads made here, so a test counts only the requests it causes itself.
        service.clearRequests();
        return cubit;
    }

    QStringList linkedFileIds() const
    {
        QStringList out;
        // Reads the requests and not the answers, so a link that the service refused is listed as
        // well, in the order of sending.
        for (const FakeRequest &r : service.requestsTo("POST", u"/attachments"_s))
            out.append(r.json()[u"fileId"_s].toString());
        return out;
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile is destroyed on return, which flushes and closes it, so the content is
        // complete when the path is used. The file lives as long as the fixture's temporary
        // directory.
        return path;
    }

    ~Attachments() override
    {
        // The destructor's body runs before the members are destroyed, so the repository and the
        // page still exist while the cubits close.
        for (const auto &h : std::as_const(holders))
            h->close();
    }

    // The order of the members matters, since they are destroyed from last to first: the page
    // takes its fields with it before the dialogs they were given go, and the repository outlives
    // the fixture's hold on the cubits.
    FilesRepository files {api};
    Dialogs dialogs;
    QTemporaryDir dir;
    QWidget page;
    QJsonArray linked;
    // File ids whose link the handler refuses with a 500; clearing the list lets a retry succeed.
    QStringList failing;
    QList<std::shared_ptr<AttachmentsCubit>> holders;
};

// ---- Adding ------------------------------------------------------------------------------------------

TEST_F(Attachments, ANewOwnersFileWaitsUnlinkedAndASavedOwnersIsLinkedAtOnce)
{
    auto fresh = holder();
    test::runTask(fresh->add("x", u"image/png"_s, u"bill.png"_s));
    EXPECT_EQ(fresh->state().items,
              QList<AttachmentDraft>({{std::nullopt, u"f1"_s, u"bill.png"_s, u"image/png"_s}}));
    EXPECT_TRUE(service.requestsTo("POST", u"/attachments"_s).isEmpty());
    EXPECT_FALSE(fresh->state().busy);

    service.clearRequests();
    // The handler's answer to the link would name it a-f1, while this list names it a9. Finding a9
    // below shows that the items come from the list request.
    service.on("GET", u"/attachments"_s,
               FakeAnswer::json(QJsonArray {link(u"a9"_s, u"f1"_s, u"bill.png"_s)}));
    auto saved = holder(u"S1"_s);
    test::runTask(saved->add("x", u"image/png"_s, u"bill.png"_s));
    const QList<FakeRequest> links = service.requestsTo("POST", u"/attachments"_s);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].json()[u"ownerId"_s].toString(), u"S1");
    EXPECT_EQ(links[0].json()[u"ownerType"_s].toString(), u"invoice");
    ASSERT_EQ(saved->state().items.size(), 1);
    EXPECT_EQ(saved->state().items[0].id, u"a9"_s); // the list as the server has it after the link
}

TEST_F(Attachments, ASecondAddWhileOneUploadsIsRefused)
{
    // The delay of 200 ms keeps the first upload on its way while the second add runs.
    service.on("POST", u"/files"_s, FakeAnswer::json(stored(u"f1"_s, u"a.png"_s, u"image/png"_s)).after(200));
    auto cubit = holder();
    auto first = cubit->add("x", u"image/png"_s, u"a.png"_s);
    // Already true when add returns and before anything is awaited; this is what lets the second
    // call be refused.
    EXPECT_TRUE(cubit->state().busy);
    // Runs to its end without a request: a refused add is dropped and not queued behind the first.
    test::runTask(cubit->add("y", u"image/png"_s, u"b.png"_s));
    test::runTask(std::move(first));
    EXPECT_EQ(service.requestsTo("POST", u"/files"_s).size(), 1);
    EXPECT_EQ(cubit->state().items.size(), 1);
}

TEST_F(Attachments, EachFailureCountsOnceAndASuccessAfterItCountsNothing)
{
    service.on("POST", u"/files"_s, FakeAnswer::error(413, u"That file or request is too large."_s));
    auto cubit = holder(u"S1"_s);
    test::runTask(cubit->add("x", u"image/png"_s, u"a.png"_s));
    EXPECT_EQ(cubit->state().errorRev, 1);
    EXPECT_EQ(cubit->state().error, u"That file or request is too large."_s);
    EXPECT_FALSE(cubit->state().busy);

    service.on("POST", u"/files"_s, FakeAnswer::json(stored(u"f1"_s, u"a.png"_s, u"image/png"_s)));
    service.on("GET", u"/attachments"_s, FakeAnswer::json(QJsonArray {link(u"a1"_s, u"f1"_s)}));
    test::runTask(cubit->add("x", u"image/png"_s, u"a.png"_s));
    // The revision counts failures and does not go back, while the text is cleared by the success.
    // A listener can thus tell a new failure from an old one even if the text is the same.
    EXPECT_EQ(cubit->state().errorRev, 1);
    EXPECT_EQ(cubit->state().error, std::nullopt);
    EXPECT_EQ(cubit->state().items.size(), 1);
}

// ---- Removing ----------------------------------------------------------------------------------------

TEST_F(Attachments, RemovingUnlinksOnlyWhatIsLinkedAndKeepsTheEntryWhenThatFails)
{
    auto cubit = withDrafts({u"f1"_s});
    test::runTask(cubit->remove(cubit->state().items[0]));
    EXPECT_TRUE(cubit->state().items.isEmpty());
    // The draft was never linked, so removing it only changes the local list.
    EXPECT_TRUE(service.requests().isEmpty());

    service.on("GET", u"/attachments"_s,
               FakeAnswer::json(QJsonArray {link(u"a1"_s, u"f1"_s), link(u"a2"_s, u"f2"_s)}));
    auto saved = holder(u"S1"_s);
    test::runTask(saved->load());
    // The service refuses to unlink, so the entry must stay; dropping it would hide a link that
    // still exists.
    service.on("DELETE", u"/attachments/a1"_s, FakeAnswer::error(500, u"Try again."_s));
    test::runTask(saved->remove(saved->state().items[0]));
    EXPECT_EQ(saved->state().items.size(), 2);
    EXPECT_EQ(saved->state().errorRev, 1);

    service.on("DELETE", u"/attachments/a1"_s, FakeAnswer::bare(204));
    test::runTask(saved->remove(saved->state().items[0]));
    // The log was not cleared in between, so this counts the failed attempt and the successful
    // one.
    EXPECT_EQ(service.requestsTo("DELETE", u"/attachments/a1"_s).size(), 2);
    ASSERT_EQ(saved->state().items.size(), 1);
    EXPECT_EQ(saved->state().items[0].fileId, u"f2");
}

// ---- Linking after a save ----------------------------------------------------------------------------

TEST_F(Attachments, CommitLinksTheDraftsInListOrderAndEmptiesANewOwnersList)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s});
    EXPECT_TRUE(test::runTask(cubit->commit(u"S7"_s)));
    EXPECT_EQ(linkedFileIds(), QStringList({u"f1"_s, u"f2"_s}));
    for (const FakeRequest &r : service.requestsTo("POST", u"/attachments"_s))
        EXPECT_EQ(r.json()[u"ownerId"_s].toString(), u"S7");
    // This holder was made without an owner, so its list is emptied once everything is linked. A
    // saved owner's holder keeps its items, as the next test shows.
    EXPECT_TRUE(cubit->state().items.isEmpty());
    EXPECT_EQ(cubit->state().errorRev, 0);
}

TEST_F(Attachments, ASavedOwnerWithEverythingLinkedMakesNoRequestOnCommit)
{
    service.on("GET", u"/attachments"_s, FakeAnswer::json(QJsonArray {link(u"a1"_s, u"f1"_s)}));
    auto cubit = holder(u"S1"_s);
    test::runTask(cubit->load());
    service.clearRequests();
    // Items that already have a link id are passed over, and with no drafts left the commit
    // succeeds without asking the service.
    EXPECT_TRUE(test::runTask(cubit->commit(u"S1"_s)));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(cubit->state().items.size(), 1);
}

TEST_F(Attachments, AFailedLinkKeepsWhatWasLinkedSoARetryLinksOnlyTheRest)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s, u"f3"_s});
    // Only the middle file fails, so the test can tell what happens before a failure from what
    // happens after it.
    failing = {u"f2"_s};
    EXPECT_FALSE(test::runTask(cubit->commit(u"S7"_s)));
    const QList<AttachmentDraft> after = cubit->state().items;
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0].id, u"a-f1"_s);
    EXPECT_EQ(after[1].id, std::nullopt);
    // The service would have accepted f3, so its lack of an id shows that the commit stops at the
    // first failure.
    EXPECT_EQ(after[2].id, std::nullopt);
    EXPECT_EQ(cubit->state().errorRev, 1);
    EXPECT_EQ(cubit->state().error, u"The store is down."_s);

    failing.clear();
    service.clearRequests();
    EXPECT_TRUE(test::runTask(cubit->commit(u"S7"_s)));
    // f1 got its id in the first run and is not sent again, which would link it twice.
    EXPECT_EQ(linkedFileIds(), QStringList({u"f2"_s, u"f3"_s}));
    EXPECT_TRUE(cubit->state().items.isEmpty());
    // Still 1 from the first run: a successful retry adds nothing.
    EXPECT_EQ(cubit->state().errorRev, 1);
}

TEST_F(Attachments, ALinkTheAnswerDoesNotShowIsFoundSoRemovingItUnlinksIt)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s});
    // Takes the place of the fixture's handler. The link of f1 succeeds without showing in the
    // answer, so its id can only come from the list request, which names it L1.
    service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.method == "POST" && r.path == u"/attachments") {
            if (r.json()[u"fileId"_s].toString() == u"f2"_s)
                return FakeAnswer::error(500, u"The store is down."_s);
            return FakeAnswer::json(QJsonArray {}); // linked, but not listed in the answer
        }
        if (r.method == "GET" && r.path == u"/attachments")
            return FakeAnswer::json(QJsonArray {link(u"L1"_s, u"f1"_s)});
        return std::nullopt;
    });
    // False because of f2; f1 was linked and must keep that state.
    EXPECT_FALSE(test::runTask(cubit->commit(u"S7"_s)));
    ASSERT_EQ(cubit->state().items.size(), 2);
    EXPECT_EQ(cubit->state().items[0].id, u"L1"_s);

    // If L1 had not been found, the entry would look like a draft, and removing it would leave the
    // link on the server.
    service.on("DELETE", u"/attachments/L1"_s, FakeAnswer::json(QJsonObject {}));
    test::runTask(cubit->remove(cubit->state().items[0]));
    EXPECT_EQ(service.requestsTo("DELETE", u"/attachments/L1"_s).size(), 1);
    EXPECT_EQ(cubit->state().items.size(), 1);
}

TEST_F(Attachments, TheOwnerAsksAfterAFailedLinkAndRetriesOnlyTheRest)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s});
    failing = {u"f2"_s};
    int done = 0;
    commitAttachments(&page, cubit, u"S7"_s, [&done] { ++done; });
    QMessageBox *box = nullptr;
    // The box appears only after the service has answered, so it has to be waited for; the search
    // works because the box is a child of the page.
    ASSERT_TRUE(test::waitUntil([&] { return (box = page.findChild<QMessageBox *>()) != nullptr; }));
    EXPECT_EQ(box->text(), u"Some files could not be attached: The store is down.");
    // The owner must not go on while the question is still open.
    EXPECT_EQ(done, 0);

    failing.clear();
    service.clearRequests();
    QPushButton *retry = nullptr;
    // Found by its label, so the test depends on the text of the button and not on its role or
    // position.
    for (QAbstractButton *b : box->buttons())
        if (b->text() == u"Retry")
            retry = qobject_cast<QPushButton *>(b);
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return done == 1; }));
    // f1 was linked before the question came up, so the retry sends only f2.
    EXPECT_EQ(linkedFileIds(), QStringList({u"f2"_s}));
}

TEST_F(Attachments, ClosingWithoutTheFilesGoesOnWithoutLinkingMore)
{
    auto cubit = withDrafts({u"f1"_s});
    failing = {u"f1"_s};
    int done = 0;
    commitAttachments(&page, cubit, u"S7"_s, [&done] { ++done; });
    QMessageBox *box = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (box = page.findChild<QMessageBox *>()) != nullptr; }));
    // Drops the failed link from the log, so that the last check sees only what closing the box
    // causes.
    service.clearRequests();
    // Escape chooses the box's way out without the files: the callback still runs, and no link is
    // tried again.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return done == 1; }));
    EXPECT_TRUE(service.requests().isEmpty());
}

// ---- The name offered for saving ---------------------------------------------------------------------

TEST(AttachmentSaveName, IsASafeBaseNameWithTheExtensionOfItsType)
{
    // The extension follows the MIME type and replaces only the last one: bill.exe becomes
    // bill.png, and a.b.pdf keeps its inner dot. Directories and a leading dot are dropped, so
    // ../../home/me/.bashrc gives bashrc.pdf. An empty name becomes "attachment", and CON, a
    // reserved device name on Windows, gets an underscore in front.
    const struct
    {
        const char *name, *mime, *expected;
    } cases[] = {
        {"bill.exe", "image/png", "bill.png"},     {"../../home/me/.bashrc", "application/pdf", "bashrc.pdf"},
        {"Scan.JPEG", "image/jpeg", "Scan.jpg"},   {"photo", "image/webp", "photo.webp"},
        {"a.b.pdf", "application/pdf", "a.b.pdf"}, {"", "image/png", "attachment.png"},
        {"CON.png", "image/png", "_CON.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(attachmentSaveName(QString::fromUtf8(c.name), QString::fromUtf8(c.mime)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

// ---- The control -------------------------------------------------------------------------------------

struct PickCase
{
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    const char *file;
    // The file is filled with this many x characters. The accepted cases therefore hold no real
    // picture or PDF, which shows that the type is taken from the file name.
    qint64 size;
    const char *mime; // sent; null when the picker refuses
    const char *notice;
};

class PickedFile : public Attachments, public testing::WithParamInterface<PickCase>
{ };

TEST_P(PickedFile, ReachesTheHolderOrIsRefusedWithThePickersMessage)
{
    const PickCase &c = GetParam();
    auto cubit = holder();
    auto *field = new AttachmentsField(cubit, dialogs, u"Attach a file"_s, &page);
    field->show();
    EXPECT_EQ(field->addButton()->text(), u"Attach a file");
    dialogs.paths << file(QString::fromUtf8(c.file), QByteArray(c.size, 'x'));
    // The fake dialog calls back during the click. A refusal can be checked straight after it,
    // while an accepted file still has to be uploaded and is waited for.
    QTest::mouseClick(field->addButton(), Qt::LeftButton);
    if (c.mime) {
        ASSERT_TRUE(test::waitUntil([&] { return cubit->state().items.size() == 1; }));
        const QList<FakeRequest> uploads = service.requestsTo("POST", u"/files"_s);
        ASSERT_EQ(uploads.size(), 1);
        // The type is worked out regardless of case: SCAN.PDF is sent as application/pdf.
        EXPECT_EQ(uploads[0].json()[u"mimeType"_s].toString(), QString::fromUtf8(c.mime));
        EXPECT_EQ(field->addButton()->text(), u"Add another");
        EXPECT_EQ(field->chips().size(), 1);
    } else {
        EXPECT_EQ(currentNoticeText(&page), QString::fromUtf8(c.notice));
        // The refusal comes before any upload, so a file that is too large costs no request.
        EXPECT_TRUE(service.requests().isEmpty());
    }
}

// The limit is inclusive: 5 MB is 5 * 1024 * 1024 = 5242880 bytes, which is accepted, and one byte
// more is refused.
INSTANTIATE_TEST_SUITE_P(
    Limits, PickedFile,
    testing::Values(PickCase {"ExactlyFiveMegabytes", "five.png", 5242880, "image/png", ""},
                    PickCase {"OneByteMore", "big.png", 5242881, nullptr, "Files can be at most 5 MB."},
                    PickCase {"UpperCasePdf", "SCAN.PDF", 100, "application/pdf", ""},
                    PickCase {"OtherKind", "notes.txt", 10, nullptr,
                              "Choose a PNG, JPEG, WebP or PDF file."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Attachments, TheControlShowsAFailureOnceAndRemovesWithTheCross)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s});
    auto *field = new AttachmentsField(cubit, dialogs, u"Attach a file"_s, &page);
    field->show();
    ASSERT_EQ(field->chips().size(), 2);
    field->removeButton(0)->click();
    ASSERT_TRUE(test::waitUntil([&] { return field->chips().size() == 1; }));
    // The chips follow the order of the list, so removing place 0 leaves the second file.
    EXPECT_TRUE(field->chips()[0]->toolTip() == u"f2.png");
    EXPECT_TRUE(currentNoticeText(&page).isEmpty());

    // The error carries no message of its own, and the user must be shown some text all the same.
    service.on("POST", u"/files"_s, FakeAnswer::error(500, QJsonValue::Null));
    test::runTask(cubit->add("x", u"image/png"_s, u"c.png"_s));
    EXPECT_FALSE(currentNoticeText(&page).isEmpty());
}

// Removing from the keyboard keeps the focus in the field: on the chip now in that place, then on the add
// button once none is left.
TEST_F(Attachments, TheFocusStaysInTheFieldWhenAChipIsRemoved)
{
    auto cubit = withDrafts({u"f1"_s, u"f2"_s});
    auto *field = new AttachmentsField(cubit, dialogs, u"Attach a file"_s, &page);
    field->show();
    page.activateWindow();
    // Qt gives a widget the keyboard focus only in the active window; without this wait the checks
    // of the focus widget could fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    field->removeButton(1)->setFocus();
    // Space presses a focused button, so this removes the chip as a keyboard user would.
    QTest::keyClick(field->removeButton(1), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return field->chips().size() == 1; }));
    // The removed chip was the last one and nothing moved into place 1, so the focus falls back to
    // place 0.
    EXPECT_EQ(QApplication::focusWidget(), field->chips()[0]);

    field->removeButton(0)->setFocus();
    QTest::keyClick(field->removeButton(0), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return field->chips().isEmpty(); }));
    EXPECT_EQ(QApplication::focusWidget(), field->addButton());
}

// The picker has just closed and the window is not active again yet: the add button still gets the focus
// back once the upload ends.
TEST_F(Attachments, TheAddButtonKeepsTheFocusThroughAnUploadWhileTheWindowIsInactive)
{
    auto cubit = holder();
    auto *field = new AttachmentsField(cubit, dialogs, u"Attach a file"_s, &page);
    field->show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(page.isActiveWindow());
    field->addButton()->setFocus();
    ASSERT_FALSE(field->addButton()->hasFocus());
    // An inactive window still remembers which child gets the focus when it becomes active. This
    // is read from the page, because hasFocus is false for the time being.
    ASSERT_EQ(page.focusWidget(), field->addButton());

    // The delay of 50 ms keeps the upload from ending at once, so the field goes through its busy
    // state with the window inactive.
    service.on("POST", u"/files"_s,
               FakeAnswer::json(stored(u"f1"_s, u"bill.png"_s, u"image/png"_s), 201).after(50));
    test::runTask(cubit->add("x", u"image/png"_s, u"bill.png"_s));
    ASSERT_EQ(field->chips().size(), 1);
    // The application's focus is in the other window, so the page's own memory is checked and not
    // QApplication::focusWidget.
    EXPECT_EQ(page.focusWidget(), field->addButton());
}

TEST_F(Attachments, OpeningShowsAPictureZoomableAndOffersAPdfForSaving)
{
    // Carries a real PNG in Base64, which the viewer can decode and show.
    service.on("GET", u"/files/f1"_s,
               FakeAnswer::json(QJsonObject {{u"id"_s, u"f1"_s},
                                             {u"name"_s, u"shop.png"_s},
                                             {u"mimeType"_s, u"image/png"_s},
                                             {u"size"_s, 10},
                                             {u"dataBase64"_s, QString::fromLatin1(png().toBase64())}}));
    // The name and the type disagree on purpose: the type decides that the file is offered for
    // saving, and also which extension it gets.
    service.on("GET", u"/files/f2"_s,
               FakeAnswer::json(
                   QJsonObject {{u"id"_s, u"f2"_s},
                                {u"name"_s, u"bill.exe"_s},
                                {u"mimeType"_s, u"application/pdf"_s},
                                {u"size"_s, 4},
                                {u"dataBase64"_s, QString::fromLatin1(QByteArray("%PDF").toBase64())}}));
    service.on("GET", u"/files/f3"_s, FakeAnswer::error(404, u"Not found."_s));
    auto cubit = holder();
    auto *field = new AttachmentsField(cubit, dialogs, u"Attach a file"_s, &page);
    field->show();

    // The item is made by hand and is not in the holder's list; opening needs only the file id,
    // the name and the type.
    field->open({std::nullopt, u"f1"_s, u"shop.png"_s, u"image/png"_s});
    AttachmentViewer *viewer = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (viewer = page.findChild<AttachmentViewer *>()) != nullptr; }));
    EXPECT_LE(viewer->view()->width(), AttachmentViewer::maxWidth);
    EXPECT_LE(viewer->view()->height(), AttachmentViewer::maxHeight);
    const double before = viewer->zoom();
    QTest::keyClick(viewer->view(), Qt::Key_Plus);
    EXPECT_GT(viewer->zoom(), before);
    // The fake dialog records the name and never calls back, so the click ends without a file
    // being written.
    viewer->downloadButton()->click();
    EXPECT_EQ(dialogs.saved, QStringList({u"shop.png"_s}));
    EXPECT_TRUE(viewer->isVisible()); // Download leaves it open
    viewer->reject();

    field->open({std::nullopt, u"f2"_s, u"bill.exe"_s, u"application/pdf"_s});
    // A PDF goes straight to the save dialog without a click in a viewer. The count is 2 because
    // shop.png was recorded first.
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.saved.size() == 2; }));
    EXPECT_EQ(dialogs.saved.last(), u"bill.pdf");

    field->open({std::nullopt, u"f3"_s, u"gone.png"_s, u"image/png"_s});
    // The notice is the field's own text, not the "Not found." that came from the service.
    ASSERT_TRUE(test::waitUntil([&] { return currentNoticeText(&page) == u"Could not open the file."; }));
}

} // namespace
} // namespace orvane
