// Table tests of the host program's Win32 pieces. Cross-compiled with mingw-w64 and run under wine; the
// resource script of the host is linked in, so the version block, manifest and icon are checked as built.
#include "arguments.h"
#include "com_apartment.h"
#include "dpi_scale.h"
#include "frame_theme.h"
#include "resource.h"

#include <windows.h>

#include <objbase.h>
#include <winver.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both counters are shared by all groups; main compares g_failures before and after a group to
// decide how to label it.
int g_failures = 0;
int g_checks = 0;

std::string quoted(const std::string &text)
{
    // Keeps the arguments near the length limit out of the output: 32767 letters print as <32767
    // bytes>, while a text of exactly 60 is still printed whole.
    if (text.size() > 60)
        return "<" + std::to_string(text.size()) + " bytes>";
    return "\"" + text + "\"";
}

std::string quoted(const std::vector<std::string> &list)
{
    // Each element is quoted, so an empty argument stays visible: an empty text and "next" print
    // as ["", "next"].
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + quoted(list[i]);
    return out + "]";
}

void check(bool ok, const std::string &what, const char *file, int line)
{
    // A failure is counted and printed but does not stop the caller. A test that goes on to use
    // the checked value has to return by itself, as the version and icon tests do.
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    }
}

// These are macros so that __FILE__ and __LINE__ name the place of the check and not the helper.
#define CHECK(condition) check((condition), #condition, __FILE__, __LINE__)
// Both operands are evaluated twice, once to compare and once to print, so they must be
// repeatable. A braced list needs parentheses around it, or its commas would split the macro's
// arguments.
#define CHECK_EQUAL(actual, expected, label)                                                                 \
    check((actual) == (expected),                                                                            \
          std::string(label) + ": got " + quoted(actual) + ", want " + quoted(expected), __FILE__, __LINE__)

std::wstring repeated(wchar_t unit, size_t count)
{
    return std::wstring(count, unit);
}

// ---- Arguments ------------------------------------------------------------------------------------------

