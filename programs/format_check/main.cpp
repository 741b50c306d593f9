// format_check: the self-test of the definition text format. It builds a book
// from "qenfmt.def.txt", parses that text with it, rebuilds a second book from
// the tree, parses again and compares the two tree prints through two
// anonymous temporary files. The check itself takes the files as arguments,
// so that a file that could not be created (null) is a path of its own.
#include <cstdio>
#include <memory>
#include <string>

#include "qen/book.h"
#include "qen/text.h"

namespace {

// The self-description of the format, read from the working directory.
constexpr const char* format_file = "qenfmt.def.txt";

// Printed in place of "OK"/"NG" when a temporary file is missing: the prints
// were made, but there is nothing to compare them in.
constexpr const char* no_comparison = "temporary file could not be created: the tree prints cannot be compared\n";

// Prints the tree to standard output, then to the file when there is one.
void print_twice(const qen::node& tree, std::FILE* print_file) {
    tree.print_tree(stdout);
    if (print_file != nullptr) tree.print_tree(print_file);
}

// "OK" when both prints hold the same bytes, "NG" otherwise; neither file is
// touched when one of them is missing.
void compare_prints(std::FILE* first_print, std::FILE* second_print) {
    if (first_print == nullptr || second_print == nullptr) {
        std::printf("%s", no_comparison);
        return;
    }
    std::rewind(first_print);
    std::rewind(second_print);
    std::printf("%s\n", qen::same_contents(first_print, second_print) ? "OK" : "NG");
}

}  // namespace

// Runs the whole check on the text. Each tree is released before the book
// that made it: the locals end in the reverse order of their making.
void check_format(const std::string& text, std::FILE* first_print, std::FILE* second_print) {
    qen::book first_book;
    first_book.make(text);
    first_book.dump(stdout);
    std::printf("\n\n");

    std::unique_ptr<qen::node> first_tree = first_book.parse(text);
    if (!first_tree) return;
    print_twice(*first_tree, first_print);
    std::printf("\n\n\n\n構文木からブックを作成します\n");

    qen::book second_book;
    second_book.book_from_tree(*first_tree);
    second_book.dump(stdout);
    std::printf("\n\n\n\nブックを使って新しい構文木を作成します\n");

    std::unique_ptr<qen::node> second_tree = second_book.parse(text);
    if (!second_tree) return;
    print_twice(*second_tree, second_print);
    compare_prints(first_print, second_print);
}

#ifndef QEN_FORMAT_CHECK_WITHOUT_MAIN
// The temporary files are removed by the C run-time when the program ends.
int main() {
    std::FILE* first_print = std::tmpfile();
    std::FILE* second_print = std::tmpfile();
    check_format(qen::load_file(format_file), first_print, second_print);
    return 0;
}
#endif
