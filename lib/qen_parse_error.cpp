// Turning a parse's furthest failure into a parse_error: its position as
// line and column, the expected items as text without duplicates, the byte
// found there and the message "LINE:COLUMN: expected ...; found ...".
#include "qen_parse_error.h"

#include <algorithm>

#include "qen_report.h"

namespace qen {

namespace {

// A byte as it stands inside quotes: printable ASCII as itself (a quote or
// backslash escaped), the usual escapes, anything else as \xHH.
void append_quoted_byte(std::string& out, unsigned char byte) {
    // The escapes are tested before the printable range, so a quote or a backslash, both
    // printable, still gets its backslash.
    switch (byte) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\0':
            out += "\\0";
            return;
        case '\'':
            out += "\\'";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    // Other printable ASCII bytes are written as they are; control bytes without an escape of
    // their own, 0x7F and every byte from 0x80 become a backslash, x and two uppercase hex digits,
    // so 0xE3 reads \xE3.
    if (byte >= 0x20 && byte < 0x7F) {
        out.push_back(static_cast<char>(byte));
    } else {
        out += detail::format("\\x%02X", byte);
    }
}

std::string quoted(const char* bytes, std::size_t count) {
    std::string out = "'";
    // Exactly count bytes are read, so a zero byte inside them shows as \0 and does not end the
    // text.
    for (std::size_t i = 0; i < count; ++i) append_quoted_byte(out, static_cast<unsigned char>(bytes[i]));
    return out + "'";
}

// Whether the parse stood at the end of the text there.
bool at_end(const std::string& text, const char* at, bool strict) {
    const char* end = text.c_str() + text.size();
    // Reaching the string's end always counts as the end of text; a zero byte before it counts
    // only when the parse is not strict.
    return at >= end || (*at == 0 && !strict);
}

// "'='", "end of text", or for a byte that is no printable ASCII "byte 0xHH".
std::string found_text(int found) {
    // A negative value is the -1 that the describe functions store for the end of text.
    if (found < 0) return "end of text";
    if (found >= 0x20 && found < 0x7F) {
        const char byte = static_cast<char>(found);
        return quoted(&byte, 1);
    }
    // Unlike quoted, a control byte here reads as its number, so a line feed gives "byte 0x0A".
    return detail::format("byte 0x%02X", found);
}

std::string expected_list(const std::vector<std::string>& expected) {
    if (expected.empty()) return "nothing can match here";
    // One item reads "expected ';'", and two items read "expected one of ';', ')'".
    std::string out = expected.size() == 1 ? "expected " : "expected one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i != 0) out += ", ";
        out += expected[i];
    }
    return out;
}

// An element as the expected list names it; a group by its elements.
std::string element_text(const element& item) {
    switch (item.kind()) {
        case element_kind::character: {
            const char byte = static_cast<char>(item.character());
            return quoted(&byte, 1);
        }
        case element_kind::string:
            return quoted(item.text(), item.length()) + (item.is_caseless() ? "i" : "");
        case element_kind::set:
            return std::string("[") + item.text() + "]";
        case element_kind::any:
            return "any character";
        case element_kind::group: {
            std::string out = "(";
            const char separator = item.group()->is_alternatives() ? '|' : ',';
            for (const element& inner : item.group()->elements()) {
                // The separator goes in once out holds more than the opening parenthesis, so
                // alternatives 'a' and 'b' read "('a' | 'b')" and a sequence reads "('a' , 'b')".
                if (out.size() > 1) out += std::string(" ") + separator + " ";
                out += element_text(inner);
            }
            return out + ")";
        }
        default:
            // Classes, named characters and other remaining kinds are named by their text.
            return item.text();
    }
}

std::string where_text(const text_position& where) {
    return detail::format("%zu:%zu: ", where.line, where.column);
}

}  // namespace

std::string expectation_text(const expectation& what) {
    // A definition reads as its label when it has one, else as its name; the rule is checked
    // before the item.
    if (what.rule != nullptr) return what.rule->label().empty() ? what.rule->name() : what.rule->label();
    if (what.item == nullptr) return "end of text";
    // An element with the not mark reads as "no " followed by its own text.
    if ((what.item->marks() & not_mark) != 0) return "no " + element_text(*what.item);
    return element_text(*what.item);
}

parse_error describe_mismatch(const std::string& text, const char* furthest, const std::vector<expectation>& expected,
                              bool strict) {
    parse_error error;
    error.failure = parse_failure::mismatch;
    // A null furthest place is taken as the start of the text.
    if (furthest == nullptr) furthest = text.c_str();
    error.where = position_in(text, static_cast<std::size_t>(furthest - text.c_str()));
    for (const expectation& what : expected) {
        std::string item = expectation_text(what);
        // Duplicates are found by their text and not by their pointers, so two elements that both
        // read ';' appear once, in the order first seen.
        if (std::find(error.expected.begin(), error.expected.end(), item) == error.expected.end())
            error.expected.push_back(std::move(item));
    }
    // The cast to unsigned char keeps bytes from 0x80 positive, so they stay apart from the -1 of
    // the end of text.
    error.found = at_end(text, furthest, strict) ? -1 : static_cast<unsigned char>(*furthest);
    // A result reads like "3:7: expected one of ';', ')'; found 'x'".
    error.message = where_text(error.where) + expected_list(error.expected) + "; found " + found_text(error.found);
    return error;
}

parse_error describe_failure(parse_failure why, const std::string& text, const char* at, bool strict,
                             std::uint64_t work_budget) {
    parse_error error;
    error.failure = why;
    if (at == nullptr) at = text.c_str();
    error.where = position_in(text, static_cast<std::size_t>(at - text.c_str()));
    error.found = at_end(text, at, strict) ? -1 : static_cast<unsigned char>(*at);
    // Only a loop and the two budgets get a place in the message; the work budget is printed as
    // the number of steps.
    switch (why) {
        case parse_failure::loop:
            error.message = where_text(error.where) +
                            "the main definition matches no text here, so it would repeat "
                            "forever";
            break;
        case parse_failure::work_budget:
            error.message =
                where_text(error.where) + detail::format("the parse needs more than its budget of %llu steps of work",
                                                         static_cast<unsigned long long>(work_budget));
            break;
        case parse_failure::node_budget:
            error.message = where_text(error.where) + "the parse needs more nodes than its budget allows";
            break;
        default:
            // Every other kind of failure drops `at` and the strictness and is reported at the
            // start of the text.
            return failure_without_place(why, text);
    }
    return error;
}

parse_error failure_without_place(parse_failure why, const std::string& text) {
    parse_error error;
    error.failure = why;
    error.where = position_in(text, 0);
    // An empty text gives -1, the same found value as the end of text.
    error.found = text.empty() ? -1 : static_cast<unsigned char>(text[0]);
    switch (why) {
        case parse_failure::out_of_memory:
            error.message = "memory ran out during the parse";
            break;
        case parse_failure::text_too_large:
            error.message = detail::format("the text is longer than the %zu bytes a parse takes", max_parse_text);
            break;
        default:
            error.message = "the parse failed";
            break;
    }
    return error;
}

}  // namespace qen
