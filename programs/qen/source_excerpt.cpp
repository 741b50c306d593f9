// The source line of a diagnostic: the line's bytes become display cells
// (each knowing its width and the byte it starts at), the caret column is
// counted in cells, and a long line keeps the cells around the caret.
#include "source_excerpt.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "utf8_reading.h"

namespace qen_command {

namespace {

constexpr std::size_t tab_stop = 8;

struct cell {
    std::string shown;
    std::size_t width;
    std::size_t byte;  // offset in the text of the first byte it shows
};

std::string hex_byte(unsigned char byte) {
    char shown[8];
    std::snprintf(shown, sizeof shown, "<%02X>", byte);
    return shown;
}

// Characters a terminal would not show as themselves: C1 controls, the line
// and paragraph separators, zero-width and direction-changing characters,
// the byte order mark.
bool is_invisible(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF;
}

// East Asian wide and full-width characters, which take two columns.
bool is_wide(char32_t code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F) ||
           (code >= 0x20000 && code <= 0x3FFFD);
}

// One cell for the character at `at`; `column` is where it would start.
cell cell_at(std::string_view text, std::size_t at, std::size_t column) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\t') return {std::string(tab_stop - column % tab_stop, ' '), tab_stop - column % tab_stop, at};
    if (byte < 0x20 || byte == 0x7F) return {hex_byte(byte), 4, at};
    if (byte < 0x80) return {std::string(1, static_cast<char>(byte)), 1, at};
    const utf8_character character = read_utf8(text, at);
    if (character.length == 0) return {hex_byte(byte), 4, at};
    if (is_invisible(character.code)) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(character.code));
        return {shown, std::string_view(shown).size(), at};
    }
    return {std::string(text.substr(at, character.length)), is_wide(character.code) ? 2u : 1u, at};
}

std::size_t cell_length(std::string_view text, const cell& item) {
    const auto byte = static_cast<unsigned char>(text[item.byte]);
    if (byte < 0x80) return 1;
    const std::size_t length = read_utf8(text, item.byte).length;
    return length == 0 ? 1 : length;
}

std::vector<cell> cells_of(std::string_view text, std::size_t begin, std::size_t end) {
    std::vector<cell> cells;
    std::size_t column = 0;
    for (std::size_t at = begin; at < end;) {
        cells.push_back(cell_at(text, at, column));
        column += cells.back().width;
        at += cell_length(text, cells.back());
    }
    return cells;
}

// At most this many bytes on either side of the offset are read: enough for
// excerpt_width columns even of characters four bytes long, so a line of
// megabytes costs no more than a short one.
constexpr std::size_t window_bytes = 4 * excerpt_width;

bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The bytes of the line around `offset` that are read, without its line end
// (nor the carriage return of a CR LF line end), and whether the line goes
// on beyond them on either side. A cut edge moves onto the start of a
// character, so no sequence is read in halves.
struct line_window {
    std::size_t begin;
    std::size_t end;
    bool cut_before;
    bool cut_after;
};

line_window window_around(std::string_view text, std::size_t offset) {
    line_window window{0, text.size(), false, false};
    const std::size_t back = std::min(offset, window_bytes + 1);
    const std::size_t before = text.substr(offset - back, back).rfind('\n');
    if (before != std::string_view::npos) {
        window.begin = offset - back + before + 1;
    } else if (back == window_bytes + 1) {
        window.begin = offset - window_bytes;
        window.cut_before = true;
        while (window.begin < offset && is_continuation_byte(text[window.begin])) ++window.begin;
    }
    const std::string_view ahead = text.substr(offset, window_bytes + 1);
    const std::size_t after = ahead.find('\n');
    if (after != std::string_view::npos) {
        window.end = offset + after;
    } else if (ahead.size() == window_bytes + 1) {
        window.end = offset + window_bytes;
        window.cut_after = true;
        while (window.end > offset && is_continuation_byte(text[window.end])) --window.end;
    }
    if (!window.cut_after && window.end > window.begin && text[window.end - 1] == '\r' && offset < window.end)
        --window.end;
    return window;
}

}  // namespace

std::string shown_name(std::string_view bytes) {
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const cell item = byte == '\t' ? cell{hex_byte(byte), 4, at} : cell_at(bytes, at, 0);
        shown += item.shown;
        at += cell_length(bytes, item);
    }
    return shown;
}

std::string source_excerpt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const line_window window = window_around(text, offset);
    const std::vector<cell> cells = cells_of(text, window.begin, window.end);

    std::size_t caret = 0;  // the caret's column in the bytes read
    std::size_t width = 0;
    for (const cell& item : cells) {
        if (item.byte < offset) caret += item.width;
        width += item.width;
    }

    // Columns [first, last) are shown: all of them, or excerpt_width around the caret.
    std::size_t first = 0;
    std::size_t last = width;
    if (width > excerpt_width) {
        first = caret > excerpt_width / 2 ? caret - excerpt_width / 2 : 0;
        first = std::min(first, width - excerpt_width);
        last = first + excerpt_width;
    }
    // Cells cut by an edge are left out; the caret counts the shown cells before it.
    std::string line = first > 0 || window.cut_before ? "..." : "";
    std::size_t shown_caret = line.size();
    std::size_t column = 0;
    for (const cell& item : cells) {
        if (column >= first && column + item.width <= last) {
            line += item.shown;
            if (item.byte < offset) shown_caret += item.width;
        }
        column += item.width;
    }
    if (last < width || window.cut_after) line += "...";
    return line + "\n" + std::string(shown_caret, ' ') + "^\n";
}

}  // namespace qen_command
