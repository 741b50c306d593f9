// Packed syntax trees: the matching machine writes every node of a parse as a
// record of two to four 32-bit words, in preorder, into chunks that never
// move; a failed attempt is undone by cutting the records back to a mark.
// Nodes of the public API stand for records only once a caller walks there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qen/report.h"
#include "qen_line_index.h"

namespace qen::detail {

// The names a packed tree's records use, by number. `names` point into the
// book, for the nodes of the mutable tree, which borrow their names from it;
// `copies` are the table's own, for qen::tree, which must stay readable
// after its book is changed or destroyed (the table lives as long as any
// tree that uses it). The lengths spare the tree print a strlen per line.
struct name_table {
    std::vector<const char*> names;
    std::vector<std::size_t> lengths;
    std::vector<std::string_view> copies;  // filled by seal(), each followed by a zero byte
    std::string copied_bytes;

    std::uint32_t add(const char* name, std::size_t length) {
        names.push_back(name);
        lengths.push_back(length);
        copied_bytes.append(name, length);
        copied_bytes.push_back('\0');
        return static_cast<std::uint32_t>(names.size() - 1);
    }
    // Points the copies into copied_bytes, once every name is added.
    void seal() {
        copies.clear();
        std::size_t at = 0;
        for (const std::size_t length : lengths) {
            copies.emplace_back(copied_bytes.data() + at, length);
            at += length + 1;
        }
    }
};

// The name numbers every compiled program gives first: 0 is the root's "",
// then the leaves of character and string literals.
inline constexpr std::uint32_t character_leaf = 1;
inline constexpr std::uint32_t string_leaf = 2;

// One record read back: a leaf or a definition, with its span and the words
// it and everything below it take.
struct packed_record {
    std::uint64_t index = 0;   // first word of the record
    std::uint64_t extent = 0;  // words of the record and of its whole subtree
    std::uint32_t header = 0;  // words of the record itself
    std::uint32_t name = 0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;  // a leaf's end is its begin plus its length
    char byte = 0;          // a leaf's byte; 0 for a definition
    bool leaf = false;

    bool has_children() const { return extent > header; }
    std::uint64_t first_child() const { return index + header; }
    std::uint64_t after() const { return index + extent; }
};

// Where the writer stands: restoring a mark removes every record written since.
struct packed_mark {
    std::uint64_t words = 0;
    std::uint64_t records = 0;
    std::size_t long_extents = 0;
};

// Record layout. The first word holds the kind in its top two bits.
//   leaf:       kind 1 | name (14 bits) | byte (8) | length (8);  begin
//   wide leaf:  kind 2 | byte (8 bits, at bit 8);  begin;  length;  name
//   definition: kind 3 | name (14 bits) | extent (16);  begin;  end;  [name]
// A definition whose name number does not fit holds wide_name and its name in
// a fourth word; one whose extent does not fit holds 0 there, and the extent
// is kept in a side list (few records: those holding large subtrees).
class packed_tree {
public:
    explicit packed_tree(std::shared_ptr<const name_table> names);
    ~packed_tree();
    packed_tree(const packed_tree&) = delete;
    packed_tree& operator=(const packed_tree&) = delete;

    // ---- writing, in preorder: a definition is opened, its children follow,
    // and it is closed with its span once they are complete.
    packed_mark mark() const { return {size_, records_, long_extents_.size()}; }
    void rollback(const packed_mark& to);
    std::uint64_t records() const { return records_; }

    void add_leaf(std::uint32_t name, char byte, std::uint32_t begin, std::uint32_t length) {
        const auto byte_bits = static_cast<std::uint32_t>(static_cast<unsigned char>(byte)) << 8;
        ++records_;
        if (name < wide_name && length <= 0xFF) {
            const std::uint32_t words[] = {leaf_kind | name << 16 | byte_bits | length, begin};
            put(words, 2);
        } else {
            const std::uint32_t words[] = {wide_leaf_kind | byte_bits, begin, length, name};
            put(words, 4);
        }
    }
    std::uint64_t open_definition(std::uint32_t name, std::uint32_t begin) {
        const std::uint64_t at = size_;
        ++records_;
        if (name < wide_name) {
            const std::uint32_t words[] = {definition_kind | name << 16, begin, begin};
            put(words, 3);
        } else {
            const std::uint32_t words[] = {definition_kind | wide_name << 16, begin, begin, name};
            put(words, 4);
        }
        return at;
    }
    void close_definition(std::uint64_t at, std::uint32_t begin, std::uint32_t end) {
        const std::uint64_t extent = size_ - at;
        if (extent <= 0xFFFF && (at & (chunk_words - 1)) + 3 <= chunk_words) {
            std::uint32_t* record = &word(at);  // all three words in one chunk
            record[0] = (record[0] & ~std::uint32_t{0xFFFF}) | static_cast<std::uint32_t>(extent);
            record[1] = begin;
            record[2] = end;
            return;
        }
        close_definition(at);
        word(at + 1) = begin;
        word(at + 2) = end;
    }
    void close_definition(std::uint64_t at);  // keeps the empty span it was opened with

