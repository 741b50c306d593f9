// Syntax tree nodes: building, walking, collecting text, the three print
// forms and freeing trees of any depth.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

using testing::tree_of;

// A leaf with a byte, as the matcher makes them.
node* leaf(const char* name, int byte) {
    // Passing through signed char turns values 128 to 255 into negative numbers; printing and
    // collecting text must turn them back into the same byte, as the 0xE3 cases check.
    return new node(name, static_cast<signed char>(byte));
}

// Adds the children in list order and returns the parent, so trees can be written as nested calls;
// the parent owns every child it is given.
node* with_children(node* parent, std::initializer_list<node*> children) {
    for (node* child : children) parent->add_child(child);
    return parent;
}

// The root with two item children used throughout: a, num{1, 2}; b.
std::unique_ptr<node> example_tree() {
    // The root has an empty name, so its brace line is only "{".
    auto root = std::make_unique<node>("", 0);
    root->add_child(
        with_children(new node("item", 0),
                      {leaf("<CHARACTER>", 'a'),
                       with_children(new node("num", 0), {leaf("CTYPE_digit", '1'), leaf("CTYPE_digit", '2')})}));
    root->add_child(with_children(new node("item", 0), {leaf("<CHARACTER>", 'b')}));
    return root;
}

// In brace form each child is indented two spaces and followed by a newline, so a child printed in
// brace form gets an empty line after its closing brace, while the item holding one leaf prints on
// one line with that leaf's byte.
const char* const example_print =
    "{\n"
    "  item{\n"
    "    <CHARACTER> = 'a'\n"
    "    num{\n"
    "      CTYPE_digit = '1'\n"
    "      CTYPE_digit = '2'\n"
    "    }\n"
    "\n"
    "  }\n"
    "\n"
    "  item = 'b'\n"
    "}\n";

TEST(syntax_tree_print, example_tree_prints_exactly_to_a_string_and_to_a_stream) {
    auto root = example_tree();
    EXPECT_EQ(tree_of(*root), example_print);
    // The FILE* overload must write the same bytes that tree_of collects into a string.
    EXPECT_EQ(testing::capture_stdout([&] { root->print_tree(stdout); }), example_print);
}

TEST(syntax_tree_print, each_form_and_its_edge_cases) {
    struct row {
        const char* what;
        std::unique_ptr<node> tree;
        std::string expected;
    };
    std::vector<row> rows;
    rows.push_back({"childless node", std::unique_ptr<node>(leaf("x", 'q')), "x = 'q'"});
    // The zero character ends the output, so neither it nor the closing apostrophe appears.
    rows.push_back({"childless node holding zero stops at the zero", std::make_unique<node>("t", 0), "t = '"});
    // The parent's own character, 'z', is not shown; the line shows the name of the parent and the
    // byte of its only child.
    rows.push_back({"only child is a leaf: own name, child's byte",
                    std::unique_ptr<node>(with_children(new node("p", 'z'), {leaf("c", '7')})), "p = '7'"});
    rows.push_back({"only child is a leaf holding zero",
                    std::unique_ptr<node>(with_children(new node("p", 0), {new node("t", 0)})), "p = '"});
    // Only children are followed by a newline, so the empty line comes after q's closing brace and
    // not after p's.
    rows.push_back({"only child has children: brace form, no empty line after the outermost brace",
                    std::unique_ptr<node>(with_children(
                        new node("p", 0), {with_children(new node("q", 0), {leaf("a", 'a'), leaf("b", 'b')})})),
                    "p{\n  q{\n    a = 'a'\n    b = 'b'\n  }\n\n}\n"});
    rows.push_back({"two leaves",
                    std::unique_ptr<node>(with_children(new node("p", 0), {leaf("a", 'a'), leaf("b", 'b')})),
                    "p{\n  a = 'a'\n  b = 'b'\n}\n"});
    rows.push_back({"bytes above 0x7F print as the same byte", std::unique_ptr<node>(leaf("<CHARACTER>", 0xE3)),
                    "<CHARACTER> = '\xE3'"});
    // A failing row is named by its what text.
    for (const row& r : rows) EXPECT_EQ(tree_of(*r.tree), r.expected) << r.what;
}

