// The parent project's program: parses a text with a one-line grammar and
// checks the tree, so that qen, built inside this project, is really used.
#include <qen/book.h>

#include <memory>

#if __cplusplus != 201703L
#error "the parent is C++17: a usage requirement of qen must not raise it"
#endif

int main() {
    qen::book grammar;
    grammar.make("entry = CTYPE_alpha, ':', CTYPE_digit;");
    std::unique_ptr<qen::node> tree = grammar.parse("a:1 b:2 c:3");
    return tree && tree->child_count() == 3 ? 0 : 1;
}
