// The matcher: recursive descent over a book's definitions, ordered choice,
// greedy repetition and no backtracking into an element once it matched. It
// hangs one node per matched element under the state's target; the nodes of a
// sub definition join the tree only when the whole sub definition matched.
// Within a parse, a context resolves each identifier once, lets a sub
// definition whose first literal cannot match go untried, counts the work
// and the nodes against the parse's budgets and keeps the furthest failure.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qen/book.h"
#include "qen_character_table.h"
#include "qen_matcher.h"
#include "qen_node_builder.h"
#include "qen_parse_context.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

const bool default_space_table[256] = {
#define QEN_SPACE_ROW(base)                                                                                \
    detail::is_space_byte(base + 0), detail::is_space_byte(base + 1), detail::is_space_byte(base + 2),     \
        detail::is_space_byte(base + 3), detail::is_space_byte(base + 4), detail::is_space_byte(base + 5), \
        detail::is_space_byte(base + 6), detail::is_space_byte(base + 7)
    QEN_SPACE_ROW(0),   QEN_SPACE_ROW(8),   QEN_SPACE_ROW(16),  QEN_SPACE_ROW(24),  QEN_SPACE_ROW(32),
    QEN_SPACE_ROW(40),  QEN_SPACE_ROW(48),  QEN_SPACE_ROW(56),  QEN_SPACE_ROW(64),  QEN_SPACE_ROW(72),
    QEN_SPACE_ROW(80),  QEN_SPACE_ROW(88),  QEN_SPACE_ROW(96),  QEN_SPACE_ROW(104), QEN_SPACE_ROW(112),
    QEN_SPACE_ROW(120), QEN_SPACE_ROW(128), QEN_SPACE_ROW(136), QEN_SPACE_ROW(144), QEN_SPACE_ROW(152),
    QEN_SPACE_ROW(160), QEN_SPACE_ROW(168), QEN_SPACE_ROW(176), QEN_SPACE_ROW(184), QEN_SPACE_ROW(192),
    QEN_SPACE_ROW(200), QEN_SPACE_ROW(208), QEN_SPACE_ROW(216), QEN_SPACE_ROW(224), QEN_SPACE_ROW(232),
    QEN_SPACE_ROW(240), QEN_SPACE_ROW(248),
#undef QEN_SPACE_ROW
};

