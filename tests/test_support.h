// Helpers shared by the unit tests: capturing what the library prints, and
// reading files of the source tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qen/book.h"
#include "qen/definition.h"
#include "qen/text.h"

namespace qen::testing {

// Runs the action and gives everything it wrote to standard output.
template <typename Action>
std::string capture_stdout(Action&& action) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// What a printing operation writes through a level-0 printer that collects
// into a string.
template <typename Write>
std::string written(Write&& write) {
    std::string out;
    printer target(0, nullptr, &out);
    write(target);
    return out;
}

inline std::string print_of(const element& item) {
    return written([&](printer& out) { item.print(out); });
}
inline std::string dump_of(const definition& rule) {
    return written([&](printer& out) { rule.dump(out); });
}
inline std::string dump_of(const book& grammar) {
    return written([&](printer& out) { grammar.dump(out); });
}
// Reaches every node of the tree, which makes the nodes of a parsed tree
// that is still packed; gives how many there are.
inline std::size_t reach_every_node(const node& tree) {
    std::vector<const node*> to_visit{&tree};
    std::size_t reached = 0;
    while (!to_visit.empty()) {
        const node* current = to_visit.back();
        to_visit.pop_back();
        ++reached;
        for (const node& child : current->children()) to_visit.push_back(&child);
    }
    return reached;
}
inline std::string tree_of(const node& tree) {
    return written([&](printer& out) { tree.print_tree(out); });
}

// A file of the source tree, by its path relative to the project folder.
inline std::string source_file(const char* relative_path) {
    return load_file((std::string(QEN_SOURCE_DIR) + "/" + relative_path).c_str());
}

}  // namespace qen::testing
