/*
 * Checks that a picture's kind is decided from its bytes, and how an ImageSlot refuses, uploads,
 * shows and removes pictures. The fixture builds each slot on one page, over a fake service and
 * prepared file dialogs, and records what the slot reports in a shared field. The tests play the
 * owning form: an id reported by the slot is handed back through setFileId. Answers must be
 * registered before the call that asks for them, and results that come from the service are
 * awaited before they are checked.
 */
#include "items_backend.h"
#include "shared/image_slot.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// QBuffer writes straight into the array, so it holds a complete picture file, with the real
// header bytes of the format, once save returns.
QByteArray encoded(const char *format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(ImageFormat, IsReadFromTheBytesNotTheName)
{
    EXPECT_EQ(imageMimeOf(encoded("PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(imageMimeOf(encoded("JPEG")), QStringLiteral("image/jpeg"));
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. RIFF is a container for several formats, so the tag at offset 8 decides: WEBP gives a
    // type, WAVE in the next check gives none.
    EXPECT_EQ(imageMimeOf(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)), QStringLiteral("image/webp"));
    EXPECT_EQ(imageMimeOf(QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)), std::nullopt);
    EXPECT_EQ(imageMimeOf(QByteArray("%PDF-1.7")), std::nullopt);
}

class Slot : public testing::Test
{
protected:
    Slot()
    {
        backend.service.on(
            "POST", QStringLiteral("/files"),
            FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("f9")},
                                          {QStringLiteral("name"), QStringLiteral("rice.png")},
                                          {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                          {QStringLiteral("size"), 10}},
                             201));
        page.show();
    }
    // Declared before the page, so it is destroyed after the page and the slots the page owns,
    // which are built over its files and dialogs.
    test::ItemsBackend backend;
    QWidget page;
    // The outer optional tells whether the slot reported at all, the inner one which id it gave;
    // an inner empty value means the picture was removed.
    std::optional<std::optional<QString>> changed;
    ImageSlot *slot()
    {
        auto *made = new ImageSlot(
            backend.files, backend.dialogs, QStringLiteral("Item image"), std::nullopt,
            [this](const std::optional<QString> &id) { changed = id; }, 120, 90, QIcon(), &page);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        made->show();
        return made;
    }
};

TEST_F(Slot, AFileNamedLikeAPictureThatIsNotOneIsRefusedWithoutUploading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is text, not a picture");
    file.close();
    // The fake dialog passes this path on at once, without a window, so the notice can be checked
    // right after the click.
    backend.dialogs.paths << path;
    ImageSlot *s = slot();
    EXPECT_EQ(s->placeholderText(), QStringLiteral("Upload"));
    EXPECT_FALSE(s->removeButton()->isVisibleTo(&page));
    QTest::mouseClick(s->box(), Qt::LeftButton);
    EXPECT_EQ(currentNoticeText(&page), QStringLiteral("Choose a PNG, JPEG or WebP file."));
    // Settling first makes the empty request list mean that nothing was sent, not that nothing was
    // sent yet.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requests().isEmpty());
    EXPECT_FALSE(changed.has_value());
}

