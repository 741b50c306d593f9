// Loading a grammar for any of the commands.
#include "grammar_file.h"

#include "input_files.h"
#include "standard_output.h"

namespace qen_command {

bool load_grammar(const std::string& path, grammar_file& grammar) {
    grammar.name = diagnostic_name(path);
    std::string failure;
    if (!read_input(path, grammar.text, failure)) {
        write_error_output(failure);
        return false;
    }
    grammar.book.make(grammar.text, grammar.reading_reports);
    return true;
}

}  // namespace qen_command
