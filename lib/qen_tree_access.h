// How the library makes and opens qen::tree values: a tree holds one
// reference to its packed records.
#pragma once

#include "qen/tree.h"
#include "qen_machine_tree.h"

namespace qen::detail {

struct tree_access {
    // A tree that shares the records (takes a reference of its own).
    static tree share(packed_tree& records) {
        records.acquire();
        tree made;
        made.data_ = &records;
        return made;
    }
    static const packed_tree* records(const tree& of) { return of.data_; }
    static const packed_tree* records(const node_ref& of) { return of.tree_; }
    static std::uint64_t index(const node_ref& of) { return of.index_; }
    static node_ref at(const packed_tree* tree, std::uint64_t index, std::uint64_t limit) {
        return node_ref::at(tree, index, limit);
    }
};

}  // namespace qen::detail
