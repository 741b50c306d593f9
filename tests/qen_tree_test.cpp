// The immutable tree: node_ref, its ranges and tree_cursor read the same
// tree the mutable nodes show, positions agree with position_in, names stay
// after the book is gone, and any number of threads may read one tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qen/book.h"
#include "qen/tree.h"
#include "qen_machine_tree.h"
#include "qen_tree_access.h"
#include "test_support.h"

namespace qen {
namespace {

using testing::source_file;
using testing::tree_of;

book grammar_from(const std::string& definitions) {
    book grammar;
    report_list reports;
    EXPECT_TRUE(grammar.make(definitions, reports)) << definitions;
    return grammar;
}

book json_grammar() {
    return grammar_from(source_file("data/json.def.txt"));
}

parse_result parse_without_reports(const book& grammar, const std::string& text) {
    static report_list reports;
    parse_options options;
    options.sink = &reports;
    return grammar.parse(text, options);
}

// Every node in preorder as "depth name [begin,end) byte/leaf", through the
// mutable nodes; a node's depth counted from the top.
void describe_nodes(const node& top, int depth, std::string& out) {
    out += std::to_string(depth) + " " + top.name() + " [" + std::to_string(top.span_begin()) + "," +
           std::to_string(top.span_end()) + ") " + std::to_string(top.character()) + "\n";
    for (const node& child : top.children()) describe_nodes(child, depth + 1, out);
}

// The same through node_ref's range-for.
void describe_refs(const node_ref& top, int depth, std::string& out) {
    out += std::to_string(depth) + " " + std::string(top.name()) + " [" + std::to_string(top.begin()) + "," +
           std::to_string(top.end()) + ") " + std::to_string(static_cast<int>(top.byte())) + "\n";
    for (const node_ref child : top.children()) describe_refs(child, depth + 1, out);
}

// The same through a cursor, which keeps the depth by its moves down and up.
std::string describe_with_cursor(const node_ref& top) {
    std::string out;
    tree_cursor cursor(top);
    int depth = 0;
    while (true) {
        const node_ref& at = cursor.node();
        out += std::to_string(depth) + " " + std::string(at.name()) + " [" + std::to_string(at.begin()) + "," +
               std::to_string(at.end()) + ") " + std::to_string(static_cast<int>(at.byte())) + "\n";
        if (cursor.to_first_child()) {
            ++depth;
            continue;
        }
        while (depth > 0 && !cursor.to_next_sibling()) {
            EXPECT_TRUE(cursor.to_parent());
            --depth;
        }
        if (depth == 0) break;
    }
    EXPECT_EQ(cursor.node(), top);
    return out;
}

// Every node below `top` in preorder as "name [begin,end) byte" through
// tree_cursor::to_next, and the same through the mutable nodes.
std::string preorder_with_to_next(const node_ref& top) {
    std::string out;
    tree_cursor cursor(top);
    do {
        const node_ref& at = cursor.node();
        out += std::string(at.name()) + " [" + std::to_string(at.begin()) + "," + std::to_string(at.end()) + ") " +
               std::to_string(static_cast<int>(at.byte())) + "\n";
    } while (cursor.to_next());
    EXPECT_FALSE(cursor.to_next());  // stays at the last node
    return out;
}

void preorder_of_nodes(const node& top, std::string& out) {
    out += std::string(top.name()) + " [" + std::to_string(top.span_begin()) + "," + std::to_string(top.span_end()) +
           ") " + std::to_string(top.character()) + "\n";
    for (const node& child : top.children()) preorder_of_nodes(child, out);
}

struct grammar_and_text {
    const char* what;
    std::string grammar;
    std::string text;
};

std::vector<grammar_and_text> sample_parses() {
    return {
        {"json object", source_file("data/json.def.txt"), "{\"a\": [1, 2.5e3, true, null], \"b\": \"x\\u00e9\"}"},
        {"json nested", source_file("data/json.def.txt"), std::string(40, '[') + "7" + std::string(40, ']')},
        {"definition text", source_file("data/qenfmt.def.txt"), source_file("data/json.def.txt")},
        {"pieces and strings", "main = \"ab\", ?sub;\nsub = 'c';\n", "abc ab  abc ab"},
        {"empty text", "main = 'x';\n", ""},
        {"empty match", "main = ?'x', ?'y';\n", "x"},
    };
}

TEST(tree, node_ref_and_cursor_read_what_the_nodes_show) {
    for (const grammar_and_text& sample : sample_parses()) {
        const book grammar = grammar_from(sample.grammar);
        const parse_result parsed = parse_without_reports(grammar, sample.text);
        ASSERT_TRUE(parsed.ok()) << sample.what;
        ASSERT_FALSE(parsed.value.empty()) << sample.what;

        std::string through_refs;
        describe_refs(parsed.value.root(), 0, through_refs);
        // The print and the text first, while the nodes are still packed.
        const std::string printed = testing::written([&](printer& out) { parsed.value.print(out); });
        EXPECT_EQ(printed, tree_of(*parsed.tree)) << sample.what;
        std::string from_tree;
        std::string from_nodes;
        parsed.value.collect_text(from_tree);
        parsed.tree->collect_text(from_nodes);
        EXPECT_EQ(from_tree, from_nodes) << sample.what;

        std::string through_nodes;
        describe_nodes(*parsed.tree, 0, through_nodes);
        EXPECT_EQ(through_refs, through_nodes) << sample.what;
        EXPECT_EQ(describe_with_cursor(parsed.value.root()), through_nodes) << sample.what;
        std::string nodes_in_preorder;
        preorder_of_nodes(*parsed.tree, nodes_in_preorder);
        EXPECT_EQ(preorder_with_to_next(parsed.value.root()), nodes_in_preorder) << sample.what;
        // Reading the nodes changed nothing the tree shows.
        EXPECT_EQ(testing::written([&](printer& out) { parsed.value.print(out); }), printed) << sample.what;
        EXPECT_EQ(parsed.value.node_count(), testing::reach_every_node(*parsed.tree)) << sample.what;
    }
}

TEST(tree, a_failed_parse_gives_an_empty_tree) {
    const book grammar = json_grammar();
    const parse_result parsed = parse_without_reports(grammar, "{\"a\" 1}");
    EXPECT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.value.empty());
    EXPECT_FALSE(parsed.value.root());
    EXPECT_EQ(parsed.value.node_count(), 0u);
    std::string collected;
    parsed.value.collect_text(collected);
    EXPECT_EQ(collected, "");
}

TEST(tree, children_by_name_find_child_and_text) {
    const book grammar = grammar_from(
        "main = pair, ?*pair, ';';\npair = key, '=', value;\n"
        "solid key = *CTYPE_alpha;\nsolid value = *CTYPE_digit;\n");
    const std::string text = "a=1 bb=22  c=3;";
    const parse_result parsed = parse_without_reports(grammar, text);
    ASSERT_TRUE(parsed.ok());
    const node_ref main = parsed.value.root().first_child();
    ASSERT_TRUE(main);
    EXPECT_EQ(main.name(), "main");
    EXPECT_EQ(main.text(), text);

    std::vector<std::string> pairs;
    for (const node_ref pair : main.children("pair")) {
        EXPECT_EQ(pair.name(), "pair");
        pairs.emplace_back(pair.find_child("key").text());
        pairs.back() += "->";
        pairs.back() += pair.find_child("value").text();
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"a->1", "bb->22", "c->3"}));
    EXPECT_EQ(main.child_count(), 4u);  // three pairs and the ';' leaf
    EXPECT_TRUE(main.children("nothing").empty());
    EXPECT_FALSE(main.find_child("nothing"));

    const node_ref semicolon = main.find_child("<CHARACTER>");
    ASSERT_TRUE(semicolon);
    EXPECT_TRUE(semicolon.is_leaf());
    EXPECT_EQ(semicolon.byte(), ';');
    EXPECT_EQ(semicolon.text(), ";");
    EXPECT_FALSE(semicolon.first_child());
    EXPECT_TRUE(semicolon.children().empty());

    node_ref last = main.first_child();
    while (last.has_next_sibling()) last = last.next_sibling();
    EXPECT_EQ(last, semicolon);
    EXPECT_FALSE(last.next_sibling());
    EXPECT_FALSE(parsed.value.root().next_sibling());
}

