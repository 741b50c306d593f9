// Book and parser: the syntax tree, the book (a main definition and its sub
// definitions), the recursive-descent matcher, the parse driver and the
// rebuilding of a book from the syntax tree of a definition text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>

#include "qen/definition.h"
#include "qen/export.h"
#include "qen/text.h"

namespace qen {

// One node of a syntax tree. A node owns its children and borrows its name,
// which must outlive it. Children form a ring through their sibling links
// (the last child links back to the first), so a node is five words and
// needs no block of its own for its children. Nodes come from a pool that
// keeps freed nodes for the next tree.
class QEN_API node {
public:
    node(const char* name, std::int32_t character);
    ~node();  // destroys the whole subtree, without recursion
    node(const node&) = delete;
    node& operator=(const node&) = delete;
    static void* operator new(std::size_t size);  // from the node pool
    static void operator delete(void* block, std::size_t size) noexcept;

    const char* name() const { return name_; }
    std::int32_t character() const { return character_; }  // a leaf's byte, as a signed char
    std::int32_t depth() const { return depth_; }          // parent's depth + 1 when added
    node* parent() const { return parent_; }
    std::size_t child_count() const;  // counts along the ring
    node* first_child() const { return last_child_ == nullptr ? nullptr : last_child_->link_; }
    node* last_child() const { return last_child_; }
    node* next_sibling() const { return link_ == nullptr || parent_->last_child_ == this ? nullptr : link_; }
    bool has_one_child() const { return last_child_ != nullptr && last_child_->link_ == last_child_; }

    bool is_named(const char* text) const;         // name equals text byte for byte
    void add_child(node* child);                   // takes ownership; null is ignored
    node* take_only_child();                       // hands over the single child, else null
    void destroy_children_after(node* last_kept);  // all children after it (all when null)
    void collect_text(std::string& out) const;     // appends every leaf's byte, in order

    void print_tree(printer& out) const;       // the tree print format
    void print_tree(std::FILE* stream) const;  // the same through a level-0 printer

private:
    friend class node_pool;  // keeps freed nodes, whole subtrees at a time

    node* parent_ = nullptr;
    const char* name_;
    node* last_child_ = nullptr;
    node* link_ = nullptr;  // the next sibling, the first one for the last child; null while in no list
    std::int32_t depth_ = 0;
    std::int32_t character_;
};

// Walks the children of one node by position.
class QEN_API node_cursor {
public:
    explicit node_cursor(const node& owner);
    bool at_end() const { return current_ == nullptr; }
    bool next();  // steps on; false once past the last child
    const node& current() const { return *current_; }
    const node& owner() const { return *owner_; }
    std::uint32_t index() const { return index_; }

private:
    const node* owner_;
    std::uint32_t index_ = 0;
    const node* current_;
};

// Deepest nesting of sub definitions a match may reach. Each level costs a
// handful of matcher frames on the call stack: measured 224-320 bytes a level
// in release builds (-O2, gcc 12 and clang) and 1136-1200 bytes with
// -fsanitize=address,undefined -O1, so 1000 levels take at most about 1.2 MB,
// a seventh of the default 8 MiB stack even in the sanitizer build.
inline constexpr int max_nesting_depth = 1000;

// A sub definition being matched, linked to the one it was entered from: the
// chain lets the matcher refuse left recursion and bound the nesting depth.
struct active_definition {
    const definition* entered;
    const char* position;
    const active_definition* outer;
    int depth;
};

// Sub-definition attempts one parse may make: a grammar whose alternatives
// retry the same sub definitions at one position can take time exponential
// in its depth. The shipped grammars make a few attempts per byte at most
// (measured: the JSON grammar 0.23 per byte of generated documents and at
// most 5 on the tiniest conformance cases; the definition text format 2.3 per
// byte of every shipped definition text), so the allowance leaves a factor of
// several hundred for grammars that legitimately try more, and the floor,
// about a million attempts (about a tenth of a second), lets short texts go
// through grammars of any ordinary size. Once it is spent every further
// attempt fails at once, and the first refused one is reported.
inline constexpr std::uint64_t attempts_per_text_byte = 1000;
inline constexpr std::uint64_t min_attempt_budget = std::uint64_t{1} << 20;

// What one parse shares among all its matcher calls: the identifiers resolved
// so far and the work budget (see qen_parse_context.h). A matcher call
// without one resolves each identifier by name every time and has no budget.
class parse_context;

// What one call of the matcher works on.
struct match_state {
    const char*& cursor;  // advanced over what matched
    const char* end;      // the text's terminating zero
    node* target;         // receives one child per matched element, or null
    const active_definition* active = nullptr;
    parse_context* context = nullptr;

    bool at_end() const { return *cursor == 0 || cursor >= end; }
};

QEN_API bool match_class(match_state& state, int class_number, const char* name);  // one byte of a class
QEN_API bool match_code(match_state& state, std::int32_t code, const char* name);  // one named character

// A whole grammar: the base part is the main definition, the list holds the
// sub definitions. Syntax trees borrow names from the book, so a tree must
// not outlive the book nor be used after the book changes.
class QEN_API book : public definition {
public:
    book() = default;

    void make(const std::string& text);                     // reads definitions until the zero byte
    const definition* find(const std::string& name) const;  // first sub definition of that name
    void dump(printer& out) const;                          // the whole book with its frame lines
    void dump(std::FILE* stream) const;
    void set_main_definition(definition&& main);
    void add_sub_definition(definition&& sub);
    void clear_sub_definitions();
    std::list<definition>& subdefinitions() { return subdefinitions_; }
    const std::list<definition>& subdefinitions() const { return subdefinitions_; }

    // Parses the whole text; null after a failure report.
    std::unique_ptr<node> parse(const std::string& text) const;

    // The matcher. Each returns true when it matched.
    bool match_definition(match_state& state, const definition& rule) const;
    bool match_alternatives(match_state& state, const definition& rule) const;
    bool match_sequence(match_state& state, const definition& rule) const;
    bool match_element(match_state& state, const element& item, bool solid) const;
    bool compare1(match_state& state, const element& item) const;
    bool match_subdefinition(match_state& state, const definition& sub) const;

    // Rebuilds the book from the syntax tree of a definition text.
    void book_from_tree(const node& root);
    static definition definition_from_node(const node& definition_node);
    static void read_entry(definition& rule, const node& entry_node);
    static std::uint8_t marks_from_node(const node& mark_node);
    static element element_from_node(std::uint8_t marks, const node& element_node);
    static std::string string_from_node(const node& literal_node);
    static std::int32_t character_from_node(const node& literal_node);
    static std::int32_t read_string_element(const node& string_element_node);

private:
    std::list<definition> subdefinitions_;
};

}  // namespace qen
