// Writing a version 2 book as version 2 definition text: the declaration,
// then one definition a line with its keywords, label and elements. Literals
// are escaped so that reading them gives the same bytes: quotes, backslashes
// and control characters as escapes, well-formed UTF-8 as it is, any other
// byte as \xHH. Sets are kept in the escaped form the reader gave them.
#include "qen_definition_dump2.h"

#include "qen_character_set.h"
#include "qen_definition_read2.h"
#include "qen_report.h"

namespace qen::detail {

void write_escaped(std::string& out, const char* bytes, std::size_t length, char quote) {
    const char* end = bytes + length;
    for (const char* at = bytes; at < end;) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == static_cast<unsigned char>(quote) || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++at;
        } else if (byte == '\n') {
            out += "\\n";
            ++at;
        } else if (byte == '\r') {
            out += "\\r";
            ++at;
        } else if (byte == '\t') {
            out += "\\t";
            ++at;
        } else if (byte == 0) {
            out += "\\0";
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += format("\\x%02X", byte);
            ++at;
        } else {
            std::size_t size = 0;
            const std::uint32_t code = decode_character(at, end, size);
            if (code >= raw_byte_base) {
                out += format("\\x%02X", byte);
            } else {
                out.append(at, size);
            }
            at += size;
        }
    }
}

namespace {

void write_elements(std::string& out, const definition& rule);

void write_element(std::string& out, const element& item) {
    if ((item.marks() & not_mark) != 0) out += '!';
    if ((item.marks() & and_mark) != 0) out += '&';
    if (item.is_omittable()) out += '?';
    if (item.is_repeat()) out += '*';
    switch (item.kind()) {
        case element_kind::character: {
            const char byte = static_cast<char>(item.character());
            out += '\'';
            write_escaped(out, &byte, 1, '\'');
            out += '\'';
            break;
        }
        case element_kind::string:
            out += '"';
            write_escaped(out, item.text(), item.length(), '"');
            out += item.is_caseless() ? "\"i" : "\"";
            break;
        case element_kind::identifier:
            out += item.text();
            break;
        case element_kind::set:
            out += '[';
            out += item.text();
            out += ']';
            break;
        case element_kind::any:
            out += '.';
            break;
        case element_kind::group:
            out += '(';
            write_elements(out, *item.group());
            out += ')';
            break;
        default:
            out += "\"\"";  // an element that holds nothing (after a fault): the empty string stands in
            break;
    }
}

void write_elements(std::string& out, const definition& rule) {
    const char separator = rule.separator() != 0 ? static_cast<char>(rule.separator()) : ',';
    bool first = true;
    for (const element& item : rule.elements()) {
        if (!first) out += separator == '|' ? " | " : std::string(1, separator) + " ";
        write_element(out, item);
        first = false;
    }
}

void write_definition(std::string& out, const definition& rule) {
    if (rule.name() == space_rule_name) {  // solid by nature, written without the keyword
        out += rule.name();
        out += " = ";
        write_elements(out, rule);
        out += ";\n";
        return;
    }
    if (rule.is_token()) {
        out += "token ";
    } else if (rule.is_solid()) {
        out += "solid ";
    }
    out += rule.name();
    if (!rule.label().empty()) {
        out += " \"";
        write_escaped(out, rule.label().data(), rule.label().size(), '"');
        out += '"';
    }
    out += " = ";
    write_elements(out, rule);
    out += ";\n";
}

}  // namespace

std::string version2_text(const book& grammar) {
    std::string out = "%qen 2;\n";
    write_definition(out, grammar);
    for (const definition& sub : grammar.subdefinitions()) write_definition(out, sub);
    return out;
}

}  // namespace qen::detail