// JSON nests a few definitions per level of brackets, so 300 levels take the
// cursor far past the ancestors it keeps in itself.
TEST(tree, a_cursor_climbs_a_deep_tree_and_from_a_node_it_did_not_pass) {
    const book grammar = json_grammar();
    const int levels = 300;
    const std::string text = std::string(levels, '[') + "1" + std::string(levels, ']');
    const parse_result parsed = parse_without_reports(grammar, text);
    ASSERT_TRUE(parsed.ok());

    // Down to the '1' in the middle: at each level the child that covers it.
    const std::size_t middle = levels;
    tree_cursor down(parsed.value.root());
    int depth = 0;
    while (down.to_first_child()) {
        ++depth;
        while (down.node().end() <= middle) ASSERT_TRUE(down.to_next_sibling());
    }
    EXPECT_EQ(down.node().byte(), '1');
    EXPECT_GT(depth, levels);
    const node_ref deepest = down.node();

    int climbed = 0;
    while (down.to_parent()) ++climbed;
    EXPECT_EQ(climbed, depth);
    EXPECT_EQ(down.node(), parsed.value.root());

    // Started below the root, the cursor finds every ancestor all the same.
    tree_cursor up(deepest);
    climbed = 0;
    std::vector<std::size_t> begins;
    while (up.to_parent()) {
        ++climbed;
        begins.push_back(up.node().begin());
    }
    EXPECT_EQ(climbed, depth);
    EXPECT_EQ(up.node(), parsed.value.root());
    // Each bracket's array begins one byte before the one inside it.
    EXPECT_EQ(begins.back(), 0u);
    EXPECT_FALSE(up.to_parent());
}

