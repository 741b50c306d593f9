// The book: reading a whole definition text into a main definition and its
// sub definitions, looking sub definitions up, dumping the book, and the
// parse driver, which matches the main definition piece after piece over a
// text, on the matching machine or on the reference operations.
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qen/book.h"
#include "qen_machine.h"
#include "qen_machine_program.h"
#include "qen_node_builder.h"
#include "qen_parse_context.h"
#include "qen_parse_driver.h"
#include "qen_parse_error.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

// The parse reports are Japanese text that must reach the output as UTF-8.
static_assert(sizeof("\u3000") == 4, "the execution character set must be UTF-8");

namespace qen {

namespace {

// The reference engine: the recursive operations of qen_book_compare.cpp
// with a parse_context, each piece a node of its own.
class reference_engine {
public:
    reference_engine(const book& grammar, const std::string& text, const parse_options& options)
        : grammar_(grammar),
          text_(text),
          end_(text.c_str() + text.size()),
          strict_(options.strict),
          context_(text.c_str(), text.size(), options),
          root_(node_builder::make_definition("", 0)) {}

    // One match of the main definition from `at`, white space around it
    // skipped unless solid; on failure `end` is where the matching stopped.
    bool match_piece(const char* at, const char*& end, const char*& first_matched, const char*& last_matched_end) {
        const char* cursor = at;
        if (!grammar_.is_solid()) skip(cursor);
        attempt_.reset(node_builder::make_definition(grammar_.name().c_str(), offset(cursor)));
        match_state inner{cursor,    end_,          attempt_.get(),         nullptr,
                          &context_, text_.c_str(), context_.space_table(), strict_};
        const bool matched = match_definition(grammar_, inner, grammar_) && !context_.has_given_up();
        first_matched = inner.first_matched;
        last_matched_end = inner.last_matched_end;
        if (matched && inner.first_matched != nullptr)
            node_builder::set_span(*attempt_, offset(inner.first_matched), offset(inner.last_matched_end));
        if (matched && !grammar_.is_solid()) skip(cursor);
        end = cursor;
        return matched;
    }
    void keep_piece() {
        root_->add_child(attempt_.release());
        ++pieces_;
    }
    std::size_t pieces() const { return pieces_; }
    void print_attempt(printer& out) { attempt_->print_tree(out); }
    std::unique_ptr<node> take_root(const char* first_piece, const char* last_piece_end) {
        if (first_piece != nullptr) node_builder::set_span(*root_, offset(first_piece), offset(last_piece_end));
        return std::move(root_);
    }
    tree take_value() { return {}; }  // the reference engine makes nodes only

    // With `single`: the end of the text after a piece, or the main definition.
    void note_not_single(const char* at, bool second_piece) {
        context_.note_failure(at, second_piece ? expectation{} : expectation{nullptr, &grammar_});
    }
    bool has_given_up() const { return context_.has_given_up(); }
    parse_failure failure() const { return context_.failure(); }
    const char* failure_place() const { return context_.failure_place(); }
    const char* furthest() const { return context_.furthest(); }
    std::vector<expectation> expected() const { return context_.expected(); }
    std::uint64_t work() const { return context_.work(); }
    std::uint64_t work_budget() const { return context_.work_budget(); }

private:
    std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - text_.c_str()); }
    void skip(const char*& cursor) const {
        while (context_.space_table()[static_cast<unsigned char>(*cursor)]) ++cursor;
    }

    const book& grammar_;
    const std::string& text_;
    const char* end_;
    bool strict_;
    parse_context context_;
    std::unique_ptr<node> root_;
    std::unique_ptr<node> attempt_;
    std::size_t pieces_ = 0;
};

// The machine engine: machine_parse, with the names the driver asks for.
class machine_engine : public detail::machine_parse {
public:
    using machine_parse::machine_parse;

    void note_not_single(const char* at, bool second_piece) {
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
};

// One parse: the main definition matched piece after piece, each piece a
// child of an unnamed root, with white space between the pieces unless the
// main definition is solid. The engine matches the pieces and keeps the
// tree, the budgets and the furthest failure.
template <typename Engine>
class parse_driver {
public:
    parse_driver(Engine& engine, const std::string& text, const parse_options& options)
        : engine_(engine), text_(text), end_(text.c_str() + text.size()), options_(options) {
        fill_space_table(options, space_);
    }

    // text -> { main-definition }; with `single`, exactly one.
    parse_result parse() {
        const char* cursor = text_.c_str();
        const char* first_piece = nullptr;
        const char* last_piece_end = cursor;
        while (!at_text_end(cursor)) {
            if (options_.single && engine_.pieces() != 0) return not_single(cursor, true);
            const char* end = nullptr;
            const char* first_matched = nullptr;
            const char* last_matched_end = nullptr;
            if (!engine_.match_piece(cursor, end, first_matched, last_matched_end)) return failed(end);
            if (end == cursor) {
                report_loop(cursor);
                return failure_at(parse_failure::loop, cursor);
            }
            if (first_matched != nullptr) {
                if (first_piece == nullptr) first_piece = first_matched;
                last_piece_end = last_matched_end;
            }
            cursor = end;
            engine_.keep_piece();
        }
        if (options_.single && first_piece == nullptr) return not_single(text_.c_str(), false);
        parse_result result;
        result.tree = engine_.take_root(first_piece, last_piece_end);
        result.value = engine_.take_value();
        result.work = engine_.work();
        return result;
    }

private:
    bool at_text_end(const char* cursor) const { return *cursor == 0 && (!options_.strict || cursor >= end_); }

