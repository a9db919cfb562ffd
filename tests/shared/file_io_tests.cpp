/*
 * Drives the pick and save functions through fake dialogs, whose openPath and savePath stand for
 * the user's choice and, when reset, for a cancel. Results arrive through a callback that Handed
 * stores in an optional, which keeps a cancel apart from a failure. The fixture works on real
 * files in a temporary folder, while the last test redirects the environment to see which folder
 * fileDialogFolder picks.
 */
#include "core/api_exception.h"
#include "support/fake_file_dialogs.h"
#include "shared/file_dialogs.h"
#include "shared/file_io.h"
#include "shared/native_file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

using FakeDialogs = orvane::test::FakeFileDialogs;

// What a picker handed over: nothing when it was never called.
template<typename T>
struct Handed
{
    std::optional<ApiResult<T>> result;
    // The callback holds a pointer to this object, so the Handed must stay alive and in place
    // until it has run. The tests read result right after the call, which relies on the fake
    // dialogs answering before it returns.
    std::function<void(ApiResult<T>)> sink()
    {
        return [this](ApiResult<T> r) {
            result.emplace(std::move(r));
        };
    }
};

class FileIoTest : public ::testing::Test
{
protected:
    // The file is flushed and closed when f goes out of scope, so the returned path already has
    // its full size on disk.
    QString file(const QString &name, qint64 size, char fill = 'x')
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, fill));
        return path;
    }
    std::optional<ApiResult<Upload>> upload(bool allowPdf = false)
    {
        Handed<Upload> handed;
        pickUpload(dialogs, nullptr, allowPdf, handed.sink());
        return handed.result;
    }
    // An empty string stands for both a cancel and a success, so only a comparison with a
    // non-empty message proves a refusal.
    QString uploadError(bool allowPdf = false)
    {
        const auto picked = upload(allowPdf);
        return picked && !picked->ok() ? picked->message() : QString();
    }
    std::optional<ApiResult<void>> save(const QString &name, const QByteArray &bytes)
    {
        Handed<void> handed;
        saveBytesFile(dialogs, nullptr, name, bytes, handed.sink());
        return handed.result;
    }
    QTemporaryDir dir;
    FakeDialogs dialogs;
};

TEST_F(FileIoTest, UploadTypesAndSizeLimit)
{
    // The content is ten x bytes, so image/jpeg can only come from the file name, whose extension
    // is matched whatever its case.
    dialogs.openPath = file(QStringLiteral("PHOTO.JPG"), 10);
    const auto picked = upload();
    ASSERT_TRUE(picked && picked->ok());
    EXPECT_EQ((*picked)->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ((*picked)->name, QStringLiteral("PHOTO.JPG"));
    EXPECT_EQ((*picked)->bytes.size(), 10);
    EXPECT_EQ(dialogs.offered,
              (QStringList {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                            QStringLiteral("webp")}));

    dialogs.openPath = file(QStringLiteral("anim.gif"), 10);
    EXPECT_EQ(uploadError(), QStringLiteral("Choose a PNG, JPEG or WebP file."));
    EXPECT_EQ(uploadError(true), QStringLiteral("Choose a PNG, JPEG, WebP or PDF file."));

    // The fake returns openPath whatever types were offered, so this refusal has to come from a
    // check made after the pick.
    dialogs.openPath = file(QStringLiteral("typed.pdf"), 10);
    EXPECT_EQ(uploadError(), QStringLiteral("Choose a PNG, JPEG or WebP file."))
        << "a typed-in PDF name is refused";
    EXPECT_EQ(upload(true)->value().mimeType, QStringLiteral("application/pdf"));

    // The limit is inclusive: one byte over kMaxUploadBytes is refused, exactly that many bytes
    // pass.
    dialogs.openPath = file(QStringLiteral("big.png"), kMaxUploadBytes + 1);
    EXPECT_EQ(uploadError(), QStringLiteral("Files can be at most 5 MB."));
    dialogs.openPath = file(QStringLiteral("edge.png"), kMaxUploadBytes);
    EXPECT_EQ(upload()->value().bytes.size(), kMaxUploadBytes);

    // filePath only builds a path and creates nothing, so opening it fails.
    dialogs.openPath = dir.filePath(QStringLiteral("vanished.png"));
    EXPECT_TRUE(uploadError().startsWith(QStringLiteral("Could not open vanished.png"))) << "a file gone";

    dialogs.openPath.reset();
    EXPECT_FALSE(upload().has_value()) << "a cancelled pick hands over nothing";
}

TEST_F(FileIoTest, SavesReportWhetherAFileWasWritten)
{
    dialogs.savePath = dir.filePath(QStringLiteral("out.csv"));
    Handed<void> text;
    saveTextFile(dialogs, nullptr, QStringLiteral("items.csv"), QString(), text.sink());
    ASSERT_TRUE(text.result && text.result->ok());
    QFile f(*dialogs.savePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Even empty text is written with the three-byte UTF-8 byte order mark in front.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(dialogs.suggested, QStringLiteral("items.csv"));

    dialogs.savePath.reset();
    EXPECT_FALSE(save(QStringLiteral("x.bin"), QByteArray("abc")).has_value());

    // The folder is never created, so the write fails and, unlike the cancel above, the callback
    // does receive a result.
    dialogs.savePath = dir.filePath(QStringLiteral("missing-folder/x.bin"));
    const auto failed = save(QStringLiteral("x.bin"), QByteArray("abc"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->ok());
    EXPECT_TRUE(failed->message().startsWith(QStringLiteral("Could not write x.bin: ")))
        << failed->message().toStdString();
}

TEST_F(FileIoTest, JsonAndDataFiles)
{
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("{\"a\":\"\xFF\"}"));
    // QFile buffers writes, so the file is closed before the picker reads it through another
    // handle.
    f.close();
    dialogs.openPath = path;
    Handed<QString> json;
    pickJsonFile(dialogs, nullptr, json.sink());
    ASSERT_TRUE(json.result && json.result->ok());
    // A byte that is not valid UTF-8 does not fail the pick; it arrives as U+FFFD inside the text.
    EXPECT_EQ(json.result->value(), QStringLiteral("{\"a\":\"\uFFFD\"}"));
    EXPECT_EQ(dialogs.offered, QStringList {QStringLiteral("json")});

    dialogs.openPath = file(QStringLiteral("parties.csv"), 3, 'a');
    Handed<DataFile> data;
    pickDataFile(dialogs, nullptr, data.sink());
    ASSERT_TRUE(data.result && data.result->ok());
    EXPECT_EQ(data.result->value().bytes, QByteArray("aaa"));
    EXPECT_EQ(dialogs.offered,
              (QStringList {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xml")}));
}

} // namespace

namespace orvane {

TEST(FileDialogFolder, TheDocumentsFolderOrHomeWhenThereIsNone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Environment variables belong to the whole process, so the old values are kept to be put back
    // for later tests. The config folder is redirected too, because on Linux the user-dirs.dirs
    // file in it can name a documents folder elsewhere.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    EXPECT_EQ(QDir(fileDialogFolder()), QDir(home.path()))
        << "no documents folder: home, not the working folder";
    // Creating the folder between the two checks also shows that it is looked up on each call
    // rather than remembered.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(QDir(fileDialogFolder()), QDir(home.filePath(QStringLiteral("Documents"))));
    qputenv("HOME", oldHome);
    // qgetenv returns a null array for an unset variable, and putting that back with qputenv would
    // leave the variable set but empty.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace orvane
