// Builds a book from a one-line grammar and parses a text with it; prints the tree.
#include <qen/book.h>

int main() {
    qen::book grammar;
    grammar.make("pair = CTYPE_alpha, '=', CTYPE_digit;");
    std::unique_ptr<qen::node> tree = grammar.parse("a=1 b=2");
    if (!tree) return 1;
    tree->print_tree(stdout);
    return tree->child_count() == 2 ? 0 : 1;
}
