// Fuzz target: a definition text made into a book and dumped, both to
// standard output and into a string.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qen::book grammar;
    grammar.make(qen::fuzz::as_text(data, size));
    grammar.dump(stdout);
    std::string dumped;
    qen::printer out(0, nullptr, &dumped);
    grammar.dump(out);
    return 0;
}
