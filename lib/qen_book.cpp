// The book: reading a whole definition text into a main definition and its
// sub definitions, looking sub definitions up, dumping the book, and the
// parse on the matching machine.
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qen/book.h"
#include "qen_definition_dump2.h"
#include "qen_definition_read2.h"
#include "qen_machine.h"
#include "qen_machine_program.h"
#include "qen_node_builder.h"
#include "qen_parse_driver.h"
#include "qen_parse_error.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

// The parse reports are Japanese text that must reach the output as UTF-8.
static_assert(sizeof("\u3000") == 4, "the execution character set must be UTF-8");

namespace qen {

namespace {

// The machine engine: machine_parse, with the names the driver asks for.
class machine_engine : public detail::machine_parse {
public:
    using machine_parse::machine_parse;

    // A piece too many, or none: a failure between pieces, where nothing is
    // open. Unless the parse got further inside the piece before, this is
    // the last failure at the furthest place.
    void note_not_single(const char* at, bool second_piece) {
        failed_between_pieces_ = at >= tally().furthest();
        tally().note_failure(at, second_piece ? program().expectation_count() - 1
                                              : static_cast<std::uint32_t>(program().elements.size()));
    }
    bool has_given_up() { return tally().has_given_up(); }
    parse_failure failure() { return tally().failure(); }
    const char* failure_place() { return tally().failure_place(); }
    const char* furthest() { return tally().furthest(); }
    std::vector<expectation> expected() { return tally().expected(); }
    std::uint64_t work() { return tally().work(); }
    std::uint64_t work_budget() { return tally().work_budget(); }
    bool failed_between_pieces() const { return failed_between_pieces_; }

private:
    bool failed_between_pieces_ = false;
};

// Takes the reports of a second run, which the first run made already.
class discarded_reports : public report_sink {
public:
    void receive(const report&) override {}
};

// Where a failed parse noted its last failure at the furthest place: the
// work it had taken then and that place; no work when there is nothing to
// look for (another failure than a mismatch, or one between pieces).
struct last_failure {
    std::uint64_t work = 0;
    const char* at = nullptr;
};

last_failure last_failure_of(machine_engine& failed, const parse_result& result) {
    if (result.ok() || result.error.failure != parse_failure::mismatch || failed.failed_between_pieces()) return {};
    return {failed.tally().last_note_work(), failed.furthest()};
}

// The definition a mismatch left open, from a second run of the parse that
// stops where the first noted its last failure (see qen_machine_open.cpp),
// so that a parse that succeeds does nothing more for it.
void add_open_definition(const std::shared_ptr<const detail::machine_program>& program, const std::string& text,
                         const parse_options& options, bool whole_text, last_failure failure, parse_error& error) {
    if (failure.work == 0) return;
    discarded_reports discarded;
    parse_options quiet = options;
    quiet.sink = &discarded;
    detail::report_route route(discarded, text);
    route.leave_out();  // no report of the second run is made at all
    machine_engine again(program, text, quiet);
    again.find_open_definition(failure.work, failure.at);
    detail::parse_driver<machine_engine>(again, text, quiet, whole_text).parse();
    const machine_engine::open_definition& open = again.found_open_definition();
    if (open.rule == nullptr) return;
    error.open_definition = open.rule->source->name();
    error.open_began = position_in(text, static_cast<std::size_t>(open.began - text.c_str()));
}

}  // namespace

// Reads definitions until the zero byte: the first into the main definition
// (whether or not it reads), each further one into a new sub definition. An
// attempt that moves the cursor not at all ends the reading with a report,
// since it would be repeated forever.
void book::make(const std::string& text) {
    make(text, reports());
}

// The book becomes what the text says, whatever it held before: a second
// make on a book replaces its definitions rather than adding to them, as
// reading a grammar file again would.
bool book::make(const std::string& text, report_sink& sink) {
    detail::report_route route(sink, text);
    definition::clear();
    set_name("");
    subdefinitions_.clear();
    const char* cursor = text.c_str();
    format_version_ = 1;
    if (const char* after = nullptr; detail::declares_version2(cursor, after)) {
        format_version_ = 2;
        clear();
        detail::read_version2(after, *this, subdefinitions_);
        return route.reports() == 0 && !route.left_out();
    }
    bool main_read = false;
    while (*cursor != 0) {
        const char* const attempt_start = cursor;
        if (!main_read) {
            definition::reset(cursor);
            main_read = true;
        } else {
            subdefinitions_.emplace_back();
            subdefinitions_.back().reset(cursor);
        }
        skip_spaces(cursor);
        if (cursor == attempt_start) {
            detail::report_reading_stuck(cursor);
            break;
        }
    }
    return route.reports() == 0 && !route.left_out();
}

// The first sub definition of that name; the main definition is never found.
const definition* book::find(const std::string& name) const {
    for (const definition& sub : subdefinitions_) {
        if (sub.name() == name) return &sub;
    }
    return nullptr;
}

// A version 2 book dumps as the version 2 text that makes it.
void book::dump(printer& out) const {
    if (format_version_ == 2) {
        const std::string text = detail::version2_text(*this);
        out.write_bytes(text.data(), text.size());
        return;
    }
    out.write_text("book has a main definition.\n");
    definition::dump(out);
    out.write_char('\n', true);
    out.write_format("book has %4d sub definitions.\n", static_cast<int>(subdefinitions_.size()));
    out.write_format("--------\n");
    for (const definition& sub : subdefinitions_) {
        sub.dump(out);
        out.write_char('\n', true);
    }
    out.write_format("--------\n");
}

void book::dump(std::FILE* stream) const {
    printer out(0, stream, nullptr);
    dump(out);
}

void book::set_main_definition(definition&& main) {
    definition::operator=(std::move(main));
}

void book::add_sub_definition(definition&& sub) {
    subdefinitions_.push_back(std::move(sub));
}

void book::clear_sub_definitions() {
    subdefinitions_.clear();
}

std::unique_ptr<node> book::parse(const std::string& text) const {
    return parse(text, parse_options{}).tree;
}

// The machine's program for the book as it is now: the kept one while it
// still matches every definition, else a new one, kept for the next parse.
std::shared_ptr<const detail::machine_program> book::compiled() const {
    std::lock_guard<std::mutex> lock(program_mutex_);
    if (program_ == nullptr || !program_->matches(*this)) program_ = detail::compile_program(*this);
    return program_;
}

parse_result book::parse(const std::string& text, const parse_options& given) const {
    parse_options options = given;
    // A version 2 text is one match of the main definition, whole.
    const bool whole_text = format_version_ == 2 && !options.lenient;
    if (whole_text) options.strict = options.single = true;
    return detail::guarded_parse(options.sink != nullptr ? *options.sink : reports(), text, [&] {
        const std::shared_ptr<const detail::machine_program> program = compiled();
        parse_result result;
        last_failure failure;
        {  // the failed parse's memory is given back before a second run
            machine_engine engine(program, text, options);
            result = detail::parse_driver<machine_engine>(engine, text, options, whole_text).parse();
            failure = last_failure_of(engine, result);
        }
        add_open_definition(program, text, options, whole_text, failure, result.error);
        return result;
    });
}

book::book(book&& other) noexcept
    : definition(std::move(other)),
      subdefinitions_(std::move(other.subdefinitions_)),
      format_version_(other.format_version_),
      sink_(other.sink_) {}

book& book::operator=(book&& other) noexcept {
    if (this != &other) {
        definition::operator=(std::move(other));
        subdefinitions_ = std::move(other.subdefinitions_);
        format_version_ = other.format_version_;
        sink_ = other.sink_;
        program_.reset();
        other.program_.reset();
    }
    return *this;
}

book::~book() = default;

}  // namespace qen
