// Rebuilding a book from a syntax tree: the node-reading rules on trees built
// by hand (including shapes no parse of the shipped grammar makes), and the
// round trip of every definition text shipped with the project through the
// self-description of the format.
#include "qen_book_read.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

// The exact line read_string_element prints when a string_element node has no children; the cases
// below expect it once per such node.
const std::string string_element_report = "[report in qen_book_read] 246 read_string_element\n";
// The exact line read_entry prints when it meets a separator node that has no children.
const std::string separator_report = "[report in qen_book_read] 190 read_entry\n";

// --- Building trees by hand ------------------------------------------------

node* leaf(const char* name, int byte) {
    // The byte is cast to signed char, so a value above 0x7F is stored negative: 0xE3 (227)
    // becomes 227 - 256 = -29, which is what the read_string_element row for CTYPE_utf8 expects.
    return new node(name, static_cast<signed char>(byte));
}

node* branch(const char* name, std::initializer_list<node*> children) {
    // Every inner node gets byte 0. This matters where a reader takes a node's own byte: the
    // "other_escape" row of read_string_element expects 0 for that reason.
    node* parent = new node(name, 0);
    for (node* child : children) parent->add_child(child);
    return parent;
}

// The leaves of a name, as the name_character nodes of the grammar give them.
node* identifier(const char* name) {
    node* result = new node("identifier", 0);
    // Each byte of the name becomes one name_character node holding a single leaf, up to the
    // terminating zero. An empty name gives an identifier with no children.
    for (const char* byte = name; *byte != 0; ++byte)
        result->add_child(branch("name_character", {leaf("CTYPE_alnum", *byte)}));
    return result;
}

node* plain(int byte) {
    // This is the shape of an unescaped character: one leaf under string_element.
    return branch("string_element", {leaf("<CHARACTER>", byte)});
}
node* escaped(const char* escape_name, int byte) {
    // The escape node holds a backslash leaf and the escaped byte. read_string_element picks the
    // value from the escape node's name, not from these leaves.
    return branch("string_element", {branch(escape_name, {leaf("<CHARACTER>", '\\'), leaf("<CHARACTER>", byte)})});
}

node* string_literal(std::initializer_list<node*> string_elements) {
    // The elements sit between two quote leaves, as a parse would give them. The reader has to
    // pass over the quote leaves.
    node* literal = branch("string_literal", {leaf("<CHARACTER>", '"')});
    for (node* part : string_elements) literal->add_child(part);
    literal->add_child(leaf("<CHARACTER>", '"'));
    return literal;
}
node* character_literal(node* string_element) {
    // The string_element sits between two apostrophe leaves.
    return branch("character_literal", {leaf("<CHARACTER>", '\''), string_element, leaf("<CHARACTER>", '\'')});
}

node* element_of(node* kind) {
    return branch("element", {kind});
}
node* named(const char* name) {
    return element_of(identifier(name));
}
node* omittable() {
    return branch("mark", {branch("omittable_mark", {leaf("<CHARACTER>", '?')})});
}
node* repeat() {
    return branch("mark", {branch("repeat_mark", {leaf("<CHARACTER>", '*')})});
}
node* separator(int byte) {
    return branch("separator", {leaf("<CHARACTER>", byte)});
}
node* terminator() {
    return branch("terminator", {leaf("<CHARACTER>", ';')});
}

// A definition node named x with the given entries after its header.
node* definition_x(std::initializer_list<node*> entries) {
    // The header is the name x and an '=' leaf. Only the entries differ from case to case.
    node* result = branch("definition", {identifier("x"), leaf("<CHARACTER>", '=')});
    for (node* entry : entries) result->add_child(entry);
    return result;
}

std::unique_ptr<node> root_of(std::initializer_list<node*> children) {
    // The root is unnamed, as parse returns it. It is held in a unique_ptr so that each case's
    // tree is released along with the case.
    return std::unique_ptr<node>(branch("", children));
}

// Each definition's dump on a line of its own: the main definition first.
std::string definitions_of(const book& grammar) {
    std::string out;
    // This uses indentation 0, no stream, and the string as target, so the dump lands in `out` and
    // nothing reaches standard output.
    printer to_string(0, nullptr, &out);
    // The qualified call prints only the main definition's own line, without the header and
    // separator lines that the book's dump adds.
    grammar.definition::dump(to_string);
    out += '\n';
    for (const definition& sub : grammar.subdefinitions()) {
        sub.dump(to_string);
        out += '\n';
    }
    return out;
}

struct tree_case {
    const char* what;
    std::unique_ptr<node> root;
    std::string expected_definitions;
    std::string expected_output;
};

