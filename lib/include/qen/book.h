// The book: a whole grammar (a main definition and its sub definitions),
// read from a definition text or rebuilt from the syntax tree of one, and
// the parse that matches a text against it.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "qen/definition.h"
#include "qen/export.h"
#include "qen/node.h"
#include "qen/parse.h"
#include "qen/report.h"
#include "qen/text.h"

namespace qen {

namespace detail {
struct machine_program;
}

// The base part is the main definition, the list holds the sub definitions.
// Syntax trees borrow names from the book, so a tree must not outlive the
// book nor be used after the book changes.
//
// A parse runs a program compiled from the book (every identifier resolved
// once). The book keeps the last program and uses it again while every
// definition, main and sub, is the same object in the same version as when
// it was compiled: a check of O(definitions) per parse. Any change to the
// book or its definitions between parses therefore counts.
//
// Threads: any number of threads may parse with one book at the same time,
// as long as none changes it meanwhile (parse is const and keeps its state
// in the call; the kept program is shared, and a mutex guards its
// replacement); changing a book needs the same care as changing any object.
class QEN_API book : public definition {
public:
    book() = default;
    book(book&& other) noexcept;  // the program is compiled afresh for either book
    book& operator=(book&& other) noexcept;
    ~book();

    // Reads definitions until the zero byte; reports go to the book's sink.
    // The book's definitions are replaced: what it held before is dropped.
    // A text whose first entry is "%qen 2;" is read as version 2 of the
    // format (see docs/definition-format.md), any other as version 1.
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
    // Rebuilds a version 2 book from the tree that data/qenfmt2.def.txt
    // gives for a version 2 definition text: the book that text makes.
    void book_from_version2_tree(node_ref root);

    // 1, or 2 for a book made from a text that declares version 2. A
    // version 2 book parses strict and single (the text one whole match of
    // the main definition) unless the options say lenient, and its
    // identifiers may name the main definition.
    int format_version() const { return format_version_; }

    // The program a parse runs, as text: each rule (a definition or a group)
    // with its elements, the step each one takes and the facts the compiler
    // found (what it fails at without reading further, whether it can match
    // empty text). For grammar authors who want to see what the matcher will
    // do; the form may change between versions.
    std::string program_dump() const;

private:
    std::shared_ptr<const detail::machine_program> compiled() const;  // the kept program, or a new one

    std::list<definition> subdefinitions_;
    int format_version_ = 1;
    report_sink* sink_ = nullptr;
    mutable std::mutex program_mutex_;
    mutable std::shared_ptr<const detail::machine_program> program_;
};

}  // namespace qen
