// What the grammar check needs to know about one element on its own: how a
// message quotes it, whether one literal alternative hides another, and what
// a set or a literal can begin with.
#pragma once

#include <string>

#include "qen/definition.h"
#include "qen/parse.h"

namespace qen::detail {

// An element as messages quote it: a name as it is, literals in their quotes
// with bytes that are not printable ASCII as \xHH, a set in its brackets, a
// caseless string with its 'i'; marks are left out.
std::string shown(const element& item);

// Whether every text `later` matches begins with a text `earlier` matches,
// both literals (strings or characters, caseless or not) without predicates:
// in a choice, `earlier` then always wins first.
bool literal_hides(const element& later, const element& earlier);

enum class set_extent { some, none, every };
// Whether a set element matches no character, every character, or some.
set_extent extent_of_set(const element& item);

// Whether every match of a literal, caseless string or set element begins
// with a byte of `space`; false for other elements.
bool begins_only_with(const element& item, const byte_set& space);

// The bytes at which the element surely matches, taking that byte alone: a
// character, a string of one byte, a set or a built-in name, counted for
// ASCII bytes (a byte beyond ASCII may begin a longer character). Empty for
// other elements and for predicates.
byte_set single_byte_matches(const element& item);

// Whether a string holds an ASCII letter, which alone a caseless string
// matches in either case.
bool holds_ascii_letter(const element& item);

}  // namespace qen::detail
