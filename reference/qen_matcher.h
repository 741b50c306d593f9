// The matcher's operations: recursive descent over a book's definitions, one
// function per construct. A parse runs them with a context (qen_parse_context.h)
// that holds its options, budgets and furthest failure; called without one,
// they match with the default options and no budget, as plain reference
// operations.
#pragma once

#include <cstdint>

#include "qen/book.h"

namespace qen {

// A sub definition being matched, linked to the one it was entered from: the
// chain lets the matcher refuse left recursion and bound the nesting depth.
struct active_definition {
    const definition* entered;
    const char* position;
    const active_definition* outer;
    int depth;
};

class parse_context;

// The white-space table of the default options: the C locale's isspace.
extern const bool default_space_table[256];

// What one call of the matcher works on: one definition's elements.
struct match_state {
    const char*& cursor;  // advanced over what matched
    const char* end;      // the text's terminating zero
    node* target;         // receives one child per matched element, or null
    const active_definition* active = nullptr;
    parse_context* context = nullptr;
    const char* text = nullptr;               // the text's first byte, for spans (null: spans from 0)
    const bool* space = default_space_table;  // bytes skipped around elements that are not solid
    bool strict = false;                      // see parse_options::strict
    const char* first_matched = nullptr;      // where the first element that matched began
    const char* last_matched_end = nullptr;   // where the last element that matched ended
    // A sub definition that matched covers its own span, without the white
    // space its elements skipped around them: it leaves that here.
    const char* sub_begin = nullptr;
    const char* sub_end = nullptr;

    // The end of the text; unless strict, a zero byte ends it too.
    bool at_end() const { return *cursor == 0 && (!strict || cursor >= end); }
    std::size_t offset(const char* at) const { return text == nullptr ? 0 : static_cast<std::size_t>(at - text); }
};

// Each returns true when it matched; on failure each leaves what its comment
// in qen_book_compare.cpp says.
bool match_definition(const book& grammar, match_state& state, const definition& rule);
bool match_alternatives(const book& grammar, match_state& state, const definition& rule);
bool match_sequence(const book& grammar, match_state& state, const definition& rule);
bool match_element(const book& grammar, match_state& state, const element& item, bool solid);
bool compare1(const book& grammar, match_state& state, const element& item);
// With the set of literal_starts, a first step that must fail is not tried.
bool match_subdefinition(const book& grammar, match_state& state, const definition& sub,
                         const byte_set* starts = nullptr);
bool match_class(match_state& state, int class_number, const char* name);  // one byte of a class
bool match_code(match_state& state, std::int32_t code, const char* name);  // one named character

}  // namespace qen
