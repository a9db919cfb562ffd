#pragma once

#include "shared/design/app_theme.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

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

// The program's look (palette and style sheet) on the application for the life of the guard, so that sizes
// are measured as the user sees them.
struct ProgramLook
{
    ProgramLook() { applyTheme(*qApp, buildTheme(false)); }
    ~ProgramLook() { qApp->setStyleSheet(QString()); }
    ProgramLook(const ProgramLook &) = delete;
    ProgramLook &operator=(const ProgramLook &) = delete;
};

// The size of what `widget` draws over its own background as it stands on screen (its real size, the
// application's style sheet): the box around the pixels that differ from its top-left corner.
inline QSize shownSize(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box.size();
}

} // namespace orvane::test
