// The tree print over node_refs. A node prints on one line when it is
// childless or its only child is (its name and the byte of the one or the
// other); any other node prints its name and "{", its children one level
// deeper each followed by a line end, and "}".
#include "qen_tree_print.h"

#include "qen_tree_walk.h"

namespace qen::detail {

void print_records(node_ref top, std::string_view top_name, tree_writer& out) {
    auto enter = [&](const node_ref& current) {
        if (out.stopped()) return walk_step::stop;
        const std::string_view name = current == top ? top_name : current.name();
        if (!current.has_children()) {
            out.name_and_character(name.data(), name.size(), current.byte());
            return walk_step::pass;
        }
        const node_ref only = current.first_child();
        if (!only.has_next_sibling() && !only.has_children()) {
            out.name_and_character(name.data(), name.size(), only.byte());
            return walk_step::pass;
        }
        out.opening(name.data(), name.size());
        out.indent();
        return walk_step::descend;
    };
    auto leave = [&](const node_ref& current, bool entered) {
        if (entered) {
            out.dedent();
            out.closing();
        }
        if (current != top) out.line_end();
    };
    walk_tree(top, enter, leave);
}

void collect_records_text(node_ref top, std::string& out) {
    walk_tree(
        top,
        [&](const node_ref& current) {
            if (current.has_children()) return walk_step::descend;
            out.push_back(current.byte());
            return walk_step::pass;
        },
        [](const node_ref&, bool) {});
}

}  // namespace qen::detail

namespace qen {

void tree::print(printer& out) const {
    if (empty()) return;
    detail::tree_writer writer(out);
    const node_ref top = root();
    detail::print_records(top, top.name(), writer);
    writer.flush();
}

void tree::print(std::FILE* stream) const {
    printer out(0, stream, nullptr);
    print(out);
}

void tree::collect_text(std::string& out) const {
    if (!empty()) detail::collect_records_text(root(), out);
}

}  // namespace qen
