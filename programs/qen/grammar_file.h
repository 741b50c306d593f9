// A grammar file read into a book, with the reports reading it made kept
// as values, so that no report of the library is printed as it stands.
#pragma once

#include <string>

#include "qen/book.h"

namespace qen_command {

struct grammar_file {
    std::string name;  // as diagnostics name it (control bytes shown as <XX>)
    std::string text;
    qen::book book;
    qen::report_list reading_reports;
};

// Reads the file and makes the book; false, after telling why on standard
// error, when the file cannot be read.
bool load_grammar(const std::string& path, grammar_file& grammar);

}  // namespace qen_command