void run_cases(std::vector<tree_case>& cases) {
    for (tree_case& c : cases) {
        book rebuilt;
        // Standard output is captured during the rebuild so that its reports can be compared byte
        // for byte with expected_output.
        std::string output = testing::capture_stdout([&] { rebuilt.book_from_tree(*c.root); });
        // The case's description is attached to each failure, so a failing case can be found in
        // the list.
        EXPECT_EQ(definitions_of(rebuilt), c.expected_definitions) << c.what;
        EXPECT_EQ(output, c.expected_output) << c.what;
    }
}

// --- Node-reading rules ----------------------------------------------------

TEST(book_from_tree, definitions_names_and_the_solid_flag) {
    std::vector<tree_case> cases;
    // The ' ' leaf between the definitions is not a definition node, so it leaves no trace in the
    // dump.
    cases.push_back(
        {"the first definition is the main one, the others follow in order; other children are passed over",
         root_of({branch("definition", {identifier("m"), branch("last_entry", {named("a"), terminator()})}),
                  leaf("<CHARACTER>", ' '),
                  branch("definition", {identifier("s"), branch("last_entry", {named("b"), terminator()})}),
                  branch("definition", {identifier("t"), branch("last_entry", {named("c"), terminator()})})}),
         "[m] = a;\n[s] = b;\n[t] = c;\n", ""});
    // Both identifiers are read in turn, and the second overwrites the first.
    cases.push_back({"a later identifier replaces the name",
                     root_of({branch("definition", {identifier("first"), identifier("second"),
                                                    branch("last_entry", {named("a"), terminator()})})}),
                     "[second] = a;\n", ""});
    // The specifier here is empty and comes after the last entry, yet the dump still starts with
    // SOLID.
    cases.push_back({"a specifier makes the definition solid wherever it stands, whatever it holds",
                     root_of({branch("definition", {identifier("x"), branch("last_entry", {named("a"), terminator()}),
                                                    branch("specifier", {})})}),
                     "SOLID[x] = a;\n", ""});
    // The middle child is a childless name_character node with byte 0. Reading the name stops at
    // it, so 'b' never joins 'a'.
    cases.push_back(
        {"an identifier whose leaves hold a zero byte ends the name there",
         root_of({branch("definition", {branch("identifier", {leaf("CTYPE_alnum", 'a'), new node("name_character", 0),
                                                              leaf("CTYPE_alnum", 'b')}),
                                        branch("last_entry", {named("c"), terminator()})})}),
         "[a] = c;\n", ""});
    run_cases(cases);
}

TEST(book_from_tree, a_root_without_definitions_empties_only_the_sub_definitions) {
    book grammar;
    // make fills the main definition m and the sub definitions s and t. The tree below must change
    // only the latter.
    grammar.make("m = 'a'; s = 'b'; t = 'c';");
    // The root holds a leaf and an entry, but no definition node. So no main definition is read,
    // and the old m stays.
    auto root = root_of({leaf("<CHARACTER>", 'x'), branch("entry", {named("e"), separator(',')})});
    EXPECT_EQ(testing::capture_stdout([&] { grammar.book_from_tree(*root); }), "");
    EXPECT_EQ(definitions_of(grammar), "[m] = 'a';\n");
}

TEST(book_from_tree, a_rebuilt_book_replaces_everything_it_held) {
    book grammar;
    // The book starts out solid, with separator '|'. After the rebuild both must be reset, even
    // though the tree sets neither.
    grammar.make("solid m = 'a' | 'b'; s = 'b';");
    auto root = root_of({definition_x({branch("last_entry", {named("y"), terminator()})})});
    grammar.book_from_tree(*root);
    EXPECT_EQ(definitions_of(grammar), "[x] = y;\n");
    EXPECT_FALSE(grammar.is_solid());
    // The rebuilt definition has a single element and no separator node, so the separator stays 0.
    EXPECT_EQ(grammar.separator(), 0);
}

