// The parse on the reference operations: the same driver as book::parse, with
// the recursive operations of qen_book_compare.cpp and a parse_context in
// place of the matching machine. The tests, fuzz targets and benchmarks hold
// the machine against it; it is no part of the library. It nests on the call
// stack, so keep its texts shallow.
#pragma once

#include <string>

#include "qen/book.h"

namespace qen::detail {

parse_result reference_parse(const book& grammar, const std::string& text, const parse_options& options);

}  // namespace qen::detail