    // Ends the writing: drops unused chunks and readies the side list for
    // reading. Records may be read after this only.
    void freeze();

    // ---- reading
    packed_record record(std::uint64_t index) const {
        const std::uint32_t first = word(index);
        packed_record read;
        read.index = index;
        read.begin = word(index + 1);
        switch (first >> 30) {
            case leaf_kind >> 30:
                read.leaf = true;
                read.header = read.extent = 2;
                read.name = (first >> 16) & wide_name;
                read.byte = static_cast<char>(first >> 8);
                read.end = read.begin + (first & 0xFF);
                break;
            case wide_leaf_kind >> 30:
                read.leaf = true;
                read.header = read.extent = 4;
                read.byte = static_cast<char>(first >> 8);
                read.end = read.begin + word(index + 2);
                read.name = word(index + 3);
                break;
            default:
                read.name = (first >> 16) & wide_name;
                read.header = read.name == wide_name ? 4 : 3;
                if (read.name == wide_name) read.name = word(index + 3);
                read.end = word(index + 2);
                read.extent = (first & 0xFFFF) != 0 ? (first & 0xFFFF) : long_extent(index);
                break;
        }
        return read;
    }
    const char* name(std::uint32_t number) const { return names_->names[number]; }
    std::string_view own_name(std::uint32_t number) const { return own_names_[number]; }
    const std::shared_ptr<const name_table>& names() const { return names_; }
    std::size_t name_length(std::uint32_t number) const { return names_->lengths[number]; }
    std::uint64_t size() const { return size_; }  // words written

    // The parsed text, which the caller keeps alive as long as it reads it.
    void set_text(std::string_view text) { text_ = text; }
    std::string_view text() const { return text_; }
    // The line and column of an offset, from an index of the text's lines
    // built on the first call (once, whichever thread asks first).
    text_position position(std::size_t offset) const;

    // ---- ownership: every node that stands for a record with children holds
    // one reference; the last one released frees the tree. Any thread may
    // release.
    void acquire() { references_.fetch_add(1, std::memory_order_relaxed); }
    void release();

    static constexpr std::uint32_t wide_name = 0x3FFF;

private:
    static constexpr int chunk_shift = 14;  // 64 KiB chunks
    static constexpr std::uint64_t chunk_words = std::uint64_t{1} << chunk_shift;
    static constexpr std::uint32_t leaf_kind = 1u << 30;
    static constexpr std::uint32_t wide_leaf_kind = 2u << 30;
    static constexpr std::uint32_t definition_kind = 3u << 30;

    void put(const std::uint32_t* words, std::uint32_t count) {
        if (static_cast<std::uint64_t>(limit_ - next_) < count) return put_across(words, count);
        for (std::uint32_t i = 0; i < count; ++i) next_[i] = words[i];
        next_ += count;
        size_ += count;
    }
    void put_across(const std::uint32_t* words, std::uint32_t count);
    void place_writer();
    std::uint32_t& word(std::uint64_t index) { return chunks_[index >> chunk_shift][index & (chunk_words - 1)]; }
    std::uint32_t word(std::uint64_t index) const { return chunks_[index >> chunk_shift][index & (chunk_words - 1)]; }
    std::uint64_t long_extent(std::uint64_t index) const;

    std::shared_ptr<const name_table> names_;
    const std::string_view* own_names_;  // names_->copies, read on every step of a walk
    std::vector<std::uint32_t*> chunks_;
    std::uint32_t* next_ = nullptr;
    std::uint32_t* limit_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t records_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> long_extents_;  // record index, extent
    std::atomic<std::int64_t> references_{0};
    std::string_view text_;
    mutable std::once_flag lines_built_;
    mutable std::unique_ptr<line_index> lines_;
};

// Record chunks this thread keeps for its next parses (for tests).
std::size_t kept_chunks();

// One reference to a packed tree, released when the holder goes, so that a
// tree made by a constructor that throws later is not lost.
struct packed_tree_release {
    void operator()(packed_tree* tree) const { tree->release(); }
};
using packed_tree_reference = std::unique_ptr<packed_tree, packed_tree_release>;

inline packed_tree_reference make_packed_tree(std::shared_ptr<const name_table> names) {
    auto* tree = new packed_tree(std::move(names));
    tree->acquire();
    return packed_tree_reference(tree);
}

// What a node whose children are still packed points to instead of its last
// child (tagged with the low bit): the tree and the node's own record.
struct packed_ref {
    packed_tree* tree;
    std::uint64_t index;
};

}  // namespace qen::detail
