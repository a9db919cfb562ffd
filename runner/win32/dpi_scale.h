#pragma once

namespace orvane {

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect &) const = default;
};

// The DPI of the monitor nearest to a point of the desktop (96 when it cannot be asked).
unsigned MonitorDpiAt(int x, int y);

// A window's origin and size in logical pixels, scaled to a monitor of the given DPI; each product is cut to
// a whole pixel.
WindowRect ScaledWindowRect(int x, int y, int width, int height, unsigned dpi);

} // namespace orvane
