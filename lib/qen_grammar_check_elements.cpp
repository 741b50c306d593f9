/*
 * Answers questions about one grammar element taken alone, for the grammar check: how a message
 * quotes it, whether one literal alternative hides another, whether a set matches nothing or
 * everything, and which bytes it can begin with or match alone. A set element is read again from
 * its written text through read_set, so these answers rest on the same reader the book uses. An
 * element with a not or and mark counts neither as a plain literal nor as a single-byte match.
 */
#include "qen_grammar_check_elements.h"

#include <cstdint>
#include <cstdio>

#include "qen/text.h"
#include "qen_character_set.h"

namespace qen::detail {

namespace {

// Printable ASCII 0x20 to 0x7E is copied as it is; any other byte becomes \xHH, so a tab shows as
// \x09 and the byte 0xC3 as \xC3.
void append_shown_bytes(std::string& out, const std::string& bytes) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F) {
            out += byte;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", value);
            out += escape;
        }
    }
}

bool is_ascii_letter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool is_plain_literal(const element& item) {
    // A predicate consumes no text, so it never counts as a literal here; an empty string is
    // excluded too, since it begins every text.
    if ((item.marks() & (not_mark | and_mark)) != 0) return false;
    return item.kind() == element_kind::character || (item.kind() == element_kind::string && item.length() > 0);
}

std::string literal_bytes(const element& item) {
    if (item.kind() == element_kind::character) return std::string(1, static_cast<char>(item.character()));
    return std::string(item.text(), item.length());
}

// The set of a set element, read again from its written form.
bool read_set(const element& item, character_set& set) {
    // The body is read with a closing ']' appended, as it stands in a written set.
    const std::string body = std::string(item.text(), item.length()) + ']';
    const char* cursor = body.c_str();
    // Faults are dropped; a failed read only makes the caller fall back to its cautious answer.
    character_fault ignored;
    return read_set_body(cursor, set, ignored);
}

// A set's written body, in which every character beyond ASCII shows as
// \u{H...}, as a set may write it (a raw byte is written \xHH already).
std::string shown_set_body(const element& item) {
    std::string out;
    const char* at = item.text();
    const char* const end = at + item.length();
    while (at < end) {
        std::size_t length = 1;
        const std::uint32_t code = decode_character(at, end, length);
        if (code < 0x80 || code >= raw_byte_base) {
            append_shown_bytes(out, std::string(at, 1));
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(code));
            out += escape;
        }
        at += length;
    }
    return out;
}

}  // namespace

std::string shown(const element& item) {
    switch (item.kind()) {
        case element_kind::identifier:
            return "'" + std::string(item.text()) + "'";
        case element_kind::null:
            return "(empty element)";
        case element_kind::any:
            return "'.'";
        case element_kind::group:
            return "the group";
        case element_kind::set:
            return "[" + shown_set_body(item) + "]";
        case element_kind::character:
        case element_kind::string:
            break;
    }
    // A character literal takes single quotes and a string double quotes, so a caseless string
    // shows as "ab"i.
    const char quote = item.kind() == element_kind::string ? '"' : '\'';
    std::string out(1, quote);
    append_shown_bytes(out, literal_bytes(item));
    out += quote;
    if (item.is_caseless()) out += 'i';
    return out;
}

// Position by position: a caseless `earlier` takes either case of a letter;
// a plain `earlier` takes only its own byte, which a caseless `later` always
// matches only when it is no letter.
bool literal_hides(const element& later, const element& earlier) {
    // For example, earlier "ab"i hides later "ABC", since each position matches after lowering.
    // Earlier "a" does not hide later "a"i, which also takes "A". Earlier "1" does hide later
    // "1"i.
    if (!is_plain_literal(later) || !is_plain_literal(earlier)) return false;
    const std::string first = literal_bytes(earlier);
    const std::string second = literal_bytes(later);
    // A later literal shorter than the earlier one has matches that cannot begin with the earlier
    // text.
    if (first.empty() || second.size() < first.size()) return false;
    for (std::size_t at = 0; at < first.size(); ++at) {
        if (earlier.is_caseless()) {
            if (ascii_lower(first[at]) != ascii_lower(second[at])) return false;
        } else if (first[at] != second[at] || (later.is_caseless() && is_ascii_letter(second[at]))) {
            return false;
        }
    }
    return true;
}