namespace {

constexpr std::size_t bytes_per_step = bytes_per_work_step;

// Moves over the bytes of the state's white-space set.
void skip_white_space(const match_state& state, const char*& cursor) {
    while (state.space[static_cast<unsigned char>(*cursor)]) ++cursor;
}

// Counts the steps, and one step per bytes_per_step bytes. Without a
// context there is no budget.
bool take_work(const match_state& state, std::size_t bytes = 0) {
    return state.context == nullptr || state.context->take_work(1 + bytes / bytes_per_step);
}

// is_class, inlined: for a byte it answers from the same table after the same
// test of the class number.
bool in_class(unsigned char byte, int class_number) {
    return class_number >= 1 && class_number <= detail::last_class && detail::byte_in_class(byte, class_number);
}

// Bytes 0x80-0xFF of the text and of a character literal compare equal as
// unsigned 8-bit values, whichever way each was widened.
bool same_byte(char text_byte, std::int32_t literal) {
    return static_cast<unsigned char>(text_byte) == static_cast<unsigned char>(literal);
}

// A failed literal, class or named character, for the furthest failure.
bool fail_at(const match_state& state, const element& item) {
    if (state.context != nullptr) state.context->note_failure(state.cursor, {&item, nullptr});
    return false;
}

// A leaf for what matched at the cursor; false when the node budget refuses it.
bool add_leaf(match_state& state, const char* name, char byte, std::size_t length) {
    if (state.target == nullptr) return true;
    if (state.context != nullptr && !state.context->may_make_node()) return false;
    state.target->add_child(node_builder::make_leaf(name, byte, state.offset(state.cursor), length));
    return true;
}

// character literal: the one byte it holds; a zero byte never matches.
// Leaves the cursor on failure.
bool match_character(match_state& state, const element& item) {
    if (*state.cursor == 0 || !same_byte(*state.cursor, item.character())) return fail_at(state, item);
    if (!add_leaf(state, "<CHARACTER>", *state.cursor, 1)) return false;
    ++state.cursor;
    return true;
}

// string literal: its bytes at the cursor; the leaf holds a space, not the
// text. An empty string matches everywhere. Leaves the cursor on failure.
bool match_string(match_state& state, const element& item) {
    if (!take_work(state, item.length())) return false;
    if (std::strncmp(state.cursor, item.text(), item.length()) != 0) return fail_at(state, item);
    if (!add_leaf(state, "<STRING>", ' ', item.length())) return false;
    state.cursor += item.length();
    return true;
}

// A report that prints the rest of the text costs a step per bytes_per_step
// bytes it prints, so that a grammar that tries a missing name at every
// attempt keeps its whole work within the budget.
void report_not_found(const match_state& state, const char* name) {
    if (take_work(state, std::strlen(state.cursor))) detail::report_name_not_found(name, state.cursor);
}

// An element that cannot match at all: its report line, then a plain failure.
bool fail_with_report(const match_state& state, void (*report)(const char* at)) {
    if (take_work(state)) report(state.cursor);
    return false;
}

// What an identifier names, matched: the class, the named character or the
// sub definition; a name that names none of them is reported. Leaves the
// cursor on failure.
bool match_target(const book& grammar, match_state& state, const element& item, const identifier_target& target) {
    switch (target.what) {
        case identifier_target::kind::character_class:
            return match_class(state, target.value, item.text()) || fail_at(state, item);
        case identifier_target::kind::named_character:
            return match_code(state, target.value, item.text()) || fail_at(state, item);
        case identifier_target::kind::subdefinition:
            return match_subdefinition(grammar, state, *target.sub, target.has_starts ? &target.starts : nullptr);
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
        const char* last_matched_end = state.last_matched_end;
        node* last_kept = state.target != nullptr ? state.target->last_child() : nullptr;
        if (!match_element(grammar, state, item, solid)) return;
        if (state.cursor != before) continue;
        if (state.target != nullptr) state.target->destroy_children_after(last_kept);
        state.last_matched_end = last_matched_end;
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

// Refuses to enter a sub definition that would recurse without end or nest
// deeper than the limit, with a report; fails the attempt like any other
// mismatch.
bool may_enter(const match_state& state, const definition& sub, int depth) {
    if (is_left_recursion(state, sub)) {
        detail::report_left_recursion(sub.name(), state.cursor);
        return false;
    }
    const int max_depth = state.context != nullptr ? state.context->max_depth() : max_nesting_depth;
    if (depth > max_depth) {
        detail::report_nesting_too_deep(sub.name(), max_depth, state.cursor);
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
bool cannot_start(const match_state& state, const char* first_step, const byte_set& starts) {
    if (state.at_end()) return false;
    return *first_step == 0 || !starts.has(static_cast<unsigned char>(*first_step));
}

}  // namespace

// ---------------------------------------------------------------------------
// The matcher's operations
// ---------------------------------------------------------------------------

// definition: an ordered choice when its separator is '|', else a sequence.
// Leaves what the choice or the sequence leaves on failure.
bool match_definition(const book& grammar, match_state& state, const definition& rule) {
    return rule.is_alternatives() ? match_alternatives(grammar, state, rule) : match_sequence(grammar, state, rule);
}

// choice: the first element that matches, repeated when marked '*'. Fails at
// the end of the text unless strict; '?' has no effect here. Leaves cursor
// and target unchanged on failure.
bool match_alternatives(const book& grammar, match_state& state, const definition& rule) {
    for (const element& item : rule.elements()) {
        if (!state.strict && state.at_end()) return false;
        if (!match_element(grammar, state, item, rule.is_solid())) continue;
        if (item.is_repeat()) match_repeats(grammar, state, item, rule.is_solid());
        return true;
    }
    return false;
}

// sequence: each element in order, '?' may be absent, '*' repeats after a
// first match; the end of the text ends it with success unless strict. On
// failure the cursor stays after the elements that matched and their nodes
// stay in the target: the caller restores or reports.
bool match_sequence(const book& grammar, match_state& state, const definition& rule) {
    for (const element& item : rule.elements()) {
        if (!state.strict && state.at_end()) return true;
        if (!match_element(grammar, state, item, rule.is_solid())) {
            if (item.is_omittable()) continue;
            return false;
        }
        if (item.is_repeat()) match_repeats(grammar, state, item, rule.is_solid());
    }
    return true;
}

// element: white space around it unless solid, then the element itself.
// Gives the skipped white space back on failure. Counts one step of work,
// and the white space it skips.
bool match_element(const book& grammar, match_state& state, const element& item, bool solid) {
    const char* start = state.cursor;
    if (!solid) skip_white_space(state, state.cursor);
    const char* element_start = state.cursor;
    state.sub_begin = nullptr;
    if (!take_work(state, static_cast<std::size_t>(element_start - start)) || !compare1(grammar, state, item)) {
        state.cursor = start;
        return false;
    }
    const bool was_sub = state.sub_begin != nullptr;
    if (state.first_matched == nullptr) state.first_matched = was_sub ? state.sub_begin : element_start;
    state.last_matched_end = was_sub ? state.sub_end : state.cursor;
    state.sub_begin = nullptr;
    if (!solid) skip_white_space(state, state.cursor);
    return true;
}

// one element at the cursor, by kind. Leaves the cursor on failure; an
// element that holds nothing or an unknown kind is reported.
bool compare1(const book& grammar, match_state& state, const element& item) {
    switch (item.kind()) {
        case element_kind::character:
            return match_character(state, item);
        case element_kind::string:
            return match_string(state, item);
        case element_kind::identifier:
            return match_identifier(grammar, state, item);
        case element_kind::null:
            return fail_with_report(state, detail::report_null_element);
        case element_kind::set:  // the constructs of version 2 run on the machine only
        case element_kind::any:
        case element_kind::group:
            break;
    }
    return fail_with_report(state, detail::report_unknown_element_kind);
}

// character class: one byte that belongs to it, taken as 0-255; a zero byte
// never matches. Leaves the cursor on failure.
bool match_class(match_state& state, int class_number, const char* name) {
    if (*state.cursor == 0 || !in_class(static_cast<unsigned char>(*state.cursor), class_number)) return false;
    if (!add_leaf(state, name, *state.cursor, 1)) return false;
    ++state.cursor;
    return true;
}

// named character: the one byte of that code. Leaves the cursor on failure.
bool match_code(match_state& state, std::int32_t code, const char* name) {
    if (*state.cursor == 0 || static_cast<unsigned char>(*state.cursor) != code) return false;
    if (!add_leaf(state, name, *state.cursor, 1)) return false;
    ++state.cursor;
    return true;
}

// sub definition: matched on a private cursor into a new node, which joins
// the target only when the whole sub definition matched. Not tried on the
// zero byte unless strict. Leaves the cursor unmoved and nothing built on
// failure. With the set of literal_starts, a first step that must fail is
// not tried.
bool match_subdefinition(const book& grammar, match_state& state, const definition& sub, const byte_set* starts) {
    if (*state.cursor == 0 && !state.strict) return false;
    if (!take_work(state)) return false;
    const int depth = state.active == nullptr ? 1 : state.active->depth + 1;
    if (!may_enter(state, sub, depth)) return false;

    const char* first_step = state.cursor;
    if (!sub.is_solid()) skip_white_space(state, first_step);
    parse_context* context = state.context;
    if (starts != nullptr && cannot_start(state, first_step, *starts)) {
        if (context != nullptr) context->note_failure(first_step, {nullptr, &sub});
        return false;
    }
    if (context != nullptr && state.target != nullptr && !context->may_make_node()) return false;

    const expectation_mark entry = context != nullptr ? context->mark() : expectation_mark{};
    const active_definition frame{&sub, state.cursor, state.active, depth};
    const char* private_cursor = state.cursor;
    std::unique_ptr<node> matched(node_builder::make_definition(sub.name().c_str(), state.offset(state.cursor)));
    match_state inner{private_cursor, state.end, matched.get(), &frame, context, state.text, state.space, state.strict};
    if (!match_definition(grammar, inner, sub) || (context != nullptr && context->has_given_up())) {
        if (context != nullptr) context->note_definition_failure(entry, first_step, sub);
        return false;
    }

    state.sub_begin = inner.first_matched != nullptr ? inner.first_matched : state.cursor;
    state.sub_end = inner.first_matched != nullptr ? inner.last_matched_end : state.cursor;
    node_builder::set_span(*matched, state.offset(state.sub_begin), state.offset(state.sub_end));
    state.cursor = private_cursor;
    if (state.target != nullptr) state.target->add_child(matched.release());
    return true;
}

// ---------------------------------------------------------------------------
// What a parse keeps for all its matcher calls
// ---------------------------------------------------------------------------

identifier_target resolve_identifier(const book& grammar, const char* name) {
    if (int class_number = class_of_name(name); class_number != 0)
        return {identifier_target::kind::character_class, false, class_number, nullptr, {}};
    if (std::int32_t code = code_of_name(name); code != 0)
        return {identifier_target::kind::named_character, false, code, nullptr, {}};
    if (const definition* sub = grammar.find(name)) return {identifier_target::kind::subdefinition, false, 0, sub, {}};
    return {};
}

}  // namespace qen
