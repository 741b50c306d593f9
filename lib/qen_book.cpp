// The book: reading a whole definition text into a main definition and its
// sub definitions, looking sub definitions up, dumping the book, and the
// parse driver, which matches the main definition piece after piece over a text.
#include <cstdio>
#include <memory>
#include <utility>

#include "qen/book.h"
#include "qen_parse_context.h"
#include "qen_report.h"

// The parse reports are Japanese text that must reach the output as UTF-8.
static_assert(sizeof("\u3000") == 4, "the execution character set must be UTF-8");

namespace qen {

namespace {

bool at_text_end(const char* cursor, const char* end) {
    return *cursor == 0 || cursor >= end;
}

// What a failed attempt had built, and the text from where it stopped.
void report_mismatch(std::size_t matches, const node& attempt, const char* rest) {
    std::printf("定義に一致しない文字列が現れました。\n");
    std::printf("ここまでで、%3d個の一致がありました。以下は失敗のノード\n", static_cast<int>(matches));
    attempt.print_tree(stdout);
    std::printf("失敗のノード終わり\n");
    std::printf("以下は残りのテキスト\n");
    std::printf("%s\n", rest);
    std::printf("残りのテキスト終わり\n");
}

// An attempt that consumed nothing: the text from where it began, and what it
// built. The two end lines carry an ideographic space (U+3000).
void report_loop(const char* rest, const node& attempt) {
    detail::report(detail::parse_loop);
    std::printf("ループしました。\n以下残りのテキスト\n%s\n", rest);
    std::printf("\n残りのテキスト\u3000終わり\n");
    std::printf("続いて最終ノード\n");
    attempt.print_tree(stdout);
    std::printf("\n最終ノード\u3000終わり\n");
}

}  // namespace

// Reads definitions until the zero byte: the first into the main definition
// (whether or not it reads), each further one into a new sub definition. An
// attempt that moves the cursor not at all ends the reading with a report,
// since it would be repeated forever.
void book::make(const std::string& text) {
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
            detail::report(detail::make_loop);
            std::printf("**loop**%s\n", cursor);
            return;
        }
    }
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

// text -> { main-definition }, with white space between the pieces unless the
// main definition is solid. Each match becomes one child of an unnamed root.
// Both failure reports end the call with nothing left allocated: the root and
// the attempt are owned by unique_ptrs until the attempt joins the root.
std::unique_ptr<node> book::parse(const std::string& text) const {
    auto root = std::make_unique<node>("", 0);
    parse_context context(text.size());
    const char* cursor = text.c_str();
    const char* const end = cursor + text.size();
    while (!at_text_end(cursor, end)) {
        auto attempt = std::make_unique<node>(name().c_str(), 0);
        const char* match_cursor = cursor;
        if (!is_solid()) skip_spaces(match_cursor);
        match_state state{match_cursor, end, attempt.get(), nullptr, &context};
        if (!match_definition(state, *this)) {
            report_mismatch(root->child_count(), *attempt, match_cursor);
            return nullptr;
        }
        if (!is_solid()) skip_spaces(match_cursor);
        if (match_cursor == cursor) {
            report_loop(cursor, *attempt);
            return nullptr;
        }
        cursor = match_cursor;
        root->add_child(attempt.release());
    }
    return root;
}

}  // namespace qen
