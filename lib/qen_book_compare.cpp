// The matcher: recursive descent over a book's definitions, ordered choice,
// greedy repetition and no backtracking into an element once it matched. It
// hangs one node per matched element under the state's target; the nodes of a
// sub definition join the tree only when the whole sub definition matched.
// Within a parse, a context resolves each identifier element once, lets a sub
// definition whose first literal cannot match go untried, and counts attempts
// against the parse's work budget.
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qen/book.h"
#include "qen_character_table.h"
#include "qen_parse_context.h"
#include "qen_report.h"

namespace qen {

namespace {

// skip_spaces, inlined into the matcher's hot paths: both step over the bytes
// that the same table marks as white space.
void skip_white_space(const char*& cursor) {
    while (detail::is_space_byte(static_cast<unsigned char>(*cursor))) ++cursor;
}

// is_class, inlined: for a byte it answers from the same table after the same
// test of the class number.
bool in_class(unsigned char byte, int class_number) {
    return class_number >= 1 && class_number <= detail::last_class && detail::byte_in_class(byte, class_number);
}

// A matched byte as a node holds it: a signed char widened to 32 bits.
std::int32_t byte_value(char byte) {
    return static_cast<signed char>(byte);
}

// Bytes 0x80-0xFF of the text and of a character literal compare equal as
// unsigned 8-bit values, whichever way each was widened.
bool same_byte(char text_byte, std::int32_t literal) {
    return static_cast<unsigned char>(text_byte) == static_cast<unsigned char>(literal);
}

void add_leaf(match_state& state, const char* name, std::int32_t character) {
    if (state.target != nullptr) state.target->add_child(new node(name, character));
}

// character literal: the one byte it holds. Leaves the cursor on failure.
bool match_character(match_state& state, const element& item) {
    if (state.at_end() || !same_byte(*state.cursor, item.character())) return false;
    add_leaf(state, "<CHARACTER>", byte_value(*state.cursor));
    ++state.cursor;
    return true;
}

// string literal: its bytes at the cursor; the leaf holds a space, not the
// text. An empty string matches everywhere. Leaves the cursor on failure.
bool match_string(match_state& state, const element& item) {
    if (std::strncmp(state.cursor, item.text(), item.length()) != 0) return false;
    state.cursor += item.length();
    add_leaf(state, "<STRING>", ' ');
    return true;
}

bool attempt_subdefinition(const book& grammar, match_state& state, const definition& sub, const byte_set* starts);
bool within_budget(const match_state& state, std::size_t units = 1);

// A report that prints the rest of the text costs work in proportion to it:
// printing this many bytes takes about as long as one sub-definition attempt
// (release build, measured: about 1.5 ns a byte, 70-100 ns an attempt).
// Charging reports by it keeps a parse's whole work within a fixed multiple
// of its budget, even for a grammar that tries a missing name at every attempt.
constexpr std::size_t report_bytes_per_attempt = 64;

// An element that cannot match at all: its report line, then a plain failure.
// The report counts as one attempt against the budget; beyond it, the element
// fails without one.
bool fail_with_report(const match_state& state, const detail::report_site& site) {
    if (within_budget(state)) detail::report(site);
    return false;
}

// Counts one attempt, and one more for each run of report_bytes_per_attempt
// bytes of the rest of the text it prints; beyond the budget, no report.
void report_not_found(const match_state& state, const char* name) {
    if (!within_budget(state, 1 + std::strlen(state.cursor) / report_bytes_per_attempt)) return;
    detail::report(detail::definition_not_found);
    std::printf("definition [%s] is not found.\n", name);
    std::printf("%s.\n", state.cursor);
}

// What an identifier names, matched: the class, the named character or the
// sub definition; a name that names none of them is reported. Leaves the
// cursor on failure.
bool match_target(const book& grammar, match_state& state, const element& item, const identifier_target& target) {
    switch (target.what) {
        case identifier_target::kind::character_class:
            return match_class(state, target.value, item.text());
        case identifier_target::kind::named_character:
            return match_code(state, target.value, item.text());
        case identifier_target::kind::subdefinition:
            return attempt_subdefinition(grammar, state, *target.sub, target.has_starts ? &target.starts : nullptr);
        case identifier_target::kind::nothing:
            break;
    }
    report_not_found(state, item.text());
    return false;
}

// identifier: a character class, else a named character, else a sub
// definition of the book; a name that is none of them is reported each time
// it is tried. A parse looks the answer up in its context; a bare call
// resolves the name each time. Leaves the cursor on failure.
bool match_identifier(const book& grammar, match_state& state, const element& item) {
    if (state.context != nullptr) return match_target(grammar, state, item, state.context->target_of(grammar, item));
    return match_target(grammar, state, item, resolve_identifier(grammar, item.text()));
}

// repetition after a first match: the element again until it fails, or until
// a match leaves the cursor where it was, which would otherwise repeat
// forever; that empty match is undone like a failed one.
void match_repeats(const book& grammar, match_state& state, const element& item, bool solid) {
    while (true) {
        const char* before = state.cursor;
        node* last_kept = state.target != nullptr ? state.target->last_child() : nullptr;
        if (!grammar.match_element(state, item, solid)) return;
        if (state.cursor != before) continue;
        if (state.target != nullptr) state.target->destroy_children_after(last_kept);
        return;
    }
}

// An active frame of the same definition at the current position means the
// definition reached itself without consuming text and would do so forever.
// Frames hold non-decreasing positions from the outside in, so the search
// stops at the first frame that began further back.
bool is_left_recursion(const match_state& state, const definition& sub) {
    for (const active_definition* frame = state.active; frame != nullptr && frame->position == state.cursor;
         frame = frame->outer) {
        if (frame->entered == &sub) return true;
    }
    return false;
}

// Counts the attempt (worth `units` attempts) against the parse's work
// budget. Beyond the budget every attempt fails at once; the first one
// refused prints the report. The units are taken one at a time, so that the
// refusal is seen, and reported, at the attempt that crosses the limit.
bool within_budget(const match_state& state, std::size_t units) {
    if (state.context == nullptr) return true;
    for (; units > 0; --units) {
        if (state.context->take_attempt()) continue;
        if (state.context->first_refusal()) {
            detail::report(detail::work_budget_spent);
            std::printf("sub definition attempts exceed the limit of %llu for this text; the parse gives up.\n",
                        static_cast<unsigned long long>(state.context->budget()));
        }
        return false;
    }
    return true;
}

// Refuses to enter a sub definition that would recurse without end or nest
// deeper than the stack allows, with a report; fails the attempt like any
// other mismatch.
bool may_enter(const match_state& state, const definition& sub, int depth) {
    if (is_left_recursion(state, sub)) {
        detail::report(detail::left_recursion);
        std::printf("definition [%s] is entered again before it consumed any text.\n", sub.name().c_str());
        return false;
    }
    if (depth > max_nesting_depth) {
        detail::report(detail::nesting_too_deep);
        std::printf("definition [%s] nests deeper than %d levels.\n", sub.name().c_str(), max_nesting_depth);
        return false;
    }
    return true;
}

// Fast path: whether the sub definition fails at its first step, told from
// the byte there by the set of literal_starts. Equivalent to trying the step,
// because that step reads only this byte (after the white space it skips)
// and makes no node, report or attempt before it fails: a sequence fails
// when its required first literal does, a choice of literals when all of
// them do. At the end of the text a sequence succeeds without trying any
// element, so there the test is left to the matcher.
bool cannot_start(const match_state& state, const definition& sub, const byte_set& starts) {
    if (state.at_end()) return false;
    const char* next = state.cursor;
    if (!sub.is_solid()) skip_white_space(next);
    return !starts.has(static_cast<unsigned char>(*next));
}

// sub definition: matched on a private cursor into a new node, which joins
// the target only when the whole sub definition matched. Not tried on the
// zero byte. Leaves the cursor unmoved and nothing built on failure. With
// the set of literal_starts, a first step that must fail is not tried.
bool attempt_subdefinition(const book& grammar, match_state& state, const definition& sub, const byte_set* starts) {
    if (*state.cursor == 0) return false;
    if (!within_budget(state)) return false;
    const int depth = state.active == nullptr ? 1 : state.active->depth + 1;
    if (!may_enter(state, sub, depth)) return false;
    if (starts != nullptr && cannot_start(state, sub, *starts)) return false;

    const active_definition frame{&sub, state.cursor, state.active, depth};
    const char* private_cursor = state.cursor;
    auto matched = std::make_unique<node>(sub.name().c_str(), 0);
    match_state inner{private_cursor, state.end, matched.get(), &frame, state.context};
    if (!grammar.match_definition(inner, sub)) return false;

    state.cursor = private_cursor;
    if (state.target != nullptr) state.target->add_child(matched.release());
    return true;
}

// The bytes a literal element can begin a match with; false for any other element.
bool add_literal_start(const element& item, byte_set& starts) {
    switch (item.kind()) {
        case element_kind::character:  // a zero byte is the end of the text and never matches
            if (item.character() != 0) starts.add(static_cast<unsigned char>(item.character()));
            return true;
        case element_kind::string:  // the empty string matches everywhere
            if (item.length() == 0) return false;
            starts.add(static_cast<unsigned char>(item.text()[0]));
            return true;
        case element_kind::identifier:
            if (int class_number = class_of_name(item.text()); class_number != 0) {
                for (int byte = 1; byte < 256; ++byte)
                    if (is_class(byte, class_number)) starts.add(static_cast<unsigned char>(byte));
                return true;
            }
            if (std::int32_t code = code_of_name(item.text()); code != 0) {
                starts.add(static_cast<unsigned char>(code));
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// What a parse keeps for all its matcher calls
// ---------------------------------------------------------------------------

bool literal_starts(const definition& rule, byte_set& starts) {
    starts = {};
    if (!rule.is_alternatives()) {
        if (rule.elements().empty() || rule.elements().front().is_omittable()) return false;
        return add_literal_start(rule.elements().front(), starts);
    }
    for (const element& item : rule.elements())
        if (!add_literal_start(item, starts)) return false;
    return true;
}

identifier_target resolve_identifier(const book& grammar, const char* name) {
    if (int class_number = class_of_name(name); class_number != 0)
        return {identifier_target::kind::character_class, false, class_number, nullptr, {}};
    if (std::int32_t code = code_of_name(name); code != 0)
        return {identifier_target::kind::named_character, false, code, nullptr, {}};
    if (const definition* sub = grammar.find(name)) return {identifier_target::kind::subdefinition, false, 0, sub, {}};
    return {};
}

// Fibonacci hashing of the element's address: the multiplication spreads the
// address bits, and the top bits pick the slot.
std::size_t parse_context::slot_of(const element* item) const {
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(item);
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits_));
}

const identifier_target& parse_context::target_of(const book& grammar, const element& item) {
    if (!slots_.empty()) {
        for (std::size_t slot = slot_of(&item);; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot].item == &item) return slots_[slot].target;
            if (slots_[slot].item == nullptr) break;
        }
    }
    if (2 * (filled_ + 1) > slots_.size()) grow();
    std::size_t slot = slot_of(&item);
    while (slots_[slot].item != nullptr) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = {&item, resolve_identifier(grammar, item.text())};
    identifier_target& target = slots_[slot].target;
    if (target.what == identifier_target::kind::subdefinition)
        target.has_starts = literal_starts(*target.sub, target.starts);
    ++filled_;
    return slots_[slot].target;
}

// Doubles the table and places every entry again. The first table holds the
// identifiers of a grammar of a few dozen elements without growing.
void parse_context::grow() {
    constexpr std::size_t first_slot_count = 64;
    std::vector<cached_target> old(slots_.empty() ? first_slot_count : 2 * slots_.size(), cached_target{nullptr, {}});
    old.swap(slots_);
    slot_bits_ = std::countr_zero(slots_.size());
    for (const cached_target& entry : old) {
        if (entry.item == nullptr) continue;
        std::size_t slot = slot_of(entry.item);
        while (slots_[slot].item != nullptr) slot = (slot + 1) & (slots_.size() - 1);
        slots_[slot] = entry;
    }
}

// ---------------------------------------------------------------------------
// The matcher's operations
// ---------------------------------------------------------------------------

// definition: an ordered choice when its separator is '|', else a sequence.
// Leaves what the choice or the sequence leaves on failure.
bool book::match_definition(match_state& state, const definition& rule) const {
    return rule.is_alternatives() ? match_alternatives(state, rule) : match_sequence(state, rule);
}

// choice: the first element that matches, repeated when marked '*'. Fails at
// the end of the text; '?' has no effect here. Leaves cursor and target
// unchanged on failure.
bool book::match_alternatives(match_state& state, const definition& rule) const {
    for (const element& item : rule.elements()) {
        if (state.at_end()) return false;
        if (!match_element(state, item, rule.is_solid())) continue;
        if (item.is_repeat()) match_repeats(*this, state, item, rule.is_solid());
        return true;
    }
    return false;
}

// sequence: each element in order, '?' may be absent, '*' repeats after a
// first match; the end of the text ends it with success. On failure the
// cursor stays after the elements that matched and their nodes stay in the
// target: the caller restores or reports.
bool book::match_sequence(match_state& state, const definition& rule) const {
    for (const element& item : rule.elements()) {
        if (state.at_end()) return true;
        if (!match_element(state, item, rule.is_solid())) {
            if (item.is_omittable()) continue;
            return false;
        }
        if (item.is_repeat()) match_repeats(*this, state, item, rule.is_solid());
    }
    return true;
}

// element: white space around it unless solid, then the element itself.
// Gives the skipped white space back on failure.
bool book::match_element(match_state& state, const element& item, bool solid) const {
    const char* start = state.cursor;
    if (!solid) skip_white_space(state.cursor);
    if (!compare1(state, item)) {
        state.cursor = start;
        return false;
    }
    if (!solid) skip_white_space(state.cursor);
    return true;
}

// one element at the cursor, by kind. Leaves the cursor on failure; an
// element that holds nothing or an unknown kind is reported.
bool book::compare1(match_state& state, const element& item) const {
    switch (item.kind()) {
        case element_kind::character:
            return match_character(state, item);
        case element_kind::string:
            return match_string(state, item);
        case element_kind::identifier:
            return match_identifier(*this, state, item);
        case element_kind::null:
            return fail_with_report(state, detail::null_element);
    }
    return fail_with_report(state, detail::unknown_element_kind);
}

// character class: one byte that belongs to it, taken as 0-255. Leaves the
// cursor on failure.
bool match_class(match_state& state, int class_number, const char* name) {
    if (state.at_end() || !in_class(static_cast<unsigned char>(*state.cursor), class_number)) return false;
    add_leaf(state, name, byte_value(*state.cursor));
    ++state.cursor;
    return true;
}

// named character: the one byte of that code. Leaves the cursor on failure.
bool match_code(match_state& state, std::int32_t code, const char* name) {
    if (state.at_end() || static_cast<unsigned char>(*state.cursor) != code) return false;
    add_leaf(state, name, code);
    ++state.cursor;
    return true;
}

// sub definition: matched on a private cursor into a new node, which joins
// the target only when the whole sub definition matched. Not tried on the
// zero byte. Leaves the cursor unmoved and nothing built on failure.
bool book::match_subdefinition(match_state& state, const definition& sub) const {
    return attempt_subdefinition(*this, state, sub, nullptr);
}

}  // namespace qen
