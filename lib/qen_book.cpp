// The book: reading a whole definition text into a main definition and its
// sub definitions, looking sub definitions up, dumping the book, and the
// parse driver, which matches the main definition piece after piece over a text.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "qen/book.h"
#include "qen_node_builder.h"
#include "qen_parse_context.h"
#include "qen_parse_error.h"
#include "qen_report.h"

// The parse reports are Japanese text that must reach the output as UTF-8.
static_assert(sizeof("\u3000") == 4, "the execution character set must be UTF-8");

namespace qen {

namespace {

// What a failed attempt had built, and the text from where it stopped.
void report_mismatch(std::size_t matches, const node& attempt, const char* rest) {
    std::string message = "定義に一致しない文字列が現れました。\n";
    message += detail::format("ここまでで、%3d個の一致がありました。以下は失敗のノード\n", static_cast<int>(matches));
    printer tree_print(0, nullptr, &message);
    attempt.print_tree(tree_print);
    message += "失敗のノード終わり\n以下は残りのテキスト\n";
    message += rest;
    message += "\n残りのテキスト終わり\n";
    detail::report_text(std::move(message), rest);
}

// An attempt that consumed nothing: the text from where it began, and what it
// built. The two end lines carry an ideographic space (U+3000).
void report_loop(const char* rest, const node& attempt) {
    std::string message = "ループしました。\n以下残りのテキスト\n";
    message += rest;
    message += "\n\n残りのテキスト\u3000終わり\n続いて最終ノード\n";
    printer tree_print(0, nullptr, &message);
    attempt.print_tree(tree_print);
    message += "\n最終ノード\u3000終わり\n";
    detail::report(detail::parse_loop, std::move(message), rest);
}

// One parse: the main definition matched piece after piece, each piece a
// child of an unnamed root, with white space between the pieces unless the
// main definition is solid.
class parse_run {
public:
    parse_run(const book& grammar, const std::string& text, const parse_options& options)
        : grammar_(grammar),
          text_(text),
          end_(text.c_str() + text.size()),
          options_(options),
          context_(text.c_str(), text.size(), options) {}

    // text -> { main-definition }; with `single`, exactly one.
    parse_result parse() {
        auto root = std::unique_ptr<node>(node_builder::make_definition("", 0));
        const char* cursor = text_.c_str();
        const char* first_piece = nullptr;
        const char* last_piece_end = cursor;
        while (!at_text_end(cursor)) {
            if (options_.single && root->last_child() != nullptr) return not_single(cursor, true);
            piece matched = match_piece(cursor);
            if (matched.tree == nullptr) return failed(root->child_count());
            if (matched.end == cursor) {
                report_loop(cursor, *matched.tree);
                return failure_at(parse_failure::loop, cursor);
            }
            if (matched.first_matched != nullptr) {
                if (first_piece == nullptr) first_piece = matched.first_matched;
                last_piece_end = matched.last_matched_end;
            }
            cursor = matched.end;
            root->add_child(matched.tree.release());
        }
        if (options_.single && first_piece == nullptr) return not_single(text_.c_str(), false);
        if (first_piece != nullptr) node_builder::set_span(*root, offset(first_piece), offset(last_piece_end));
        parse_result result;
        result.tree = std::move(root);
        return result;
    }

    std::uint64_t work() const { return context_.work(); }

private:
    bool at_text_end(const char* cursor) const { return *cursor == 0 && (!options_.strict || cursor >= end_); }
    std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - text_.c_str()); }

    match_state state_at(const char*& cursor, node* target) {
        return match_state{cursor,         end_, target, nullptr, &context_, text_.c_str(), context_.space_table(),
                           options_.strict};
    }

    // One match of the main definition.
    struct piece {
        std::unique_ptr<node> tree;  // null on failure, when attempt_ keeps what was built
        const char* end;             // after the piece and the white space behind it
        const char* first_matched;
        const char* last_matched_end;
    };