// Past the ancestors a cursor keeps in itself, and from a node below the root,
// whose subtree ends before the tree does: to_next visits exactly that subtree.
TEST(tree, to_next_walks_a_deep_tree_and_stays_in_the_subtree_it_started_from) {
    const book grammar = json_grammar();
    const std::string text = "[" + std::string(300, '[') + "1" + std::string(300, ']') + ", [2, [3]], 4]";
    const parse_result parsed = parse_without_reports(grammar, text);
    ASSERT_TRUE(parsed.ok());
    std::string nodes;
    preorder_of_nodes(*parsed.tree, nodes);
    EXPECT_EQ(preorder_with_to_next(parsed.value.root()), nodes);

    // Nodes on the path down to the '1', as starts of a walk, give the preorder
    // of their own subtrees, which end long before the tree does (every 40th).
    const std::size_t middle = 301;
    const node* below = parsed.tree.get();
    node_ref start = parsed.value.root();
    int step = 0;
    for (; start.has_children(); ++step) {
        if (step % 40 == 0) {
            std::string subtree;
            preorder_of_nodes(*below, subtree);
            ASSERT_EQ(preorder_with_to_next(start), subtree) << start.name() << " at " << start.begin();
        }
        start = start.first_child();
        below = below->first_child();
        while (start.end() <= middle) {
            start = start.next_sibling();
            below = below->next_sibling();
        }
    }
    EXPECT_EQ(start.byte(), '1');
    EXPECT_GT(step, 300);
}

TEST(tree, positions_agree_with_position_in_at_every_offset) {
    const book grammar =
        grammar_from("solid main = ?*item;\nitem = CTYPE_alnum | CTYPE_space | CTYPE_utf8 | CTYPE_punct;\n");
    std::string text;
    for (int line = 0; line < 40; ++line) {
        text += std::string(static_cast<std::size_t>(line * 13), 'x');
        text += "\xC3\xA9 \xE3\x81\x82z";  // two- and three-byte characters
        text += '\n';
    }
    text += std::string(600, 'y');  // a long last line without its line end
    const parse_result parsed = parse_without_reports(grammar, text);
    ASSERT_TRUE(parsed.ok());
    for (std::size_t offset = 0; offset <= text.size() + 2; ++offset) {
        const text_position expected = position_in(text, offset);
        const text_position got = parsed.value.position(offset);
        ASSERT_EQ(got.offset, expected.offset) << offset;
        ASSERT_EQ(got.line, expected.line) << offset;
        ASSERT_EQ(got.column, expected.column) << offset;
    }
}

TEST(tree, positions_of_texts_ending_on_a_block_boundary_and_empty) {
    const book grammar = grammar_from("solid main = ?*item;\nitem = CTYPE_alnum | CTYPE_space;\n");
    for (const std::size_t size : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{512}}) {
        std::string text(size, 'a');
        for (std::size_t at = 100; at < size; at += 100) text[at] = '\n';
        const parse_result parsed = parse_without_reports(grammar, text);
        ASSERT_TRUE(parsed.ok()) << size;
        for (const std::size_t offset : {std::size_t{0}, size / 2, size, size + 1}) {
            EXPECT_EQ(parsed.value.position(offset).line, position_in(text, offset).line) << size << " " << offset;
            EXPECT_EQ(parsed.value.position(offset).column, position_in(text, offset).column) << size << " " << offset;
        }
    }
}

