/*
 * Turns the process's wide command line into UTF-8 strings: Windows splits it, then each piece
 * after the program path is measured, cut to the limit and converted on its own.
 */
#include "arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace orvane {

namespace {

bool isHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(wchar_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string ToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    int length = 0;
    while (length < kMaxArgumentUnits && text[length] != L'\0')
        ++length;
    // Cutting between the halves of a pair would leave a lone high surrogate, which the strict conversion
    // below rejects outright: the argument would arrive empty instead of cut.
    if (length == kMaxArgumentUnits && isHighSurrogate(text[length - 1]) && isLowSurrogate(text[length]))
        --length;
    if (length == 0)
        return {};
    // This first call only measures. Since the length is passed explicitly, the size counts no
    // terminator and the string holds exactly the text's bytes.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, utf8.data(), size, nullptr, nullptr);
    if (written != size)
        return {};
    return utf8;
}

std::vector<std::string> SplitArguments(const wchar_t *commandLine)
{
    int count = 0;
    LPWSTR *split = CommandLineToArgvW(commandLine, &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    // Without the test, a count of 0 would give -1, which as size_t is a huge reservation that
    // throws.
    arguments.reserve(count > 1 ? static_cast<size_t>(count - 1) : 0);
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(split[i]));
    // The array and its strings are one block, so it is freed only after the arguments are copied.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> ReadArguments()
{
    return SplitArguments(GetCommandLineW());
}

} // namespace orvane
