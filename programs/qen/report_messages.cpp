// Translation of report sites into messages. The sites are fixed (source and
// line number) and documented for users, so they identify each kind of report;
// the message text of a report only supplies its details (a name, a byte).
#include "report_messages.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace qen_command {

namespace {

// A place the library reports from: its source and fixed line number, as the
// definition format guide lists them.
struct site {
    const char* source;
    int line;
};

// Reading a definition text.
constexpr site header_without_name{"qen_definition", 75};
constexpr site reading_stuck{"qen_book", 62};
constexpr site entry_without_element{"qen_definition_scan", 168};
constexpr site separator_unusable{"qen_definition", 158};
constexpr site separator_mixed{"qen_definition", 171};
constexpr site character_unclosed{"qen_definition_scan", 47};
constexpr site string_unterminated{"qen_definition_scan", 83};
constexpr site text_ended_in_entry{"qen_definition_scan", 182};
constexpr site text_too_long{"qen_definition", 112};

// Matching.
constexpr site null_element{"qen_book_compare", 125};
constexpr site name_not_found{"qen_book_compare", 185};
constexpr site left_recursion{"qen_book_compare", 214};
constexpr site nesting_too_deep{"qen_book_compare", 221};
constexpr site work_budget_spent{"qen_book_compare", 228};
constexpr site node_budget_spent{"qen_book_compare", 235};
constexpr const char* parse_driver = "qen_book";  // every report of the parse driver repeats its failure

bool is_site(const qen::report& item, const site& place) {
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

int byte_at(std::string_view text, const qen::text_position& where) {
    if (!where.known() || where.offset >= text.size()) return -1;
    return static_cast<unsigned char>(text[where.offset]);
}

int message_byte(const qen::report& item, std::size_t index) {
    return index < item.message.size() ? static_cast<unsigned char>(item.message[index]) : -1;
}

// The name in "definition [NAME] ...", the way the matcher's reports begin.
std::string reported_name(const qen::report& item) {
    const std::size_t open = item.message.find('[');
    const std::size_t close = item.message.find("] ", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return item.message.substr(open + 1, close - open - 1);
}

std::string grammar_fault_message(const qen::report& item, std::string_view text) {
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
    return first_line(qen::printed_form(item));
}

// Reports that repeat the parse's own failure: the work and node budgets and
// the parse driver's reports (loop, too long a text, out of memory, a second
// piece); the mismatch report has no site.
bool repeats_the_failure(const qen::report& item) {
    if (!item.has_site()) return item.message.rfind("further reports", 0) != 0;
    return is_site(item, work_budget_spent) || is_site(item, node_budget_spent) ||
           std::strcmp(item.source, parse_driver) == 0;
}

// The warning or note for one report of a parse.
diagnostic parse_report_message(const qen::report& item) {
    diagnostic out;
    out.level = severity::warning;
    out.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
    if (is_site(item, name_not_found)) {
        out.message = "'" + reported_name(item) +
                      "' names no character class, named character or sub definition, so it never matches";
    } else if (is_site(item, left_recursion)) {
        out.message = "left recursion: '" + reported_name(item) +
                      "' is entered again before it consumed any text; that attempt fails";
    } else if (is_site(item, nesting_too_deep)) {
        const std::string line = first_line(item.message);
        const std::size_t after_name = line.find("] ");
        const std::string limit = after_name == std::string::npos ? line : line.substr(after_name + 2);
        out.message = "'" + reported_name(item) + "' " + limit.substr(0, limit.find_last_not_of('.') + 1) +
                      "; that attempt fails (see --max-depth)";
    } else if (is_site(item, null_element)) {
        out.message = "an element left empty by a fault in the grammar is tried here; it never matches";
    } else if (!item.has_site()) {
        out.level = severity::note;
        out.message = first_line(item.message);
    } else {
        out.message = first_line(qen::printed_form(item));
    }
    return out;
}

}  // namespace

std::vector<diagnostic> grammar_faults(const std::vector<qen::report>& reports, std::string_view grammar_text) {
    std::vector<diagnostic> faults;
    for (const qen::report& item : reports) {
        diagnostic fault;
        fault.level = item.has_site() ? severity::error : severity::note;
        fault.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
        fault.message = item.has_site() ? grammar_fault_message(item, grammar_text) : first_line(item.message);
        faults.push_back(std::move(fault));
    }
    return faults;
}

std::vector<diagnostic> parse_warnings(const std::vector<qen::report>& reports) {
    std::vector<diagnostic> warnings;
    std::vector<std::size_t> repeats;
    std::map<std::string, std::size_t> index_of_message;
    for (const qen::report& item : reports) {
        if (repeats_the_failure(item)) continue;
        diagnostic warning = parse_report_message(item);
        const auto [known, is_new] = index_of_message.try_emplace(warning.message, warnings.size());
        if (!is_new) {
            ++repeats[known->second];
            continue;
        }
        warnings.push_back(std::move(warning));
        repeats.push_back(0);
    }
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (repeats[i] > 0) warnings[i].message += " (reported " + std::to_string(repeats[i] + 1) + " times)";
    }
    return warnings;
}

}  // namespace qen_command
