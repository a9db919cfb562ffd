/*
 * Checks how files are fetched, uploaded and attached to owners, and how fetched files are kept in
 * a memo with a byte budget. The table covers single calls, and the tests after it cover missing
 * ids, refused files and eviction. The number of requests seen by the fake service tells whether a
 * file came from the memo or was asked for again.
 */
#include "data/repositories/files_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace files_repository_cases {

using Repo = FilesRepository;
using FilesTable = RepoTable<Repo>;

// The rows read dataBase64 back as the three bytes 1, 2 and 3, so the text and those expectations
// must change together.
const char *kFile = R"({"id":"f1","name":"logo.png","mimeType":"image/png","size":3,"dataBase64":"AQID"})";
const char *kAttachment =
    R"({"id":"a1","fileId":"f1","name":"bill.pdf","mimeType":"application/pdf","size":10})";

const std::vector<RepoCase<Repo>> kCases = {
    {"GetFetchesOnce", "GET", "/files/f1", "", std::nullopt, parse(kFile),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get(QStringLiteral("f1"))).content, QByteArray("\x01\x02\x03", 3));
         // From the memo, whole every time: handing a copy out leaves the memo's own bytes in place.
         for (int again = 0; again < 3; ++again) {
             EXPECT_EQ(runTask(r.get(QStringLiteral("f1"))).name, QStringLiteral("logo.png"));
             EXPECT_EQ(runTask(r.bytesOrNull(QStringLiteral("f1"))), QByteArray("\x01\x02\x03", 3)) << again;
         }
     }},
    {"UploadSendsBase64", "POST", "/files", "",
     parse(R"({"name":"logo.png","mimeType":"image/png","dataBase64":"AQID"})"), parse(kFile),
     [](Repo &r) {
         runTask(r.upload(QByteArray("\x01\x02\x03", 3), QStringLiteral("image/png"),
                          QStringLiteral("logo.png")));
         // The answer to the upload is a full file, yet it is not put in the memo; only a later
         // get would fetch and keep it.
         EXPECT_FALSE(r.remembers(QStringLiteral("f1")));
     }},
    {"UploadOfNothingSendsTheEmptyText", "POST", "/files", "",
     parse(R"({"name":"empty.txt","mimeType":"text/plain","dataBase64":""})"), parse(kFile),
     [](Repo &r) {
         // A null byte array is sent as an empty text, so the dataBase64 key stays in the body.
         runTask(r.upload(QByteArray(), QStringLiteral("text/plain"), QStringLiteral("empty.txt")));
     }},
    {"Attachments", "GET", "/attachments", "ownerType=invoice&ownerId=i1", std::nullopt,
     listOf({kAttachment}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.attachments(QStringLiteral("invoice"), QStringLiteral("i1"))).size(), 1);
     }},
    {"AttachAnswersTheWholeList", "POST", "/attachments", "",
     parse(R"({"ownerType":"expense","ownerId":"e1","fileId":"f1"})"), listOf({kAttachment, kAttachment}),
     [](Repo &r) {
         // One file is attached but the answer lists two, so a size of 2 can only come from
         // reading the answer.
         EXPECT_EQ(
             runTask(r.attach(QStringLiteral("expense"), QStringLiteral("e1"), QStringLiteral("f1"))).size(),
             2);
     }},
    {"Detach", "DELETE", "/attachments/a1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.detach(QStringLiteral("a1")));
     }},
};

ORVANE_REPOSITORY_TABLE(FilesTable, kCases);

// The bytes argument counts decoded content: 1000 bytes become 1336 base64 characters. The size
// field keeps the 3 from kFile, so the memo tests rely on the real content length and not on the
// declared size.
QJsonObject fileOf(const QString &id, qsizetype bytes)
{
    QJsonObject o = parse(kFile).toObject();
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("dataBase64"), QString::fromLatin1(QByteArray(bytes, 'x').toBase64()));
    return o;
}

TEST(FilesRepositoryBytes, NoIdAsksNothingAndARefusedFileIsAskedAgain)
{
    Harness h;
    FilesRepository repo(h.api);
    EXPECT_FALSE(runTask(repo.bytesOrNull(std::nullopt)));
    EXPECT_TRUE(h.service.requests().isEmpty());

    // A refusal becomes an empty result and is not remembered, so asking twice makes two requests.
    h.service.on("GET", QStringLiteral("/files/f9"), FakeAnswer::bare(404));
    EXPECT_FALSE(runTask(repo.bytesOrNull(QStringLiteral("f9"))));
    EXPECT_FALSE(runTask(repo.bytesOrNull(QStringLiteral("f9"))));
    EXPECT_EQ(h.service.requests().size(), 2);

    // A failed connection also ends in an empty result instead of an exception.
    FilesRepository offline(h.offline);
    EXPECT_FALSE(runTask(offline.bytesOrNull(QStringLiteral("f1"))));
}

TEST(FilesRepositoryMemo, LeastRecentlyUsedFilesLeaveOnceTheBudgetIsFull)
{
    Harness h;
    // Splitting "/files/a" at the slashes gives an empty part, "files" and "a", so section 2 is
    // the id and one handler can answer for each file.
    h.service.setHandler([](const FakeRequest &r) {
        return FakeAnswer::json(fileOf(r.path.section(QLatin1Char('/'), 2), 1000));
    });
    FilesRepository repo(h.api, 3000); // room for two files of 1000 bytes and their overhead
    runTask(repo.get(QStringLiteral("a")));
    runTask(repo.get(QStringLiteral("b")));
    runTask(repo.get(QStringLiteral("a"))); // a is now the most recent
    // The contents of a, b and c alone fill 3000 bytes, and overhead takes them past the budget.
    // Reading a again left b as the oldest, so b is dropped.
    runTask(repo.get(QStringLiteral("c"))); // b goes
    EXPECT_TRUE(repo.remembers(QStringLiteral("a")));
    EXPECT_FALSE(repo.remembers(QStringLiteral("b")));
    EXPECT_TRUE(repo.remembers(QStringLiteral("c")));
    EXPECT_LE(repo.memoBytes(), 3000);
    // Four gets make three requests, because the second get of a is answered from the memo.
    EXPECT_EQ(h.service.requests().size(), 3);
}

TEST(FilesRepositoryMemo, FileLargerThanTheBudgetIsNotKept)
{
    Harness h;
    h.service.on("GET", QStringLiteral("/files/big"), FakeAnswer::json(fileOf(QStringLiteral("big"), 5000)));
    FilesRepository repo(h.api, 3000);
    // The caller still receives the whole file; the budget limits only what is kept.
    EXPECT_EQ(runTask(repo.bytesOrNull(QStringLiteral("big")))->size(), 5000);
    EXPECT_FALSE(repo.remembers(QStringLiteral("big")));
    EXPECT_EQ(repo.memoBytes(), 0);
}

} // namespace files_repository_cases
} // namespace orvane::test
