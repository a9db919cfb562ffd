#pragma once

#include <string>
#include <vector>

namespace orvane {

// Longest argument handed on, in UTF-16 units; a longer one arrives cut.
inline constexpr int kMaxArgumentUnits = 32767;

// The UTF-8 form of a UTF-16 text of at most kMaxArgumentUnits units (cut before a surrogate pair that would
// straddle the limit); empty for no text, an empty text or one that is not valid UTF-16.
std::string ToUtf8(const wchar_t *text);

// Splits a command line the way the shell does and converts every argument after the program path to UTF-8,
// keeping empty ones in place. A command line that cannot be split gives no arguments.
std::vector<std::string> SplitArguments(const wchar_t *commandLine);

// The arguments of this process, without the program path.
std::vector<std::string> ReadArguments();

} // namespace orvane
