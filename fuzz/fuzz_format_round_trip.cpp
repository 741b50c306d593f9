// Fuzz target: a definition text parsed with the book of the format's own
// description, a second book rebuilt from that tree and dumped, and the text
// parsed again with the rebuilt book.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"

namespace {

qen::book format_book;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    qen::fuzz::load_shipped_book(format_book, "qenfmt.def.txt");
    return 0;
}

// The rebuilt book outlives both trees: they borrow names from the books.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = qen::fuzz::as_text(data, size);
    std::unique_ptr<qen::node> first_tree = format_book.parse(text);
    if (!first_tree) return 0;
    qen::book rebuilt;
    rebuilt.book_from_tree(*first_tree);
    rebuilt.dump(stdout);
    std::unique_ptr<qen::node> second_tree = rebuilt.parse(text);
    if (second_tree) second_tree->print_tree(stdout);
    return 0;
}
