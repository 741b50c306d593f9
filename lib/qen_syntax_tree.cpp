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

namespace qen {

namespace {

detail::packed_ref* packed_of(const node* tagged) {
    return reinterpret_cast<detail::packed_ref*>(reinterpret_cast<std::uintptr_t>(tagged) & ~std::uintptr_t{1});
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

namespace {

// The bytes of the childless records below a record, in order: in preorder
// they come one after the other, so the walk is one pass over the words.
void collect_packed_text(const detail::packed_tree& tree, std::uint64_t index, std::string& out) {
    const detail::packed_record top = tree.record(index);
    for (std::uint64_t at = top.first_child(); at < top.after();) {
        const detail::packed_record record = tree.record(at);
        if (record.leaf) {
            out.push_back(record.byte);
        } else if (!record.has_children()) {
            out.push_back(0);
        }
        at += record.header;
    }
}

}  // namespace

// Depth first, children in order; only childless nodes give a byte. The walk
// climbs back through the parent links, so it needs no stack of its own.
void node::collect_text(std::string& out) const {
    const node* current = this;
    while (true) {
        if (current->is_packed()) {
            const detail::packed_ref* ref = packed_of(current->last_child_);
            collect_packed_text(*ref->tree, ref->index, out);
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

// The tree print through a buffer. Each operation gives exactly the bytes of
// the printer call named beside it: write_format writes the indentation (two
// spaces a level, none at level 0 or below), then the formatted text cut to
// printer::format_limit bytes and ended at its first zero byte; names hold no
// zero byte, so only a %c of 0 can end a text early. The bytes reach the
// printer in large raw writes, and the printer's own level is left as it is,
// as the indent and dedent calls in pairs would leave it.
class tree_writer {
public:
    explicit tree_writer(printer& out) : out_(out), level_(out.level()), buffer_(new char[buffer_size + block]) {}
    tree_writer(const tree_writer&) = delete;
    tree_writer& operator=(const tree_writer&) = delete;

    void indent() { ++level_; }  // printer::indent
    void dedent() { --level_; }  // printer::dedent

    // write_format("%s = '%c'", name, character), for a name of that length.
    // The tail goes straight into the buffer, byte by byte: copied from a
    // small array built just before, it would be read back before its bytes
    // had settled.
    void name_and_character(const char* name, std::size_t length, std::int32_t character) {
        const char byte = static_cast<char>(character);  // %c takes the low eight bits
        const char tail[] = {' ', '=', ' ', '\'', byte, '\''};
        const std::size_t tail_length = byte == 0 ? 4 : sizeof tail;
        if (length + tail_length > printer::format_limit) return formatted(name, length, tail, tail_length);
        write_indentation();
        put(name, length);
        make_room(sizeof tail);  // the two bytes past a shorter tail lie beyond used_
        char* to = buffer_.get() + used_;
        to[0] = ' ';
        to[1] = '=';
        to[2] = ' ';
        to[3] = '\'';
        to[4] = byte;
        to[5] = '\'';
        used_ += tail_length;
    }
    void name_and_character(const char* name, std::int32_t character) {
        name_and_character(name, std::strlen(name), character);
    }
    void opening(const char* name, std::size_t length) {
        formatted(name, length, "{\n", 2);
    }  // write_format("%s{\n", name)
    void opening(const char* name) { opening(name, std::strlen(name)); }
    void closing() { formatted("", 0, "}\n", 2); }  // write_format("}\n")
    void line_end() { put("\n", 1); }               // write_char('\n', true)

    // Hands what is buffered to the printer. Called once the print is
    // complete, never on the way out of an exception.
    void flush() {
        if (used_ != 0) out_.write_bytes(buffer_.get(), used_);
        used_ = 0;
        stopped_ = out_.write_failed();
    }
    // Whether the print should end: its stream failed, so the rest could not
    // arrive (a tree nested deeply prints indentation quadratic in its depth,
    // which would take hours to offer a closed pipe).
    bool stopped() const { return stopped_; }

private:
    // Flushes go to the printer in pieces of this size, large enough that the
    // stream passes them straight to the system in few calls.
    static constexpr std::size_t buffer_size = std::size_t{1} << 18;
    // Room behind the buffer: runs of spaces are stored in whole blocks of
    // this size, which may reach up to one block minus a byte past their end.
    static constexpr std::size_t block = 16;
    // Indentation is stored in steps of at most this many bytes.
    static constexpr std::size_t indentation_step = 256;

    void formatted(const char* name, std::size_t length, const char* tail, std::size_t tail_length) {
        write_indentation();
        const std::size_t name_length = std::min(length, printer::format_limit);
        put(name, name_length);
        put_tail(tail, std::min(tail_length, printer::format_limit - name_length));
    }

    // The few bytes after a name (at most six), copied one by one.
    void put_tail(const char* bytes, std::size_t count) {
        make_room(count);
        for (std::size_t i = 0; i < count; ++i) buffer_[used_ + i] = bytes[i];
        used_ += count;
    }

    // level_ times two spaces. The bytes stored beyond the run lie past used_,
    // where the next piece overwrites them or the flush leaves them out.
    void write_indentation() {
        static constexpr char spaces[block + 1] = "                ";
        for (std::size_t left = level_ > 0 ? 2 * static_cast<std::size_t>(level_) : 0; left != 0;) {
            const std::size_t count = std::min(left, indentation_step);
            make_room(count);
            for (std::size_t done = 0; done < count; done += block)
                std::memcpy(buffer_.get() + used_ + done, spaces, block);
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
        copy_short(buffer_.get() + used_, bytes, count);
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

    printer& out_;
    int level_;
    std::size_t used_ = 0;
    bool stopped_ = false;
    std::unique_ptr<char[]> buffer_;
};

// The packed records below a node print as the nodes they stand for would,
// without being made nodes. A record prints on one line when it is childless
// or its only child is (its name, and the byte of the one or the other);
// true when it did. `child` receives the first child read for the test.
bool print_one_line(const detail::packed_tree& tree, const detail::packed_record& record, const char* name,
                    std::size_t length, detail::packed_record& child, tree_writer& out) {
    if (!record.has_children()) {
        out.name_and_character(name, length, record.leaf ? record.byte : 0);
        return true;
    }
    child = tree.record(record.first_child());
    if (child.after() != record.after() || child.has_children()) return false;
    out.name_and_character(name, length, child.leaf ? child.byte : 0);
    return true;
}

// The record and everything below it, in the order of print_subtree below;
// a list of the ends of the open records stands for the parent links. Each
// record is read once: a record in the brace form hands its first child,
// read for the test of the one-line form, on to be printed next (the two
// take turns in two slots, since copying a record read just before stalls).
void print_packed(const detail::packed_tree& tree, std::uint64_t top, const char* top_name, tree_writer& out) {
    std::vector<std::uint64_t> open_ends;
    detail::packed_record slots[2];
    int current = 0;
    slots[current] = tree.record(top);
    while (!out.stopped()) {
        const detail::packed_record& record = slots[current];
        const bool is_top = record.index == top;
        const char* name = is_top ? top_name : tree.name(record.name);
        const std::size_t length = is_top ? std::strlen(top_name) : tree.name_length(record.name);
        if (!print_one_line(tree, record, name, length, slots[1 - current], out)) {
            out.opening(name, length);
            out.indent();
            open_ends.push_back(record.after());
            current = 1 - current;
            continue;
        }
        std::uint64_t at = record.after();
        while (true) {
            if (open_ends.empty()) return;
            out.line_end();
            if (at < open_ends.back()) break;
            at = open_ends.back();
            open_ends.pop_back();
            out.dedent();
            out.closing();
        }
        slots[current] = tree.record(at);
    }
}

// Three forms: a childless node and a node whose only child is childless
// print on one line without a line end; any other node prints its name and
// "{", its children one level deeper each followed by a line end, and "}".
// Prints the opening of a node in the third form and answers true, or the
// whole node in one of the first two (or a node with packed children, whole)
// and answers false.
bool open_node(const node& current, tree_writer& out) {
    if (const detail::packed_ref* packed = node_builder::packed_children(current)) {
        print_packed(*packed->tree, packed->index, current.name(), out);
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
void print_subtree(const node& top, tree_writer& out) {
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
    tree_writer writer(out);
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
