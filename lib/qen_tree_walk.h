// The one walk over a parsed tree's records: depth first through a
// tree_cursor, so it needs no stack of its own for any depth. The tree
// print, the text collection and the JSON export are visitors of it.
#pragma once

#include "qen/tree.h"

namespace qen::detail {

enum class walk_step { descend, pass, stop };

// Visits `top` and its subtree in preorder. enter(node) answers whether to
// go into the node's children (descend, only for a node that has some),
// to pass them by, or to stop the walk; leave(node, entered) follows once
// the node is done, with whether its children were entered.
template <typename Enter, typename Leave>
void walk_tree(node_ref top, Enter&& enter, Leave&& leave) {
    tree_cursor cursor(top);
    while (true) {
        const walk_step step = enter(cursor.node());
        if (step == walk_step::stop) return;
        if (step == walk_step::descend && cursor.to_first_child()) continue;
        bool entered = false;
        while (true) {
            leave(cursor.node(), entered);
            if (cursor.node() == top) return;
            if (cursor.to_next_sibling()) break;
            cursor.to_parent();
            entered = true;
        }
    }
}

}  // namespace qen::detail
