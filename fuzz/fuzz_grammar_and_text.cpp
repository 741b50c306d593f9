// Fuzz target: a grammar and a text together. The input splits at its first
// zero byte, where the definition reader stops anyway: the bytes before it
// make the book, the bytes after it are the text to parse (empty when there
// is no zero byte). The tree is printed and its text collected.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t grammar_size = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
    const std::size_t text_start = zero != nullptr ? grammar_size + 1 : size;

    qen::book grammar;
    grammar.make(qen::fuzz::as_text(data, grammar_size));
    std::unique_ptr<qen::node> tree = grammar.parse(qen::fuzz::as_text(data + text_start, size - text_start));
    if (!tree) return 0;
    tree->print_tree(stdout);
    std::string collected;
    tree->collect_text(collected);
    return 0;
}