    void skip(const char*& cursor) const {
        while (space_[static_cast<unsigned char>(*cursor)]) ++cursor;
    }

    // What a failed attempt had built, and the text from where it stopped.
    // Both may be far larger than the text (the tree print's indentation
    // grows with the square of its depth), so the message is written into
    // the room the reports have left and ends there.
    void report_mismatch(const char* rest) {
        if (detail::reports_left_out()) return;
        std::string message;
        printer out(0, nullptr, &message);
        out.set_limit(detail::report_room(report_kind::mismatch));
        out.write_text("定義に一致しない文字列が現れました。\n");
        out.write_format("ここまでで、%3d個の一致がありました。以下は失敗のノード\n",
                         static_cast<int>(engine_.pieces()));
        if (!out.write_failed()) engine_.print_attempt(out);
        out.write_text("失敗のノード終わり\n以下は残りのテキスト\n");
        out.write_text(rest);
        out.write_text("\n残りのテキスト終わり\n");
        if (out.write_failed()) return detail::leave_reports_out();
        detail::report_mismatch(std::move(message), engine_.pieces(), rest);
    }

    // An attempt that consumed nothing: the text from where it began, and what
    // it built, within the room left as above. The two end lines carry an
    // ideographic space (U+3000).
    void report_loop(const char* rest) {
        if (detail::reports_left_out()) return;
        std::string message;
        printer out(0, nullptr, &message);
        out.set_limit(detail::report_room(report_kind::parse_loop));
        out.write_text("ループしました。\n以下残りのテキスト\n");
        out.write_text(rest);
        out.write_text("\n\n残りのテキスト\u3000終わり\n続いて最終ノード\n");
        if (!out.write_failed()) engine_.print_attempt(out);
        out.write_text("\n最終ノード\u3000終わり\n");
        if (out.write_failed()) return detail::leave_reports_out();
        detail::report_parse_loop(std::move(message), rest);
    }

    // A piece that did not match: the budget's report was made when it was
    // spent; a mismatch reports what the attempt built.
    parse_result failed(const char* stopped) {
        if (engine_.has_given_up()) return failure_at(engine_.failure(), engine_.failure_place());
        report_mismatch(stopped);
        return mismatch();
    }

    // With `single`: a second piece after the first, or none at all.
    parse_result not_single(const char* cursor, bool second_piece) {
        skip(cursor);
        engine_.note_not_single(cursor, second_piece);
        parse_result result = mismatch();
        detail::report_not_single(result.error.message, second_piece, engine_.furthest());
        return result;
    }

    parse_result mismatch() {
        parse_result result;
        result.error = describe_mismatch(text_, engine_.furthest(), engine_.expected(), options_.strict);
        result.work = engine_.work();
        return result;
    }

    parse_result failure_at(parse_failure why, const char* at) {
        parse_result result;
        result.error = describe_failure(why, text_, at, options_.strict, engine_.work_budget());
        result.work = engine_.work();
        return result;
    }

    Engine& engine_;
    const std::string& text_;
    const char* end_;
    const parse_options& options_;
    bool space_[256];
};

// Reports go to the options' sink or the book's, within the bound of one
// parse. Running out of memory anywhere in the parse unwinds it: every node
// and table it held is owned by an object that frees it, so what is left is
// the report.
template <typename Parse>
parse_result guarded_parse(report_sink& sink, const std::string& text, Parse&& run) {
    detail::report_route route(sink, text);
    parse_result result;
    if (text.size() > max_parse_text) {
        detail::report_text_too_large(max_parse_text);
        result.error = failure_without_place(parse_failure::text_too_large, text);
        return result;
    }
    try {
        result = run();
    } catch (const std::bad_alloc&) {
        result = {};
        try {
            detail::report_out_of_memory();
            result.error = failure_without_place(parse_failure::out_of_memory, text);
        } catch (const std::bad_alloc&) {
            result.error.failure = parse_failure::out_of_memory;
        }
    }
    return result;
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

void book::dump(printer& out) const {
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

parse_result book::parse(const std::string& text, const parse_options& options) const {
    return guarded_parse(options.sink != nullptr ? *options.sink : reports(), text, [&] {
        machine_engine engine(compiled(), text, options);
        return parse_driver<machine_engine>(engine, text, options).parse();
    });
}

book::book(book&& other) noexcept
    : definition(std::move(other)), subdefinitions_(std::move(other.subdefinitions_)), sink_(other.sink_) {}

book& book::operator=(book&& other) noexcept {
    if (this != &other) {
        definition::operator=(std::move(other));
        subdefinitions_ = std::move(other.subdefinitions_);
        sink_ = other.sink_;
        program_.reset();
        other.program_.reset();
    }
    return *this;
}

book::~book() = default;

namespace detail {

parse_result reference_parse(const book& grammar, const std::string& text, const parse_options& options) {
    return guarded_parse(options.sink != nullptr ? *options.sink : grammar.reports(), text, [&] {
        reference_engine engine(grammar, text, options);
        return parse_driver<reference_engine>(engine, text, options).parse();
    });
}

}  // namespace detail

}  // namespace qen
