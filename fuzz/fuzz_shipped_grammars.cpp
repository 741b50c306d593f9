// Fuzz target: one text parsed with the book of each shipped grammar (JSON
// and the definition text format); every tree is printed and its text
// collected.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"

namespace {

qen::book json_book;
qen::book format_book;

void parse_and_print(const qen::book& grammar, const std::string& text) {
    std::unique_ptr<qen::node> tree = grammar.parse(text);
    if (!tree) return;
    tree->print_tree(stdout);
    std::string collected;
    tree->collect_text(collected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    qen::fuzz::load_shipped_book(json_book, "json.def.txt");
    qen::fuzz::load_shipped_book(format_book, "qenfmt.def.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = qen::fuzz::as_text(data, size);
    parse_and_print(json_book, text);
    parse_and_print(format_book, text);
    return 0;
}
