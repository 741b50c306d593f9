// The source line under a diagnostic: the line that holds a byte offset,
// made safe to print on a terminal, and a caret under the offset's column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qen_command {

// Widest excerpt shown, in terminal columns; a longer line is cut around the
// caret and each cut marked with "...".
inline constexpr std::size_t excerpt_width = 80;

// Two lines, each ending in a line end: the line of `text` that holds
// `offset` (an offset at or past the end points just after the last byte)
// and a caret under it. Tabs become spaces up to the next multiple of 8
// columns; control bytes and bytes of no valid UTF-8 sequence show as <XX>,
// and invisible or direction-changing characters as <U+XXXX>, so that what is
// shown is what the text holds. Only the few hundred bytes around the offset
// are read, however long the line: where the line goes on beyond them, that
// side is cut like a long line (tab stops then count from the first byte
// read).
std::string source_excerpt(std::string_view text, std::size_t offset);

// The bytes of a name (a file name) as a diagnostic shows them on its line:
// control bytes (tabs and line ends too) and bytes of no valid UTF-8 sequence
// as <XX>, invisible or direction-changing characters as <U+XXXX>, so that
// no name can move the cursor or send a terminal a command.
std::string shown_name(std::string_view bytes);

}  // namespace qen_command