TEST_F(Slot, APictureIsUploadedAsWhatItsBytesAreAndRemoveReportsNone)
{
    ImageSlot *s = slot();
    s->upload(encoded("PNG"), QStringLiteral("rice.jpg")); // the name says JPEG; the bytes are PNG
    ASSERT_TRUE(test::waitUntil([&] { return changed.has_value(); }));
    EXPECT_EQ(*changed, QStringLiteral("f9"));
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/files"))
                  .first()
                  .json()[QStringLiteral("mimeType")],
              QStringLiteral("image/png"));
    // The form's part: the id that was reported comes back, and only now is Remove expected to
    // show.
    s->setFileId(QStringLiteral("f9"));
    EXPECT_TRUE(s->removeButton()->isVisibleTo(&page));
    changed.reset();
    QTest::mouseClick(s->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(changed.has_value());
    EXPECT_FALSE(changed->has_value());
    ASSERT_TRUE(backend.service.settle());
    // Remove reports an empty id and leaves the stored file on the service alone.
    EXPECT_TRUE(backend.service.requestsTo("DELETE", QStringLiteral("/files/f9")).isEmpty());

    // The form passes the empty id back: "Remove" goes, and the focus it had moves to the tile.
    QApplication::setActiveWindow(&page);
    // A widget has the focus only in the active window, hence the activation just before; the
    // assertion after this makes sure there is a focus to move.
    s->removeButton()->setFocus();
    ASSERT_TRUE(s->removeButton()->hasFocus());
    s->setFileId(std::nullopt);
    EXPECT_FALSE(s->removeButton()->isVisibleTo(&page));
    EXPECT_TRUE(s->box()->hasFocus());
    EXPECT_EQ(s->placeholderText(), QStringLiteral("Upload"));
}

// Here the name and the bytes agree that it is no picture, and the outcome is the same notice with
// no request.
TEST_F(Slot, APdfIsRefusedByThePicker)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.7");
    file.close();
    backend.dialogs.paths << path;
    ImageSlot *s = slot();
    QTest::mouseClick(s->box(), Qt::LeftButton);
    EXPECT_EQ(currentNoticeText(&page), QStringLiteral("Choose a PNG, JPEG or WebP file."));
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

TEST_F(Slot, ANewFileIdLoadsItsPictureClosingTheOldHolderAndAFailedFetchSaysSo)
{
    // The declared type is image/png even for the JPEG bytes of f2, which must still be shown.
    const auto file = [](const char *id, const QByteArray &bytes) {
        return FakeAnswer::json(
            QJsonObject {{QStringLiteral("id"), QString::fromLatin1(id)},
                         {QStringLiteral("name"), QStringLiteral("p.png")},
                         {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                         {QStringLiteral("size"), bytes.size()},
                         {QStringLiteral("dataBase64"), QString::fromLatin1(bytes.toBase64())}});
    };
    // The delay keeps this request open while the slot moves on to f2.
    backend.service.on("GET", QStringLiteral("/files/f1"), file("f1", encoded("PNG")).after(300));
    backend.service.on("GET", QStringLiteral("/files/f2"), file("f2", encoded("JPEG")));
    backend.service.on("GET", QStringLiteral("/files/f3"),
                       FakeAnswer::error(404, QStringLiteral("Not found.")));
    ImageSlot *s = slot();
    s->setFileId(QStringLiteral("f1"));
    EXPECT_EQ(s->placeholderText(), QStringLiteral("Loading…"));
    // QPointer turns null when its object is destroyed, so the check after the switch can accept a
    // holder that is either gone or closed.
    QPointer<StoredImageCubit> first = s->image()->holder();
    ASSERT_FALSE(first.isNull());

    s->setFileId(QStringLiteral("f2"));
    EXPECT_TRUE(first.isNull() || first->isClosed());
    ASSERT_TRUE(test::waitUntil([&] { return s->image()->status() == StoredImage::Status::shown; }));
    EXPECT_EQ(s->placeholderText(), QString());
    ASSERT_TRUE(backend.service.settle()); // the answer for the first id arrives late and changes nothing
    EXPECT_EQ(s->image()->fileId(), QStringLiteral("f2"));
    EXPECT_EQ(s->image()->status(), StoredImage::Status::shown);

    s->setFileId(QStringLiteral("f3"));
    ASSERT_TRUE(test::waitUntil([&] { return s->image()->status() == StoredImage::Status::failed; }));
    EXPECT_EQ(s->placeholderText(), QStringLiteral("Could not load the picture"));
    // A failed fetch does not clear the id, so the user can still remove the picture that would
    // not load.
    EXPECT_TRUE(s->removeButton()->isVisibleTo(&page));
}

} // namespace
} // namespace orvane