TEST(syntax_tree_print, follows_the_printer_level_and_cuts_long_lines_at_255_bytes) {
    std::string out;
    // The arguments are the starting level, no stream, and the string that gathers the output.
    printer indented(1, nullptr, &out);
    auto tree = std::unique_ptr<node>(with_children(new node("p", 0), {leaf("a", 'a'), leaf("b", 'b')}));
    tree->print_tree(indented);
    // Level 1 adds two spaces to every line, nested lines included.
    EXPECT_EQ(out, "  p{\n    a = 'a'\n    b = 'b'\n  }\n");
    // print_tree hands the printer back at the level it started with.
    EXPECT_EQ(indented.level(), 1);

    const std::string long_name(300, 'n');
    node named(long_name.c_str(), 'x');
    // A 300-byte name is cut to 255 bytes, and nothing follows it.
    EXPECT_EQ(tree_of(named), std::string(255, 'n'));
    const std::string name_of_250(250, 'n');
    node nearly(name_of_250.c_str(), 'x');
    // 250 bytes of name plus " = '" and 'x' make 255 bytes.
    EXPECT_EQ(tree_of(nearly), name_of_250 + " = 'x");  // the closing apostrophe would be the 256th byte
}

// The tree print format written with the printer's own calls, as plainly as
// it is stated. print_tree writes through a buffer of its own and must give
// exactly these bytes.
void reference_print(const node& tree, printer& out) {
    // A leaf, or a node whose only child is a leaf, prints on one line with no newline; the
    // newline comes from the parent's loop.
    if (tree.first_child() == nullptr) return out.write_format("%s = '%c'", tree.name(), tree.character());
    if (tree.child_count() == 1 && tree.first_child()->first_child() == nullptr)
        return out.write_format("%s = '%c'", tree.name(), tree.first_child()->character());
    out.write_format("%s{\n", tree.name());
    out.indent();
    for (const node* child = tree.first_child(); child != nullptr; child = child->next_sibling()) {
        reference_print(*child, out);
        out.write_char('\n', true);
    }
    out.dedent();
    out.write_format("}\n");
}

// Random trees whose names sit around the 255-byte cut and whose characters
// include zero and values beyond a byte; a few are deep enough for long
// indentation and big enough for many buffer loads.
std::unique_ptr<node> random_tree(std::mt19937& random, const std::vector<std::string>& names, int depth) {
    // The characters include zero, a negative value, two values above a byte (256 and 0x141), a
    // newline and a space.
    static const std::int32_t characters[] = {'x', 0, -61, 256, 0x141, '\n', ' '};
    auto tree = std::make_unique<node>(names[random() % names.size()].c_str(), characters[random() % 7]);
    // A tree of depth 0 or less is a leaf; otherwise it has 0 to 4 children, each one or two
    // levels shallower, so the recursion always ends.
    const int children = depth <= 0 ? 0 : static_cast<int>(random() % 5);
    for (int i = 0; i < children; ++i) tree->add_child(random_tree(random, names, depth - 1 - i % 2).release());
    return tree;
}

TEST(syntax_tree_print, gives_the_bytes_of_the_printer_calls_it_stands_for) {
    // Names of 250 to 255 bytes land the cut at the name, the equals sign or the apostrophe; 300
    // bytes is well past it, and the empty name prints nothing before its separator.
    const std::vector<std::string> names = {"",
                                            "a",
                                            "<CHARACTER>",
                                            std::string(250, 'n'),
                                            std::string(251, 'n'),
                                            std::string(253, 'o'),
                                            std::string(254, 'p'),
                                            std::string(255, 'q'),
                                            std::string(300, 'r')};
    // The fixed seed gives the same trees on every run.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<node>> trees;
    // 200 trees with depth bounds from 1 to 7.
    for (int i = 0; i < 200; ++i) trees.push_back(random_tree(random, names, 1 + i % 7));
    auto chain = std::make_unique<node>("deep", 0);  // 300 levels: indentation beyond any one copy
    node* end = chain.get();
    // Each level gets a named child and a "leaf" sibling, and the walk goes down into the first;
    // two children keep every level in brace form, so indentation reaches 600 spaces.
    for (int i = 0; i < 300; ++i) {
        end->add_child(new node(names[i % names.size()].c_str(), 'a' + i % 26));
        end->add_child(new node("leaf", 'z'));
        end = end->first_child();
    }
    trees.push_back(std::move(chain));

    // A negative starting level is included too; both printers must treat each level the same way.
    for (const int level : {0, 3, -2}) {
        for (const auto& tree : trees) {
            std::string expected, through_string, through_both;
            printer reference(level, nullptr, &expected);
            reference_print(*tree, reference);
            printer to_string(level, nullptr, &through_string);
            tree->print_tree(to_string);
            ASSERT_EQ(through_string, expected) << "level " << level;
            // The level is back at its starting value once the tree is printed.
            EXPECT_EQ(to_string.level(), level);

            std::FILE* stream = std::tmpfile();
            ASSERT_NE(stream, nullptr);
            // With both a stream and a string, each must receive the full expected bytes.
            printer to_both(level, stream, &through_both);
            tree->print_tree(to_both);
            std::rewind(stream);
            EXPECT_EQ(read_all(stream), expected);
            std::fclose(stream);
            EXPECT_EQ(through_both, expected);
        }
    }
}