TEST(book_from_tree, entries_marks_and_separators) {
    std::vector<tree_case> cases;
    // Both entries print as ?*, whatever order the two marks come in. The printed order of marks
    // is fixed.
    cases.push_back(
        {"two mark nodes add up; one mark node with both children gives the same",
         root_of({definition_x(
             {branch("entry", {omittable(), repeat(), named("a"), separator(',')}),
              branch("last_entry", {branch("mark", {branch("repeat_mark", {}), branch("omittable_mark", {})}),
                                    named("b"), terminator()})})}),
         "[x] = ?*a,?*b;\n", ""});
    // The repeat mark comes after a, so it must neither mark a nor carry over to b.
    cases.push_back({"a mark after the element is dropped and never reaches the next entry",
                     root_of({definition_x({branch("entry", {named("a"), repeat(), separator(',')}),
                                            branch("last_entry", {named("b"), terminator()})})}),
                     "[x] = a,b;\n", ""});
    // The ':' in "?a:b" is the join printed when there is no separator. The '?' stays on a alone.
    cases.push_back(
        {"marks go to the next element only: a second element of the same entry has none",
         root_of({definition_x({branch("last_entry", {omittable(), named("a"), named("b"), terminator()})})}),
         "[x] = ?a:b;\n", ""});
    // c and the '|' after the terminator are not read, so the separator stays ','.
    cases.push_back(
        {"nothing after the terminator is read",
         root_of({definition_x({branch("entry", {named("a"), separator(',')}),
                                branch("last_entry", {named("b"), terminator(), named("c"), separator('|')})})}),
         "[x] = a,b;\n", ""});
    // The last_entry comes first here and the entry last. Both are read, in tree order.
    cases.push_back(
        {"entry and last_entry are read alike; a definition without separator prints ':'",
         root_of({definition_x({branch("last_entry", {named("a"), terminator()}), branch("entry", {named("b")})})}),
         "[x] = a:b;\n", ""});
    cases.push_back({"the choice separator",
                     root_of({definition_x({branch("entry", {named("a"), separator('|')}),
                                            branch("last_entry", {named("b"), terminator()})})}),
                     "[x] = a|b;\n", ""});
    // The empty separator node is reported and skipped. The '|' in the next entry then sets the
    // separator.
    cases.push_back({"a separator node without children is passed over with a report; a later one still counts",
                     root_of({definition_x({branch("entry", {named("a"), branch("separator", {})}),
                                            branch("entry", {named("b"), separator('|')}),
                                            branch("last_entry", {named("c"), terminator()})})}),
                     "[x] = a|b|c;\n", separator_report});
    // The report comes from the definition's set_separator, not from the reader. The first
    // separator ',' is kept.
    cases.push_back({"a separator that differs from the first is reported by the definition and changes nothing",
                     root_of({definition_x({branch("entry", {named("a"), separator(',')}),
                                            branch("entry", {named("b"), separator('|')}),
                                            branch("last_entry", {named("c"), terminator()})})}),
                     "[x] = a,b,c;\n",
                     "[report in qen_definition] 171 set_separator\n, = |  違うセパレーターが混在しています\n"});
    run_cases(cases);
}

TEST(book_from_tree, elements_of_each_kind) {
    std::vector<tree_case> cases;
    cases.push_back(
        {"a string literal, with escapes and a byte above 0x7F",
         root_of({definition_x(
             {branch("last_entry", {element_of(string_literal({plain('a'), escaped("newline_character", 'n'),
                                                               escaped("double_quote_character", '"'), plain(0xE3)})),
                                    terminator()})})}),
         "[x] = \"a\n\"\xE3\";\n", ""});
    cases.push_back(
        {"an escaped zero ends the string",
         root_of({definition_x({branch(
             "last_entry",
             {element_of(string_literal({plain('a'), escaped("null_character", '0'), plain('b')})), terminator()})})}),
         "[x] = \"a\";\n", ""});
    cases.push_back({"an empty string literal",
                     root_of({definition_x({branch("last_entry", {element_of(string_literal({})), terminator()})})}),
                     "[x] = \"\";\n", ""});
    cases.push_back(
        {"a character literal takes its first string element only",
         root_of({definition_x({branch("last_entry", {element_of(branch("character_literal", {leaf("<CHARACTER>", '\''),
                                                                                              plain('p'), plain('q')})),
                                                      terminator()})})}),
         "[x] = 'p';\n", ""});
    cases.push_back(
        {"a character literal without string element is the character 0, which prints as one apostrophe",
         root_of({definition_x({branch(
             "last_entry", {element_of(branch("character_literal", {leaf("<CHARACTER>", '\'')})), terminator()})})}),
         "[x] = ';\n", ""});
    cases.push_back(
        {"an empty string element stands as '~', with a report, and the rebuilding goes on",
         root_of({definition_x(
             {branch("entry", {element_of(character_literal(branch("string_element", {}))), separator(',')}),
              branch("last_entry",
                     {element_of(string_literal({plain('a'), branch("string_element", {})})), terminator()})})}),
         "[x] = '~',\"a~\";\n", string_element_report + string_element_report});
    cases.push_back(
        {"the last kind child wins: an identifier then a string literal is a string",
         root_of({definition_x({branch(
             "last_entry", {branch("element", {identifier("id"), string_literal({plain('s')})}), terminator()})})}),
         "[x] = \"s\";\n", ""});
    cases.push_back(
        {"an element without a kind child is a null element, and its marks are dropped",
         root_of({definition_x({branch(
             "last_entry", {omittable(), repeat(), branch("element", {leaf("<CHARACTER>", 'z')}), terminator()})})}),
         "[x] = (null);\n", ""});
    run_cases(cases);
}