namespace {

// The code points of characters: Unicode without the surrogates, which no
// well-formed sequence holds.
constexpr character_range character_codes[] = {{0, 0xD7FF}, {0xE000, 0x10FFFF}};

// How many code points of [first, last] the set's ranges name.
std::uint64_t named_within(const character_set& set, std::uint32_t first, std::uint32_t last) {
    // Each range is clipped to [first, last]; a range 0xD000 to 0xE0FF counts 0x100 code points
    // against 0xE000 to 0x10FFFF.
    std::uint64_t count = 0;
    for (const character_range& range : set.ranges) {
        const std::uint32_t low = range.first > first ? range.first : first;
        const std::uint32_t high = range.last < last ? range.last : last;
        if (low <= high) count += high - low + 1;
    }
    return count;
}

}  // namespace

// Empty: no character and no raw byte matches. Full: every character
// matches (a raw byte aside, which only '.' and a set naming it match).
set_extent extent_of_set(const element& item) {
    character_set set;
    // A non-set or a set that cannot be read counts as some, so it is reported neither empty nor
    // full.
    if (item.kind() != element_kind::set || !read_set(item, set)) return set_extent::some;
    std::uint64_t named = 0;
    std::uint64_t characters = 0;
    for (const character_range& codes : character_codes) {
        named += named_within(set, codes.first, codes.last);
        characters += codes.last - codes.first + 1;
    }
    // characters totals 0xD800 + 0x100000 = 1,112,064; a negated set matches each of them it does
    // not name.
    const std::uint64_t matched = set.negated ? characters - named : named;
    // Raw bytes 0x80 to 0xFF sit at raw_byte_base + 0x80 onward, and only a set that names them
    // keeps it from being empty.
    const bool raw_bytes = !set.negated && named_within(set, raw_byte_base + 0x80, raw_byte_base + 0xFF) > 0;
    if (matched == 0 && !raw_bytes) return set_extent::none;
    if (matched == characters) return set_extent::every;
    return set_extent::some;
}

bool begins_only_with(const element& item, const byte_set& space) {
    if (item.kind() == element_kind::character || item.kind() == element_kind::string) {
        const std::string bytes =
            item.kind() == element_kind::string ? std::string(item.text(), item.length()) : literal_bytes(item);
        // A literal beginning with the zero byte is excluded.
        return !bytes.empty() && bytes[0] != 0 && space.has(static_cast<unsigned char>(bytes[0]));
    }
    character_set set;
    bool can_begin[256] = {};
    // When first_bytes cannot say which bytes begin a match, the answer is false.
    if (item.kind() != element_kind::set || !read_set(item, set) || !set.first_bytes(can_begin)) return false;
    bool any = false;
    // Byte 0 is skipped; a set that can begin with no other byte gives false.
    for (int byte = 1; byte < 256; ++byte) {
        if (!can_begin[byte]) continue;
        if (!space.has(static_cast<unsigned char>(byte))) return false;
        any = true;
    }
    return any;
}

byte_set single_byte_matches(const element& item) {
    byte_set bytes;
    if ((item.marks() & (not_mark | and_mark)) != 0) return bytes;
    const auto add_if = [&](auto&& matches) {
        // Only bytes 1 to 0x7F are tried, so byte 0 and non-ASCII bytes are never added.
        for (int byte = 1; byte < 0x80; ++byte)
            if (matches(byte)) bytes.add(static_cast<unsigned char>(byte));
    };
    switch (item.kind()) {
        case element_kind::character:
            add_if([&](int byte) { return byte == item.character(); });
            break;
        case element_kind::string:
            // A longer string needs more than one byte; "a"i adds both 'a' and 'A'.
            if (item.length() == 1)
                add_if([&](int byte) {
                    const char written = item.text()[0];
                    return byte == written ||
                           (item.is_caseless() && ascii_lower(static_cast<char>(byte)) == ascii_lower(written));
                });
            break;
        case element_kind::set: {
            character_set set;
            if (read_set(item, set)) add_if([&](int byte) { return set.contains(static_cast<std::uint32_t>(byte)); });
            break;
        }
        case element_kind::any:
            add_if([](int) { return true; });
            break;
        case element_kind::identifier:
            // A class name is tried first, then a character name; zero from either lookup means
            // the name is not one, as for a sub definition.
            if (const int class_number = class_of_name(item.text()); class_number != 0) {
                add_if([&](int byte) { return is_class(byte, class_number); });
            } else if (const std::int32_t code = code_of_name(item.text()); code != 0) {
                add_if([&](int byte) { return byte == code; });
            }
            break;
        default:
            break;
    }
    return bytes;
}

bool holds_ascii_letter(const element& item) {
    // Only strings qualify; a character literal gives false.
    if (item.kind() != element_kind::string) return false;
    for (std::size_t at = 0; at < item.length(); ++at)
        if (is_ascii_letter(item.text()[at])) return true;
    return false;
}

}  // namespace qen::detail
