// Reading a qen::tree: node_ref decodes one record where a call reaches it
// and keeps its fields by value, so reading needs no memory of its own; the
// tree only counts references to its records.
#include <cstring>

#include "qen/tree.h"
#include "qen_machine_tree.h"
#include "qen_tree_access.h"

namespace qen {

inline void node_ref::load(const detail::packed_tree* tree, std::uint64_t index, std::uint64_t limit) {
    const detail::packed_record record = tree->record(index);
    tree_ = tree;
    index_ = index;
    after_ = record.after();
    limit_ = limit;
    name_ = tree->own_name(record.name);
    begin_ = record.begin;
    end_ = record.end;
    header_ = record.header;
    byte_ = record.byte;
    leaf_ = record.leaf;
}

node_ref node_ref::at(const detail::packed_tree* tree, std::uint64_t index, std::uint64_t limit) {
    node_ref made;
    made.load(tree, index, limit);
    return made;
}

void node_ref::step_to_next_sibling() {
    if (tree_ != nullptr && after_ < limit_) {
        load(tree_, after_, limit_);
    } else {
        *this = node_ref();
    }
}

node_ref_range::iterator node_ref_range::begin() const {
    if (tree_ == nullptr || first_ >= limit_) return iterator();
    return iterator(node_ref::at(tree_, first_, limit_), name_, named_);
}

std::string_view node_ref::text() const {
    if (tree_ == nullptr) return {};
    return tree_->text().substr(begin_, end_ - begin_);
}

node_ref node_ref::first_child() const {
    return has_children() ? at(tree_, index_ + header_, after_) : node_ref();
}

node_ref node_ref::next_sibling() const {
    return tree_ != nullptr && after_ < limit_ ? at(tree_, after_, limit_) : node_ref();
}

node_ref node_ref::find_child(std::string_view child_name) const {
    for (const node_ref child : children(child_name)) return child;
    return {};
}

std::size_t node_ref::child_count() const {
    std::size_t count = 0;
    for (node_ref child = first_child(); child; child = child.next_sibling()) ++count;
    return count;
}

bool tree_cursor::to_first_child() {
    if (!current_.has_children()) return false;
    push(current_);
    current_.load(current_.tree_, current_.index_ + current_.header_, current_.after_);
    return true;
}

bool tree_cursor::to_next_sibling() {
    if (!current_.has_next_sibling()) return false;
    current_.load(current_.tree_, current_.after_, current_.limit_);
    return true;
}

bool tree_cursor::to_parent() {
    if (!current_ || current_.index_ == 0) return false;  // the root is the first record
    if (kept_ == 0 && farther_.empty()) find_parent_from_root();
    const ancestor parent = pop();
    current_.load(current_.tree_, parent.index, parent.limit);
    return true;
}

// Records lie in preorder, so the next node is the record right after the
// current one's own words, or after its subtree; only its sibling limit is
// to be found, from the ancestors whose subtrees end where it stands.
bool tree_cursor::to_next() {
    if (to_first_child()) return true;
    const std::uint64_t next = current_.after_;
    if (current_.tree_ == nullptr || next >= end_) return false;
    std::uint64_t limit = current_.limit_;
    while (next == limit) limit = pop().limit;
    current_.load(current_.tree_, next, limit);
    return true;
}

tree_cursor::ancestor tree_cursor::pop() {
    if (kept_ != 0) {
        newest_ = (newest_ + kept_ancestors - 1) % kept_ancestors;
        --kept_;
        return nearest_[newest_];
    }
    const ancestor parent = farther_.back();
    farther_.pop_back();
    return parent;
}

void tree_cursor::push(const node_ref& above) {
    if (kept_ == kept_ancestors) {
        farther_.push_back(nearest_[newest_]);  // the oldest kept, older than the ones it joins
        --kept_;
    }
    nearest_[newest_] = {above.index_, above.limit_};
    newest_ = (newest_ + 1) % kept_ancestors;
    ++kept_;
}

// Descends from the root to the current node, keeping the ancestors passed:
// the parent of a record is the child, among those of the node before, whose
// subtree holds it.
void tree_cursor::find_parent_from_root() {
    const std::uint64_t target = current_.index_;
    node_ref above = node_ref::at(current_.tree_, 0, current_.tree_->record(0).after());
    while (above.index_ != target) {
        push(above);
        node_ref child = above.first_child();
        while (child.after_ <= target) child = child.next_sibling();
        above = child;
    }
}

tree::tree(const tree& other) noexcept : data_(other.data_) {
    if (data_ != nullptr) data_->acquire();
}

tree& tree::operator=(const tree& other) noexcept {
    if (other.data_ != nullptr) other.data_->acquire();
    if (data_ != nullptr) data_->release();
    data_ = other.data_;
    return *this;
}

tree& tree::operator=(tree&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) data_->release();
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

tree::~tree() {
    if (data_ != nullptr) data_->release();
}

node_ref tree::root() const {
    if (data_ == nullptr) return {};
    return node_ref::at(data_, 0, data_->record(0).after());
}

std::string_view tree::text() const {
    return data_ != nullptr ? data_->text() : std::string_view();
}

std::size_t tree::node_count() const {
    return data_ != nullptr ? static_cast<std::size_t>(data_->records()) : 0;
}

text_position tree::position(std::size_t offset) const {
    if (data_ == nullptr) return position_in({}, offset);
    return data_->position(offset);
}

}  // namespace qen
