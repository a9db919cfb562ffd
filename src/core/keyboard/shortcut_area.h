#pragma once

namespace orvane {

// Where a command acts: the screen or dialog (`global`) or the row of a table or line list the user is on
// (`rows`). A shared key reaches `rows` commands first.
enum class ShortcutArea { global, rows };

} // namespace orvane
