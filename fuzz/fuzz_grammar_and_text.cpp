// Fuzz target: a grammar and a text together. The input splits at its first
// zero byte, where the definition reader stops anyway: the bytes before it
// make the book, the bytes after it are the text to parse (empty when there
// is no zero byte). The tree is printed and its text collected.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qen::fuzz::grammar_input input = qen::fuzz::split_at_zero(data, size);
    qen::book grammar;
    grammar.make(input.grammar);
    std::unique_ptr<qen::node> tree = grammar.parse(qen::fuzz::as_text(input.rest, input.rest_size));
    if (!tree) return 0;
    tree->print_tree(stdout);
    std::string collected;
    tree->collect_text(collected);
    return 0;
}
