// Threads and node memory: several threads parsing with one shared book and
// with books of their own, trees destroyed on other threads than the one
// that built them, and node memory going back once a tree is destroyed.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qen/book.h"
#include "qen_node_memory.h"
#include "test_support.h"

namespace qen {
namespace {

std::string tree_text(const node& tree) {
    return testing::tree_of(tree);
}

// Texts of different shapes for the JSON grammar: nested, flat, failing.
std::vector<std::string> json_texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 24; ++i) {
        std::string text = "{\"k" + std::to_string(i) + "\": [";
        for (int j = 0; j < 40 + i * 7; ++j) text += (j ? ", " : "") + std::to_string(j * (i + 1));
        text += "], \"n\": {\"a\": [true, false, null, \"x\\u0041\"]}}";
        if (i % 5 == 4) text += " ]";  // a second piece that does not parse
        texts.push_back(text);
    }
    return texts;
}

struct expected_parse {
    std::string text;
    std::string tree;  // empty when it fails
};

std::vector<expected_parse> single_threaded(const book& grammar, const std::vector<std::string>& texts) {
    std::vector<expected_parse> expected;
    report_list quiet;
    parse_options options;
    options.sink = &quiet;
    for (const std::string& text : texts) {
        parse_result result = grammar.parse(text, options);
        expected.push_back({text, result.ok() ? tree_text(*result.tree) : std::string()});
    }
    return expected;
}

// Each thread parses every text again and again, keeps its trees for a
// while and hands every other one to the next thread to destroy, and
// compares each tree with the one a single thread made.
TEST(threads, parse_at_once_with_a_shared_book_and_books_of_their_own) {
    const std::string grammar_text = testing::source_file("data/json.def.txt");
    book shared;
    shared.make(grammar_text);
    const std::vector<expected_parse> expected = single_threaded(shared, json_texts());

    constexpr int thread_count = 4;
    constexpr int rounds = 6;
    std::atomic<int> mismatches{0};
    std::vector<std::vector<std::unique_ptr<node>>> handed_over(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            book own;
            own.make(grammar_text);
            const book& grammar = t % 2 == 0 ? shared : own;
            report_list quiet;
            parse_options options;
            options.sink = &quiet;
            std::vector<std::unique_ptr<node>> kept;
            for (int round = 0; round < rounds; ++round) {
                for (const expected_parse& one : expected) {
                    parse_result result = grammar.parse(one.text, options);
                    const std::string got = result.ok() ? tree_text(*result.tree) : std::string();
                    if (got != one.tree) ++mismatches;
                    if (result.ok()) kept.push_back(std::move(result.tree));
                }
            }
            for (std::size_t i = 0; i < kept.size(); i += 2) kept[i].reset();
            handed_over[t] = std::move(kept);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);

    // The trees kept by each thread are destroyed by another one.
    std::vector<std::thread> destroyers;
    for (int t = 0; t < thread_count; ++t)
        destroyers.emplace_back([&, t] { handed_over[(t + 1) % thread_count].clear(); });
    for (std::thread& thread : destroyers) thread.join();
}

// A destroyed tree gives its node blocks back: what stays is bounded by a
// block per thread, not by the largest tree (the fault: 2.67 GB stayed after
// a 200 MB text).
TEST(node_memory, a_destroyed_tree_gives_its_memory_back) {
    book grammar;
    grammar.make("list = '[', CTYPE_digit, *more, ']'; more = ',', CTYPE_digit;");
    std::string text = "[1";
    for (int i = 0; i < 300'000; ++i) text += ",1";
    text += "]";
    const std::size_t before = detail::node_block_bytes();
    auto tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(testing::reach_every_node(*tree), 900'000u);  // a parsed tree is packed until reached
    const std::size_t while_held = detail::node_block_bytes();
    EXPECT_GT(while_held, before + 30'000'000u);  // some 900,000 nodes of 40 bytes
    tree.reset();
    EXPECT_LE(detail::node_block_bytes(), before + (std::size_t{1} << 18));
}

TEST(node_memory, a_failed_parse_keeps_nothing) {
    book grammar;
    grammar.make("list = '[', CTYPE_digit, *more, ']'; more = ',', CTYPE_digit;");
    std::string text = "[1";
    for (int i = 0; i < 100'000; ++i) text += ",1";
    text += ",x]";
    report_list quiet;
    parse_options options;
    options.sink = &quiet;
    const std::size_t before = detail::node_block_bytes();
    EXPECT_FALSE(grammar.parse(text, options).ok());
    EXPECT_LE(detail::node_block_bytes(), before + (std::size_t{1} << 18));
}

}  // namespace
}  // namespace qen
