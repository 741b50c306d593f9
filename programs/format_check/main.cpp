// format_check: the self-test of the definition text format. It builds a book
// from "qenfmt.def.txt", parses that text with it, rebuilds a second book from
// the tree, parses again and compares the two tree prints through two
// anonymous temporary files. The check itself takes the files as arguments,
// so that a file that could not be created (null) is a path of its own.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "../program_support.h"
#include "qen/book.h"
#include "qen/text.h"

namespace {

constexpr const char* program_name = "format_check";

// The self-description of the format, read from the working directory.
constexpr const char* format_file = "qenfmt.def.txt";

// Printed in place of "OK"/"NG" when the prints were made but could not be
// compared: a temporary file is missing, could not take its print or could not
// be read back. Standard error has said why.
constexpr const char* not_created = "temporary file could not be created: the tree prints cannot be compared\n";
constexpr const char* not_written = "temporary file could not be written: the tree prints cannot be compared\n";
constexpr const char* not_read = "temporary file could not be read: the tree prints cannot be compared\n";

// Prints the tree to standard output, then to the file when there is one.
// The file is flushed at once, so a full disk shows here, in its error flag.
void print_twice(const qen::node& tree, std::FILE* print_file) {
    tree.print_tree(stdout);
    if (print_file == nullptr) return;
    errno = 0;
    tree.print_tree(print_file);
    int error_number = 0;
    if (!qen::programs::flushed(print_file, error_number))
        qen::programs::complain(program_name, "write error on a temporary file", error_number);
}

// The comparison's line: "OK" when both prints hold the same bytes, "NG"
// otherwise, or why they could not be compared. A missing file is never
// touched; the error flags are read before rewind clears them.
const char* compare_prints(std::FILE* first_print, std::FILE* second_print) {
    if (first_print == nullptr || second_print == nullptr) return not_created;
    if (std::ferror(first_print) || std::ferror(second_print)) return not_written;
    std::rewind(first_print);
    std::rewind(second_print);
    errno = 0;
    const bool same = qen::same_contents(first_print, second_print);
    if (std::ferror(first_print) || std::ferror(second_print)) {
        qen::programs::complain(program_name, "read error on a temporary file", errno);
        return not_read;
    }
    return same ? "OK\n" : "NG\n";
}

}  // namespace

// Runs the whole check on the text. Each tree is released before the book
// that made it: the locals end in the reverse order of their making. False
// when a parse ran out of memory (its report printed, the check ends there).
bool check_format(const std::string& text, std::FILE* first_print, std::FILE* second_print) {
    qen::book first_book;
    first_book.make(text);
    first_book.dump(stdout);
    std::printf("\n\n");

    bool memory_ran_out = false;
    std::unique_ptr<qen::node> first_tree = qen::programs::parse_tree(first_book, text, memory_ran_out);
    if (!first_tree) return !memory_ran_out;
    print_twice(*first_tree, first_print);
    std::printf("\n\n\n\n構文木からブックを作成します\n");

    qen::book second_book;
    second_book.book_from_tree(*first_tree);
    second_book.dump(stdout);
    std::printf("\n\n\n\nブックを使って新しい構文木を作成します\n");

    std::unique_ptr<qen::node> second_tree = qen::programs::parse_tree(second_book, text, memory_ran_out);
    if (!second_tree) return !memory_ran_out;
    print_twice(*second_tree, second_print);
    std::printf("%s", compare_prints(first_print, second_print));
    return true;
}

#ifndef QEN_FORMAT_CHECK_WITHOUT_MAIN
// A temporary file for one print, or null after saying why there is none.
static std::FILE* open_print_file() {
    errno = 0;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) qen::programs::complain(program_name, "cannot create a temporary file", errno);
    return file;
}

// The temporary files are removed by the C run-time when the program ends.
int main() {
    return qen::programs::run_program(program_name, [] {
        std::FILE* first_print = open_print_file();
        std::FILE* second_print = open_print_file();
        const bool memory_held =
            check_format(qen::programs::read_or_complain(program_name, format_file), first_print, second_print);
        return memory_held ? 0 : qen::programs::memory_ran_out_status(program_name);
    });
}
#endif
