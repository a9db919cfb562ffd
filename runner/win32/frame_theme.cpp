/*
 * Carries the user's light or dark apps choice from the registry to a window's frame through DWM;
 * an unreadable choice leaves the frame untouched.
 */
#include "frame_theme.h"

#include <dwmapi.h>

namespace orvane {

namespace {

// Older SDK headers (mingw-w64 among them) lack the name of this attribute.
constexpr DWORD kUseImmersiveDarkMode = 20;

} // namespace

std::optional<bool> ReadDarkFrame(HKEY root, const wchar_t *subKey)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(root, subKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value == 0;
}

HRESULT SetDarkFrame(HWND window, bool dark)
{
    // The attribute is read as a four-byte BOOL, so the one-byte bool cannot be passed directly.
    const BOOL enabled = dark ? TRUE : FALSE;
    return DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enabled, sizeof(enabled));
}

void ApplyFrameTheme(HWND window)
{
    if (const auto dark = ReadDarkFrame(HKEY_CURRENT_USER, kPersonalizeKey))
        SetDarkFrame(window, *dark);
}

} // namespace orvane
