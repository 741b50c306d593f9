// `qen check` and `qen dump`: the grammar's findings on standard error, and
// the book dump (or its railroad diagrams) on standard output.
#include <cstdio>

#include "commands.h"
#include "grammar_check.h"
#include "grammar_file.h"
#include "qen/diagram.h"
#include "standard_output.h"

namespace qen_command {

int run_check(const command_line& line) {
    grammar_file grammar;
    if (!load_grammar(line.grammar, grammar)) return status_trouble;
    const std::vector<diagnostic> findings =
        check_grammar_text(grammar.book, grammar.text, grammar.reading_reports.reports);
    write_error_output(render_all(grammar.name, grammar.text, findings));
    return has_error(findings) ? status_failed : status_ok;
}

int run_dump(const command_line& line) {
    grammar_file grammar;
    if (!load_grammar(line.grammar, grammar)) return status_trouble;
    const std::vector<diagnostic> faults = reading_faults(grammar.text, grammar.reading_reports.reports);
    write_error_output(render_all(grammar.name, grammar.text, faults));
    std::string dump;
    if (line.svg) {
        dump = qen::railroad_svg(grammar.book);
    } else {
        qen::printer out(0, nullptr, &dump);
        grammar.book.dump(out);
    }
    standard_output output;
    if (!output.write(dump) || !output.flush()) {
        write_error_output(output.failure_text());
        return status_trouble;
    }
    return faults.empty() ? status_ok : status_failed;
}

}  // namespace qen_command
