// Syntax tree nodes and the cursor that walks a node's children. Children
// are kept in an intrusive ring of sibling links, so adding one allocates
// nothing beyond the node itself. Nodes come from a pool that keeps freed
// nodes for the next tree and takes a freed subtree back whole, in one step,
// taking it apart only as its nodes are reused; so no tree is too deep or too
// big to destroy at once, and destroying one touches none of its nodes.
#include <algorithm>
#include <cstring>
#include <new>

#include "qen/book.h"

namespace qen {

namespace {

// AddressSanitizer builds give every node a heap block of its own and free
// subtrees node by node, so that a node used after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool node_pool_enabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool node_pool_enabled = false;
#else
constexpr bool node_pool_enabled = true;
#endif
#else
constexpr bool node_pool_enabled = true;
#endif

}  // namespace

// Freed nodes and blocks of never-used ones. A parse makes and frees nodes in
// great numbers, one at a time: taking them from here costs no heap call and
// no per-block header, and the pages a tree used serve the next tree instead
// of going back to the system. The memory is kept for the life of the process.
//
// The free list is a chain of nodes through their sibling links; a node on it
// may still hold its children, whose ring joins the front of the list when
// the node is taken again. So a whole subtree is freed by putting its top
// node on the list. The library is single-threaded, and so is the pool.
class node_pool {
public:
    static void* take() {
        if (free_ != nullptr) {
            node* taken = free_;
            free_ = taken->link_;
            if (taken->last_child_ != nullptr) give_back_ring(taken->last_child_);
            return taken;
        }
        if (unused_ == unused_end_) grow();
        void* taken = unused_;
        unused_ += sizeof(node);
        return taken;
    }

    // A freed block becomes a childless node on the list.
    static void give_back(void* block) {
        node* freed = ::new (block) node(nullptr, 0);
        freed->link_ = free_;
        free_ = freed;
    }

    // The children of a node, each with its subtree.
    static void give_back_ring(node* last_child) { give_back_run(last_child->link_, last_child); }

    // Siblings from first to last along their links, each with its subtree.
    static void give_back_run(node* first, node* last) {
        last->link_ = free_;
        free_ = first;
    }

private:
    // Blocks start small, so that a program that parses little takes little,
    // and double up to a size at which the heap call is lost in the parse.
    static constexpr std::size_t first_block_nodes = 256;
    static constexpr std::size_t last_block_nodes = std::size_t{1} << 16;

    static void grow() {
        unused_ = static_cast<char*>(::operator new(block_nodes_ * sizeof(node)));
        unused_end_ = unused_ + block_nodes_ * sizeof(node);
        if (block_nodes_ < last_block_nodes) block_nodes_ *= 2;
    }

    static inline node* free_ = nullptr;
    static inline char* unused_ = nullptr;
    static inline char* unused_end_ = nullptr;
    static inline std::size_t block_nodes_ = first_block_nodes;
};

void* node::operator new(std::size_t size) {
    if (!node_pool_enabled || size != sizeof(node)) return ::operator new(size);
    return node_pool::take();
}

void node::operator delete(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (!node_pool_enabled || size != sizeof(node)) return ::operator delete(block);
    node_pool::give_back(block);
}

node::node(const char* name, std::int32_t character) : name_(name), character_(character) {}

node::~node() {
    if (last_child_ == nullptr) return;
    if (node_pool_enabled) {
        node_pool::give_back_ring(last_child_);
    } else {
        destroy_children_after(nullptr);
    }
}

bool node::is_named(const char* text) const {
    return std::strcmp(name_, text) == 0;
}

std::size_t node::child_count() const {
    std::size_t count = 0;
    for (const node* child = first_child(); child != nullptr; child = child->next_sibling()) ++count;
    return count;
}

// The new child goes between the last child and the first one on the ring.
void node::add_child(node* child) {
    if (child == nullptr) return;
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    if (last_child_ == nullptr) {
        child->link_ = child;
    } else {
        child->link_ = last_child_->link_;
        last_child_->link_ = child;
    }
    last_child_ = child;
}

// The child keeps its parent and depth: the caller decides where it goes next.
node* node::take_only_child() {
    if (!has_one_child()) return nullptr;
    node* child = last_child_;
    child->link_ = nullptr;
    last_child_ = nullptr;
    return child;
}

// Cuts the children after `last_kept` off the ring and frees them with their
// subtrees: the pool takes the cut run whole. Without the pool a work list
// replaces recursion: each node taken from its front hands its own children
// to the front before it is deleted childless, so the stack use does not grow
// with the depth of the tree.
void node::destroy_children_after(node* last_kept) {
    if (last_child_ == nullptr || last_kept == last_child_) return;
    node* const first = last_child_->link_;
    node* pending = last_kept == nullptr ? first : last_kept->link_;
    last_child_->link_ = nullptr;  // the cut-off run now ends in null
    if (last_kept != nullptr) last_kept->link_ = first;
    node* const last_cut = last_child_;
    last_child_ = last_kept;
    if (node_pool_enabled) {
        node_pool::give_back_run(pending, last_cut);
        return;
    }

    while (pending != nullptr) {
        node* doomed = pending;
        pending = doomed->link_;
        if (doomed->last_child_ != nullptr) {
            node* const doomed_first = doomed->last_child_->link_;
            doomed->last_child_->link_ = pending;
            pending = doomed_first;
            doomed->last_child_ = nullptr;
        }
        delete doomed;
    }
}

// Depth first, children in order; only childless nodes give a byte. The walk
// climbs back through the parent links, so it needs no stack of its own.
void node::collect_text(std::string& out) const {
    const node* current = this;
    while (true) {
        if (current->last_child_ != nullptr) {
            current = current->first_child();
            continue;
        }
        out.push_back(static_cast<char>(current->character_));
        while (current != this && current->next_sibling() == nullptr) current = current->parent_;
        if (current == this) return;
        current = current->next_sibling();
    }
}

namespace {

// The tree print through a buffer. Each operation gives exactly the bytes of
// the printer call named beside it: write_format writes the indentation (two
// spaces a level, none at level 0 or below), then the formatted text cut to
// printer::format_limit bytes and ended at its first zero byte; names hold no
// zero byte, so only a %c of 0 can end a text early. The bytes reach the
// printer in large raw writes, and the printer's own level is left as it is,
// as the indent and dedent calls in pairs would leave it.
class tree_writer {
public:
    explicit tree_writer(printer& out) : out_(out), level_(out.level()) {}
    ~tree_writer() { flush(); }
    tree_writer(const tree_writer&) = delete;
    tree_writer& operator=(const tree_writer&) = delete;

