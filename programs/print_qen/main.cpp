// print_qen: prints the book built from a definition file and, given a second
// file, the syntax tree of that file parsed with the book. Everything goes to
// standard output through C stdio; a file that cannot be read is named on
// standard error and reads as empty text. The status is 0 unless standard
// output could not be written or memory ran out (in the parse too, after its
// report).
#include <cstdio>
#include <memory>
#include <string>

#include "../program_support.h"
#include "qen/book.h"
#include "qen/text.h"

namespace {

constexpr const char* program_name = "print_qen";

void print_usage() {
    std::printf("使い方:\nprint_qen 定義ファイルパス 解析対象ファイルパス\n");
}

// Parses the target with the book and prints the tree; a failed parse has
// already printed its report. The tree goes before the book that made it.
// False when the parse ran out of memory.
bool print_target(const qen::book& grammar, const char* target_path) {
    const std::string target = qen::programs::read_or_complain(program_name, target_path);
    std::printf("\n\n");
    const qen::parse_result parsed = grammar.parse(target, qen::parse_options{});
    if (parsed.ok()) parsed.value.print(stdout);
    return parsed.error.failure != qen::parse_failure::out_of_memory;
}

int print_qen(int argc, char** argv) {
    if (argc < 2) {
        print_usage();
        return 0;
    }
    qen::book grammar;
    grammar.make(qen::programs::read_or_complain(program_name, argv[1]));
    grammar.dump(stdout);
    const bool memory_held = argc < 3 || print_target(grammar, argv[2]);
    std::printf("\n\n");
    return memory_held ? 0 : qen::programs::memory_ran_out_status(program_name);
}

}  // namespace

int main(int argc, char** argv) {
    return qen::programs::run_program(program_name, [&] { return print_qen(argc, argv); });
}
