// The inputs every benchmark works on, made in this process by the library's
// own JSON generator and read from the shipped grammar files; built once.
#pragma once

#include <string>

namespace qen_bench {

struct inputs {
    std::string documents;       // the 256 documents that json_check parses, one after another
    std::string large;           // the generator's next documents, about 15 MB
    std::string json_grammar;    // data/json.def.txt
    std::string qenfmt_grammar;  // data/qenfmt.def.txt, also parsed with its own book
};

// Documents in the large input: about 15 MB at some 2.5 kB a document.
inline constexpr int large_document_count = 6000;

const inputs& bench_inputs();

}  // namespace qen_bench
