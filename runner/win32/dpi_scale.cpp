#include "dpi_scale.h"

#include <windows.h>

namespace orvane {

namespace {

constexpr unsigned kBaseDpi = 96;

// Effective DPI of a monitor through Shcore (Windows 8.1 and later), loaded at run time so that the program
// still starts where it is missing; the screen's DPI otherwise.
unsigned dpiOfMonitor(HMONITOR monitor)
{
    using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    unsigned dpi = 0;
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0;
        UINT dpiY = 0;
        // 0 is MDT_EFFECTIVE_DPI.
        if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &dpiX, &dpiY)))
            dpi = dpiX;
        FreeLibrary(shcore);
    }
    if (dpi == 0) {
        if (HDC screen = GetDC(nullptr)) {
            dpi = static_cast<unsigned>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? dpi : kBaseDpi;
}

int scaled(int value, unsigned dpi)
{
    return static_cast<int>(value * (static_cast<double>(dpi) / kBaseDpi));
}

} // namespace

unsigned MonitorDpiAt(int x, int y)
{
    const POINT point {x, y};
    return dpiOfMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

WindowRect ScaledWindowRect(int x, int y, int width, int height, unsigned dpi)
{
    return {scaled(x, dpi), scaled(y, dpi), scaled(width, dpi), scaled(height, dpi)};
}

} // namespace orvane