TEST(book_from_tree, read_string_element_looks_at_the_first_child_only) {
    struct row {
        const char* what;
        std::unique_ptr<node> string_element;
        std::int32_t expected;
    };
    std::vector<row> rows;
    // Each string_element gets the node under test first, and a 'z' leaf second. The 'z' must
    // never affect the result.
    auto with = [](node* first) {
        return std::unique_ptr<node>(branch("string_element", {first, leaf("<CHARACTER>", 'z')}));
    };
    rows.push_back({"a leaf gives its byte", with(leaf("<CHARACTER>", 'x')), 'x'});
    rows.push_back({"a leaf of any name", with(leaf("CTYPE_utf8", 0xE3)), -29});
    rows.push_back({"null_character", with(branch("null_character", {leaf("<CHARACTER>", 'x')})), 0});
    rows.push_back(
        {"newline_character, whatever it holds", with(branch("newline_character", {leaf("<CHARACTER>", 'x')})), 10});
    rows.push_back({"backslash_character", with(new node("backslash_character", 0)), 92});
    rows.push_back({"single_quote_character", with(new node("single_quote_character", 0)), 39});
    rows.push_back({"double_quote_character", with(new node("double_quote_character", 0)), 34});
    // branch gives the escape node byte 0. So an unknown escape name yields 0, not its 't' child.
    rows.push_back({"a node of another name gives its own character",
                    with(branch("other_escape", {leaf("<CHARACTER>", 't')})), 0});
    for (const row& r : rows) {
        // Starting at -1 makes a call that never assigns the result show up as a mismatch.
        std::int32_t value = -1;
        EXPECT_EQ(testing::capture_stdout([&] { value = read_string_element(*r.string_element); }), "") << r.what;
        EXPECT_EQ(value, r.expected) << r.what;
    }
    // A childless string_element is the one input that prints a report. It yields '~' (126).
    std::unique_ptr<node> empty(new node("string_element", 0));
    std::int32_t value = 0;
    EXPECT_EQ(testing::capture_stdout([&] { value = read_string_element(*empty); }), string_element_report);
    EXPECT_EQ(value, '~');
}

// --- Round trip of the shipped definition texts --------------------------

// What keeps a definition text from coming back unchanged through the tree:
// an escape other than the five that have node names (its value is lost), a
// raw double quote in a character literal (the grammar does not accept it).
// Empty when neither occurs. Only literals are looked into; a clean text has
// backslashes nowhere else.
std::string round_trip_limit(const std::string& text) {
    // These are the five escaped bytes that have node names: 0, n, backslash, apostrophe and
    // double quote.
    const auto named_escape = [](char byte) { return std::string("0n\\'\"").find(byte) != std::string::npos; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '"') return "holds a raw double quote in a character literal";
            // This looks at the byte after a backslash in a character literal. For "'\\t'" that
            // byte is 't', which is not a named escape, so the text is limited.
            if (i + 2 < text.size() && text[i + 1] == '\\' && !named_escape(text[i + 2]))
                return "uses an escape without node name";
            // This jumps to the closing apostrophe, and the loop's ++i then steps past it. For 'a'
            // at i = 4, i becomes 6 (the closing quote), then 7.
            i += text[i + 1] == '\\' ? 3 : 2;
        } else if (text[i] == '"') {
            // This scans to the closing double quote. An apostrophe inside a string is thus never
            // taken as the start of a character literal.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] != '\\') continue;
                if (i + 1 < text.size() && !named_escape(text[i + 1])) return "uses an escape without node name";
                // The escaped byte is skipped, so an escaped double quote does not end the string.
                ++i;
            }
        }
    }
    return "";
}

