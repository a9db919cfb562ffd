#pragma once

#include "shared/design/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdlib>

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
    // The tests after it measure with the application's own font and palette again.
    ~ProgramLook()
    {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        QApplication::setPalette(m_palette);
    }
    ProgramLook(const ProgramLook &) = delete;
    ProgramLook &operator=(const ProgramLook &) = delete;

private:
    QFont m_font = QApplication::font();
    QPalette m_palette = QApplication::palette();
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

// Which way the sort arrow drawn in a column's heading points: the last mark drawn in the heading, past its
// text; the widths of its rows, from the top, grow under an arrow pointing up and shrink under one pointing
// down.
inline Qt::ArrowType drawnSortArrow(QHeaderView *header, int column)
{
    const QImage image = header->grab().toImage();
    const int left = header->sectionViewportPosition(column);
    const int right = left + header->sectionSize(column) - 3; // short of the section's edge line
    const QColor background = image.pixelColor(left + 2, 2);
    const auto inked = [&](int x, int y) {
        return std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 60;
    };
    const auto inkedColumn = [&](int x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (inked(x, y))
                return true;
        }
        return false;
    };
    int last = right;
    while (last > left && !inkedColumn(last))
        --last;
    int first = last;
    while (first > left && inkedColumn(first - 1))
        --first;
    QList<int> widths;
    for (int y = 2; y < image.height() - 2; ++y) {
        int from = -1;
        int to = -1;
        for (int x = first; x <= last; ++x) {
            if (inked(x, y)) {
                from = from < 0 ? x : from;
                to = x;
            }
        }
        if (from >= 0)
            widths << to - from + 1;
    }
    if (widths.size() < 2 || widths.first() == widths.last())
        return Qt::NoArrow;
    return widths.first() < widths.last() ? Qt::UpArrow : Qt::DownArrow;
}

} // namespace orvane::test
