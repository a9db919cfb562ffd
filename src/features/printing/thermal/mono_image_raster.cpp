/*
 * Turns an encoded picture into black and white dots. `toMonoImage` decodes it, works out a size
 * within the limits and has `shrink` average the pixels when the picture is too large. A picture
 * that fits is read pixel by pixel instead. Either way each dot gets a brightness from 0 to 1 over
 * white, and one threshold decides whether it is printed.
 */
#include "features/printing/thermal/mono_image_raster.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {

namespace {

constexpr int kMaxHeight = 160;

// Area-average downscale of an ARGB picture: every target pixel is the coverage-weighted mean of the
// source pixels under it, so thin strokes fade to grey rather than vanish.
std::vector<float> shrink(const QImage &source, int width, int height)
{
    const int sw = source.width();
    const int sh = source.height();
    // Source pixels per target pixel. The scan lines are read as `QRgb` below, so the caller must
    // pass a 32-bit ARGB picture.
    const double fx = double(sw) / width;
    const double fy = double(sh) / height;
    std::vector<float> out(size_t(width) * size_t(height), 1.0f);
    for (int y = 0; y < height; ++y) {
        const double y0 = y * fy;
        // Capped at the picture's edge, so rounding in the product cannot lead to a row past the
        // last.
        const double y1 = std::min<double>(sh, (y + 1) * fy);
        for (int x = 0; x < width; ++x) {
            const double x0 = x * fx;
            const double x1 = std::min<double>(sw, (x + 1) * fx);
            double sum = 0;
            double weight = 0;
            for (int sy = int(y0); sy < int(std::ceil(y1)); ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0)
                    continue;
                const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
                for (int sx = int(x0); sx < int(std::ceil(x1)); ++sx) {
                    // The share of this source pixel that lies under the target. With `fx` 1.5,
                    // target 1 spans 1.5 to 3, so source pixel 1 weighs 0.5 and pixel 2 weighs 1.
                    const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0)
                        continue;
                    const QRgb p = row[sx];
                    const double a = qAlpha(p) / 255.0;
                    const double l = (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) / 255.0;
                    // What alpha leaves uncovered counts as white, so a fully transparent pixel
                    // has brightness 1 whatever its colour.
                    sum += (l * a + (1 - a)) * wx * wy;
                    weight += wx * wy;
                }
            }
            out[size_t(y) * width + x] = weight > 0 ? float(sum / weight) : 1.0f;
        }
    }
    return out;
}

} // namespace

std::optional<MonoImage> toMonoImage(const QByteArray &bytes, int maxWidth)
{
    if (bytes.isEmpty() || maxWidth < 1)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pixels are taken as stored: an orientation noted in the picture's metadata is not applied.
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    picture = picture.convertToFormat(QImage::Format_ARGB32); // straight alpha, 8 bits a channel

    const int w = picture.width();
    const int h = picture.height();
    // The tightest limit wins, and 1.0 prevents enlarging. For 800 by 400 and `maxWidth` 384 the
    // ratios are 0.48 and 0.4, so the result is 320 by 160. Height is worked out from the rounded
    // width to keep the proportions.
    const double scale = std::min({double(maxWidth) / w, double(kMaxHeight) / h, 1.0});
    int width = w;
    int height = h;
    std::vector<float> value;
    if (scale < 1) {
        width = std::clamp(int(std::lround(w * scale)), 1, maxWidth);
        // A very wide logo would round to no rows at all: keep at least one.
        height = std::clamp(int(std::lround(double(h) * width / w)), 1, kMaxHeight);
        value = shrink(picture, width, height);
    }

    MonoImage out;
    // Rounded up to whole bytes: 10 dots take 2 bytes, with the last 6 bits unused.
    out.bytesPerRow = (width + 7) / 8;
    out.height = height;
    // Zeroed means all white, so the loop has only black dots to set.
    out.data = QByteArray(out.bytesPerRow * height, '\0');
    char *data = out.data.data();
    for (int y = 0; y < height; ++y) {
        // `value` is empty exactly when nothing was scaled, and the picture itself then has the
        // target size.
        const auto *row = value.empty() ? reinterpret_cast<const QRgb *>(picture.constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            double v;
            if (row) {
                const QRgb p = row[x];
                const double a = qAlpha(p) / 255.0;
                const double l =
                    0.299 * (qRed(p) / 255.0) + 0.587 * (qGreen(p) / 255.0) + 0.114 * (qBlue(p) / 255.0);
                v = l * a + (1 - a);
            } else {
                v = value[size_t(y) * width + x];
            }
            // A brightness of exactly 0.5 stays white. Dot 10 of a row sets bit 7 - 2 = 5 of that
            // row's second byte.
            if (v < 0.5)
                data[y * out.bytesPerRow + x / 8] |= char(1 << (7 - x % 8));
        }
    }
    return out;
}

} // namespace orvane