// The definition texts shipped with the project, relative to its folder.
std::vector<std::string> shipped_definition_texts() {
    namespace fs = std::filesystem;
    // The project folder comes from QEN_SOURCE_DIR, so the listing does not depend on the working
    // directory.
    const fs::path project = QEN_SOURCE_DIR;
    std::vector<std::string> found;
    for (const char* folder : {"data", "tests/golden", "examples"}) {
        // A folder that does not exist is skipped rather than making the iterator fail.
        if (!fs::is_directory(project / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(project / folder)) {
            const std::string name = entry.path().filename().string();
            // ".def.txt" is 8 bytes long, so a file with nothing before the suffix is not listed.
            // Paths are made relative with forward slashes, so they compare equal to strings such
            // as "data/json.def.txt".
            if (entry.is_regular_file() && name.size() > 8 && name.ends_with(".def.txt"))
                found.push_back(entry.path().lexically_relative(project).generic_string());
        }
    }
    // Sorting makes the order of checks and of the "left out" lines independent of the order in
    // which the directories are iterated.
    std::sort(found.begin(), found.end());
    return found;
}

// Parsing the text with the book of the format's self-description and
// rebuilding a book from the tree gives the book that make builds from the
// text: an empty answer, or what differs. Texts that make reports on are
// faulty on purpose (they test the reports), so there is no book to compare
// with; they and the texts round_trip_limit names are left out, with the
// reason in `left_out`.
std::string round_trip_difference(const std::string& path, const book& format, std::string& left_out) {
    const std::string text = testing::source_file(path.c_str());
    book from_text;
    // make runs first: its reports decide whether the text is compared at all, and from_text later
    // supplies the expected dump.
    if (std::string reports = testing::capture_stdout([&] { from_text.make(text); }); !reports.empty()) {
        left_out = "make reports on it, so it is no clean definition text";
        return "";
    }
    if (std::string limit = round_trip_limit(text); !limit.empty()) {
        left_out = limit;
        return "";
    }
    // The version test comes after make, because format_version is read from the book that make
    // built.
    if (from_text.format_version() == 2) {
        left_out = "a version 2 text, which the version 1 self-description does not describe";
        return "";
    }
    std::unique_ptr<node> tree;
    // The parse output is captured, so it can be shown in the failure message when parse returns
    // no tree.
    std::string parse_output = testing::capture_stdout([&] { tree = format.parse(text); });
    if (!tree) return "the format's book does not parse it: " + parse_output;
    book rebuilt;
    // Any report during the rebuild counts as a difference, even if the dumps would then match.
    if (std::string reports = testing::capture_stdout([&] { rebuilt.book_from_tree(*tree); }); !reports.empty())
        return "the rebuild reports: " + reports;

    std::string rebuilt_dump;
    std::string expected_dump;
    printer rebuilt_printer(0, nullptr, &rebuilt_dump);
    printer expected_printer(0, nullptr, &expected_dump);
    // The whole book is dumped, header and sub definitions included, so order and count of the
    // definitions are compared too.
    rebuilt.dump(rebuilt_printer);
    from_text.dump(expected_printer);
    return rebuilt_dump == expected_dump ? "" : "rebuilt:\n" + rebuilt_dump + "made:\n" + expected_dump;
}

// Every shipped text in one test: the faulty ones are left out by design,
// so they are listed in the test's output rather than shown as skipped tests.
TEST(shipped_text_round_trip, rebuilds_the_same_book_from_every_clean_text) {
    book format;
    // This book is built from the format's self-description. It parses every other text.
    format.make(testing::source_file("data/qenfmt.def.txt"));
    std::size_t compared = 0;
    for (const std::string& path : shipped_definition_texts()) {
        std::string left_out;
        // A left-out text returns an empty difference, so it passes this check and is only listed
        // below.
        EXPECT_EQ(round_trip_difference(path, format, left_out), "") << path;
        if (left_out.empty()) {
            ++compared;
        } else {
            std::cout << "left out " << path << ": " << left_out << "\n";
        }
    }
    // At least 20 texts must actually have been compared. This keeps the test from passing when
    // the texts are missing or mostly left out.
    EXPECT_GE(compared, 20u);
}

TEST(shipped_text_round_trip, holds_the_self_description_and_the_json_grammar) {
    const std::vector<std::string> texts = shipped_definition_texts();
    // The round trip test depends on these two files being found by the listing.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "data/qenfmt.def.txt"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "data/json.def.txt"), texts.end());
}

TEST(round_trip_limit, finds_escapes_without_node_name_and_raw_double_quotes_in_literals_only) {
    const struct {
        const char* text;
        bool limited;
    } rows[] = {
        {"x = \"a\\n\\0\\\\\\'\\\"\", '\\n', '\\'', '\\\\';", false},
        {"x = \"\\t\";", true},
        {"x = '\\r';", true},
        {"x = '\"';", true},
        {"x = \"'\", '\"';", true},
        {"x = \"'\\\"'\";", false},
        {"x = '\\\\', 't';", false},
    };
    for (const auto& row : rows) EXPECT_EQ(!round_trip_limit(row.text).empty(), row.limited) << row.text;
}

}  // namespace
}  // namespace qen
