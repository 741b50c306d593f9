// The second peer: a hand-written JSON DOM parser (RapidJSON), which builds a
// value tree of every document of the input. Built only when its headers are
// found (QEN_BENCH_HAVE_DOM_PEER).
#pragma once

#include <cstddef>
#include <string>

namespace qen_bench::dom_peer {

// Parses the documents one after another, each into a DOM kept until the
// end, then destroys them all. False when a document did not parse; when
// asked, counts the values first (outside of what a timing should include).
bool parse_documents(const std::string& text, std::size_t* value_count = nullptr);

}  // namespace qen_bench::dom_peer