void testSplitArguments()
{
    struct Case
    {
        const char *name;
        std::wstring commandLine;
        // Holds UTF-8, while the length limit counts UTF-16 units: 32765 letters and a surrogate
        // pair make 32767 units and are kept whole, although they take 32769 bytes.
        std::vector<std::string> expected;
    };
    const std::wstring longPlain = repeated(L'a', 40000);
    // A pair straddling the limit: 32,766 units, then the two halves of U+1F600 at units 32,767 and 32,768.
    const std::wstring pairAtLimit = repeated(L'b', 32766) + L"\xD83D\xDE00" + L"tail";
    // A pair ending exactly at the limit is kept whole.
    const std::wstring pairBeforeLimit = repeated(L'c', 32765) + L"\xD83D\xDE00" + L"tail";

    // The program path comes first in each command line and is left out of the expected list.
    // Backslashes are special only before a quote: two before the closing quote of "C:\dir\\"
    // become one and the quote still closes, while the two in a\\b both stay. The literal with
    // \xD800 is split in two because the following b is a hex digit and would be read as part of
    // the escape.
    const std::vector<Case> cases = {
        {"program path only", L"C:\\Orvane\\orvane_app.exe", {}},
        {"plain arguments in order", L"orvane_app.exe one two three", {"one", "two", "three"}},
        {"quoted path with spaces is skipped", L"\"C:\\Program Files\\orvane_app.exe\" x", {"x"}},
        {"quotes group words", L"app \"two words\" last", {"two words", "last"}},
        {"empty arguments keep their place", L"app \"\" middle \"\"", {"", "middle", ""}},
        {"escaped quote", L"app say\\\"hi\\\"", {"say\"hi\""}},
        {"backslashes before a closing quote", L"app \"C:\\dir\\\\\" next", {"C:\\dir\\", "next"}},
        {"backslashes not before a quote stay", L"app a\\\\b", {"a\\\\b"}},
        {"tabs separate", L"app\tx\ty", {"x", "y"}},
        {"non-ASCII text becomes UTF-8",
         L"app \x0928\x092E\x0938\x094D\x0924\x0947 \x20B9",
         {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", "\xE2\x82\xB9"}},
        {"surrogate pair", L"app \xD83D\xDE00", {"\xF0\x9F\x98\x80"}},
        {"lone high surrogate gives an empty text",
         L"app a\xD800"
         L"b next",
         {"", "next"}},
        {"lone low surrogate gives an empty text", L"app \xDC00 next", {"", "next"}},
        {"over-long argument is cut", L"app " + longPlain + L" after", {std::string(32767, 'a'), "after"}},
        {"pair across the limit is cut before it", L"app " + pairAtLimit, {std::string(32766, 'b')}},
        {"pair ending at the limit is kept",
         L"app " + pairBeforeLimit,
         {std::string(32765, 'c') + "\xF0\x9F\x98\x80"}},
    };
    for (const Case &c : cases)
        CHECK_EQUAL(orvane::SplitArguments(c.commandLine.c_str()), c.expected, c.name);
}

void testToUtf8()
{
    // Null, empty and invalid text all give an empty string, so the result alone does not tell a
    // caller which one it had.
    CHECK_EQUAL(orvane::ToUtf8(nullptr), std::string(), "no text");
    CHECK_EQUAL(orvane::ToUtf8(L""), std::string(), "empty text");
    CHECK_EQUAL(orvane::ToUtf8(L"\x00E9t\x00E9"), std::string("\xC3\xA9t\xC3\xA9"), "accented text");
    // A lone high surrogate at the very limit (nothing after it) is still invalid.
    const std::wstring loneAtLimit = repeated(L'd', 32766) + L"\xD83D";
    // The 32766 letters and the surrogate make exactly 32767 units, so nothing needs cutting.
    // Treating the last unit as half of a cut pair would return the letters instead of the empty
    // text.
    CHECK_EQUAL(orvane::ToUtf8(loneAtLimit.c_str()), std::string(), "lone surrogate at the limit");
}

// The ctest command starts this program with known arguments after --own-arguments.
void testReadArguments(int argc)
{
    const std::vector<std::string> own = orvane::ReadArguments();
    // Started by hand, the program has other arguments or none; this is noted and not counted as a
    // failure.
    if (own.empty() || own.front() != "--own-arguments") {
        std::printf("note: started without --own-arguments; the process's own arguments are not checked\n");
        return;
    }
    CHECK_EQUAL(own, (std::vector<std::string> {"--own-arguments", "two words", "", "last"}),
                "arguments of this process");
    // argc includes the program name, which ReadArguments leaves out.
    CHECK(static_cast<int>(own.size()) == argc - 1);
}

// ---- DPI ------------------------------------------------------------------------------------------------

void testScaledWindowRect()
{
    struct Case
    {
        unsigned dpi;
        orvane::WindowRect expected;
    };
    // The factor is DPI / 96 and fractions are dropped. At 120 DPI, 10 becomes 12.5 and then 12,
    // while 1280 becomes 1600; at 168 DPI, 10 becomes 17.5 and then 17.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}},  {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, {192, {20, 20, 2560, 1440}},
    };
    for (const Case &c : cases) {
        const orvane::WindowRect rect = orvane::ScaledWindowRect(10, 10, 1280, 720, c.dpi);
        check(rect == c.expected,
              "window at " + std::to_string(c.dpi) + " DPI: got (" + std::to_string(rect.x) + ", "
                  + std::to_string(rect.y) + ") " + std::to_string(rect.width) + "x"
                  + std::to_string(rect.height),
              __FILE__, __LINE__);
    }
}

void testMonitorDpi()
{
    const unsigned dpi = orvane::MonitorDpiAt(10, 10);
    // The real value depends on the machine, so only a range is checked: 96 is a scale of 100
    // percent and 960 is 1000 percent.
    check(dpi >= 96 && dpi <= 960, "monitor DPI at the origin is plausible: " + std::to_string(dpi), __FILE__,
          __LINE__);
    // A point far off every monitor takes the nearest one instead of failing.
    CHECK(orvane::MonitorDpiAt(-100000, -100000) >= 96);
}

// ---- Frame theme ----------------------------------------------------------------------------------------

const wchar_t kTestKey[] = L"Software\\Orvane\\Tests\\Personalize";

void testReadDarkFrame()
{
    struct Case
    {
        const char *name;
        std::function<void(HKEY)> write;
        // Three outcomes: true for dark, false for light, and no value when the registry gives no
        // usable answer.
        std::optional<bool> expected;
    };
    const auto writeDword = [](DWORD value) {
        // The number is captured by copy because the returned function runs later, in the loop,
        // when the parameter of writeDword is gone. The address passed to the registry is that of
        // the captured copy.
        return [value](HKEY key) {
            RegSetValueExW(key, orvane::kAppsUseLightThemeValue, 0, REG_DWORD,
                           reinterpret_cast<const BYTE *>(&value), sizeof(value));
        };
    };
    const Case cases[] = {
        {"0 means dark apps", writeDword(0), true},
        {"1 means light apps", writeDword(1), false},
        {"any other number means light", writeDword(2), false},
        {"missing value leaves the frame alone", [](HKEY) {}, std::nullopt},
        {"text value is the wrong type",
         [](HKEY key) {
             // Looks like the number for dark, so it tells a reader that checks the type from one
             // that only looks at the data. sizeof includes the terminating null, which REG_SZ
             // data should carry.
             const wchar_t text[] = L"0";
             RegSetValueExW(key, orvane::kAppsUseLightThemeValue, 0, REG_SZ,
                            reinterpret_cast<const BYTE *>(text), sizeof(text));
         },
         std::nullopt},
        {"64-bit value is the wrong type",
         [](HKEY key) {
             // Zero again: if the type were ignored, this would be taken for dark instead of
             // giving no value.
             const unsigned long long value = 0;
             RegSetValueExW(key, orvane::kAppsUseLightThemeValue, 0, REG_QWORD,
                            reinterpret_cast<const BYTE *>(&value), sizeof(value));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        // Starts each case from an empty key. Without this the case with no value would still find
        // the 2 written by the case before it.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane\\Tests");
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr)
            != ERROR_SUCCESS) {
            // A key that cannot be created counts as a failure of this case, and the loop goes on,
            // since there is no valid handle to write through.
            check(false, std::string(c.name) + ": could not create the test key", __FILE__, __LINE__);
            continue;
        }
        c.write(key);
        RegCloseKey(key);
        const std::optional<bool> dark = orvane::ReadDarkFrame(HKEY_CURRENT_USER, kTestKey);
        check(dark == c.expected, c.name, __FILE__, __LINE__);
    }
    // Removes what the last case left and sets up one more: an absent key must give no value, just
    // like a key without the value.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane\\Tests");
    CHECK(!orvane::ReadDarkFrame(HKEY_CURRENT_USER, kTestKey).has_value());
}

void testApplyFrameTheme()
{
    // STATIC is a class the system provides, so no window class has to be registered. Without
    // WS_VISIBLE the window never appears on screen.
    HWND window = CreateWindowExW(0, L"STATIC", L"Orvane", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        // Where no window can be made the group ends without a check and is reported as ok; this
        // note is the only trace of it.
        std::printf("note: no window system; the frame theme is not applied to a window\n");
        return;
    }
    // The desktop window manager does not exist everywhere (wine has a stub): the call must link and return,
    // and leave the window intact.
    orvane::ApplyFrameTheme(window);
    orvane::SetDarkFrame(window, true);
    CHECK(IsWindow(window));
    DestroyWindow(window);
}

// ---- COM ------------------------------------------------------------------------------------------------

void testComApartment()
{
    CHECK(orvane::InitializeComApartment());
    // The thread is now a single-threaded apartment: asking for a multithreaded one must be refused.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CHECK(again == RPC_E_CHANGED_MODE);
    // A refused call must not be balanced, but a successful one holds a reference of its own that
    // has to be released before the shutdown below.
    if (SUCCEEDED(again))
        CoUninitialize();
    orvane::ShutdownComApartment();
}

// ---- Resources ------------------------------------------------------------------------------------------

std::string versionString(const std::vector<char> &block, const char *name)
{
    // One entry of the translation table. Its two numbers, as four hex digits each, name the
    // string table to look in: 0x0409 and 0x04b0 would give 040904b0.
    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    Translation *translations = nullptr;
    UINT size = 0;
    // The returned pointers lead into the block, which therefore has to outlive them. The size
    // check makes sure that at least one whole entry is there before it is read.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                        &size)
        || size < sizeof(Translation))
        return "<no translation>";
    char path[128];
    std::snprintf(path, sizeof(path), "\\StringFileInfo\\%04x%04x\\%s", translations[0].language,
                  translations[0].codePage, name);
    char *value = nullptr;
    // The texts in angle brackets match no expected value, so a failed lookup shows up in the
    // comparison with its reason.
    if (!VerQueryValueA(block.data(), path, reinterpret_cast<void **>(&value), &size) || !value)
        return "<missing>";
    return std::string(value);
}

