// The state one parse of the reference operations shares among its matcher
// calls: the identifier table, the budgets and the furthest failure.
#include "qen_parse_context.h"

#include <algorithm>
#include <bit>

#include "qen_grammar_analysis.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

parse_context::parse_context(const char* text, std::size_t text_length, const parse_options& options)
    : text_(text),
      work_budget_(work_budget_for(options, text_length)),
      node_budget_(node_budget_for(options, text_length)),
      strict_(options.strict),
      max_depth_(options.max_depth) {
    fill_space_table(options, space_);
}

void parse_context::give_up(parse_failure why, const char* at) {
    if (has_given_up()) return;
    failure_ = why;
    failure_place_ = at;
}

// The first step beyond the budget is reported; the parse gives up there.
bool parse_context::refuse_work() {
    if (!has_given_up()) {
        report_work_refused(work_budget_, furthest_);
        give_up(parse_failure::work_budget, furthest_ != nullptr ? furthest_ : text_);
    }
    return false;
}

bool parse_context::refuse_node() {
    if (!has_given_up()) {
        report_node_refused(node_budget_, furthest_);
        give_up(parse_failure::node_budget, furthest_ != nullptr ? furthest_ : text_);
    }
    return false;
}

void parse_context::add_expectation(expectation what) {
    if (expected_.size() >= max_expectations) return;
    if (std::find(expected_.begin(), expected_.end(), what) == expected_.end()) expected_.push_back(what);
}

// A definition that failed without any of its elements getting past the
// place where its first one was tried stands for all it tried there; one
// that got further leaves the failures it met there as they are.
void parse_context::note_definition_failure(const expectation_mark& entry, const char* at, const definition& rule) {
    if (furthest_ > at) return;
    if (furthest_ == at) expected_.resize(entry.furthest == at ? std::min(entry.count, expected_.size()) : 0);
    note_failure(at, {nullptr, &rule});
}

// Fibonacci hashing of the element's address: the multiplication spreads the
// address bits, and the top bits pick the slot. One probe loop serves the
// look-up and the insertion: it stops at the element's slot or a free one.
parse_context::cached_target& parse_context::slot_for(const element* item) {
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(item);
    std::size_t slot = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits_));
    while (slots_[slot].item != nullptr && slots_[slot].item != item) slot = (slot + 1) & (slots_.size() - 1);
    return slots_[slot];
}

const identifier_target& parse_context::target_of(const book& grammar, const element& item) {
    if (!slots_.empty()) {
        cached_target& found = slot_for(&item);
        if (found.item == &item) return found.target;
    }
    if (2 * (filled_ + 1) > slots_.size()) grow();
    cached_target& slot = slot_for(&item);
    slot = {&item, resolve_identifier(grammar, item.text())};
    if (slot.target.what == identifier_target::kind::subdefinition)
        slot.target.has_starts = literal_starts(*slot.target.sub, slot.target.starts);
    ++filled_;
    return slot.target;
}

// Doubles the table and places every entry again. The first table holds the
// identifiers of a grammar of a few dozen elements without growing.
void parse_context::grow() {
    constexpr std::size_t first_slot_count = 64;
    std::vector<cached_target> old(slots_.empty() ? first_slot_count : 2 * slots_.size(), cached_target{nullptr, {}});
    old.swap(slots_);
    slot_bits_ = std::countr_zero(slots_.size());
    for (const cached_target& entry : old)
        if (entry.item != nullptr) slot_for(entry.item) = entry;
}

}  // namespace qen
