// The parse on the reference operations: the driver of book::parse with the
// recursive operations of qen_book_compare.cpp and a parse_context in place
// of the matching machine.
#include "qen_reference_parse.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qen_matcher.h"
#include "qen_node_builder.h"
#include "qen_parse_context.h"
#include "qen_parse_driver.h"

namespace qen::detail {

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
        if (!grammar_.is_solid()) skip_space(cursor);
        attempt_.reset(node_builder::make_definition(grammar_.name().c_str(), offset(cursor)));
        match_state inner{cursor,    end_,          attempt_.get(),         nullptr,
                          &context_, text_.c_str(), context_.space_table(), strict_};
        const bool matched = match_definition(grammar_, inner, grammar_) && !context_.has_given_up();
        first_matched = inner.first_matched;
        last_matched_end = inner.last_matched_end;
        if (matched && inner.first_matched != nullptr)
            node_builder::set_span(*attempt_, offset(inner.first_matched), offset(inner.last_matched_end));
        if (matched && !grammar_.is_solid()) skip_space(cursor);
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
    void skip_space(const char*& cursor) const {
        while (context_.space_table()[static_cast<unsigned char>(*cursor)]) ++cursor;
    }

private:
    std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - text_.c_str()); }

    const book& grammar_;
    const std::string& text_;
    const char* end_;
    bool strict_;
    parse_context context_;
    std::unique_ptr<node> root_;
    std::unique_ptr<node> attempt_;
    std::size_t pieces_ = 0;
};

}  // namespace

parse_result reference_parse(const book& grammar, const std::string& text, const parse_options& options) {
    return guarded_parse(options.sink != nullptr ? *options.sink : grammar.reports(), text, [&] {
        reference_engine engine(grammar, text, options);
        return parse_driver<reference_engine>(engine, text, options).parse();
    });
}

}  // namespace qen::detail
