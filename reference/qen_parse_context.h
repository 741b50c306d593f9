// What one parse shares among all its matcher calls: its options, the
// targets of the identifier elements (resolved the first time each element
// is tried, then looked up by the element's address), the work and node
// budgets, and the furthest failure with what was expected there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qen/book.h"
#include "qen_matcher.h"
#include "qen_node_memory.h"
#include "qen_parse_limits.h"

namespace qen {

// What an identifier names, in the order in which the matcher asks: a
// character class, else a named character, else a sub definition, else nothing.
struct identifier_target {
    enum class kind : std::uint8_t { character_class, named_character, subdefinition, nothing };
    kind what = kind::nothing;
    bool has_starts = false;          // starts holds what a sub definition's literals allow
    std::int32_t value = 0;           // the class number or the character code
    const definition* sub = nullptr;  // the first sub definition of that name
    byte_set starts;                  // see literal_starts
};

// Resolves by name against the book as it is now: class_of_name, code_of_name, find.
identifier_target resolve_identifier(const book& grammar, const char* name);

class parse_context {
public:
    parse_context(const char* text, std::size_t text_length, const parse_options& options);

    // The element's target, resolved by name on its first call. A parse does
    // not change its book, so for the whole parse the answer is the one that
    // resolve_identifier would give at every attempt.
    const identifier_target& target_of(const book& grammar, const element& item);

    // Counts `units` steps of work; false once the budget is spent, which
    // reports and ends the parse.
    bool take_work(std::uint64_t units) {
        work_ += units;
        return work_ <= work_budget_ || refuse_work();
    }
    // Whether one more node fits the node budget; false reports and ends the parse.
    bool may_make_node() { return recycling_.live_nodes() < node_budget_ || refuse_node(); }
    bool has_given_up() const { return failure_ != parse_failure::none; }
    parse_failure failure() const { return failure_; }
    const char* failure_place() const { return failure_place_; }
    void give_up(parse_failure why, const char* at);
    std::uint64_t work_budget() const { return work_budget_; }
    std::uint64_t work() const { return work_; }
    std::int64_t live_nodes() const { return recycling_.live_nodes(); }

    // The furthest failure: an element that failed at `at`, or a definition
    // that failed without reading past `at`, which then stands for whatever
    // it had tried there.
    void note_failure(const char* at, expectation what) {
        if (at < furthest_) return;
        if (at > furthest_) {
            furthest_ = at;
            expected_.clear();
        }
        add_expectation(what);
    }
    expectation_mark mark() const { return {furthest_, expected_.size()}; }
    void note_definition_failure(const expectation_mark& entry, const char* at, const definition& rule);
    const char* furthest() const { return furthest_; }
    const std::vector<expectation>& expected() const { return expected_; }

    const bool* space_table() const { return space_; }
    bool strict() const { return strict_; }
    int max_depth() const { return max_depth_; }

private:
    struct cached_target {
        const element* item;  // null in a free slot
        identifier_target target;
    };

    cached_target& slot_for(const element* item);
    void grow();
    bool refuse_work();
    bool refuse_node();
    void add_expectation(expectation what);

    const char* text_;
    std::uint64_t work_budget_;
    std::uint64_t work_ = 0;
    std::int64_t node_budget_;
    detail::node_recycling_scope recycling_;
    parse_failure failure_ = parse_failure::none;
    const char* failure_place_ = nullptr;

    const char* furthest_ = nullptr;
    std::vector<expectation> expected_;

    bool space_[256];
    bool strict_;
    int max_depth_;

    std::vector<cached_target> slots_;  // open addressing, a power of two in size, at most half full
    std::size_t filled_ = 0;
    int slot_bits_ = 0;
};

}  // namespace qen
