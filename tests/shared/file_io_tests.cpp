#include "core/api_exception.h"
#include "shared/file_dialogs.h"
#include "shared/file_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Hands back the paths it was given, as a user picking in the dialogs would.
class FakeDialogs : public FileDialogs
{
public:
    std::optional<QString> openFile(const QStringList &extensions) override
    {
        offered = extensions;
        return openPath;
    }
    std::optional<QString> saveFile(const QString &suggestedName) override
    {
        suggested = suggestedName;
        return savePath;
    }
    std::optional<QString> openPath;
    std::optional<QString> savePath;
    QStringList offered;
    QString suggested;
};

class FileIoTest : public ::testing::Test
{
protected:
    QString file(const QString &name, qint64 size, char fill = 'x')
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, fill));
        return path;
    }
    QString uploadError(bool allowPdf = false)
    {
        try {
            pickUpload(dialogs, allowPdf);
        } catch (const ApiException &e) {
            return e.message();
        }
        return {};
    }
    QTemporaryDir dir;
    FakeDialogs dialogs;
};

TEST_F(FileIoTest, UploadTypesAndSizeLimit)
{
    dialogs.openPath = file(QStringLiteral("PHOTO.JPG"), 10);
    const auto upload = pickUpload(dialogs);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(upload->name, QStringLiteral("PHOTO.JPG"));
    EXPECT_EQ(upload->bytes.size(), 10);
    EXPECT_EQ(dialogs.offered,
              (QStringList {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                            QStringLiteral("webp")}));

    dialogs.openPath = file(QStringLiteral("anim.gif"), 10);
    EXPECT_EQ(uploadError(), QStringLiteral("Choose a PNG, JPEG or WebP file."));
    EXPECT_EQ(uploadError(true), QStringLiteral("Choose a PNG, JPEG, WebP or PDF file."));

    dialogs.openPath = file(QStringLiteral("typed.pdf"), 10);
    EXPECT_EQ(uploadError(), QStringLiteral("Choose a PNG, JPEG or WebP file."))
        << "a typed-in PDF name is refused";
    EXPECT_EQ(pickUpload(dialogs, true)->mimeType, QStringLiteral("application/pdf"));

    dialogs.openPath = file(QStringLiteral("big.png"), kMaxUploadBytes + 1);
    EXPECT_EQ(uploadError(), QStringLiteral("Files can be at most 5 MB."));
    dialogs.openPath = file(QStringLiteral("edge.png"), kMaxUploadBytes);
    EXPECT_EQ(pickUpload(dialogs)->bytes.size(), kMaxUploadBytes);

    dialogs.openPath.reset();
    EXPECT_FALSE(pickUpload(dialogs).has_value());
}

TEST_F(FileIoTest, SavesReportWhetherAFileWasWritten)
{
    dialogs.savePath = dir.filePath(QStringLiteral("out.csv"));
    EXPECT_TRUE(saveTextFile(dialogs, QStringLiteral("items.csv"), QString()));
    QFile f(*dialogs.savePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(dialogs.suggested, QStringLiteral("items.csv"));

    dialogs.savePath.reset();
    EXPECT_FALSE(saveBytesFile(dialogs, QStringLiteral("x.bin"), QByteArray("abc")));

    dialogs.savePath = dir.filePath(QStringLiteral("missing-folder/x.bin"));
    EXPECT_THROW(saveBytesFile(dialogs, QStringLiteral("x.bin"), QByteArray("abc")), std::runtime_error);
}

TEST_F(FileIoTest, JsonAndDataFiles)
{
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("{\"a\":\"\xFF\"}"));
    f.close();
    dialogs.openPath = path;
    EXPECT_EQ(pickJsonFile(dialogs), QStringLiteral("{\"a\":\"\uFFFD\"}"));
    EXPECT_EQ(dialogs.offered, QStringList {QStringLiteral("json")});

    dialogs.openPath = file(QStringLiteral("parties.csv"), 3, 'a');
    const auto data = pickDataFile(dialogs);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bytes, QByteArray("aaa"));
    EXPECT_EQ(dialogs.offered,
              (QStringList {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xml")}));
}

} // namespace
