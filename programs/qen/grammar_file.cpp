// Loading a grammar for any of the commands.
#include "grammar_file.h"

#include "input_files.h"
#include "standard_output.h"

namespace qen_command {

bool load_grammar(const std::string& path, grammar_file& grammar) {
    grammar.name = display_name(path);
    std::string reason;
    if (!read_input(path, grammar.text, reason)) {
        write_error_output("qen: error: cannot read " + grammar.name + ": " + reason + "\n");
        return false;
    }
    grammar.book.make(grammar.text, grammar.reading_reports);
    return true;
}

}  // namespace qen_command
