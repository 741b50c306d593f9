// The reader of version 2 definition texts. It reads like the version 1
// scanner (entries of marks, element and separator up to ';') with these
// additions: '#' comments wherever white space may stand, escapes that are
// checked, sets, '.', "..."i, the prefixes '!' and '&', and groups in
// parentheses, read by the same entry loop into a definition of their own.
// A fault is reported once with its line and column, and reading goes on
// after it, so one pass shows every fault of a text.
//
// "%space = ...;" is read like any definition into a sub definition named
// "%space" (see space_rule_name): no identifier can name it, and a book
// that holds one needs no field or call beyond those every book has.
#include "qen_definition_read2.h"

#include <cstring>
#include <string>

#include "qen_character_set.h"
#include "qen_name_bytes.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen::detail {

namespace {

constexpr char solid_keyword[] = "solid ";

bool is_blank(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

// White space and comments ("#" to the end of the line).
void skip_gap(const char*& cursor) {
    while (true) {
        while (is_blank(*cursor)) ++cursor;
        if (*cursor != '#') return;
        while (*cursor != 0 && *cursor != '\n') ++cursor;
    }
}

class reader {
public:
    void read_definition(definition& rule, const char*& cursor);
    // "%space = ...;" into `rule`, named space_rule_name and solid: the
    // rule skips no white space inside itself. A second one is a fault.
    void read_space_rule(definition& rule, const char*& cursor);

private:
    // One report a fault; `message` ends in a line end, which the report's
    // typed detail leaves out.
    void fault(bool character, const char* at, const std::string& message) {
        report_version2_fault(character, message.substr(0, message.find('\n')), at);
        faulted_ = true;
    }
    void fault(const character_fault& what) { fault(true, what.at, what.message); }

    void read_body(definition& rule, const char*& cursor, const char* missing_equals);
    // Entries up to `closing` (';' for a definition, ')' for a group).
    void read_entries(definition& rule, const char*& cursor, char closing);
    element read_element(std::uint8_t marks, const char*& cursor);
    element read_string(std::uint8_t marks, const char*& cursor);
    element read_character(std::uint8_t marks, const char*& cursor);
    element read_set(std::uint8_t marks, const char*& cursor);
    element read_group(std::uint8_t marks, const char*& cursor);
    // The text of a literal up to `quote`, escapes read; false at the end of the text.
    bool read_literal(const char*& cursor, char quote, std::string& bytes);
    void skip_to_entry_end(const char*& cursor, char closing);

    bool faulted_ = false;  // a fault that ran to the end of the text says so already
    bool space_rule_read_ = false;
};

// Marks and prefixes in any order: '?', '*', '!', '&'.
std::uint8_t read_marks(const char*& cursor) {
    std::uint8_t marks = 0;
    for (;; ++cursor) {
        switch (*cursor) {
            case '?':
                marks |= omittable_mark;
                break;
            case '*':
                marks |= repeat_mark;
                break;
            case '!':
                marks |= not_mark;
                break;
            case '&':
                marks |= and_mark;
                break;
            default:
                return marks;
        }
    }
}

bool is_separator(char byte) {
    return byte == ',' || byte == ':' || byte == '|';
}

void reader::read_definition(definition& rule, const char*& cursor) {
    rule.clear();
    skip_gap(cursor);
    const text_position header = report_position(cursor);
    if (std::strncmp(cursor, solid_keyword, sizeof solid_keyword - 1) == 0) {
        cursor += sizeof solid_keyword - 1;
        rule.set_solid();
        skip_gap(cursor);
    }
    if (std::strncmp(cursor, "token", 5) == 0 && is_blank(cursor[5])) {
        const char* after = cursor + 5;
        skip_gap(after);
        if (is_name_byte(*after)) {
            rule.set_token();
            cursor = after;
        }
    }
    const char* name_start = cursor;
    while (is_name_byte(*cursor)) ++cursor;
    if (cursor == name_start) {
        fault(false, cursor, "a definition begins with its name\n");
        skip_to_entry_end(cursor, ';');
        if (*cursor == ';') ++cursor;
        return;
    }
    rule.set_name(std::string(name_start, cursor).c_str());
    rule.set_header_places(header, report_position(name_start));
    skip_gap(cursor);
    if (*cursor == '"') {
        const char* open = ++cursor;
        std::string label;
        if (!read_literal(cursor, '"', label)) fault(false, open - 1, "the label is not closed by '\"'\n");
        rule.set_label(label.c_str());
        skip_gap(cursor);
    }
    read_body(rule, cursor, "'=' must follow the name of a definition\n");
}

void reader::read_space_rule(definition& rule, const char*& cursor) {
    if (space_rule_read_) fault(false, cursor, "a second %space: a text has one white-space rule at most\n");
    space_rule_read_ = true;
    rule.clear();
    rule.set_name(space_rule_name);
    rule.set_solid();
    cursor += std::strlen(space_rule_name);
    skip_gap(cursor);
    read_body(rule, cursor, "'=' must follow %space\n");
}

// '=' and the entries up to ';'; without the '=', a fault and on past the entry.
void reader::read_body(definition& rule, const char*& cursor, const char* missing_equals) {
    if (*cursor != '=') {
        fault(false, cursor, missing_equals);
        skip_to_entry_end(cursor, ';');
        if (*cursor == ';') ++cursor;
        return;
    }
    ++cursor;
    read_entries(rule, cursor, ';');
}

// entries -> entry { separator entry } closing, one separator kind each.
void reader::read_entries(definition& rule, const char*& cursor, char closing) {
    char separator = 0;
    while (true) {
        skip_gap(cursor);
        const text_position entry = report_position(cursor);
        const std::uint8_t marks = read_marks(cursor);
        skip_gap(cursor);
        const element_place place{entry, report_position(cursor)};
        rule.append(read_element(marks, cursor));
        rule.add_element_place(place);
        skip_gap(cursor);
        const char* at = cursor;
        if (*at == closing) {
            ++cursor;
            return;
        }
        if (*at == 0) {
            if (!faulted_) fault(false, at, format("the text ends before '%c'\n", closing));
            return;
        }
        if (!is_separator(*at)) {
            fault(false, at, format("'%c' stands where a separator or '%c' is due\n", *at, closing));
            skip_to_entry_end(cursor, closing);
            if (*cursor == closing) ++cursor;
            return;
        }
        if (separator == 0) {
            separator = *at;
            rule.set_separator(separator);
        } else if (*at != separator) {
            fault(false, at,
                  format("'%c' after '%c': a definition or group joins its entries by one kind of separator\n", *at,
                         separator));
        }
        ++cursor;
    }
}

element reader::read_element(std::uint8_t marks, const char*& cursor) {
    switch (*cursor) {
        case '"':
            ++cursor;
            return read_string(marks, cursor);
        case '\'':
            ++cursor;
            return read_character(marks, cursor);
        case '[':
            ++cursor;
            return read_set(marks, cursor);
        case '(':
            ++cursor;
            return read_group(marks, cursor);
        case '.': {
            ++cursor;
            element any;
            any.set_any(marks);
            return any;
        }
        default:
            break;
    }
    if (is_name_byte(*cursor)) {
        const char* start = cursor;
        while (is_name_byte(*cursor)) ++cursor;
        return element(element_kind::identifier, marks, std::string(start, cursor).c_str());
    }
    fault(false, cursor, "an element is due here\n");
    return element();
}

bool reader::read_literal(const char*& cursor, char quote, std::string& bytes) {
    while (*cursor != quote) {
        if (*cursor == 0) return false;
        if (*cursor != '\\') {
            bytes.push_back(*cursor++);
            continue;
        }
        ++cursor;
        std::uint32_t code = 0;
        character_fault what;
        if (!read_escape(cursor, false, code, what)) {
            fault(what);
            continue;
        }
        if (code == 0) {
            fault(true, cursor - 2, "\\0 cannot stand in a string; write '\\0' on its own\n");
            continue;
        }
        append_utf8(bytes, code);
    }
    ++cursor;
    return true;
}

element reader::read_string(std::uint8_t marks, const char*& cursor) {
    const char* open = cursor - 1;
    std::string bytes;
    if (!read_literal(cursor, '"', bytes)) fault(false, open, "the string is not closed by '\"'\n");
    if (*cursor == 'i' && !is_name_byte(cursor[1])) {
        ++cursor;
        marks |= caseless_mark;
    }
    return element(element_kind::string, marks, bytes.c_str());
}

// A character literal holds one byte; a longer one (a multi-byte character)
// is a string of its bytes.
element reader::read_character(std::uint8_t marks, const char*& cursor) {
    const char* open = cursor - 1;
    std::string bytes;
    if (*cursor == 0) {  // the text ends after the quote: nothing to read past
        fault(false, open, "the character literal is not closed by '\\''\n");
        return element();
    }
    if (*cursor == '\'') {
        fault(false, open, "'' holds no character; the apostrophe is '\\''\n");
        ++cursor;
        return element();
    }
    if (*cursor == '\\' && cursor[1] == '0') {
        cursor += 2;
    } else {
        if (*cursor == '\\') {
            ++cursor;
            std::uint32_t code = 0;
            character_fault what;
            if (!read_escape(cursor, false, code, what)) {
                fault(what);  // one fault is enough: on past the literal
                while (*cursor != 0 && *cursor != '\'' && *cursor != '\n') ++cursor;
                if (*cursor == '\'') ++cursor;
                return element();
            }
            append_utf8(bytes, code);
        } else {
            std::size_t length = 0;
            decode_character(cursor, cursor + 4, length);
            bytes.assign(cursor, length);
            cursor += length;
        }
    }
    if (*cursor != '\'') {
        fault(false, open, "a character literal holds one character and ends in '\\''\n");
        while (*cursor != 0 && *cursor != '\'' && *cursor != '\n') ++cursor;
    }
    if (*cursor == '\'') ++cursor;
    if (bytes.size() > 1) return element(element_kind::string, marks, bytes.c_str());
    return element(marks, bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]));
}

