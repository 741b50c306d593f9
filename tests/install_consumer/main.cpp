// Builds a book from a one-line grammar and parses a text with it; prints the tree.
#include <qen/book.h>
#include <qen/version.h>

#include <cstring>

#if __cplusplus != 201703L
#error "the consumer is C++17: a usage requirement of qen must not raise it"
#endif

int main() {
    if (std::strlen(QEN_VERSION_STRING) < 5) return 1;
    qen::book grammar;
    grammar.make("pair = CTYPE_alpha, '=', CTYPE_digit;");
    std::unique_ptr<qen::node> tree = grammar.parse("a=1 b=2");
    if (!tree) return 1;
    tree->print_tree(stdout);
    return tree->child_count() == 2 ? 0 : 1;
}
