// The matcher: recursive descent over a book's definitions, ordered choice,
// greedy repetition and no backtracking into an element once it matched. It
// hangs one node per matched element under the state's target; the nodes of a
// sub definition join the tree only when the whole sub definition matched.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qen/book.h"
#include "qen_report.h"

namespace qen {

namespace {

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

// An element that cannot match at all: its report line, then a plain failure.
bool fail_with_report(const detail::report_site& site) {
    detail::report(site);
    return false;
}

void report_not_found(const match_state& state, const char* name) {
    detail::report(detail::definition_not_found);
    std::printf("definition [%s] is not found.\n", name);
    std::printf("%s.\n", state.cursor);
}

// identifier: a character class, else a named character, else a sub
// definition of the book; a name that is none of them is reported each time
// it is tried. Leaves the cursor on failure.
bool match_identifier(const book& grammar, match_state& state, const element& item) {
    const char* name = item.text();
    if (int class_number = class_of_name(name); class_number != 0) return match_class(state, class_number, name);
    if (std::int32_t code = code_of_name(name); code != 0) return match_code(state, code, name);
    if (const definition* sub = grammar.find(name)) return grammar.match_subdefinition(state, *sub);
    report_not_found(state, name);
    return false;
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

}  // namespace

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
    if (!solid) skip_spaces(state.cursor);
    if (!compare1(state, item)) {
        state.cursor = start;
        return false;
    }
    if (!solid) skip_spaces(state.cursor);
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
            return fail_with_report(detail::null_element);
    }
    return fail_with_report(detail::unknown_element_kind);
}

// character class: one byte that belongs to it, taken as 0-255. Leaves the
// cursor on failure.
bool match_class(match_state& state, int class_number, const char* name) {
    if (state.at_end() || !is_class(static_cast<unsigned char>(*state.cursor), class_number)) return false;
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
    if (*state.cursor == 0) return false;
    const int depth = state.active == nullptr ? 1 : state.active->depth + 1;
    if (!may_enter(state, sub, depth)) return false;

    const active_definition frame{&sub, state.cursor, state.active, depth};
    const char* private_cursor = state.cursor;
    auto matched = std::make_unique<node>(sub.name().c_str(), 0);
    match_state inner{private_cursor, state.end, matched.get(), &frame};
    if (!match_definition(inner, sub)) return false;

    state.cursor = private_cursor;
    if (state.target != nullptr) state.target->add_child(matched.release());
    return true;
}

}  // namespace qen
