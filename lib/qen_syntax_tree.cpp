// Syntax tree nodes and the cursor that walks a node's children. Children
// are kept in an intrusive ring of sibling links, so adding one allocates
// nothing beyond the node itself; node memory comes from the blocks of
// qen_node_memory. Children still packed (qen_machine_tree.h) become nodes
// when first reached. Every walk over a tree is a loop, so no depth of tree
// can overflow the stack.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "qen/node.h"
#include "qen_machine_tree.h"
#include "qen_node_builder.h"
#include "qen_node_memory.h"
#include "qen_tree_access.h"
#include "qen_tree_print.h"

namespace qen {

namespace {

detail::packed_ref* packed_of(const node* tagged) {
    return reinterpret_cast<detail::packed_ref*>(reinterpret_cast<std::uintptr_t>(tagged) & ~std::uintptr_t{1});
}

// The record a packed node stands for, to read its children in place.
node_ref records_of(const detail::packed_ref& ref) {
    return detail::tree_access::at(ref.tree, ref.index, ref.tree->record(ref.index).after());
}

node* tagged(detail::packed_ref* ref) {
    return reinterpret_cast<node*>(reinterpret_cast<std::uintptr_t>(ref) | 1);
}

void drop(detail::packed_ref* ref) noexcept {
    detail::packed_tree* tree = ref->tree;
    delete ref;
    tree->release();
}

// The node that stands for a record: its name, byte and span, with its
// children left packed.
node* node_of_record(detail::packed_tree& tree, const detail::packed_record& record) {
    if (record.leaf)
        return node_builder::make_leaf(tree.name(record.name), record.byte, record.begin, record.end - record.begin);
    std::unique_ptr<node> made(node_builder::make_definition(tree.name(record.name), record.begin));
    node_builder::set_span(*made, record.begin, record.end);
    if (record.has_children()) node_builder::set_packed_children(*made, tree, record.index);
    return made.release();
}

}  // namespace

void* node::operator new(std::size_t size) {
    if (size != sizeof(node)) return ::operator new(size);
    return detail::allocate_node();
}

void node::operator delete(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size != sizeof(node)) return ::operator delete(block);
    detail::release_node(block);
}

node::node(const char* name, std::int32_t character)
    : name_(name), begin_(static_cast<std::uint32_t>(character)), end_(no_span) {}

node::~node() {
    destroy_children_after(nullptr);
}

std::int32_t node::character() const {
    if (end_ == no_span) return static_cast<std::int32_t>(begin_);
    if (is_parsed_leaf()) return static_cast<signed char>(end_ & 0xFF);
    return 0;
}

std::int32_t node::depth() const {
    std::int32_t ancestors = 0;
    for (const node* above = parent_; above != nullptr; above = above->parent_) ++ancestors;
    return ancestors;
}

std::size_t node::span_begin() const {
    return end_ == no_span ? 0 : begin_;
}

std::size_t node::span_end() const {
    if (end_ == no_span) return 0;
    if (is_parsed_leaf()) return std::size_t{begin_} + ((end_ >> 8) & 0xFFFF);
    return end_;
}

std::string_view node::matched_text(std::string_view text) const {
    const std::size_t begin = std::min(span_begin(), text.size());
    return text.substr(begin, std::min(span_end(), text.size()) - begin);
}

const node* node::find_child(std::string_view child_name) const {
    for (const node& child : children())
        if (child_name == child.name()) return &child;
    return nullptr;
}

bool node::is_named(const char* text) const {
    return std::strcmp(name_, text) == 0;
}

std::size_t node::child_count() const {
    std::size_t count = 0;
    for (const node* child = first_child(); child != nullptr; child = child->next_sibling()) ++count;
    return count;
}

// The children of the record, in order, become nodes on the ring; the
// reference to the packed tree goes. On failure the node stays packed.
node* node::unpack() const {
    detail::packed_ref* ref = packed_of(last_child_);
    node* self = const_cast<node*>(this);
    last_child_ = nullptr;
    try {
        const detail::packed_record owner = ref->tree->record(ref->index);
        for (std::uint64_t at = owner.first_child(); at < owner.after();) {
            const detail::packed_record child = ref->tree->record(at);
            self->add_child(node_of_record(*ref->tree, child));
            at = child.after();
        }
    } catch (...) {
        self->destroy_children_after(nullptr);
        last_child_ = tagged(ref);
        throw;
    }
    drop(ref);
    return last_child_;
}

// The new child goes between the last child and the first one on the ring.
void node::add_child(node* child) {
    if (child == nullptr) return;
    last_child();  // unpacks
    child->parent_ = this;
    if (last_child_ == nullptr) {
        child->link_ = child;
    } else {
        child->link_ = last_child_->link_;
        last_child_->link_ = child;
    }
    last_child_ = child;
}

// The child keeps its parent: the caller decides where it goes next.
node* node::take_only_child() {
    if (!has_one_child()) return nullptr;
    node* child = last_child_;
    child->link_ = nullptr;
    last_child_ = nullptr;
    return child;
}

