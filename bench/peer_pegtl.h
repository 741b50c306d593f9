// The peer the benchmarks compare against: a compile-time PEG library's JSON
// grammar with its generic parse tree, over the same inputs as the qen parser.
// Built only when that library's headers are found (QEN_BENCH_HAVE_PEER).
#pragma once

#include <cstddef>
#include <string>

namespace qen_bench::peer {

// Each parses the whole text (documents one after another) into a tree and
// destroys the tree. Gives false when the text did not parse; when asked,
// counts the tree's nodes first (outside of what a timing should include).
bool parse_every_rule(const std::string& text, std::size_t* node_count = nullptr);   // every rule that matched
bool parse_values_only(const std::string& text, std::size_t* node_count = nullptr);  // JSON values and members

}  // namespace qen_bench::peer
