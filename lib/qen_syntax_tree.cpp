// Syntax tree nodes and the cursor that walks a node's children. Children
// are kept in an intrusive singly linked list, so adding one allocates
// nothing beyond the node itself, and whole subtrees are freed by a loop over
// a work list instead of by recursion, so no tree is too deep to destroy.
#include <cstring>

#include "qen/book.h"

namespace qen {

node::node(const char* name, std::int32_t character) : name_(name), character_(character) {}

node::~node() {
    destroy_children_after(nullptr);
}

bool node::is_named(const char* text) const {
    return std::strcmp(name_, text) == 0;
}

void node::add_child(node* child) {
    if (child == nullptr) return;
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    child->next_sibling_ = nullptr;
    if (last_child_ == nullptr) {
        first_child_ = child;
    } else {
        last_child_->next_sibling_ = child;
    }
    last_child_ = child;
    ++child_count_;
}

// The child keeps its parent and depth: the caller decides where it goes next.
node* node::take_only_child() {
    if (child_count_ != 1) return nullptr;
    node* child = first_child_;
    first_child_ = last_child_ = nullptr;
    child_count_ = 0;
    return child;
}

// Cuts the children after `last_kept` off the list and frees them with their
// subtrees. A work list replaces recursion: each node taken from its front
// hands its own children to the front before it is deleted childless, so the
// stack use does not grow with the depth of the tree.
void node::destroy_children_after(node* last_kept) {
    node* pending = last_kept == nullptr ? first_child_ : last_kept->next_sibling_;
    if (last_kept == nullptr) {
        first_child_ = nullptr;
    } else {
        last_kept->next_sibling_ = nullptr;
    }
    last_child_ = last_kept;
    for (node* cut = pending; cut != nullptr; cut = cut->next_sibling_) --child_count_;

    while (pending != nullptr) {
        node* doomed = pending;
        pending = doomed->next_sibling_;
        if (doomed->first_child_ != nullptr) {
            doomed->last_child_->next_sibling_ = pending;
            pending = doomed->first_child_;
            doomed->first_child_ = doomed->last_child_ = nullptr;
            doomed->child_count_ = 0;
        }
        delete doomed;
    }
}

// Depth first, children in order; only childless nodes give a byte. The walk
// climbs back through the parent links, so it needs no stack of its own.
void node::collect_text(std::string& out) const {
    const node* current = this;
    while (true) {
        if (current->first_child_ != nullptr) {
            current = current->first_child_;
            continue;
        }
        out.push_back(static_cast<char>(current->character_));
        while (current != this && current->next_sibling_ == nullptr) current = current->parent_;
        if (current == this) return;
        current = current->next_sibling_;
    }
}

// Three forms: a childless node and a node whose only child is childless
// print on one line without a line end; any other node prints its name and
// "{", its children one level deeper each followed by a line end, and "}".
// Recursion follows the tree's depth, which the matcher bounds for every tree
// that parsing makes.
void node::print_tree(printer& out) const {
    if (first_child_ == nullptr) {
        out.write_format("%s = '%c'", name_, character_);
        return;
    }
    if (child_count_ == 1 && first_child_->first_child_ == nullptr) {
        out.write_format("%s = '%c'", name_, first_child_->character_);
        return;
    }
    out.write_format("%s{\n", name_);
    out.indent();
    for (const node* child = first_child_; child != nullptr; child = child->next_sibling_) {
        child->print_tree(out);
        out.write_char('\n', true);
    }
    out.dedent();
    out.write_format("}\n");
}

void node::print_tree(std::FILE* stream) const {
    printer out(0, stream, nullptr);
    print_tree(out);
}

node_cursor::node_cursor(const node& owner) : owner_(&owner), current_(owner.first_child()) {}

// Never steps past the end: at the end the index stays at the child count.
bool node_cursor::next() {
    if (index_ >= owner_->child_count()) return false;
    current_ = current_->next_sibling();
    ++index_;
    return index_ < owner_->child_count();
}

}  // namespace qen
