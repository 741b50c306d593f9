// Translation of the reading reports into messages. The places the library
// reports from are fixed (source and line number) and documented for users,
// so they identify each kind of report; the message text of a report only
// supplies its details (a byte).
#include "qen_grammar_faults.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qen::detail {

namespace {

// A place the library reports from: its source and fixed line number, as the
// definition format guide lists them.
struct site {
    const char* source;
    int line;
};

constexpr site header_without_name{"qen_definition", 75};
constexpr site reading_stuck{"qen_book", 62};
constexpr site entry_without_element{"qen_definition_scan", 168};
constexpr site separator_unusable{"qen_definition", 158};
constexpr site separator_mixed{"qen_definition", 171};
constexpr site character_unclosed{"qen_definition_scan", 47};
constexpr site string_unterminated{"qen_definition_scan", 83};
constexpr site text_ended_in_entry{"qen_definition_scan", 182};
constexpr site text_too_long{"qen_definition", 112};

bool is_site(const report& item, const site& place) {
    return item.has_site() && item.line == place.line && std::strcmp(item.source, place.source) == 0;
}

std::string first_line(const std::string& message) {
    return message.substr(0, message.find('\n'));
}

// A byte as the messages quote it: 'c' when printable ('\'' and '\\' for the
// apostrophe and the backslash), else "byte 0xHH".
std::string describe_byte(int byte) {
    char shown[16];
    if (byte < 0) return "the end of the grammar";
    if (byte == '\'' || byte == '\\') {
        std::snprintf(shown, sizeof shown, "'\\%c'", byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", byte);
    } else {
        std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
    }
    return shown;
}

int byte_at(std::string_view text, const text_position& where) {
    if (!where.known() || where.offset >= text.size()) return -1;
    return static_cast<unsigned char>(text[where.offset]);
}

int message_byte(const report& item, std::size_t index) {
    return index < item.message.size() ? static_cast<unsigned char>(item.message[index]) : -1;
}

std::string grammar_fault_message(const report& item, std::string_view text) {
    if (is_site(item, header_without_name)) return "a definition must begin with its name";
    if (is_site(item, reading_stuck)) return "nothing more can be read as a definition; the rest is ignored";
    if (is_site(item, entry_without_element))
        return "expected an element (a name, a 'character' or a \"string\"); found " +
               describe_byte(byte_at(text, item.where));
    if (is_site(item, separator_unusable))
        return describe_byte(message_byte(item, 0)) + " cannot stand between entries: expected ',', ':', '|' or ';'";
    if (is_site(item, separator_mixed))
        return "separator " + describe_byte(message_byte(item, 4)) + " differs from the definition's first one, " +
               describe_byte(message_byte(item, 0)) + "; put the choice in a sub definition of its own";
    if (is_site(item, character_unclosed))
        return "a character literal holds one byte or one escape: expected an apostrophe to close it; found " +
               describe_byte(byte_at(text, item.where));
    if (is_site(item, string_unterminated)) return "the grammar ends inside a string literal";
    if (is_site(item, text_ended_in_entry)) return "the grammar ends where ',', ':', '|' or ';' is due";
    if (is_site(item, text_too_long)) return "a literal or name longer than 65535 bytes is cut to 65535 bytes";
    return first_line(printed_form(item));
}

}  // namespace

std::vector<diagnostic> grammar_faults(const std::vector<report>& reports, std::string_view grammar_text) {
    std::vector<diagnostic> faults;
    for (const report& item : reports) {
        diagnostic fault;
        fault.level = item.has_site() ? severity::error : severity::note;
        fault.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
        fault.message = item.has_site() ? grammar_fault_message(item, grammar_text) : first_line(item.message);
        faults.push_back(std::move(fault));
    }
    return faults;
}

}  // namespace qen::detail