// Under AddressSanitizer a name read from the book after it is gone fails
// the run; without it the names must still read right.
TEST(tree, names_stay_after_the_book_is_destroyed_or_changed) {
    const std::string text = "{\"k\": [1, \"v\"]}";
    tree kept;
    std::string printed_before;
    {
        auto grammar = std::make_unique<book>(json_grammar());
        const parse_result parsed = parse_without_reports(*grammar, text);
        ASSERT_TRUE(parsed.ok());
        kept = parsed.value;
        printed_before = tree_of(*parsed.tree);

        // Changing the book recompiles its program; the tree keeps its names.
        report_list reports;
        grammar->make("other = 'z';\n", reports);
        ASSERT_TRUE(parse_without_reports(*grammar, "z").ok());
        EXPECT_EQ(kept.root().first_child().name(), "json");
    }
    EXPECT_EQ(testing::written([&](printer& out) { kept.print(out); }), printed_before);
    std::string names;
    tree_cursor cursor(kept.root());
    while (cursor.to_first_child()) names += std::string(cursor.node().name()) + " ";
    EXPECT_EQ(names.substr(0, 17), "json value object");
}

TEST(tree, copies_share_and_outlive_the_original) {
    const book grammar = json_grammar();
    const std::string text = "[1, 2, 3]";
    tree copy;
    {
        const parse_result parsed = parse_without_reports(grammar, text);
        tree second = parsed.value;
        copy = second;
        EXPECT_EQ(copy.root(), parsed.value.root());  // the same records
        tree moved = std::move(second);
        EXPECT_TRUE(second.empty());  // NOLINT(bugprone-use-after-move): a moved tree is empty
        EXPECT_EQ(moved.root(), copy.root());
    }
    std::string collected;
    copy.collect_text(collected);
    EXPECT_EQ(collected, "[1,2,3]");
}

// All a reader can take from a tree: its walk, print, text and positions.
std::string read_whole(const tree& parsed, const std::string& text) {
    std::string out = describe_with_cursor(parsed.root());
    out += testing::written([&](printer& print) { parsed.print(print); });
    parsed.collect_text(out);
    for (std::size_t offset = 0; offset < text.size(); offset += 7) {
        const text_position at = parsed.position(offset);
        out += std::to_string(at.line) + ":" + std::to_string(at.column) + " ";
    }
    return out;
}

// Four threads read one tree at once, each its whole walk, its print, its
// text and its positions (the first position call builds the line index),
// and each gets what one thread alone gets. Under ThreadSanitizer any write
// behind a read fails the run.
TEST(tree, four_threads_read_one_tree_at_once) {
    const book grammar = json_grammar();
    std::string text = "[\n";
    for (int i = 0; i < 400; ++i)
        text += "  {\"n\": " + std::to_string(i) + ", \"s\": \"t" + std::to_string(i) + "\"},\n";
    text += "  null\n]\n";
    const parse_result parsed = parse_without_reports(grammar, text);
    ASSERT_TRUE(parsed.ok());
    const tree shared = parsed.value;

    const std::string alone = read_whole(shared, text);
    // A fresh parse for the threads, so that the line index is built among them.
    const parse_result again = parse_without_reports(grammar, text);
    const tree fresh = again.value;
    std::vector<std::string> seen(4);
    std::vector<std::thread> readers;
    for (std::string& result : seen)
        readers.emplace_back([&result, &fresh, &text] { result = read_whole(fresh, text); });
    for (std::thread& reader : readers) reader.join();
    for (const std::string& result : seen) EXPECT_EQ(result, alone);
}

// One line per node, indented by depth: "name [begin,end)" and 'byte' for a leaf.
std::string outline(const node_ref& top, int depth = 0) {
    std::string out = std::string(static_cast<std::size_t>(2 * depth), ' ') + std::string(top.name()) + " [" +
                      std::to_string(top.begin()) + "," + std::to_string(top.end()) + ")";
    if (top.is_leaf()) out += std::string(" '") + top.byte() + "'";
    out += "\n";
    for (const node_ref child : top.children()) out += outline(child, depth + 1);
    return out;
}

