#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>

namespace orvane::test {

// The size of what an icon actually draws at `size`: the box around its pixels that are not transparent.
inline QSize drawnSize(const QIcon &icon, const QSize &size)
{
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box.size();
}

} // namespace orvane::test