// The set is kept in its written form with every special character escaped,
// which the compiler reads again.
element reader::read_set(std::uint8_t marks, const char*& cursor) {
    character_set set;
    character_fault what;
    if (!read_set_body(cursor, set, what)) {
        fault(what);
        while (*cursor != 0 && *cursor != ']' && *cursor != '\n') ++cursor;
        if (*cursor == ']') ++cursor;
        return element();
    }
    return element(element_kind::set, marks, set.written().c_str());
}

element reader::read_group(std::uint8_t marks, const char*& cursor) {
    definition group;
    read_entries(group, cursor, ')');
    return element(marks, std::move(group));
}

// After a fault: on to the byte that ends the entry (or the text).
void reader::skip_to_entry_end(const char*& cursor, char closing) {
    while (*cursor != 0 && *cursor != closing && *cursor != ';') ++cursor;
}

}  // namespace

bool starts_space_rule(const char* cursor) {
    const std::size_t length = std::strlen(space_rule_name);
    return std::strncmp(cursor, space_rule_name, length) == 0 && !is_name_byte(cursor[length]);
}

bool declares_version2(const char* text, const char*& after) {
    const char* cursor = text;
    skip_gap(cursor);
    if (std::strncmp(cursor, "%qen", 4) != 0) return false;
    cursor += 4;
    skip_gap(cursor);
    if (*cursor != '2') return false;
    ++cursor;
    skip_gap(cursor);
    if (*cursor != ';') return false;
    after = cursor + 1;
    return true;
}

void read_version2(const char*& cursor, definition& main, std::list<definition>& subs) {
    reader read;
    bool main_read = false;
    while (true) {
        skip_gap(cursor);
        if (*cursor == 0) return;
        if (starts_space_rule(cursor)) {
            subs.emplace_back();
            read.read_space_rule(subs.back(), cursor);
        } else if (!main_read) {
            read.read_definition(main, cursor);
            main_read = true;
        } else {
            subs.emplace_back();
            read.read_definition(subs.back(), cursor);
        }
    }
}

}  // namespace qen::detail
