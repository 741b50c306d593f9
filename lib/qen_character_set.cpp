// Escapes, sets and UTF-8 characters of version 2 definition texts.
#include "qen_character_set.h"

#include <algorithm>

#include "qen_report.h"

namespace qen::detail {

namespace {

constexpr std::uint32_t max_code_point = 0x10FFFF;

// Gives the digit's value from 0 to 15, or -1 for any byte that is not a hex digit, the zero byte
// at the end of the text included.
int hex_value(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Records where the fault lies and why, then returns false, so a reader can fail and report in one
// `return`.
bool fail(character_fault& fault, const char* at, std::string message) {
    fault.at = at;
    fault.message = std::move(message);
    return false;
}

// \xHH: exactly two hex digits.
bool read_hex_byte(const char*& cursor, std::uint32_t& code, character_fault& fault) {
    const int high = hex_value(cursor[0]);
    // The second digit is read only when the first is a hex digit, so a zero byte right after `\x`
    // stops the read before passing the end of the text. For "4A" the code is 4 * 16 + 10 = 74.
    const int low = high < 0 ? -1 : hex_value(cursor[1]);
    if (low < 0) return fail(fault, cursor, "\\x takes exactly two hex digits\n");
    code = static_cast<std::uint32_t>(high * 16 + low);
    cursor += 2;
    return true;
}

// \u{H...}: one to six hex digits naming a Unicode scalar value.
bool read_code_point(const char*& cursor, std::uint32_t& code, character_fault& fault) {
    const char* start = cursor;
    if (*cursor != '{') return fail(fault, start, "\\u takes a code point in braces: \\u{HHHH}\n");
    ++cursor;
    std::uint32_t value = 0;
    int digits = 0;
    // The loop stops after a seventh digit so that the count can tell a too-long value apart; a
    // fault points at the '{', and the caller moves it to the backslash.
    for (int digit; (digit = hex_value(*cursor)) >= 0 && digits < 7; ++cursor, ++digits)
        value = value * 16 + static_cast<std::uint32_t>(digit);
    if (digits == 0 || digits > 6 || *cursor != '}')
        return fail(fault, start, "\\u takes one to six hex digits in braces: \\u{HHHH}\n");
    ++cursor;
    if (value > max_code_point || (value >= 0xD800 && value <= 0xDFFF))
        return fail(fault, start, "\\u names no Unicode character (a surrogate, or beyond 10FFFF)\n");
    code = value;
    return true;
}

// One member of a set: a character or an escape.
bool read_member(const char*& cursor, std::uint32_t& code, character_fault& fault) {
    if (*cursor == '\\') {
        ++cursor;
        return read_escape(cursor, true, code, fault);
    }
    std::size_t length = 0;
    code = decode_character(cursor, cursor + 4, length);  // the text ends in a zero byte, so 4 is safe to read
    cursor += length;
    return true;
}

void write_member(std::string& out, std::uint32_t code) {
    // Tab, newline and return get their letter escapes. Other control bytes, DEL and raw bytes are
    // written as \xHH, which `read_escape` turns back into the same code. A raw byte 0xFF is
    // stored as raw_byte_base + 0xFF and written as "\xFF".
    if (code == '\t' || code == '\n' || code == '\r') {
        out += code == '\t' ? "\\t" : code == '\n' ? "\\n" : "\\r";
        return;
    }
    if (code >= raw_byte_base || code < 0x20 || code == 0x7F) {
        static const char digits[] = "0123456789ABCDEF";
        const std::uint32_t byte = code >= raw_byte_base ? code - raw_byte_base : code;
        out += "\\x";
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
        return;
    }
    // These four bytes would otherwise close the set, start an escape, form a range or negate it.
    if (code == ']' || code == '\\' || code == '-' || code == '^') out.push_back('\\');
    append_utf8(out, code);
}

}  // namespace

std::uint32_t decode_character(const char* cursor, const char* end, std::size_t& length) {
    const auto first = static_cast<unsigned char>(cursor[0]);
    length = 1;
    // Returns the code point and sets `length` to the bytes it takes. A lead byte that cannot
    // start UTF-8, too few bytes, or a bad continuation byte all give raw_byte_base plus the first
    // byte, with `length` 1.
    if (first < 0x80) return first;
    const std::size_t left = static_cast<std::size_t>(end - cursor);
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(cursor[i]); };
    std::size_t need = 0;
    std::uint32_t code = 0;
    // Narrowing the second byte rejects overlong forms (E0, F0), surrogates (ED) and code points
    // above 10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (first >= 0xC2 && first <= 0xDF) {
        need = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        need = 3;
        code = first & 0x0F;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        need = 4;
        code = first & 0x07;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return raw_byte_base + first;
    }
    if (left < need || at(1) < low || at(1) > high) return raw_byte_base + first;
    for (std::size_t i = 1; i < need; ++i) {
        if (!is_continuation(at(i))) return raw_byte_base + first;
        // For "é", C3 A9: (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) = 3 * 64 + 41 = 0xE9.
        code = (code << 6) | (at(i) & 0x3F);
    }
    length = need;
    return code;
}