    void indent() { ++level_; }  // printer::indent
    void dedent() { --level_; }  // printer::dedent

    // write_format("%s = '%c'", name, character)
    void name_and_character(const char* name, std::int32_t character) {
        const char byte = static_cast<char>(character);  // %c takes the low eight bits
        const char tail[] = {' ', '=', ' ', '\'', byte, '\''};
        formatted(name, tail, byte == 0 ? 4 : sizeof tail);
    }
    void opening(const char* name) { formatted(name, "{\n", 2); }  // write_format("%s{\n", name)
    void closing() { formatted("", "}\n", 2); }                    // write_format("}\n")
    void line_end() { put("\n", 1); }                              // write_char('\n', true)

private:
    // Flushes go to the printer in pieces of this size; large enough that the
    // stream passes them straight to the system, small enough for the stack.
    static constexpr std::size_t buffer_size = 32768;
    // Room behind the buffer: runs of spaces are stored in whole blocks of
    // this size, which may reach up to one block minus a byte past their end.
    static constexpr std::size_t block = 16;
    // Indentation is stored in steps of at most this many bytes.
    static constexpr std::size_t indentation_step = 256;

    void formatted(const char* name, const char* tail, std::size_t tail_length) {
        write_indentation();
        const std::size_t name_length = std::min(std::strlen(name), printer::format_limit);
        put(name, name_length);
        put(tail, std::min(tail_length, printer::format_limit - name_length));
    }

    // level_ times two spaces. The bytes stored beyond the run lie past used_,
    // where the next piece overwrites them or the flush leaves them out.
    void write_indentation() {
        static constexpr char spaces[block + 1] = "                ";
        for (std::size_t left = level_ > 0 ? 2 * static_cast<std::size_t>(level_) : 0; left != 0;) {
            const std::size_t count = std::min(left, indentation_step);
            make_room(count);
            for (std::size_t done = 0; done < count; done += block) std::memcpy(buffer_ + used_ + done, spaces, block);
            used_ += count;
            left -= count;
        }
    }

    void put(const char* bytes, std::size_t count) {
        if (count > buffer_size) {
            flush();
            return out_.write_bytes(bytes, count);
        }
        make_room(count);
        copy_short(buffer_ + used_, bytes, count);
        used_ += count;
    }

    // memcpy for the short pieces a tree print is made of: up to 16 bytes as
    // two fixed-size copies that overlap in the middle, which the compiler
    // turns into plain loads and stores instead of a call or a string move.
    static void copy_short(char* to, const char* from, std::size_t count) {
        if (count > 16) {
            std::memcpy(to, from, count);
        } else if (count >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + count - 8, from + count - 8, 8);
        } else if (count >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 4, from + count - 4, 4);
        } else {
            for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
        }
    }

    void make_room(std::size_t count) {
        if (count > buffer_size - used_) flush();
    }

    void flush() {
        if (used_ != 0) out_.write_bytes(buffer_, used_);
        used_ = 0;
    }

    printer& out_;
    int level_;
    std::size_t used_ = 0;
    char buffer_[buffer_size + block];
};

// Three forms: a childless node and a node whose only child is childless
// print on one line without a line end; any other node prints its name and
// "{", its children one level deeper each followed by a line end, and "}".
// Recursion follows the tree's depth, which the matcher bounds for every tree
// that parsing makes.
void print_subtree(const node& top, tree_writer& out) {
    const node* only_or_last = top.last_child();
    if (only_or_last == nullptr) return out.name_and_character(top.name(), top.character());
    if (top.has_one_child() && only_or_last->last_child() == nullptr)
        return out.name_and_character(top.name(), only_or_last->character());
    out.opening(top.name());
    out.indent();
    for (const node* child = top.first_child(); child != nullptr; child = child->next_sibling()) {
        print_subtree(*child, out);
        out.line_end();
    }
    out.dedent();
    out.closing();
}

}  // namespace

void node::print_tree(printer& out) const {
    tree_writer writer(out);
    print_subtree(*this, writer);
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
