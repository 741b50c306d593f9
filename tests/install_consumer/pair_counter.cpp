// A shared library of the consumer built on qen, so that qen (static or
// shared) has to link into another shared library.
#include "pair_counter.h"

#include <qen/book.h>

#include <memory>

int count_pairs(const char* text) {
    qen::book grammar;
    grammar.make("pair = CTYPE_alpha, '=', CTYPE_digit;");
    std::unique_ptr<qen::node> tree = grammar.parse(text);
    return tree ? static_cast<int>(tree->child_count()) : -1;
}
