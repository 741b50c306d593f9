// The scanner of the definition text format: reads the entries of one
// definition (marks, element, separator) up to its ';'. It never stops on a
// fault: it reports, puts a null element in place of what it cannot read, and
// reads on. No step moves the cursor past the zero byte that ends the text.
#include "qen_definition_scan.h"

#include <cstdio>
#include <string>
#include <utility>

#include "qen/definition.h"
#include "qen_name_bytes.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

namespace {

// Steps over one byte, but never over the zero byte that ends the text.
void advance(const char*& cursor) {
    if (*cursor != 0) ++cursor;
}

// element -> string-literal | character-literal | identifier
// Anything else is reported and yields a null element without marks; the
// byte is left for the caller to read as a separator byte.
element scan_element(std::uint8_t marks, const char*& cursor) {
    const char first = *cursor;
    if (first == '"') {
        ++cursor;
        return scan_string(marks, cursor);
    }
    if (first == '\'') {
        ++cursor;
        return scan_character(marks, cursor);
    }
    if (detail::is_name_byte(first)) return scan_identifier(marks, cursor);
    detail::report_entry_without_element(cursor);
    return element();
}

}  // namespace

// definition-body -> entry { separator entry } ';'
// entry -> marks element
// Each entry takes at least its separator byte, so every entry moves on,
// except at the end of the text, which ends the definition.
void definition::scan(const char*& cursor) {
    for (;;) {
        skip_spaces(cursor);
        const text_position entry = detail::report_position(cursor);
        const std::uint8_t marks = scan_marks(cursor);
        skip_spaces(cursor);
        detail::set_report_place(cursor);
        const element_place place{entry, detail::report_position(cursor)};
        element item = scan_element(marks, cursor);
        skip_spaces(cursor);
        detail::set_report_place(cursor);
        const char separator_byte = *cursor;
        advance(cursor);
        append(std::move(item));
        element_places_.push_back(place);
        if (separator_byte == 0) {
            detail::report_text_ended_in_entry(cursor);
            return;
        }
        if (separator_byte == ';') return;
        set_separator(separator_byte);
    }
}

// marks -> { '?' | '*' }, with nothing between them; repeats add nothing.
std::uint8_t scan_marks(const char*& cursor) {
    std::uint8_t marks = 0;
    for (;; ++cursor) {
        if (*cursor == '?') {
            marks |= omittable_mark;
        } else if (*cursor == '*') {
            marks |= repeat_mark;
        } else {
            return marks;
        }
    }
}

// string-literal -> '"' { byte | '\' byte } '"', from just after the opening
// quote. The element's text ends at its first zero byte, so an escaped '0'
// cuts it there. At the end of the text the bytes read so far are kept.
element scan_string(std::uint8_t marks, const char*& cursor) {
    std::string collected;
    for (;;) {
        char value = *cursor;
        if (value == 0) {
            detail::report_string_unterminated(cursor);
            break;
        }
        if (value == '"') {
            ++cursor;
            break;
        }
        if (value == '\\') {
            ++cursor;
            value = static_cast<char>(unescape(*cursor));
        }
        collected.push_back(value);
        advance(cursor);
    }
    return element(element_kind::string, marks, collected.c_str());
}

// character-literal -> '\'' ( byte | '\' byte ) '\'', from just after the
// opening quote. Whatever byte stands where the closing quote is due is taken
// as it, after a report that shows it and the rest of the text.
element scan_character(std::uint8_t marks, const char*& cursor) {
    int character = *cursor;
    advance(cursor);
    if (character == '\\') {
        character = unescape(*cursor);
        advance(cursor);
    }
    if (*cursor != '\'') detail::report_character_unclosed(cursor);
    advance(cursor);
    return element(marks, character);
}

// identifier -> name-byte { name-byte }, from its first byte; it may begin
// with a digit.
element scan_identifier(std::uint8_t marks, const char*& cursor) {
    const char* start = cursor;
    while (detail::is_name_byte(*cursor)) ++cursor;
    return element(element_kind::identifier, marks, std::string(start, cursor).c_str());
}

// The value of the byte after a backslash; bytes without a meaning of their
// own stand for themselves (so "\r" is the letter r).
int unescape(int character) {
    switch (character) {
        case '0':
            return 0;
        case 'n':
            return '\n';
        case 't':
            return '\t';
        default:
            return character;  // '"', '\'' and '\\' included
    }
}

}  // namespace qen
