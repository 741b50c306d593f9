// Rebuilding a book from the syntax tree of a definition text. Nodes are told
// apart by their names alone and their children are walked in order; every
// node the reader does not expect (the quotes of a literal, the '=' of a
// header, a nested escape) is passed over, so the tree may carry more than
// the book needs. Every name and text is copied: the book keeps nothing of
// the tree.
#include "qen_book_read.h"

#include <cstdint>
#include <string>
#include <utility>

#include "qen/book.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

namespace {

// What a string element without any child stands for: a visible character,
// so that the gap shows in the rebuilt literal instead of ending it.
constexpr std::int32_t missing_character = '~';

// The escapes that have node names of their own, tested in this order.
struct named_escape {
    const char* name;
    std::int32_t value;
};
constexpr named_escape named_escapes[] = {
    {"null_character", 0},           {"newline_character", '\n'},
    {"backslash_character", '\\'},   {"single_quote_character", '\''},
    {"double_quote_character", '"'},
};

// The bytes of all leaves below the node, in order.
std::string leaf_text(const node& branch) {
    std::string text;
    branch.collect_text(text);
    return text;
}

// Hands the character of the separator node's first child to the definition.
// A separator node without children holds no character: it is passed over,
// with a report, rather than inventing one.
void read_separator(definition& rule, const node& separator_node) {
    node_cursor child(separator_node);
    if (child.at_end()) {
        detail::report_separator_without_character();
        return;
    }
    rule.set_separator(child.current().character());
}

}  // namespace

// The root's "definition" children, in order: the first becomes the main
// definition, the others the sub definitions. Without any, only the sub
// definitions are emptied.
void book::book_from_tree(const node& root) {
    detail::report_route route(reports(), {});
    clear_sub_definitions();
    for (node_cursor child(root); !child.at_end(); child.next()) {
        if (child.current().is_named("definition")) subdefinitions_.push_back(definition_from_node(child.current()));
    }
    if (subdefinitions_.empty()) return;
    set_main_definition(std::move(subdefinitions_.front()));
    subdefinitions_.pop_front();
}

// definition -> identifier (the name; a later one replaces it), specifier
// (solid, wherever it stands), entry and last_entry (the elements).
definition definition_from_node(const node& definition_node) {
    definition rule;
    for (node_cursor child(definition_node); !child.at_end(); child.next()) {
        const node& part = child.current();
        if (part.is_named("identifier")) {
            rule.set_name(leaf_text(part).c_str());
        } else if (part.is_named("specifier")) {
            rule.set_solid();
        } else if (part.is_named("entry") || part.is_named("last_entry")) {
            read_entry(rule, part);
        }
    }
    return rule;
}

// entry -> mark... element, then separator or terminator. Marks gather until
// the next element takes them; marks that no element follows are dropped.
// Nothing after the terminator is read.
void read_entry(definition& rule, const node& entry_node) {
    std::uint8_t marks = 0;
    for (node_cursor child(entry_node); !child.at_end(); child.next()) {
        const node& part = child.current();
        if (part.is_named("mark")) {
            marks |= marks_from_node(part);
        } else if (part.is_named("element")) {
            rule.append(element_from_node(marks, part));
            marks = 0;
        } else if (part.is_named("separator")) {
            read_separator(rule, part);
        } else if (part.is_named("terminator")) {
            return;
        }
    }
}

// mark -> repeat_mark and omittable_mark children, in any number.
std::uint8_t marks_from_node(const node& mark_node) {
    std::uint8_t marks = 0;
    for (node_cursor child(mark_node); !child.at_end(); child.next()) {
        if (child.current().is_named("repeat_mark")) marks |= repeat_mark;
        if (child.current().is_named("omittable_mark")) marks |= omittable_mark;
    }
    return marks;
}

// element -> identifier | string_literal | character_literal. Each of them
// replaces what an earlier child gave; with none, a null element without marks.
element element_from_node(std::uint8_t marks, const node& element_node) {
    element item;
    for (node_cursor child(element_node); !child.at_end(); child.next()) {
        const node& part = child.current();
        if (part.is_named("identifier")) {
            item.set_identifier(marks, leaf_text(part).c_str());
        } else if (part.is_named("string_literal")) {
            item.set_string(marks, string_from_node(part).c_str());
        } else if (part.is_named("character_literal")) {
            item.set_character(marks, character_from_node(part));
        }
    }
    return item;
}

// string_literal -> one byte per string_element child. The element takes the
// text up to its first zero byte, so an escaped zero ends the string there.
std::string string_from_node(const node& literal_node) {
    std::string text;
    for (node_cursor child(literal_node); !child.at_end(); child.next()) {
        if (child.current().is_named("string_element")) {
            text.push_back(static_cast<char>(read_string_element(child.current()) & 0xFF));
        }
    }
    return text;
}

// character_literal -> its first string_element child; 0 without one.
std::int32_t character_from_node(const node& literal_node) {
    for (node_cursor child(literal_node); !child.at_end(); child.next()) {
        if (child.current().is_named("string_element")) return read_string_element(child.current());
    }
    return 0;
}

// string_element -> a named escape node or a leaf holding the character; only
// the first child counts. Without a child, a report and '~'.
std::int32_t read_string_element(const node& string_element_node) {
    node_cursor child(string_element_node);
    if (child.at_end()) {
        detail::report_string_element_empty();
        return missing_character;
    }
    const node& first = child.current();
    for (const named_escape& escape : named_escapes) {
        if (first.is_named(escape.name)) return escape.value;
    }
    return first.character();
}

}  // namespace qen
