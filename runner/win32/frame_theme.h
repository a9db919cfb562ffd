#pragma once

#include <optional>

#include <windows.h>

namespace orvane {

// Where Windows keeps the apps' light or dark choice of the current user.
inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// Whether the frame should be dark, from a 32-bit "AppsUseLightTheme" value under the given key (0 means
// dark); nothing when the value is missing or is not a 32-bit number.
std::optional<bool> ReadDarkFrame(HKEY root, const wchar_t *subKey);

// Sets a window's immersive dark-mode attribute.
HRESULT SetDarkFrame(HWND window, bool dark);

// Gives a window the frame of the user's apps theme; leaves it as it is when the choice cannot be read.
void ApplyFrameTheme(HWND window);

} // namespace orvane
