// The playground's answers, made from the same parts as `qen check`,
// `qen parse` and `qen dump`, so the page never tells anything the command
// would not.
#include "playground_session.h"

#include <utility>
#include <vector>

#include "diagnostic.h"
#include "parse_file.h"
#include "qen/book.h"
#include "report_messages.h"
#include "tree_json.h"

namespace qen_command {

namespace {

constexpr std::size_t bytes_per_node = 48;

void append_number(std::string& out, const char* key, long long value) {
    out += ",\"";
    out += key;
    out += "\":" + std::to_string(value);
}

void append_failure_detail(std::string& out, const qen::parse_error& error) {
    out += ",\"expected\":[";
    for (std::size_t i = 0; i < error.expected.size(); ++i) {
        if (i != 0) out += ',';
        append_json_string(out, error.expected[i]);
    }
    out += ']';
    append_number(out, "found", error.found);
}

// Writes the problems of one text, each with its place: a diagnostic
// without a place borrows the place of the one before (the start of the
// text when it is the first). `failure`, when given, belongs to the
// diagnostic at `failure_at`.
class problem_writer {
public:
    explicit problem_writer(std::string& out) : out_(out) {}

    void add(const char* source, const std::string& text, const std::vector<diagnostic>& items,
             const qen::parse_error* failure = nullptr, std::size_t failure_at = 0) {
        std::size_t last_offset = 0;
        for (std::size_t index = 0; index < items.size(); ++index) {
            const diagnostic& item = items[index];
            const std::size_t offset = item.offset != diagnostic::no_place ? item.offset : last_offset;
            last_offset = offset;
            open(source, item, qen::position_in(text, offset));
            if (failure != nullptr && index == failure_at) append_failure_detail(out_, *failure);
            out_ += '}';
        }
    }

private:
    void open(const char* source, const diagnostic& item, const qen::text_position& where) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += "{\"source\":\"";
        out_ += source;
        out_ += "\",\"level\":\"";
        out_ += severity_name(item.level);
        out_ += '"';
        append_number(out_, "line", static_cast<long long>(where.line));
        append_number(out_, "column", static_cast<long long>(where.column));
        append_number(out_, "offset", static_cast<long long>(where.offset));
        out_ += ",\"message\":";
        append_json_string(out_, item.message);
    }

    std::string& out_;
    bool first_ = true;
};

}  // namespace

playground_grammar::playground_grammar(std::string text) : text_(std::move(text)) {
    qen::report_list reading;
    book_.make(text_, reading);
    problems_ = flattened(qen::check_grammar(text_));
    usable_ = qen::grammar_text_faults(text_).empty();
}

std::string playground_parse_json(const std::string& grammar, const std::string& text,
                                  const playground_options& options) {
    return playground_parse_json(playground_grammar(grammar), text, options);
}

std::string playground_parse_json(const playground_grammar& grammar, const std::string& text,
                                  const playground_options& options) {
    const qen::book& book = grammar.book();
    const bool usable = grammar.usable();
    std::string out = "{\"file\":\"<stdin>\",\"tree\":";
    std::vector<diagnostic> text_problems;
    std::size_t failure_at = 0;
    qen::parse_result parsed;
    if (usable) {
        parse_settings settings;
        settings.strict = options.strict;
        settings.single = options.single;
        settings.white_space = options.white_space;
        settings.budget = options.budget;
        settings.shape = options.shape;
        qen::report_list reports;
        parsed = book.parse(text, options_for(settings, reports));
        text_problems = parse_warnings(reports.reports);
        failure_at = text_problems.size();
        if (!parsed.ok()) {
            const std::vector<diagnostic> failure = failure_diagnostics(parsed.error, settings);
            text_problems.insert(text_problems.end(), failure.begin(), failure.end());
        }
    }
    if (parsed.ok()) {
        // About the size of a leaf's object per node: the answer is then
        // written without being copied to a larger buffer time and again.
        out.reserve(out.size() + parsed.value.node_count() * bytes_per_node);
        append_tree_json(out, parsed.value.root());
    } else {
        out += "null";
    }
    out += ",\"problems\":[";
    problem_writer problems(out);
    problems.add("grammar", grammar.text(), grammar.problems());
    problems.add("text", text, text_problems, parsed.ok() || !usable ? nullptr : &parsed.error, failure_at);
    out += "]}";
    return out;
}

std::string playground_dump(const std::string& grammar) {
    qen::book book;
    qen::report_list reading;
    book.make(grammar, reading);
    std::string dump;
    qen::printer out(0, nullptr, &dump);
    book.dump(out);
    return dump;
}

std::string playground_program(const std::string& grammar) {
    qen::book book;
    qen::report_list reading;
    book.make(grammar, reading);
    return book.program_dump();
}

}  // namespace qen_command
