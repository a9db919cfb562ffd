// Host duties on Windows; the Win32 work itself lives in win32/.
#include "host_platform.h"

#include "win32/arguments.h"
#include "win32/com_apartment.h"
#include "win32/console.h"
#include "win32/dpi_scale.h"
#include "win32/frame_theme.h"
#include "win32/resource.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <windows.h>

namespace orvane::host_platform {

void startProcess()
{
    StartConsole();
    InitializeComApartment();
}

void endProcess()
{
    ShutdownComApartment();
}

std::vector<std::string> readArguments(int, char **)
{
    // The wide command line, not argv: argv is in the ANSI code page and loses what it cannot hold.
    return ReadArguments();
}

namespace {

// The program's icon group, in every size it holds, for the title bar and the task bar.
QIcon programIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 256}) {
        auto handle = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                                    IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
        if (!handle)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        DestroyIcon(handle);
    }
    return icon;
}

} // namespace

void prepareWindow(QWidget *window, QPoint origin, QSize size)
{
    if (const QIcon icon = programIcon(); !icon.isNull())
        window->setWindowIcon(icon);
    auto hwnd = reinterpret_cast<HWND>(window->winId());
    // The whole window, frame included, takes the scaled rectangle on the monitor nearest to the origin.
    const WindowRect rect = ScaledWindowRect(origin.x(), origin.y(), size.width(), size.height(),
                                             MonitorDpiAt(origin.x(), origin.y()));
    SetWindowPos(hwnd, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyFrameTheme(hwnd);
}

bool handleNativeEvent(QWidget *, const QByteArray &eventType, void *message)
{
    if (eventType != QByteArrayLiteral("windows_generic_MSG"))
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    // Sent when the user switches between light and dark apps mode, among other colour changes.
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        ApplyFrameTheme(msg->hwnd);
    return false;
}

} // namespace orvane::host_platform