TEST(syntax_tree, collect_text_appends_leaf_bytes_in_order) {
    auto root = example_tree();
    std::string text = ">";
    // Text is added after what the string already holds, in depth-first leaf order: a, 1, 2, b.
    root->collect_text(text);
    EXPECT_EQ(text, ">a12b");

    std::string zero;
    node empty_match("t", 0);
    empty_match.collect_text(zero);
    // A childless node with character 0 adds a zero byte here, where printing stops at it.
    EXPECT_EQ(zero, std::string(1, '\0'));

    std::string high;
    node byte_e3("c", static_cast<signed char>(0xE3));
    byte_e3.collect_text(high);
    EXPECT_EQ(high, "\xE3");
}

TEST(syntax_tree, add_child_sets_parent_and_ignores_null_and_depth_is_the_depth_in_the_tree) {
    node parent("p", 0);
    // A null child is passed over and leaves the list empty.
    parent.add_child(nullptr);
    EXPECT_EQ(parent.child_count(), 0u);
    EXPECT_EQ(parent.first_child(), nullptr);

    node* grandchild = leaf("g", 'g');
    // The grandchild is attached before its parent joins the tree.
    node* child = with_children(new node("c", 0), {grandchild});  // built bottom-up, as the matcher does
    parent.add_child(child);
    EXPECT_EQ(child->parent(), &parent);
    EXPECT_EQ(child->depth(), 1);
    EXPECT_EQ(grandchild->depth(), 2);  // its depth in the tree, however the tree was built
    EXPECT_EQ(grandchild->parent(), child);
    EXPECT_EQ(parent.first_child(), child);
    EXPECT_EQ(parent.last_child(), child);
}

TEST(syntax_tree, is_named_is_exact) {
    node n("value", 0);
    EXPECT_TRUE(n.is_named("value"));
    EXPECT_FALSE(n.is_named("val"));
    EXPECT_FALSE(n.is_named("values"));
    EXPECT_FALSE(n.is_named("Value"));
    node unnamed("", 0);
    EXPECT_TRUE(unnamed.is_named(""));
    EXPECT_FALSE(unnamed.is_named("x"));
}

// Unless there is exactly one child, take_only_child returns null and leaves the list as it was.
TEST(syntax_tree, take_only_child_hands_over_exactly_one_child) {
    node none("p", 0);
    EXPECT_EQ(none.take_only_child(), nullptr);

    node two("p", 0);
    with_children(&two, {leaf("a", 'a'), leaf("b", 'b')});
    EXPECT_EQ(two.take_only_child(), nullptr);
    EXPECT_EQ(two.child_count(), 2u);
    EXPECT_EQ(tree_of(two), "p{\n  a = 'a'\n  b = 'b'\n}\n");

    node one("p", 0);
    node* only = leaf("a", 'a');
    one.add_child(only);
    // The caller now owns the child taken out.
    std::unique_ptr<node> taken(one.take_only_child());
    EXPECT_EQ(taken.get(), only);
    EXPECT_EQ(one.child_count(), 0u);
    EXPECT_EQ(one.first_child(), nullptr);
    EXPECT_EQ(taken->parent(), &one);  // left as it was
    EXPECT_EQ(taken->depth(), 1);
    // The list is empty again, so the next add_child makes b the only child, printed on one line.
    one.add_child(leaf("b", 'b'));  // the emptied list takes new children
    EXPECT_EQ(tree_of(one), "p = 'b'");
}

