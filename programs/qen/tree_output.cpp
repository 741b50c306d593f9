// The tree print goes through stdio in the library's own buffered pieces;
// the JSON export hands over pieces of piece_size bytes.
#include "tree_output.h"

#include <cstdio>
#include <string>

#include "tree_json.h"

namespace qen_command {

namespace {

// Large enough that stdio passes each piece straight to the system.
constexpr std::size_t piece_size = std::size_t{1} << 16;

// Whether the print of the root fits on one line, which the print leaves
// without a line end: a childless root, or one whose only child is childless.
bool prints_on_one_line(const qen::node_ref& root) {
    if (!root.has_children()) return true;
    const qen::node_ref only = root.first_child();
    return !only.has_next_sibling() && !only.has_children();
}

bool write_print(const qen::tree& parsed, standard_output& out) {
    if (out.failed()) return false;
    qen::printer print(0, stdout, nullptr);
    parsed.print(print);
    if (!out.check_stream()) return false;
    return !prints_on_one_line(parsed.root()) || out.write("\n");
}

bool write_json(const qen::tree& parsed, standard_output& out) {
    std::string pending;
    pending.reserve(piece_size + 256);
    if (!write_tree_json(parsed.root(), pending, piece_size, [&](std::string_view piece) { return out.write(piece); }))
        return false;
    return out.write(pending);
}

}  // namespace

bool write_tree(const parse_settings& settings, const qen::tree& parsed, standard_output& out) {
    if (parsed.empty()) return !out.failed();
    switch (settings.tree) {
        case tree_format::text:
            return write_print(parsed, out);
        case tree_format::json:
            return write_json(parsed, out);
        case tree_format::none:
            break;
    }
    return !out.failed();
}

}  // namespace qen_command
