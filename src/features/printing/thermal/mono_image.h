#pragma once

#include <QByteArray>

namespace orvane {

// A 1-bit raster as a receipt printer prints it: rows from the top, `bytesPerRow` bytes each, the most
// significant bit the leftmost dot, a set bit black, the bits past the last dot 0.
struct MonoImage
{
    int bytesPerRow = 0;
    int height = 0;
    QByteArray data; // bytesPerRow * height bytes

    friend bool operator==(const MonoImage &, const MonoImage &) = default;
};

} // namespace orvane
