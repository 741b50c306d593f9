// One file of `qen parse`: its text parsed with the book, its diagnostics and
// its tree rendered as the bytes the command writes for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "diagnostic.h"
#include "qen/book.h"

namespace qen_command {

// What the command writes for one file: `output`, then `tree` in the
// settings' format as it is walked (write_tree), then `output_after`.
struct file_outcome {
    std::string output;       // for standard output, before the tree
    std::string diagnostics;  // for standard error
    int status = 0;           // 0 parsed, 1 did not parse, 2 could not be read
    qen::tree tree;           // empty unless written
    // The file's text, kept as long as the tree that views it (standard
    // input lives for the whole run and is not kept here).
    std::unique_ptr<const std::string> text;
    std::string output_after;
};

// The parse options the settings give, with reports to `sink`.
qen::parse_options options_for(const parse_settings& settings, qen::report_sink& sink);

// Parses the file (or `standard_input` for "-") and renders what the command
// writes for it: warnings for the matcher's reports, an error for a failed
// parse, and the tree to be written in the settings' format. The tree is
// kept only when it is to be written.
file_outcome parse_file(const qen::book& grammar, const parse_settings& settings, const std::string& path,
                        const std::string& standard_input);

// The error for a failed parse, at the place where it failed; a note follows
// where the definition it left open began, and when the work budget ran
// out, since --budget changes it.
std::vector<diagnostic> failure_diagnostics(const qen::parse_error& error, const parse_settings& settings);

}  // namespace qen_command