void testVersionBlock()
{
    // The program reads its own file, which checks the resource as it was linked in.
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(module, &handle);
    CHECK(size > 0);
    // The check above does not stop the test, and there would be no block to read.
    if (size == 0)
        return;
    std::vector<char> block(size);
    CHECK(GetFileVersionInfoA(module, 0, size, block.data()));
    const std::pair<const char *, const char *> expected[] = {
        {"FileVersion", "1.0.0+1"},      {"ProductVersion", "1.0.0+1"},
        {"ProductName", "Orvane"},       {"FileDescription", "Orvane"},
        {"InternalName", "orvane_app"},  {"OriginalFilename", "orvane_app.exe"},
        {"CompanyName", "com.quelmora"},
    };
    for (const auto &[name, value] : expected)
        CHECK_EQUAL(versionString(block, name), std::string(value), name);
}

void testIconGroup()
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    CHECK(found != nullptr);
    if (!found)
        return;
#pragma pack(push, 2)
    struct GroupHeader
    {
        WORD reserved;
        WORD type;
        WORD count;
    };
    // Packed to 2 bytes this takes 14 bytes, as in the resource. With natural alignment the DWORD
    // would round it up to 16, and the second and later entries would be read from the wrong
    // place.
    struct GroupEntry
    {
        BYTE width;
        BYTE height;
        BYTE colours;
        BYTE reserved;
        WORD planes;
        WORD bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const auto *header = static_cast<const GroupHeader *>(LockResource(LoadResource(nullptr, found)));
    // Type 1 is an icon group; 2 would be a group of cursors.
    CHECK(header && header->type == 1);
    if (!header)
        return;
    // The entries follow the 6-byte header directly, as many as its count says.
    const auto *entries = reinterpret_cast<const GroupEntry *>(header + 1);
    std::vector<std::string> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        // A byte cannot hold 256, so the format writes that width as 0.
        const int width = entries[i].width == 0 ? 256 : entries[i].width;
        sizes.push_back(std::to_string(width));
        // The group only lists the pictures; each entry's id must lead to an RT_ICON resource of
        // its own.
        CHECK(FindResourceW(nullptr, MAKEINTRESOURCEW(entries[i].id), RT_ICON) != nullptr);
    }
    // The order is compared too, from the largest size to the smallest.
    CHECK_EQUAL(sizes, (std::vector<std::string> {"256", "48", "32", "16"}), "icon sizes");
    CHECK(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON)) != nullptr);
}

