// The inputs every benchmark works on, made in this process by the library's
// own JSON generator and read from the shipped grammar files; built once.
#pragma once

#include <cstddef>
#include <string>

namespace qen_bench {

struct inputs {
    std::string documents;       // the 256 documents that json_check parses, one after another
    std::string large;           // the generator's next documents, about 15 MB
    std::string json_grammar;    // data/json.def.txt
    std::string json2_grammar;   // data/json2.def.txt, version 2 of the format
    std::string qenfmt_grammar;  // data/qenfmt.def.txt, also parsed with its own book
};

// Documents in the large input: about 15 MB at some 2.5 kB a document.
inline constexpr int large_document_count = 6000;

const inputs& bench_inputs();

// Ones in the dense one-line array: 20 MB of "1,".
inline constexpr std::size_t dense_array_length = 10'000'000;

// "[1,1,...,1]" with dense_array_length ones: three nodes per byte of text.
std::string dense_array();

}  // namespace qen_bench