TEST(tree, token_and_compact_shapes) {
    const std::string json = source_file("data/json.def.txt");
    const std::string pairs =
        "doc = pair, ?*more;\nmore = ',', pair;\npair = key, '=', value;\n"
        "solid key = *CTYPE_alpha;\nvalue = number | word;\nsolid number = *CTYPE_digit;\n"
        "word = \"on\" | \"off\";\n";
    struct row {
        const char* what;
        std::string grammar;
        std::string text;
        tree_shape shape;
        std::string expected;
    };
    const row rows[] = {
        {"json tokens", json, "[\"ab\", -1.5]", tree_shape::tokens,
         " [0,12)\n"
         "  json [0,12)\n"
         "    value [0,12)\n"
         "      array [0,12)\n"
         "        <CHARACTER> [0,1) '['\n"
         "        elements [1,11)\n"
         "          value [1,5)\n"
         "            string [1,5) '\"'\n"
         "          more_elements [5,11)\n"
         "            <CHARACTER> [5,6) ','\n"
         "            value [7,11)\n"
         "              number [7,11) '-'\n"
         "        <CHARACTER> [11,12) ']'\n"},
        // Without its brackets the array has one child left, which takes its place.
        {"json compact", json, "[\"ab\", -1.5]", tree_shape::compact,
         " [0,12)\n"
         "  elements [1,11)\n"
         "    string [1,5) '\"'\n"
         "    number [7,11) '-'\n"},
        {"json compact object", json, "{\"k\": {}}", tree_shape::compact,
         " [0,9)\n"
         "  member [1,8)\n"
         "    string [1,4) '\"'\n"
         "    object [6,8)\n"},
        {"pairs tokens", pairs, "ab=12, c=on", tree_shape::tokens,
         " [0,11)\n"
         "  doc [0,11)\n"
         "    pair [0,5)\n"
         "      key [0,2) 'a'\n"
         "      <CHARACTER> [2,3) '='\n"
         "      value [3,5)\n"
         "        number [3,5) '1'\n"
         "    more [5,11)\n"
         "      <CHARACTER> [5,6) ','\n"
         "      pair [7,11)\n"
         "        key [7,8) 'c'\n"
         "        <CHARACTER> [8,9) '='\n"
         "        value [9,11)\n"
         "          word [9,11)\n"
         "            <STRING> [9,11) ' '\n"},
        {"pairs compact", pairs, "ab=12, c=on", tree_shape::compact,
         " [0,11)\n"
         "  doc [0,11)\n"
         "    pair [0,5)\n"
         "      key [0,2) 'a'\n"
         "      number [3,5) '1'\n"
         "    pair [7,11)\n"
         "      key [7,8) 'c'\n"
         "      word [9,11)\n"},
    };
    for (const row& r : rows) {
        const book grammar = grammar_from(r.grammar);
        parse_options options;
        report_list reports;
        options.sink = &reports;
        options.shape = r.shape;
        const parse_result parsed = grammar.parse(r.text, options);
        ASSERT_TRUE(parsed.ok()) << r.what;
        EXPECT_EQ(outline(parsed.value.root()), r.expected) << r.what;
        // The mutable nodes show the same shaped tree.
        EXPECT_EQ(tree_of(*parsed.tree), testing::written([&](printer& out) { parsed.value.print(out); })) << r.what;
        const parse_result full = parse_without_reports(grammar, r.text);
        EXPECT_LT(parsed.value.node_count(), full.value.node_count()) << r.what;
    }
}

// A destroyed tree's record chunks stay with the thread for its next parse,
// up to the size of its recent trees, and go on request.
TEST(tree, record_memory_is_kept_for_the_next_parse_and_released_on_request) {
    const book grammar = json_grammar();
    std::string text = "[";
    for (int i = 0; i < 60000; ++i) text += "1,";
    text += "2]";
    release_tree_memory();
    EXPECT_EQ(detail::kept_chunks(), 0u);
    std::size_t chunks = 0;
    {
        const parse_result parsed = parse_without_reports(grammar, text);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(detail::kept_chunks(), 0u);
        chunks = detail::tree_access::records(parsed.value)->size() / (std::size_t{1} << 14) + 1;
        ASSERT_GT(chunks, 3u);
    }
    EXPECT_EQ(detail::kept_chunks(), chunks);
    {
        const parse_result again = parse_without_reports(grammar, text);  // takes them all back
        EXPECT_EQ(detail::kept_chunks(), 0u);
    }
    EXPECT_EQ(detail::kept_chunks(), chunks);
    {
        const parse_result small = parse_without_reports(grammar, "[1]");  // takes one, keeps the rest
        EXPECT_EQ(detail::kept_chunks(), chunks - 1);
    }
    release_tree_memory();
    EXPECT_EQ(detail::kept_chunks(), 0u);
    // A thread that only destroys trees keeps none of their memory.
    parse_result made_here = parse_without_reports(grammar, text);
    std::size_t kept_there = 1;
    std::thread([&] {
        made_here = parse_result{};
        kept_there = detail::kept_chunks();
    }).join();
    EXPECT_EQ(kept_there, 0u);
}

}  // namespace
}  // namespace qen
