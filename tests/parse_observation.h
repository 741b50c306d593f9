// What one parse gives back, as text, so that the matching machine and the
// reference operations can be compared byte for byte: the tree printed
// before and after a walk that unpacks it, the walk (every node's depth,
// name, byte and span), the reports with their places, the error and the
// work. Shared by the unit tests and the fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "qen/book.h"
#include "qen_reference_parse.h"

namespace qen::observation {

using parse_function = parse_result (*)(const book&, const std::string&, const parse_options&);

inline parse_result machine_parse(const book& grammar, const std::string& text, const parse_options& options) {
    return grammar.parse(text, options);
}

// One line per node in preorder: depth, name, byte and span. The walk goes
// through the node API, so a packed tree is unpacked on the way.
inline std::string walk_of(const node& root) {
    std::string lines;
    const node* current = &root;
    int depth = 0;
    while (current != nullptr) {
        lines += std::to_string(depth) + " " + current->name() + " " + std::to_string(current->character()) + " [" +
                 std::to_string(current->span_begin()) + "," + std::to_string(current->span_end()) + ")\n";
        if (const node* child = current->first_child()) {
            current = child;
            ++depth;
            continue;
        }
        while (current != &root && current->next_sibling() == nullptr) {
            current = current->parent();
            --depth;
        }
        current = current == &root ? nullptr : current->next_sibling();
    }
    return lines;
}

inline std::string report_text(const report& item) {
    return printed_form(item) + "@" + std::to_string(item.where.offset) + ":" + std::to_string(item.where.line) + ":" +
           std::to_string(item.where.column) + "\n";
}

inline std::string error_text(const parse_error& error) {
    std::string text = std::to_string(static_cast<int>(error.failure)) + " @" + std::to_string(error.where.offset) +
                       ":" + std::to_string(error.where.line) + ":" + std::to_string(error.where.column) + " found " +
                       std::to_string(error.found) + " expected";
    for (const std::string& item : error.expected) text += " <" + item + ">";
    return text + "\n" + error.message;
}

// The tree print, as the console programs write it.
inline std::string printed(const node& tree) {
    std::string text;
    printer out(0, nullptr, &text);
    tree.print_tree(out);
    return text;
}

// Everything a parse gives back, as text: the tree printed before and after
// the walk that unpacks it, the walk itself, the reports, the error and the
// work.
struct observed {
    std::string tree;
    std::string reports;
    std::string error;
    std::uint64_t work = 0;

    bool operator==(const observed& other) const {
        return tree == other.tree && reports == other.reports && error == other.error && work == other.work;
    }
};

inline observed observe(parse_function parse, const book& grammar, const std::string& text, parse_options options) {
    report_list sink;
    options.sink = &sink;
    const parse_result result = parse(grammar, text, options);
    observed seen;
    if (result.tree != nullptr) {
        const std::string first_print = printed(*result.tree);
        seen.tree = first_print + walk_of(*result.tree);
        if (printed(*result.tree) != first_print) seen.tree += "(the print changed once unpacked)";
    } else {
        seen.tree = "(no tree)";
    }
    for (const report& item : sink.reports) seen.reports += report_text(item);
    seen.error = error_text(result.error);
    seen.work = result.work;
    return seen;
}

}  // namespace qen::observation