void testManifest()
{
    // Resource id 1 is where Windows looks for the manifest of an executable.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(found != nullptr);
    if (!found)
        return;
    const char *text = static_cast<const char *>(LockResource(LoadResource(nullptr, found)));
    // Resource data carries no terminating null, so the length has to come from SizeofResource.
    const std::string manifest(text, SizeofResource(nullptr, found));
    // Only the presence of these texts is checked, not their place in the XML.
    for (const char *needle : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        check(manifest.find(needle) != std::string::npos, std::string("manifest holds ") + needle, __FILE__,
              __LINE__);
}

} // namespace

int main(int argc, char **)
{
    // std::function lets plain test functions stand beside the lambda that hands argc on. The
    // groups run in this order, and a failure in one does not keep the later ones from running.
    const std::pair<const char *, std::function<void()>> groups[] = {
        {"split arguments", testSplitArguments},
        {"UTF-8 conversion", testToUtf8},
        {"own arguments",
         [argc] {
             testReadArguments(argc);
         }},
        {"scaled window rectangle", testScaledWindowRect},
        {"monitor DPI", testMonitorDpi},
        {"frame theme value", testReadDarkFrame},
        {"frame theme on a window", testApplyFrameTheme},
        {"COM apartment", testComApartment},
        {"version block", testVersionBlock},
        {"icon group", testIconGroup},
        {"manifest", testManifest},
    };
    for (const auto &[name, run] : groups) {
        // A group counts as failed when the shared counter grew while it ran, whatever earlier
        // groups added to it.
        const int before = g_failures;
        run();
        std::printf("%s %s\n", g_failures == before ? "ok  " : "FAIL", name);
    }
    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    std::fflush(stdout);
    // The exit code carries the result to the test runner: any failed check in any group makes it
    // 1.
    return g_failures == 0 ? 0 : 1;
}
