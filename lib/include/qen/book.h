// The book: a whole grammar (a main definition and its sub definitions),
// read from a definition text or rebuilt from the syntax tree of one, and
// the parse that matches a text against it.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "qen/definition.h"
#include "qen/export.h"
#include "qen/node.h"
#include "qen/parse.h"
#include "qen/report.h"
#include "qen/text.h"

namespace qen {

// The base part is the main definition, the list holds the sub definitions.
// Syntax trees borrow names from the book, so a tree must not outlive the
// book nor be used after the book changes.
//
// Threads: any number of threads may parse with one book at the same time,
// as long as none changes it meanwhile (parse is const and keeps its state
// in the call); changing a book needs the same care as changing any object.
class QEN_API book : public definition {
public:
    book() = default;

    // Reads definitions until the zero byte; reports go to the book's sink.
    void make(const std::string& text);
    // The same with reports to `sink`; true when the text was read without
    // any report.
    bool make(const std::string& text, report_sink& sink);
    const definition* find(const std::string& name) const;  // first sub definition of that name
    void dump(printer& out) const;                          // the whole book with its frame lines
    void dump(std::FILE* stream) const;
    void set_main_definition(definition&& main);
    void add_sub_definition(definition&& sub);
    void clear_sub_definitions();
    std::list<definition>& subdefinitions() { return subdefinitions_; }
    const std::list<definition>& subdefinitions() const { return subdefinitions_; }

    // Where make, book_from_tree and parses without a sink of their own
    // report; null (the default) is standard output. The sink must outlive
    // its use by the book.
    void set_report_sink(report_sink* sink) { sink_ = sink; }
    report_sink& reports() const { return sink_ != nullptr ? *sink_ : standard_output_sink(); }

    // Parses the whole text; null after a failure report.
    std::unique_ptr<node> parse(const std::string& text) const;
    // Parses with options; a failure comes back as data as well as a report.
    parse_result parse(const std::string& text, const parse_options& options) const;

    // Rebuilds the book from the syntax tree of a definition text.
    void book_from_tree(const node& root);

private:
    std::list<definition> subdefinitions_;
    report_sink* sink_ = nullptr;
};

}  // namespace qen
