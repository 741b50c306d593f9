// Facts about a grammar that follow from its definitions alone.
#pragma once

#include "qen/book.h"

namespace qen {

// When the first step of matching the definition reads nothing but literals,
// the bytes at which that step can succeed, looked at after the white space
// the definition's elements skip: for a sequence whose first element is a
// required character, string, class or named character, the bytes that
// element can begin with; for a choice of such elements only, those of all of
// them. False when another element takes part in that step.
bool literal_starts(const definition& rule, byte_set& starts);

}  // namespace qen
