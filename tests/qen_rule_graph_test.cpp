// The graph algorithms of the grammar checks: strongly connected parts and
// shortest cycles, on small graphs and on a chain longer than any stack.
#include "qen_rule_graph.h"

#include <gtest/gtest.h>

#include <vector>

namespace qen::detail {
namespace {

using rules = std::vector<std::size_t>;

TEST(strong_components, groups_the_rules_of_each_cycle_and_leaves_the_others_alone) {
    // 0 -> 1 -> 2 -> 1, 2 -> 3, 3 -> 3, 4 alone
    const rule_graph graph = {{1}, {2}, {1, 3}, {3}, {}};
    const rules component = strong_components(graph);
    EXPECT_EQ(component[1], component[2]);
    EXPECT_NE(component[0], component[1]);
    EXPECT_NE(component[3], component[1]);
    EXPECT_NE(component[4], component[0]);
    EXPECT_NE(component[4], component[3]);
}

TEST(shortest_cycle, finds_the_shortest_cycle_through_the_start_and_the_edge_it_leaves_by) {
    // 0 -> 1 -> 2 -> 3 -> 0 and 0 -> 4 -> 0
    const rule_graph graph = {{1, 4}, {2}, {3}, {0}, {0}};
    const rule_cycle cycle = shortest_cycle(graph, 0);
    EXPECT_EQ(cycle.rules, (rules{0, 4, 0}));
    EXPECT_EQ(cycle.first_edge, 1u);
    EXPECT_EQ(shortest_cycle(graph, 2).rules, (rules{2, 3, 0, 1, 2}));
    EXPECT_EQ(shortest_cycle({{0}}, 0).rules, (rules{0, 0}));
    EXPECT_TRUE(shortest_cycle({{1}, {}}, 0).rules.empty());
    // A rule that only leads into a cycle is on none.
    EXPECT_TRUE(shortest_cycle({{1}, {1}}, 0).rules.empty());
}

TEST(strong_components, follows_a_chain_of_a_million_rules_without_recursion) {
    constexpr std::size_t length = 1000000;
    rule_graph graph(length);
    for (std::size_t rule = 0; rule + 1 < length; ++rule) graph[rule].push_back(rule + 1);
    graph.back().push_back(0);
    const rules component = strong_components(graph);
    EXPECT_EQ(component.front(), component.back());
    EXPECT_EQ(shortest_cycle(graph, 0).rules.size(), length + 1);
}

}  // namespace
}  // namespace qen::detail
