// Graphs over the definitions of a grammar, numbered from 0: the strongly
// connected parts, and the shortest cycle through a definition.
#pragma once

#include <cstddef>
#include <vector>

namespace qen::detail {

// graph[rule] lists the rules that `rule` leads to.
using rule_graph = std::vector<std::vector<std::size_t>>;

// The strongly connected part of each rule, named by one of its members.
std::vector<std::size_t> strong_components(const rule_graph& graph);

struct rule_cycle {
    std::vector<std::size_t> rules;  // from the start back to it; empty when no cycle passes the start
    std::size_t first_edge = 0;      // the position in graph[start] of the edge the cycle leaves by
};

// A shortest cycle through `start`.
rule_cycle shortest_cycle(const rule_graph& graph, std::size_t start);

}  // namespace qen::detail
