// Graph algorithms for the grammar checks, written with explicit stacks and
// queues so that no grammar, however long its chains, can overflow ours:
// Tarjan's algorithm for the strongly connected parts, a breadth-first search
// for the shortest cycle.
#include "qen_rule_graph.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace qen::detail {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

class tarjan_walk {
public:
    explicit tarjan_walk(const rule_graph& graph)
        : graph_(graph), index_(graph.size(), none), low_(graph.size()), component_(graph.size(), none) {}

    std::vector<std::size_t> components() {
        for (std::size_t root = 0; root < graph_.size(); ++root) {
            if (index_[root] == none) walk_from(root);
        }
        return component_;
    }

private:
    void enter(std::size_t rule) {
        index_[rule] = low_[rule] = counter_++;
        open_.push_back(rule);
        calls_.push_back({rule, 0});
    }

    // Depth first from the root; `calls_` stands for the call stack of the
    // recursive form, each frame a rule and its next edge.
    void walk_from(std::size_t root) {
        enter(root);
        while (!calls_.empty()) {
            const std::size_t rule = calls_.back().first;
            const std::size_t next = calls_.back().second++;
            if (next < graph_[rule].size()) {
                const std::size_t to = graph_[rule][next];
                if (index_[to] == none) {
                    enter(to);
                } else if (component_[to] == none) {  // still open: on the current path's part
                    low_[rule] = std::min(low_[rule], index_[to]);
                }
                continue;
            }
            calls_.pop_back();
            if (!calls_.empty()) low_[calls_.back().first] = std::min(low_[calls_.back().first], low_[rule]);
            if (low_[rule] == index_[rule]) close_component(rule);
        }
    }

    // The rules opened since `head` form its part.
    void close_component(std::size_t head) {
        for (std::size_t member = none; member != head; open_.pop_back()) {
            member = open_.back();
            component_[member] = head;
        }
    }

    const rule_graph& graph_;
    std::vector<std::size_t> index_;
    std::vector<std::size_t> low_;
    std::vector<std::size_t> component_;
    std::vector<std::size_t> open_;
    std::vector<std::pair<std::size_t, std::size_t>> calls_;
    std::size_t counter_ = 0;
};

}  // namespace

std::vector<std::size_t> strong_components(const rule_graph& graph) {
    return tarjan_walk(graph).components();
}

rule_cycle shortest_cycle(const rule_graph& graph, std::size_t start) {
    // came_from[rule]: the rule before it on a shortest path from the start,
    // and the edge of that rule taken.
    std::vector<std::pair<std::size_t, std::size_t>> came_from(graph.size(), {none, 0});
    std::deque<std::size_t> waiting{start};
    for (; !waiting.empty(); waiting.pop_front()) {
        const std::size_t rule = waiting.front();
        for (std::size_t edge = 0; edge < graph[rule].size(); ++edge) {
            const std::size_t to = graph[rule][edge];
            if (to == start) {
                rule_cycle cycle{{start}, edge};
                for (std::size_t at = rule; at != start; at = came_from[at].first) {
                    cycle.rules.push_back(at);
                    cycle.first_edge = came_from[at].second;
                }
                std::reverse(cycle.rules.begin() + 1, cycle.rules.end());
                cycle.rules.push_back(start);
                return cycle;
            }
            if (came_from[to].first != none) continue;
            came_from[to] = {rule, edge};
            waiting.push_back(to);
        }
    }
    return {};
}

}  // namespace qen::detail
