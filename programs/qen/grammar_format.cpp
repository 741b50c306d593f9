// Writing a book as a definition text. Only the escapes that the reader
// gives back exactly are used, and only for the bytes that need them: the
// quotes and the backslash, and the bytes that would break the one line of a
// definition (line feed, tab) or end the text (the zero byte).
#include "grammar_format.h"

namespace qen_command {

namespace {

// A byte of a literal. A character literal escapes both quotes, a string
// only its own: "don't" reads better than "don\'t", and the format's own
// grammar takes no raw double quote in a character literal.
void append_literal_byte(std::string& out, unsigned char byte, char quote) {
    switch (byte) {
        case '\'':
            out += quote == '\'' ? "\\'" : "'";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case 0:
            out += "\\0";
            break;
        default:
            out += static_cast<char>(byte);
    }
}

void append_element(std::string& out, const qen::element& item) {
    if (item.is_omittable()) out += '?';
    if (item.is_repeat()) out += '*';
    switch (item.kind()) {
        case qen::element_kind::null:
            break;
        case qen::element_kind::character:
            out += '\'';
            append_literal_byte(out, static_cast<unsigned char>(item.character()), '\'');
            out += '\'';
            break;
        case qen::element_kind::string:
            out += '"';
            for (std::size_t i = 0; i < item.length(); ++i)
                append_literal_byte(out, static_cast<unsigned char>(item.text()[i]), '"');
            out += '"';
            break;
        case qen::element_kind::identifier:
            out += item.text();
            break;
        case qen::element_kind::set:  // only in version 2 books, which write themselves
        case qen::element_kind::any:
        case qen::element_kind::group:
            break;
    }
}

// "solid " before a name is the solid mark, so a definition named solid that
// is not solid is written without the blank ("solid= ...").
void append_header(std::string& out, const qen::definition& rule) {
    if (rule.is_solid()) out += "solid ";
    out += rule.name();
    out += rule.name() == "solid" && !rule.is_solid() ? "= " : " = ";
}

// The text between two entries. A definition of several elements whose
// separators were all unusable has none set; the dump shows it as ':', and
// ':' reads back to the same dump.
std::string separator_text(const qen::definition& rule) {
    switch (rule.separator()) {
        case '|':
            return " | ";
        case ',':
            return ", ";
        default:
            return ": ";
    }
}

void append_definition(std::string& out, const qen::definition& rule) {
    append_header(out, rule);
    const std::string separator = separator_text(rule);
    bool first = true;
    for (const qen::element& item : rule.elements()) {
        if (!first) out += separator;
        append_element(out, item);
        first = false;
    }
    out += ";\n";
}

}  // namespace

std::string definition_text(const qen::book& grammar) {
    std::string out;
    // A version 2 book dumps as the version 2 text that makes it.
    if (grammar.format_version() == 2) {
        qen::printer text(0, nullptr, &out);
        grammar.dump(text);
        return out;
    }
    // A text without definitions leaves the main definition unnamed and empty.
    if (grammar.name().empty() && grammar.elements().empty() && grammar.subdefinitions().empty()) return out;
    append_definition(out, grammar);
    for (const qen::definition& sub : grammar.subdefinitions()) append_definition(out, sub);
    return out;
}

}  // namespace qen_command
