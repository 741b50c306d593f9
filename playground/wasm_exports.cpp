// The functions the page calls in the WebAssembly module. Texts come in as
// pointer and length (a text may hold zero bytes); each answer stays valid
// until the next call, which is all the page's glue code needs.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "command_line.h"
#include "playground_session.h"
#include "qen/diagram.h"

namespace {

std::string answer;

// The grammar of the last parse, kept while the page edits only the text.
std::unique_ptr<qen_command::playground_grammar> last_grammar;

const qen_command::playground_grammar& grammar_for(std::string text) {
    if (!last_grammar || last_grammar->text() != text)
        last_grammar = std::make_unique<qen_command::playground_grammar>(std::move(text));
    return *last_grammar;
}

const char* keep(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

}  // namespace

extern "C" {

// An empty white-space set, or one the page cannot read (a bad escape),
// leaves the default; so does a shape other than "tokens" or "compact".
EMSCRIPTEN_KEEPALIVE const char* qen_playground_parse(const char* grammar, std::size_t grammar_size, const char* text,
                                                      std::size_t text_size, int strict, int single,
                                                      const char* white_space, double budget, const char* shape) {
    qen_command::playground_options options;
    options.strict = strict != 0;
    options.single = single != 0;
    const std::string shape_name = shape;
    if (shape_name == "tokens") options.shape = qen::tree_shape::tokens;
    if (shape_name == "compact") options.shape = qen::tree_shape::compact;
    qen::byte_set space;
    if (*white_space != '\0' && qen_command::read_white_space(white_space, space)) options.white_space = space;
    if (budget >= 1) options.budget = static_cast<std::uint64_t>(budget);
    return keep(qen_command::playground_parse_json(grammar_for(std::string(grammar, grammar_size)),
                                                   std::string(text, text_size), options));
}

// The size in bytes of the last answer.
EMSCRIPTEN_KEEPALIVE std::size_t qen_playground_answer_size() {
    return answer.size();
}

EMSCRIPTEN_KEEPALIVE const char* qen_playground_dump(const char* grammar, std::size_t grammar_size) {
    return keep(qen_command::playground_dump(std::string(grammar, grammar_size)));
}

EMSCRIPTEN_KEEPALIVE const char* qen_playground_program(const char* grammar, std::size_t grammar_size) {
    return keep(qen_command::playground_program(std::string(grammar, grammar_size)));
}

EMSCRIPTEN_KEEPALIVE const char* qen_playground_diagrams(const char* grammar, std::size_t grammar_size) {
    qen::book book;
    qen::report_list reading;
    book.make(std::string(grammar, grammar_size), reading);
    return keep(qen::railroad_svg(book));
}

}  // extern "C"