void append_utf8(std::string& out, std::uint32_t code) {
    // This is the inverse of `decode_character`: a raw byte goes back out as the one byte it came
    // from, and a code point as its UTF-8 bytes. For example, 0x20AC gives E2 82 AC.
    if (code >= raw_byte_base) {
        out.push_back(static_cast<char>(code - raw_byte_base));
    } else if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool read_escape(const char*& cursor, bool in_set, std::uint32_t& code, character_fault& fault) {
    // `cursor` points just after the backslash, so `start` is the backslash, and every fault is
    // reported there. A zero byte is not consumed, so the cursor stays on the end of the text.
    const char* start = cursor - 1;
    const char letter = *cursor;
    if (letter != 0) ++cursor;
    switch (letter) {
        case 'n':
            code = '\n';
            return true;
        case 'r':
            code = '\r';
            return true;
        case 't':
            code = '\t';
            return true;
        case '0':
            code = 0;
            return true;
        case '\\':
        case '\'':
        case '"':
            code = static_cast<unsigned char>(letter);
            return true;
        case 'x':
            if (!read_hex_byte(cursor, code, fault)) return fail(fault, start, fault.message);
            if (code >= 0x80) code += raw_byte_base;
            return true;
        case 'u':
            return read_code_point(cursor, code, fault) || fail(fault, start, fault.message);
        case ']':
        case '-':
        case '^':
            // ']', '-' and '^' are escapes only inside a set. Elsewhere they fall through to the
            // unknown-escape fault.
            if (in_set) {
                code = static_cast<unsigned char>(letter);
                return true;
            }
            break;
        default:
            break;
    }
    return fail(fault, start,
                letter == 0 ? std::string("the text ends in an escape\n") : format("unknown escape \\%c\n", letter));
}

bool read_set_body(const char*& cursor, character_set& set, character_fault& fault) {
    // `cursor` starts just after '[', so `open` points at the bracket. A '^' negates the set only
    // as its first byte.
    const char* open = cursor - 1;
    if (*cursor == '^') {
        set.negated = true;
        ++cursor;
    }
    while (*cursor != ']') {
        if (*cursor == 0) return fail(fault, open, "the set is not closed by ']'\n");
        std::uint32_t first = 0;
        if (!read_member(cursor, first, fault)) return false;
        std::uint32_t last = first;
        // A '-' right before ']' or before the end is not a range: the next pass reads it as a
        // member, so "[a-]" holds 'a' and '-'.
        if (cursor[0] == '-' && cursor[1] != ']' && cursor[1] != 0) {
            const char* range_at = cursor;
            ++cursor;
            if (!read_member(cursor, last, fault)) return false;
            if (last < first) return fail(fault, range_at, "the range ends before it begins\n");
        }
        set.add(first, last);
    }
    ++cursor;
    // The ASCII table must be rebuilt after the last member, because `match_set` reads it and
    // never the ranges for ASCII bytes.
    set.make_table();
    return true;
}

void character_set::add(std::uint32_t first, std::uint32_t last) {
    // After the sort, ranges that overlap or touch are merged, so the list stays sorted and
    // disjoint. Adding d-f to a-c gives one range, a-f.
    ranges.push_back({first, last});
    std::sort(ranges.begin(), ranges.end(),
              [](const character_range& a, const character_range& b) { return a.first < b.first; });
    std::vector<character_range> merged;
    for (const character_range& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, range.last);
        } else {
            merged.push_back(range);
        }
    }
    ranges = std::move(merged);
}

bool character_set::names(std::uint32_t code) const {
    // `upper_bound` finds the first range that begins after `code`, so only the range before it
    // can hold `code`. With ranges a-f and x-z, 'c' finds x-z and is checked against a-f.
    auto after =
        std::upper_bound(ranges.begin(), ranges.end(), code,
                         [](std::uint32_t value, const character_range& range) { return value < range.first; });
    return after != ranges.begin() && code <= std::prev(after)->last;
}

// A raw byte is matched only by a set that names it: '^' never adds one.
bool character_set::contains(std::uint32_t code) const {
    if (code >= raw_byte_base) return !negated && names(code);
    return names(code) != negated;
}

bool character_set::is_empty() const {
    if (!negated) return ranges.empty();
    // A negated set is empty when its first range covers every code point from 0 to 10FFFF, since
    // raw bytes never match it anyway.
    return !ranges.empty() && ranges.front().first == 0 && ranges.front().last >= max_code_point;
}

bool character_set::is_full() const {
    if (negated) return ranges.empty();
    // A set that is not negated is full when one range runs from 0 through the last raw byte. A
    // negated set counts as full only with no ranges.
    return !ranges.empty() && ranges.front().first == 0 && ranges.front().last >= raw_byte_base + 0xFF;
}

std::string character_set::written() const {
    std::string out;
    if (negated) out.push_back('^');
    for (const character_range& range : ranges) {
        write_member(out, range.first);
        if (range.last == range.first) continue;
        // Two neighbouring codes are written side by side without a '-': the range a-b is written
        // "ab", and a-c is written "a-c".
        if (range.last > range.first + 1) out.push_back('-');
        write_member(out, range.last);
    }
    return out;
}

void character_set::make_table() {
    for (std::uint32_t code = 0; code < 128; ++code) ascii[code] = contains(code);
}

// Any byte from 0x80 may begin a character beyond ASCII, or be a raw byte.
bool character_set::first_bytes(bool (&can_begin)[256]) const {
    // When the set holds code 0, it returns false and leaves `can_begin` unwritten.
    if (contains(0)) return false;
    const bool beyond_ascii = negated || (!ranges.empty() && ranges.back().last >= 0x80);
    for (int byte = 0; byte < 256; ++byte) can_begin[byte] = byte < 0x80 ? ascii[byte] : beyond_ascii;
    return true;
}

std::size_t match_set(const character_set& set, const char* cursor, const char* end) {
    // Returns the number of bytes matched: 0 at the end or on no match, 1 for an ASCII byte or a
    // raw byte, and otherwise the UTF-8 length of the character.
    if (cursor >= end) return 0;
    const auto first = static_cast<unsigned char>(*cursor);
    if (first < 0x80) return set.ascii[first] ? 1 : 0;
    std::size_t length = 0;
    const std::uint32_t code = decode_character(cursor, end, length);
    return set.contains(code) ? length : 0;
}

}  // namespace qen::detail