    // One match of the main definition from the cursor, white space around
    // it skipped unless solid.
    piece match_piece(const char* cursor) {
        piece_cursor_ = cursor;
        if (!grammar_.is_solid()) skip(piece_cursor_);
        attempt_.reset(node_builder::make_definition(grammar_.name().c_str(), offset(piece_cursor_)));
        match_state inner = state_at(piece_cursor_, attempt_.get());
        if (!match_definition(grammar_, inner, grammar_) || context_.has_given_up()) return {nullptr, cursor, {}, {}};
        if (inner.first_matched != nullptr)
            node_builder::set_span(*attempt_, offset(inner.first_matched), offset(inner.last_matched_end));
        if (!grammar_.is_solid()) skip(piece_cursor_);
        return {std::move(attempt_), piece_cursor_, inner.first_matched, inner.last_matched_end};
    }

    void skip(const char*& cursor) const {
        while (context_.space_table()[static_cast<unsigned char>(*cursor)]) ++cursor;
    }

    // A piece that did not match: the budget's report was made when it was
    // spent; a mismatch reports what the attempt built.
    parse_result failed(std::size_t matches) {
        if (context_.has_given_up()) return failure_at(context_.failure(), context_.failure_place());
        report_mismatch(matches, *attempt_, piece_cursor_);
        return mismatch();
    }

    // With `single`: a second piece after the first, or none at all.
    parse_result not_single(const char* cursor, bool second_piece) {
        skip(cursor);
        context_.note_failure(cursor, second_piece ? expectation{} : expectation{nullptr, &grammar_});
        parse_result result = mismatch();
        detail::report(detail::parse_not_single, result.error.message + "\n", context_.furthest());
        return result;
    }

    parse_result mismatch() {
        parse_result result;
        result.error = describe_mismatch(text_, context_.furthest(), context_.expected(), options_.strict);
        return result;
    }

    parse_result failure_at(parse_failure why, const char* at) {
        parse_result result;
        result.error = describe_failure(why, text_, at, context_);
        return result;
    }

    const book& grammar_;
    const std::string& text_;
    const char* end_;
    const parse_options& options_;
    parse_context context_;
    std::unique_ptr<node> attempt_;
    const char* piece_cursor_ = nullptr;
};

}  // namespace

// Reads definitions until the zero byte: the first into the main definition
// (whether or not it reads), each further one into a new sub definition. An
// attempt that moves the cursor not at all ends the reading with a report,
// since it would be repeated forever.
void book::make(const std::string& text) {
    make(text, reports());
}

bool book::make(const std::string& text, report_sink& sink) {
    detail::report_route route(sink, text);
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
            detail::report(detail::make_loop, detail::format("**loop**%s\n", cursor), cursor);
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

// Reports go to the options' sink or the book's, within the bound of one
// parse. Running out of memory anywhere in the parse unwinds it: every node
// and table it held is owned by an object that frees it, so what is left is
// the report.
parse_result book::parse(const std::string& text, const parse_options& options) const {
    detail::report_route route(options.sink != nullptr ? *options.sink : reports(), text);
    parse_result result;
    if (text.size() > max_parse_text) {
        detail::report(detail::parse_text_too_large,
                       detail::format("the text is longer than %zu bytes; the parse gives up.\n", max_parse_text));
        result.error = failure_without_place(parse_failure::text_too_large, text);
        return result;
    }
    try {
        parse_run run(*this, text, options);
        result = run.parse();
        result.work = run.work();
    } catch (const std::bad_alloc&) {
        result = {};
        try {
            detail::report(detail::parse_out_of_memory, "memory ran out; the parse gives up.\n");
            result.error = failure_without_place(parse_failure::out_of_memory, text);
        } catch (const std::bad_alloc&) {
            result.error.failure = parse_failure::out_of_memory;
        }
    }
    return result;
}

}  // namespace qen
