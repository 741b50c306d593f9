// `qen check`, `qen dump` and `qen format`: the grammar's findings on
// standard error, and the book dump (or its railroad diagrams, or its
// canonical definition text) on standard output.
#include <cstdio>

#include "commands.h"
#include "diagnostic.h"
#include "grammar_file.h"
#include "grammar_format.h"
#include "qen/diagram.h"
#include "standard_output.h"

namespace qen_command {

int run_check(const command_line& line) {
    grammar_file grammar;
    if (!load_grammar(line.grammar, grammar)) return status_trouble;
    qen::check_options options;
    options.white_space = line.settings.white_space;
    const std::vector<diagnostic> findings = flattened(qen::check_grammar(grammar.text, options));
    write_error_output(render_all(grammar.name, grammar.text, findings));
    return has_error(findings) ? status_failed : status_ok;
}

namespace {

// What dump and format share: the faults of the text on standard error, then
// what `print` makes of the book on standard output, written even when the
// text has faults.
template <typename Print>
int print_book(const command_line& line, Print print) {
    grammar_file grammar;
    if (!load_grammar(line.grammar, grammar)) return status_trouble;
    const std::vector<diagnostic> faults = flattened(qen::grammar_text_faults(grammar.text));
    write_error_output(render_all(grammar.name, grammar.text, faults));
    standard_output output;
    if (!output.write(print(grammar.book)) || !output.flush()) {
        write_error_output(output.failure_text());
        return status_trouble;
    }
    return faults.empty() ? status_ok : status_failed;
}

}  // namespace

int run_dump(const command_line& line) {
    return print_book(line, [&](const qen::book& book) {
        if (line.svg) return qen::railroad_svg(book);
        if (line.program) return book.program_dump();
        std::string dump;
        qen::printer out(0, nullptr, &dump);
        book.dump(out);
        return dump;
    });
}

int run_format(const command_line& line) {
    return print_book(line, [](const qen::book& book) { return definition_text(book); });
}

}  // namespace qen_command