// Children up to and including the given one are kept, and those after it are freed.
TEST(syntax_tree, destroy_children_after_keeps_the_front_of_the_list) {
    auto root = example_tree();
    node* first = root->first_child();
    // A third child is added, so two are freed.
    root->add_child(leaf("x", 'x'));
    root->destroy_children_after(first);
    EXPECT_EQ(root->child_count(), 1u);
    EXPECT_EQ(root->last_child(), first);
    EXPECT_EQ(first->next_sibling(), nullptr);
    // last_child was reset to the kept child, so y goes right after it.
    root->add_child(leaf("y", 'y'));
    std::string text;
    root->collect_text(text);
    EXPECT_EQ(text, "a12y");

    // A null argument frees every child; the root then prints as a childless node with an empty
    // name and character 0.
    root->destroy_children_after(nullptr);
    EXPECT_EQ(root->child_count(), 0u);
    EXPECT_EQ(tree_of(*root), " = '");
}

TEST(node_cursor, walks_children_by_position_and_stops_at_the_end) {
    node empty("p", 0);
    node_cursor at_once(empty);
    EXPECT_TRUE(at_once.at_end());
    // Moving past the end returns false and leaves the index at 0.
    EXPECT_FALSE(at_once.next());
    EXPECT_TRUE(at_once.at_end());
    EXPECT_EQ(at_once.index(), 0u);

    node parent("p", 0);
    with_children(&parent, {leaf("a", 'a'), leaf("b", 'b'), leaf("c", 'c')});
    std::string walked;
    std::vector<std::uint32_t> indices;
    // index counts the children passed so far.
    for (node_cursor cursor(parent); !cursor.at_end(); cursor.next()) {
        walked += cursor.current().name();
        indices.push_back(cursor.index());
    }
    EXPECT_EQ(walked, "abc");
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2}));

    node_cursor last(parent);
    EXPECT_TRUE(last.next());
    EXPECT_TRUE(last.next());
    EXPECT_FALSE(last.next());  // now past the last child
    EXPECT_TRUE(last.at_end());
    EXPECT_FALSE(last.next());
    // The index stops at the child count, 3, however often next is called.
    EXPECT_EQ(last.index(), 3u);
}

// A chain a million nodes deep: freeing it must not recurse once per level.
TEST(syntax_tree, destroys_a_very_deep_tree_without_recursion) {
    constexpr int depth = 1'000'000;
    auto root = std::make_unique<node>("", 0);
    node* bottom = root.get();
    // Each level holds the next deep node and an 's' leaf, so the text is one 's' per level plus
    // the bottom node's zero byte.
    for (int level = 0; level < depth; ++level) {
        node* next = new node("deep", 0);
        bottom->add_child(next);
        bottom->add_child(leaf("side", 's'));
        bottom = next;
    }
    std::string text;
    root->collect_text(text);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(depth) + 1);
    // The reset frees all million levels.
    root.reset();
}

// A stream whose every write fails as a closed pipe does, counting the
// bytes it was offered.
std::size_t offered_bytes = 0;

// Has the signature of a cookie write function: every call counts the bytes offered and fails with
// EPIPE.
ssize_t refuse_write(void*, const char*, std::size_t size) {
    offered_bytes += size;
    errno = EPIPE;
    return -1;
}

// Printing to a stream that failed ends at the next buffer: a tree nested
// 20,000 levels deep would otherwise offer the stream some 800 MB of
// indentation that can arrive nowhere. Parsed trees print from their packed
// records, walked ones from nodes; both stop.
TEST(syntax_tree_print, ends_once_its_stream_failed) {
    book grammar;
    grammar.make("doc = list; list = '(', ?*list, ')';");
    // Twenty thousand nested parentheses, so the printed tree nests about as deep.
    const std::string text = std::string(20'000, '(') + std::string(20'000, ')');
    for (const bool walked : {false, true}) {
        const std::unique_ptr<node> tree = grammar.parse(text);
        ASSERT_NE(tree, nullptr);
        if (walked) testing::reach_every_node(*tree);
        // fopencookie makes a stream that has only a write function; reading, seeking and closing
        // are left null.
        std::FILE* stream = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, refuse_write, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        // The count starts from zero on each pass.
        offered_bytes = 0;
        tree->print_tree(stream);
        EXPECT_TRUE(std::ferror(stream)) << "walked " << walked;
        // Printing must stop within 4 MiB (4 << 20 bytes) once the stream has failed.
        EXPECT_LT(offered_bytes, std::size_t{4} << 20) << "walked " << walked;
        std::fclose(stream);
    }
}

}  // namespace
}  // namespace qen
