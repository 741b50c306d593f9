// Fuzz target: a version 2 definition text, parsed with the book of the
// format's version 2 description, a book rebuilt from that tree, and the two
// books compared by their dumps. The first input byte chooses the text: even,
// a grammar written from the other bytes; odd, the other bytes themselves
// (the declaration put before them when they lack it). A text the reader
// reads without faults must parse, and its rebuilt book must dump exactly as
// the book made from it, or the target stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "version2_grammar_writer.h"

namespace {

qen::book format2_book;

std::string dump_of(const qen::book& grammar) {
    std::string out;
    qen::printer target(0, nullptr, &out);
    grammar.dump(target);
    return out;
}

[[noreturn]] void stop(const char* what, const std::string& text, const std::string& detail) {
    std::fprintf(stderr, "%s\n--- text:\n%s\n--- %s\n", what, text.c_str(), detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    qen::fuzz::load_shipped_book(format2_book, "qenfmt2.def.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text;
    if ((data[0] & 1) == 0) {
        text = qen::fuzz::version2_grammar_writer(data + 1, size - 1).write();
    } else {
        text = qen::fuzz::as_text(data + 1, size - 1);
        text = text.substr(0, text.find('\0'));
    }
    qen::book made;
    qen::report_list faults;
    made.make(text, faults);
    if (made.format_version() != 2) {
        text = "%qen 2;\n" + text;
        faults.reports.clear();
        made.make(text, faults);
    }
    if (!faults.reports.empty()) return 0;
    qen::report_list reports;
    qen::parse_options options;
    options.sink = &reports;
    const qen::parse_result parsed = format2_book.parse(text, options);
    if (!parsed) stop("the format's description refuses a text the reader reads", text, parsed.error.message);
    qen::book rebuilt;
    rebuilt.book_from_version2_tree(parsed.value.root());
    const std::string expected = dump_of(made);
    const std::string found = dump_of(rebuilt);
    if (found != expected) stop("the rebuilt book differs", text, "made:\n" + expected + "\n--- rebuilt:\n" + found);
    return 0;
}