// Cuts the children after `last_kept` off the ring and frees them with their
// subtrees. A work list replaces recursion: each node taken from its front
// hands its own children to the front before it is freed childless, so the
// stack use does not grow with the depth of the tree.
void node::destroy_children_after(node* last_kept) {
    if (is_packed() && last_kept == nullptr) {
        drop(packed_of(last_child_));
        last_child_ = nullptr;
        return;
    }
    last_child();  // a child to keep means the children were reached, but be sure
    if (last_child_ == nullptr || last_kept == last_child_) return;
    node* const first = last_child_->link_;
    node* pending = last_kept == nullptr ? first : last_kept->link_;
    last_child_->link_ = nullptr;  // the cut-off run now ends in null
    if (last_kept != nullptr) last_kept->link_ = first;
    last_child_ = last_kept;

    while (pending != nullptr) {
        node* doomed = pending;
        pending = doomed->link_;
        if (doomed->is_packed()) {
            drop(packed_of(doomed->last_child_));
            doomed->last_child_ = nullptr;
        } else if (doomed->last_child_ != nullptr) {
            node* const doomed_first = doomed->last_child_->link_;
            doomed->last_child_->link_ = pending;
            pending = doomed_first;
            doomed->last_child_ = nullptr;
        }
        delete doomed;
    }
}

// A leaf made by a parse: its byte, and its span as its begin and length.
node* node_builder::make_leaf(const char* name, char byte, std::size_t begin, std::size_t length) {
    return new node(name, static_cast<std::uint32_t>(begin),
                    node::leaf_bit | static_cast<std::uint32_t>(length << 8) | static_cast<unsigned char>(byte));
}

// A definition's node: an empty span at `begin` until set_span.
node* node_builder::make_definition(const char* name, std::size_t begin) {
    return new node(name, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(begin));
}

void node_builder::set_span(node& definition_node, std::size_t begin, std::size_t end) {
    definition_node.begin_ = static_cast<std::uint32_t>(begin);
    definition_node.end_ = static_cast<std::uint32_t>(end);
}

void node_builder::set_packed_children(node& owner, detail::packed_tree& tree, std::uint64_t index) {
    owner.last_child_ = tagged(new detail::packed_ref{&tree, index});
    tree.acquire();
}

const detail::packed_ref* node_builder::packed_children(const node& owner) {
    return owner.is_packed() ? packed_of(owner.last_child_) : nullptr;
}

// Depth first, children in order; only childless nodes give a byte. The walk
// climbs back through the parent links, so it needs no stack of its own.
void node::collect_text(std::string& out) const {
    const node* current = this;
    while (true) {
        if (current->is_packed()) {
            const detail::packed_ref* ref = packed_of(current->last_child_);
            detail::collect_records_text(records_of(*ref), out);
        } else if (current->last_child_ != nullptr) {
            current = current->last_child_->link_;
            continue;
        } else {
            out.push_back(static_cast<char>(current->character()));
        }
        while (current != this && current->next_sibling() == nullptr) current = current->parent_;
        if (current == this) return;
        current = current->next_sibling();
    }
}

namespace {

// Three forms: a childless node and a node whose only child is childless
// print on one line without a line end; any other node prints its name and
// "{", its children one level deeper each followed by a line end, and "}".
// Prints the opening of a node in the third form and answers true, or the
// whole node in one of the first two (or a node with packed children, whole)
// and answers false.
bool open_node(const node& current, detail::tree_writer& out) {
    if (const detail::packed_ref* packed = node_builder::packed_children(current)) {
        detail::print_records(records_of(*packed), current.name(), out);
        return false;
    }
    const node* only_or_last = current.last_child();
    if (only_or_last == nullptr) {
        out.name_and_character(current.name(), current.character());
        return false;
    }
    const bool only_child_childless =
        node_builder::packed_children(*only_or_last) == nullptr && only_or_last->last_child() == nullptr;
    if (current.has_one_child() && only_child_childless) {
        out.name_and_character(current.name(), only_or_last->character());
        return false;
    }
    out.opening(current.name());
    out.indent();
    return true;
}

// Depth first without a stack: a finished node is followed by its next
// sibling, and the last child closes its parent, climbing through the
// parent links up to the top.
void print_subtree(const node& top, detail::tree_writer& out) {
    const node* current = &top;
    while (!out.stopped()) {
        if (open_node(*current, out)) {
            current = current->first_child();
            continue;
        }
        while (true) {
            if (current == &top) return;
            out.line_end();
            if (const node* next = current->next_sibling()) {
                current = next;
                break;
            }
            current = current->parent();
            out.dedent();
            out.closing();
        }
    }
}

}  // namespace

void node::print_tree(printer& out) const {
    detail::tree_writer writer(out);
    print_subtree(*this, writer);
    writer.flush();
}

void node::print_tree(std::FILE* stream) const {
    printer out(0, stream, nullptr);
    print_tree(out);
}

node_cursor::node_cursor(const node& owner) : owner_(&owner), current_(owner.first_child()) {}

// Never steps past the end: at the end the index stays at the child count.
bool node_cursor::next() {
    if (current_ == nullptr) return false;
    current_ = current_->next_sibling();
    ++index_;
    return current_ != nullptr;
}

}  // namespace qen
