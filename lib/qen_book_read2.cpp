// Rebuilding a version 2 book from a tree. Nodes are told apart by their
// names, and a node the rebuilding does not read (white space and comments,
// the '=' and ';' of a definition, the brackets of a group) is passed over.
// Texts are copied: the book keeps nothing of the tree.
#include "qen_book_read2.h"

#include <cstdint>
#include <utility>

#include "qen/book.h"
#include "qen_character_set.h"

namespace qen::detail {

namespace {

std::uint8_t marks_from_text(std::string_view text) {
    std::uint8_t marks = 0;
    for (const char mark : text) {
        if (mark == '?') marks |= omittable_mark;
        if (mark == '*') marks |= repeat_mark;
        if (mark == '!') marks |= not_mark;
        if (mark == '&') marks |= and_mark;
    }
    return marks;
}

// The escape after a backslash, as a literal's text holds it.
std::uint32_t escape_code(const char*& cursor) {
    std::uint32_t code = 0;
    character_fault ignored;
    read_escape(cursor, false, code, ignored);
    return code;
}

// A character literal holds one character: one byte becomes a character
// element, the bytes of a longer one a string, as the reader makes them.
element character_from_text(std::uint8_t marks, std::string_view quoted) {
    const std::string text(quoted);
    const char* cursor = text.c_str() + 1;
    std::string bytes;
    if (*cursor == '\\') {
        ++cursor;
        append_utf8(bytes, escape_code(cursor));
    } else {
        std::size_t length = 0;
        decode_character(cursor, text.c_str() + text.size(), length);
        bytes.assign(cursor, length);
    }
    if (bytes.size() > 1) return element(element_kind::string, marks, bytes.c_str());
    return element(marks, bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]));
}

element string_from_text(std::uint8_t marks, std::string_view quoted) {
    if (quoted.back() == 'i') marks |= caseless_mark;
    return element(element_kind::string, marks, literal_bytes(quoted).c_str());
}

// A set is kept in its written form, as the reader keeps it.
element set_from_text(std::uint8_t marks, std::string_view bracketed) {
    const std::string text(bracketed);
    const char* cursor = text.c_str() + 1;
    character_set set;
    character_fault ignored;
    if (!read_set_body(cursor, set, ignored)) return element();
    return element(element_kind::set, marks, set.written().c_str());
}

element group_from_tree(std::uint8_t marks, node_ref group_node) {
    definition group;
    if (const node_ref entries = group_node.find_child("entries")) read_entries_from_tree(group, entries);
    return element(marks, std::move(group));
}

}  // namespace

std::string literal_bytes(std::string_view quoted) {
    const std::string text(quoted);
    const char quote = text.empty() ? '"' : text[0];
    std::string bytes;
    for (const char* cursor = text.c_str() + 1; *cursor != 0 && *cursor != quote;) {
        if (*cursor != '\\') {
            bytes.push_back(*cursor++);
            continue;
        }
        ++cursor;
        append_utf8(bytes, escape_code(cursor));
    }
    return bytes;
}

definition definition_from_tree(node_ref definition_node) {
    definition rule;
    for (const node_ref part : definition_node.children()) {
        const std::string_view name = part.name();
        if (name == "specifier") {
            rule.set_solid();
        } else if (name == "token_keyword") {
            rule.set_token();
        } else if (name == "name") {
            rule.set_name(std::string(part.text()).c_str());
        } else if (name == "space_name") {
            rule.set_name(std::string(part.text()).c_str());
            rule.set_solid();
        } else if (name == "label") {
            rule.set_label(literal_bytes(part.text()).c_str());
        } else if (name == "entries") {
            read_entries_from_tree(rule, part);
        }
    }
    return rule;
}

void read_entries_from_tree(definition& rule, node_ref entries_node) {
    bool separated = false;
    for (const node_ref part : entries_node.children()) {
        if (part.name() == "entry") {
            rule.append(element_from_tree(part));
        } else if (part.name() == "separator" && !separated) {
            rule.set_separator(part.byte());
            separated = true;
        }
    }
}

element element_from_tree(node_ref entry_node) {
    std::uint8_t marks = 0;
    for (const node_ref part : entry_node.children()) {
        const std::string_view name = part.name();
        if (name == "marks") {
            marks = marks_from_text(part.text());
        } else if (name == "name") {
            return element(element_kind::identifier, marks, std::string(part.text()).c_str());
        } else if (name == "string") {
            return string_from_text(marks, part.text());
        } else if (name == "character") {
            return character_from_text(marks, part.text());
        } else if (name == "set") {
            return set_from_text(marks, part.text());
        } else if (name == "any") {
            element any;
            any.set_any(marks);
            return any;
        } else if (name == "group") {
            return group_from_tree(marks, part);
        }
    }
    return element();
}

}  // namespace qen::detail

namespace qen {

// The `definition` nodes under the root's `text` node (or the root itself),
// in order: the first that is not the white-space rule becomes the main
// definition, the others the sub definitions; the book reads as version 2.
void book::book_from_version2_tree(node_ref root) {
    definition::clear();
    set_name("");
    subdefinitions_.clear();
    format_version_ = 2;
    const node_ref text = root.find_child("text");
    bool main_read = false;
    for (const node_ref part : (text ? text : root).children("definition")) {
        if (!main_read && !part.find_child("space_name")) {
            set_main_definition(detail::definition_from_tree(part));
            main_read = true;
        } else {
            subdefinitions_.push_back(detail::definition_from_tree(part));
        }
    }
}

}  // namespace qen
