// Reading a parsed tree allocates nothing: a walk of every node through
// node_ref (its name, span, text and byte), through a cursor and through
// the ranges, counted by replacing the global allocation functions. A test
// binary of its own, since it replaces them for the whole program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "qen/book.h"
#include "qen/tree.h"

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace qen {
namespace {

// What a reader takes from each node, folded into a number so that the
// compiler keeps every read.
struct tally {
    std::size_t nodes = 0;
    std::size_t sum = 0;
    void take(const node_ref& n) {
        ++nodes;
        sum += n.name().size() + n.begin() * 3 + n.end() * 5 + n.text().size() + static_cast<unsigned char>(n.byte()) +
               (n.is_leaf() ? 7 : 0);
    }
};

void walk_by_ranges(const node_ref& top, tally& seen) {
    seen.take(top);
    for (const node_ref child : top.children()) walk_by_ranges(child, seen);
}

tally walk_by_cursor(const tree& parsed) {
    tally seen;
    tree_cursor cursor(parsed.root());
    int depth = 0;
    while (true) {
        seen.take(cursor.node());
        if (cursor.to_first_child()) {
            ++depth;
            continue;
        }
        while (depth > 0 && !cursor.to_next_sibling()) {
            cursor.to_parent();
            --depth;
        }
        if (depth == 0) return seen;
    }
}

tally walk_in_preorder(const tree& parsed) {
    tally seen;
    tree_cursor cursor(parsed.root());
    do seen.take(cursor.node());
    while (cursor.to_next());
    return seen;
}

std::string sample_json() {
    std::string text = "{\"items\": [\n";
    for (int i = 0; i < 2000; ++i)
        text += "  {\"id\": " + std::to_string(i) + ", \"name\": \"n\\u00e9" + std::to_string(i) +
                "\", \"tags\": [true, false, null, -1.5e3], \"nested\": [[[[" + std::to_string(i) + "]]]]},\n";
    text += "  {}\n]}\n";
    return text;
}

TEST(tree_walk_allocation, reading_every_node_allocates_nothing) {
    book grammar;
    report_list reports;
    ASSERT_TRUE(grammar.make(load_file(QEN_SOURCE_DIR "/data/json.def.txt"), reports));
    const std::string text = sample_json();
    parse_options options;
    options.sink = &reports;
    const parse_result parsed = grammar.parse(text, options);
    ASSERT_TRUE(parsed.ok());
    const tree& value = parsed.value;
    value.position(0);  // the line index is built on the first call, once

    allocations = 0;
    counting = true;
    const tally by_cursor = walk_by_cursor(value);
    const tally in_preorder = walk_in_preorder(value);
    tally by_ranges;
    walk_by_ranges(value.root(), by_ranges);
    std::size_t named = 0;
    for (const node_ref item : value.root().first_child().find_child("value").first_child().children("members"))
        named += item.child_count();
    std::size_t lines = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += 97) lines += value.position(offset).line;
    const tree copy = value;
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(by_cursor.nodes, value.node_count());
    EXPECT_EQ(by_ranges.nodes, by_cursor.nodes);
    EXPECT_EQ(by_ranges.sum, by_cursor.sum);
    EXPECT_EQ(in_preorder.nodes, by_cursor.nodes);
    EXPECT_EQ(in_preorder.sum, by_cursor.sum);
    EXPECT_GT(named, 0u);
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(copy.root(), value.root());
}

}  // namespace
}  // namespace qen
