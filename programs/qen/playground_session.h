// What the playground page asks of the library, each answer one JSON text:
// a parse of a text with a grammar (the tree as `qen parse --tree=json`
// writes it, plus every problem with its line and column) and the book's
// dump. Plain C++, so the native tests check exactly what the page runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostic.h"
#include "qen/book.h"
#include "qen/parse.h"

namespace qen_command {

struct playground_options {
    bool strict = false;
    bool single = false;
    qen::byte_set white_space = qen::byte_set::c_white_space();
    std::uint64_t budget = qen::work_per_text_byte;  // steps per byte, as --budget
    qen::tree_shape shape = qen::tree_shape::full;   // as --shape
};

// A grammar read once and checked once, for any number of parses: the page
// parses the text again after every edit, mostly with the same grammar.
class playground_grammar {
public:
    explicit playground_grammar(std::string text);
    playground_grammar(const playground_grammar&) = delete;
    playground_grammar& operator=(const playground_grammar&) = delete;

    const std::string& text() const { return text_; }
    const qen::book& book() const { return book_; }
    const std::vector<diagnostic>& problems() const { return problems_; }  // those of `qen check`
    bool usable() const { return usable_; }                                // no faults of the text, so parses run

private:
    std::string text_;
    qen::book book_;
    std::vector<diagnostic> problems_;
    bool usable_ = false;
};

// {"file":"<stdin>","tree":TREE,"problems":[...]}: TREE is what
// `qen parse --tree=json -` writes for the text on standard input, or null
// when the grammar has faults of its text (then nothing is parsed) or the
// parse failed. Each problem is
// {"source":"grammar"|"text","level":L,"line":N,"column":N,"offset":N,"message":M}
// with, for the failed parse, "expected":[...] and "found" (the byte, -1 at
// the end of the text). The grammar's problems are those of `qen check`, the
// text's those `qen parse` reports. A note without a place of its own takes
// the place of the problem before it.
std::string playground_parse_json(const playground_grammar& grammar, const std::string& text,
                                  const playground_options& options);
std::string playground_parse_json(const std::string& grammar, const std::string& text,
                                  const playground_options& options);

// The book's dump as `qen dump` writes it (the faults of the grammar text
// are among the problems of a parse).
std::string playground_dump(const std::string& grammar);

// The program a parse with the grammar runs, as `qen dump --program` prints it.
std::string playground_program(const std::string& grammar);

}  // namespace qen_command
