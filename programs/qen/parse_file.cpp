// Parsing one file for `qen parse`. Every parse gets a report list of its
// own, so reports reach the user only as the command's diagnostics and
// parses on other threads never share a sink.
#include "parse_file.h"

#include "input_files.h"
#include "report_messages.h"
#include "tree_json.h"

namespace qen_command {

namespace {

// The message without the "LINE:COLUMN: " the library puts in front, since
// the diagnostic tells the place itself.
std::string without_place(const qen::parse_error& error) {
    const std::string place = std::to_string(error.where.line) + ":" + std::to_string(error.where.column) + ": ";
    return error.message.rfind(place, 0) == 0 ? error.message.substr(place.size()) : error.message;
}

bool has_place(qen::parse_failure failure) {
    return failure != qen::parse_failure::out_of_memory && failure != qen::parse_failure::text_too_large;
}

// The line that stands for a tree the file does not have.
std::string no_tree_line(int status) {
    return status == 2 ? "(no tree: the file could not be read)\n" : "(no tree: the file did not parse)\n";
}

// The bytes around the tree: the JSON object that holds it (null for no
// tree); the tree print stands alone, or over several files after a line
// naming the file, with a line in place of a missing tree.
// The header names the file as diagnostics do, so that it stays one line.
void frame_tree(const parse_settings& settings, const std::string& path, const qen::tree& parsed,
                file_outcome& outcome) {
    if (settings.tree_headers) {
        outcome.output = "==> " + diagnostic_name(path) + " <==\n";
        if (parsed.empty()) outcome.output += no_tree_line(outcome.status);
    }
    if (settings.tree == tree_format::json) {
        outcome.output = "{\"file\":";
        append_json_string(outcome.output, display_name(path));
        outcome.output += ",\"tree\":";
        if (parsed.empty()) outcome.output += "null";
        outcome.output_after = "}\n";
    }
    if (settings.tree != tree_format::none) outcome.tree = parsed;
}

}  // namespace

qen::parse_options options_for(const parse_settings& settings, qen::report_sink& sink) {
    qen::parse_options options;
    options.sink = &sink;
    options.strict = settings.strict;
    // --lenient reads a version 2 grammar's texts leniently too, which the
    // library does only when asked (a version 2 book is strict otherwise).
    options.lenient = !settings.strict;
    options.single = settings.single;
    options.white_space = settings.white_space;
    options.work_per_byte = settings.budget;
    options.max_depth = settings.max_depth;
    options.shape = settings.shape;
    return options;
}

std::vector<diagnostic> failure_diagnostics(const qen::parse_error& error, const parse_settings& settings) {
    std::vector<diagnostic> lines;
    const std::size_t offset = has_place(error.failure) ? error.where.offset : diagnostic::no_place;
    lines.push_back(diagnostic_at(severity::error, offset, without_place(error)));
    if (!error.open_definition.empty())
        lines.push_back(
            diagnostic_at(severity::note, error.open_began.offset, "'" + error.open_definition + "' began here"));
    if (error.failure == qen::parse_failure::work_budget)
        lines.push_back(diagnostic_at(severity::note, diagnostic::no_place,
                                      "the budget allows --budget=" + std::to_string(settings.budget) +
                                          " steps per byte of text, and at least " +
                                          std::to_string(qen::min_work_budget) + " steps in all"));
    return lines;
}

file_outcome parse_file(const qen::book& grammar, const parse_settings& settings, const std::string& path,
                        const std::string& standard_input) {
    file_outcome outcome;
    // Standard input, read once before the workers start, is parsed where it
    // lies rather than copied for each "-".
    // A file's text lives on the heap so that the tree, which views it, may
    // keep it when the outcome moves to the writer.
    auto file_text = std::make_unique<std::string>();
    if (path != "-" && !read_input(path, *file_text, outcome.diagnostics)) {
        outcome.status = 2;
        frame_tree(settings, path, qen::tree(), outcome);
        return outcome;
    }
    const std::string& text = path == "-" ? standard_input : *file_text;

    qen::report_list reports;
    const qen::parse_result parsed = grammar.parse(text, options_for(settings, reports));
    std::vector<diagnostic> lines = parse_warnings(reports.reports);
    if (!parsed.ok()) {
        const std::vector<diagnostic> failure = failure_diagnostics(parsed.error, settings);
        lines.insert(lines.end(), failure.begin(), failure.end());
    }
    outcome.diagnostics = render_all(diagnostic_name(path), text, lines);
    // Memory that ran out is trouble of the run, not a fault of the file.
    outcome.status = parsed.ok() ? 0 : parsed.error.failure == qen::parse_failure::out_of_memory ? 2 : 1;
    frame_tree(settings, path, parsed.value, outcome);
    if (!outcome.tree.empty() && path != "-") outcome.text = std::move(file_text);
    return outcome;
}

}  // namespace qen_command
