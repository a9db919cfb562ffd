/*
 * Checks how an encoded picture becomes one-bit rows for a thermal printer. Small images are drawn
 * in memory, encoded by encoded() and passed to toMonoImage, so decoding, scaling, blending over
 * white and thresholding run together. The result is then judged by its sizes, its raw bytes or
 * single dots read with dot(). Input that cannot be decoded must give an empty optional.
 */
#include "features/printing/thermal/mono_image_raster.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray out;
    QBuffer buffer(&out);
    // QBuffer writes into out itself, and the device has to be open before save() can use it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

QImage filled(int w, int h, QColor color)
{
    // The format keeps an alpha channel, which the transparency cases depend on.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

bool dot(const MonoImage &m, int x, int y)
{
    // The leftmost dot sits in the highest bit. For x = 10 this reads byte 1 of the row and shifts
    // it by 5.
    return (quint8(m.data.at(y * m.bytesPerRow + x / 8)) >> (7 - x % 8)) & 1;
}

TEST(MonoImage, ScalesIntoTheWidthAndHeightLimits)
{
    // Proportions are kept under both limits: 560 x 200 halves to 280 x 100, or 35 bytes a row. A
    // width that is no multiple of 8 rounds up, so 100 dots need 13 bytes. Shrinking 4000 x 2
    // twentyfold would leave a tenth of a row, and one row is kept.
    const struct
    {
        int w, h, maxWidth;
        int bytesPerRow, height;
    } cases[] = {
        {560, 200, 280, 35, 100}, // wider than the roll
        {100, 400, 280, 5, 160}, // taller than 160 dots: 40 x 160
        {100, 50, 280, 13, 50}, // fits: never enlarged
        {4000, 2, 200, 25, 1}, // a thin strip still keeps one row
    };
    for (const auto &c : cases) {
        const std::optional<MonoImage> m = toMonoImage(encoded(filled(c.w, c.h, Qt::black)), c.maxWidth);
        // Stops the test on failure, because the lines below dereference the optional.
        ASSERT_TRUE(m) << c.w << "x" << c.h;
        EXPECT_EQ(m->bytesPerRow, c.bytesPerRow) << c.w << "x" << c.h;
        EXPECT_EQ(m->height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(m->data.size(), c.bytesPerRow * c.height);
    }
}

TEST(MonoImage, BlackDotsAndZeroPaddingBits)
{
    const std::optional<MonoImage> m = toMonoImage(encoded(filled(100, 50, Qt::black)), 280);
    ASSERT_TRUE(m);
    for (int y = 0; y < m->height; ++y) {
        // 100 dots fill 12 whole bytes and 4 bits of a thirteenth.
        for (int b = 0; b < 12; ++b)
            ASSERT_EQ(quint8(m->data.at(y * 13 + b)), 0xFF) << y;
        ASSERT_EQ(quint8(m->data.at(y * 13 + 12)), 0xF0) << y; // 4 dots, then 4 bits of nothing
    }
}

TEST(MonoImage, ThresholdOverWhitePaper)
{
    // One pixel per case, judged as laid over white and cut at half brightness.
    const struct
    {
        const char *name;
        QColor color;
        // Black at alpha 127 over white gives 255 - 127 = 128, which stays white, while alpha 153
        // gives 102 and prints. The grey pair fixes the same edge: 127 prints, 128 does not.
        bool black;
    } cases[] = {
        {"transparent black", QColor(0, 0, 0, 0), false},
        {"black at alpha 127/255 (just under half)", QColor(0, 0, 0, 127), false},
        {"black at alpha 0.6", QColor(0, 0, 0, 153), true},
        {"grey 128", QColor(128, 128, 128), false},
        {"grey 127", QColor(127, 127, 127), true},
        {"pure red (luminance 0.299)", QColor(255, 0, 0), true},
        {"pure green (luminance 0.587)", QColor(0, 255, 0), false},
    };
    for (const auto &c : cases) {
        const std::optional<MonoImage> m = toMonoImage(encoded(filled(1, 1, c.color)), 280);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(dot(*m, 0, 0), c.black) << c.name;
    }
}

TEST(MonoImage, DownscaleAveragesAndKeepsThePicture)
{
    // Left half black, right half white, at twice the allowed width: the halves survive the averaging.
    QImage image = filled(560, 200, Qt::white);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 280; ++x)
            image.setPixelColor(x, y, Qt::black);
    // Halving moves the edge from column 280 to 140. The dots at 135 and 145 keep clear of it, so
    // neither averaging nor lossy JPEG coding can decide the outcome.
    const std::optional<MonoImage> m = toMonoImage(encoded(image, "JPEG"), 280);
    ASSERT_TRUE(m);
    EXPECT_TRUE(dot(*m, 10, 50));
    EXPECT_TRUE(dot(*m, 135, 99));
    EXPECT_FALSE(dot(*m, 145, 0));
    EXPECT_FALSE(dot(*m, 279, 50));
}

TEST(MonoImage, BytesThatAreNoPictureGiveNone)
{
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    EXPECT_FALSE(toMonoImage(noise, 280));
    EXPECT_FALSE(toMonoImage(QByteArray(), 280));
    // The first 40 bytes cover the PNG signature and header, so the format is recognised but the
    // pixels are missing.
    EXPECT_FALSE(toMonoImage(encoded(filled(10, 10, Qt::black)).left(40), 280)); // cut short
}

} // namespace
} // namespace orvane
