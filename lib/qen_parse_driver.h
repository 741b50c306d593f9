// The parse driver: the main definition matched piece after piece over a
// text by an engine (the matching machine of book::parse, or the reference
// operations the tests hold it against), with the reports of a piece that
// does not match and the bound and memory guard around the whole parse.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "qen/book.h"
#include "qen_parse_error.h"
#include "qen_parse_limits.h"
#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen::detail {

// One parse: the main definition matched piece after piece, each piece a
// child of an unnamed root, with white space between the pieces unless the
// main definition is solid. The engine matches the pieces and keeps the
// tree, the budgets and the furthest failure.
template <typename Engine>
class parse_driver {
public:
    // `whole_text`: the text is one match of the main definition (a version
    // 2 book), so a main definition that matched no text where more text
    // follows is a mismatch at the furthest failure, not a loop.
    parse_driver(Engine& engine, const std::string& text, const parse_options& options, bool whole_text = false)
        : engine_(engine), text_(text), end_(text.c_str() + text.size()), options_(options), whole_text_(whole_text) {}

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
            if (end == cursor && whole_text_) {
                engine_.keep_piece();
                return not_single(cursor, true);
            }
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

    // What a failed attempt had built, and the text from where it stopped.
    // Both may be far larger than the text (the tree print's indentation
    // grows with the square of its depth), so the message is written into
    // the room the reports have left and ends there.
    void report_mismatch(const char* rest) {
        if (reports_left_out()) return;
        std::string message;
        printer out(0, nullptr, &message);
        out.set_limit(report_room(report_kind::mismatch));
        out.write_text("定義に一致しない文字列が現れました。\n");
        out.write_format("ここまでで、%3d個の一致がありました。以下は失敗のノード\n",
                         static_cast<int>(engine_.pieces()));
        if (!out.write_failed()) engine_.print_attempt(out);
        out.write_text("失敗のノード終わり\n以下は残りのテキスト\n");
        out.write_text(rest);
        out.write_text("\n残りのテキスト終わり\n");
        if (out.write_failed()) return leave_reports_out();
        detail::report_mismatch(std::move(message), engine_.pieces(), rest);
    }

    // An attempt that consumed nothing: the text from where it began, and what
    // it built, within the room left as above. The two end lines carry an
    // ideographic space (U+3000).
    void report_loop(const char* rest) {
        if (reports_left_out()) return;
        std::string message;
        printer out(0, nullptr, &message);
        out.set_limit(report_room(report_kind::parse_loop));
        out.write_text("ループしました。\n以下残りのテキスト\n");
        out.write_text(rest);
        out.write_text("\n\n残りのテキスト\u3000終わり\n続いて最終ノード\n");
        if (!out.write_failed()) engine_.print_attempt(out);
        out.write_text("\n最終ノード\u3000終わり\n");
        if (out.write_failed()) return leave_reports_out();
        report_parse_loop(std::move(message), rest);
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
        engine_.skip_space(cursor);  // the engine's white space: the option's set or the book's rule
        engine_.note_not_single(cursor, second_piece);
        parse_result result = mismatch();
        report_not_single(result.error.message, second_piece, engine_.furthest());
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
    bool whole_text_;
};

// Reports go to the options' sink or the book's, within the bound of one
// parse. Running out of memory anywhere in the parse unwinds it: every node
// and table it held is owned by an object that frees it, so what is left is
// the report.
template <typename Parse>
parse_result guarded_parse(report_sink& sink, const std::string& text, Parse&& run) {
    report_route route(sink, text);
    parse_result result;
    if (text.size() > max_parse_text) {
        report_text_too_large(max_parse_text);
        result.error = failure_without_place(parse_failure::text_too_large, text);
        return result;
    }
    try {
        result = run();
    } catch (const std::bad_alloc&) {
        result = {};
        try {
            report_out_of_memory();
            result.error = failure_without_place(parse_failure::out_of_memory, text);
        } catch (const std::bad_alloc&) {
            result.error.failure = parse_failure::out_of_memory;
        }
    }
    return result;
}

}  // namespace qen::detail
