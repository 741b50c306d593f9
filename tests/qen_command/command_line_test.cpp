// The command line: what each command and option accepts, what it refuses
// as a usage error and with which message, and the white-space sets.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen_command {
namespace {

using arguments = std::vector<std::string>;

// The first operand after the command is the grammar and every later operand is a file, while
// options may sit between them. Values come both as "--tree json" and as "--jobs=3". After "--"
// nothing is read as an option, so "--b" becomes a file, and "-" stays a file operand.
TEST(read_command_line, takes_parse_options_in_either_form_and_anywhere_before_the_operands_end) {
    const command_line line = read_command_line({"parse", "--strict", "g.def", "--tree", "json", "--jobs=3", "a.txt",
                                                 "--budget=5", "--max-depth", "20", "--single", "-", "--", "--b"});
    // Streaming line.error makes a refused read show its message. The ASSERT stops here so no
    // field of a usage error is checked.
    ASSERT_EQ(line.what, action::parse) << line.error;
    EXPECT_EQ(line.grammar, "g.def");
    EXPECT_EQ(line.files, (arguments{"a.txt", "-", "--b"}));
    EXPECT_TRUE(line.settings.strict);
    EXPECT_TRUE(line.settings.single);
    EXPECT_EQ(line.settings.tree, tree_format::json);
    EXPECT_EQ(line.settings.jobs, 3u);
    EXPECT_EQ(line.settings.budget, 5u);
    EXPECT_EQ(line.settings.max_depth, 20);
}

// With no option given, each setting keeps the library's default: strict on, the C white-space
// set, no tree, jobs 0, the per-byte work budget and the library's nesting limit.
TEST(read_command_line, keeps_the_library_defaults_and_lets_the_last_repeat_win) {
    const command_line plain = read_command_line({"parse", "g", "f"});
    ASSERT_EQ(plain.what, action::parse);
    EXPECT_TRUE(plain.settings.strict);
    EXPECT_EQ(plain.settings.white_space, qen::byte_set::c_white_space());
    EXPECT_EQ(plain.settings.tree, tree_format::none);
    EXPECT_EQ(plain.settings.jobs, 0u);
    EXPECT_EQ(plain.settings.budget, qen::work_per_text_byte);
    EXPECT_EQ(plain.settings.max_depth, qen::max_nesting_depth);
    // Of "--tree=json" and "--tree=text", only the later one counts.
    EXPECT_EQ(read_command_line({"parse", "--tree=json", "--tree=text", "g", "f"}).settings.tree, tree_format::text);
    EXPECT_EQ(plain.settings.shape, qen::tree_shape::full);
    EXPECT_EQ(read_command_line({"parse", "--shape=tokens", "g", "f"}).settings.shape, qen::tree_shape::tokens);
    EXPECT_EQ(read_command_line({"parse", "--shape=compact", "--shape=full", "g", "f"}).settings.shape,
              qen::tree_shape::full);
    // An unknown --shape value is a usage error. Its message is checked by containment here, not
    // by equality.
    const command_line wrong = read_command_line({"parse", "--shape=small", "g", "f"});
    EXPECT_EQ(wrong.what, action::usage_error);
    EXPECT_NE(wrong.error.find("--shape takes full, tokens or compact, not 'small'"), std::string::npos) << wrong.error;
}

// "--lenient" and "--strict" set the same flag to opposite values, and whichever comes last
// decides it.
TEST(read_command_line, reads_lenient_against_strict_and_the_short_jobs_option) {
    EXPECT_FALSE(read_command_line({"parse", "--lenient", "g", "f"}).settings.strict);
    EXPECT_TRUE(read_command_line({"parse", "--lenient", "--strict", "g", "f"}).settings.strict);
    EXPECT_FALSE(read_command_line({"parse", "--strict", "--lenient", "g", "f"}).settings.strict);
    // In "-j 4" the next argument is taken as the value: files holding only "f" shows the 4 was
    // not read as an operand.
    const command_line spaced = read_command_line({"parse", "-j", "4", "g", "f"});
    ASSERT_EQ(spaced.what, action::parse) << spaced.error;
    EXPECT_EQ(spaced.settings.jobs, 4u);
    EXPECT_EQ(spaced.files, arguments{"f"});
    EXPECT_EQ(read_command_line({"parse", "-j7", "g", "f"}).settings.jobs, 7u);
    // "-j" and "--jobs" set one setting, so the later "--jobs=5" replaces the 2.
    EXPECT_EQ(read_command_line({"parse", "-j2", "--jobs=5", "g", "f"}).settings.jobs, 5u);
}

// Help and version need no command.
TEST(read_command_line, answers_help_and_version) {
    EXPECT_EQ(read_command_line({"--help"}).what, action::help);
    EXPECT_EQ(read_command_line({"-h"}).what, action::help);
    EXPECT_EQ(read_command_line({"--version"}).what, action::version);
    // "--help" wins over the whole line: the valid "--jobs=2" and the unknown "--bogus" after it
    // give no usage error. The command read before it is kept so the help can be about that
    // command.
    const command_line help = read_command_line({"parse", "--jobs=2", "--help", "--bogus"});
    EXPECT_EQ(help.what, action::help);
    EXPECT_EQ(help.command, "parse");
    EXPECT_EQ(read_command_line({"check", "-h"}).command, "check");
    EXPECT_EQ(read_command_line({"dump", "g.def"}).what, action::dump);
    // For check, "-" is taken as the grammar operand.
    EXPECT_EQ(read_command_line({"check", "-"}).grammar, "-");
}

TEST(read_command_line, refuses_what_it_cannot_use_with_a_message) {
    // Each row pairs an argument list with the exact message it must give. Missing operands are
    // named by what is lacking, so "parse" alone lacks GRAMMAR and "parse g" lacks FILE. Options a
    // command does not take are unknown for it, and check reports the whole token "-j2". Numbers
    // refuse signs, trailing text, values out of range and values beyond 64 bits. "-" may stand
    // for the grammar or for a file, not both.
    const struct {
        arguments given;
        std::string error;
    } cases[] = {
        {{}, "missing command"},
        {{"lint", "g"}, "unknown command 'lint'"},
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"parse", "g"}, "missing FILE to parse"},
        {{"parse"}, "missing GRAMMAR"},
        {{"check"}, "missing GRAMMAR"},
        {{"check", "g", "extra"}, "unexpected argument 'extra'"},
        {{"dump", "g", "--strict"}, "unknown option '--strict'"},
        {{"parse", "-x", "g", "f"}, "unknown option '-x'"},
        {{"parse", "--stric", "g", "f"}, "unknown option '--stric'"},
        {{"parse", "--strict=yes", "g", "f"}, "option '--strict' takes no value"},
        {{"parse", "--lenient=no", "g", "f"}, "option '--lenient' takes no value"},
        {{"parse", "g", "f", "-j"}, "option '-j' needs a value"},
        {{"parse", "-j0", "g", "f"}, "--jobs takes a number from 1 to 256, not '0'"},
        {{"parse", "-j", "x", "g", "f"}, "--jobs takes a number from 1 to 256, not 'x'"},
        {{"check", "-j2", "g"}, "unknown option '-j2'"},
        {{"parse", "g", "f", "--tree"}, "option '--tree' needs a value"},
        {{"parse", "--tree=xml", "g", "f"}, "--tree takes none, text or json, not 'xml'"},
        {{"parse", "--jobs=0", "g", "f"}, "--jobs takes a number from 1 to 256, not '0'"},
        {{"parse", "--jobs=257", "g", "f"}, "--jobs takes a number from 1 to 256, not '257'"},
        {{"parse", "--jobs=+2", "g", "f"}, "--jobs takes a number from 1 to 256, not '+2'"},
        {{"parse", "--jobs=2x", "g", "f"}, "--jobs takes a number from 1 to 256, not '2x'"},
        {{"parse", "--budget=-1", "g", "f"}, "--budget takes a number of steps per byte, not '-1'"},
        {{"parse", "--budget=18446744073709551616", "g", "f"},
         "--budget takes a number of steps per byte, not '18446744073709551616'"},
        {{"parse", "--max-depth=0", "g", "f"}, "--max-depth takes a number from 1 to 1000000, not '0'"},
        {{"parse", "--max-depth=1000001", "g", "f"}, "--max-depth takes a number from 1 to 1000000, not '1000001'"},
        {{"parse", "--space=\\q", "g", "f"},
         "--space takes bytes and the escapes \\t \\n \\r \\v \\f \\\\ \\xHH, not '\\q'"},
        {{"parse", "-", "-"}, "standard input cannot be both the grammar and a file"},
        {{"playground"}, "missing DIR"},
        {{"playground", "a", "b"}, "unexpected argument 'b'"},
        {{"playground", "--svg", "a"}, "unknown option '--svg'"},
        {{"check", "--svg", "g"}, "unknown option '--svg'"},
        {{"dump", "--svg=yes", "g"}, "option '--svg' takes no value"},
    };
    for (const auto& row : cases) {
        const command_line line = read_command_line(row.given);
        // The expected message is streamed so a failing row can be told apart from the others.
        EXPECT_EQ(line.what, action::usage_error) << row.error;
        EXPECT_EQ(line.error, row.error);
    }
}

// "--svg" is accepted by dump only, and playground takes a single DIR operand.
TEST(read_command_line, takes_the_diagram_dump_and_the_playground_folder) {
    const command_line svg = read_command_line({"dump", "--svg", "g.def"});
    ASSERT_EQ(svg.what, action::dump) << svg.error;
    EXPECT_TRUE(svg.svg);
    EXPECT_EQ(svg.grammar, "g.def");
    EXPECT_FALSE(read_command_line({"dump", "g.def"}).svg);
    const command_line playground = read_command_line({"playground", "out/page"});
    ASSERT_EQ(playground.what, action::playground) << playground.error;
    EXPECT_EQ(playground.directory, "out/page");
    EXPECT_EQ(read_command_line({"playground", "--help"}).what, action::help);
    // help_text gives a command's help, and the playground's help mentions index.html.
    EXPECT_NE(help_text("playground").find("index.html"), std::string::npos);
}

// "--space" is read for check as well as parse. Format refuses it, like any second operand.
TEST(read_command_line, takes_the_white_space_set_of_check_and_the_format_command) {
    // "\t" inside the value is an escape, so the set holds a space and a tab.
    const command_line check = read_command_line({"check", "--space= \\t", "g.def"});
    ASSERT_EQ(check.what, action::check) << check.error;
    EXPECT_EQ(check.settings.white_space, qen::byte_set::of(" \t"));
    EXPECT_EQ(read_command_line({"check", "g.def"}).settings.white_space, qen::byte_set::c_white_space());
    EXPECT_EQ(read_command_line({"check", "--space=\\q", "g.def"}).what, action::usage_error);
    EXPECT_EQ(read_command_line({"check", "--svg", "g.def"}).what, action::usage_error);
    const command_line format = read_command_line({"format", "g.def"});
    ASSERT_EQ(format.what, action::format) << format.error;
    EXPECT_EQ(format.grammar, "g.def");
    EXPECT_EQ(read_command_line({"format", "--space=x", "g.def"}).what, action::usage_error);
    EXPECT_EQ(read_command_line({"format", "g.def", "more"}).what, action::usage_error);
}

// Only the tree print over several files names each file before its tree.
TEST(read_command_line, asks_for_file_headers_for_text_trees_of_several_files) {
    // File headers are asked for only when a text tree is printed and more than one file is given.
    // A json tree or no tree never asks for them.
    EXPECT_TRUE(read_command_line({"parse", "--tree=text", "g", "a", "b"}).settings.tree_headers);
    EXPECT_FALSE(read_command_line({"parse", "--tree=text", "g", "a"}).settings.tree_headers);
    EXPECT_FALSE(read_command_line({"parse", "--tree=json", "g", "a", "b"}).settings.tree_headers);
    EXPECT_FALSE(read_command_line({"parse", "g", "a", "b"}).settings.tree_headers);
}

// Each accepted bound sits next to a refused value in the refusal table: jobs 256 against 257,
// depth 1 and 1000000 against 0 and 1000001, budget 0, and the 64-bit maximum against one past it.
TEST(read_command_line, accepts_the_bounds_of_each_number) {
    EXPECT_EQ(read_command_line({"parse", "--jobs=256", "g", "f"}).settings.jobs, 256u);
    EXPECT_EQ(read_command_line({"parse", "--max-depth=1", "g", "f"}).settings.max_depth, 1);
    EXPECT_EQ(read_command_line({"parse", "--max-depth=1000000", "g", "f"}).settings.max_depth, 1000000);
    EXPECT_EQ(read_command_line({"parse", "--budget=0", "g", "f"}).settings.budget, 0u);
    EXPECT_EQ(read_command_line({"parse", "--budget=18446744073709551615", "g", "f"}).settings.budget,
              18446744073709551615u);
}

// The text is "qen: " with the message, then the command's usage line, then a pointer to that
// command's --help, each line ending in a line feed.
TEST(usage_error_text, points_at_the_help_of_the_command) {
    EXPECT_EQ(
        usage_error_text(read_command_line({"check"})),
        "qen: missing GRAMMAR\nusage: qen check [--space=SET] GRAMMAR\nTry 'qen check --help' for more information.\n");
    // rfind with position 0 checks only the start of the text. There, an unknown command's usage
    // line begins with "qen parse".
    EXPECT_EQ(usage_error_text(read_command_line({"lint"})).rfind("qen: unknown command 'lint'\nusage: qen parse", 0),
              0u);
}

// Escapes and plain bytes mix freely, and hex digits may be of either case. An empty set reads as
// the empty byte set.
TEST(read_white_space, takes_bytes_and_escapes) {
    const struct {
        std::string set;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {" ", " "},
        {"\\x20\\t\\n\\r", " \t\n\r"},
        {"\\v\\f\\\\", "\v\f\\"},
        {"_-", "_-"},
        {"\\xfF\\x00", std::string("\xff\0", 2)},
    };
    for (const auto& row : cases) {
        qen::byte_set read;
        // ASSERT stops at the first refused set, since comparing after a refusal would mean
        // nothing.
        ASSERT_TRUE(read_white_space(row.set, read)) << row.set;
        EXPECT_EQ(read, qen::byte_set::of(row.bytes)) << row.set;
    }
}

// A lone backslash, an unknown escape and a hex escape with fewer than two hex digits are all
// refused. In every case the set passed in keeps its old content, even when a valid byte such as
// the 'a' came before the cut escape.
TEST(read_white_space, refuses_unknown_and_cut_escapes_and_keeps_the_set_it_had) {
    for (const char* set : {"\\", "\\q", "\\x", "\\x4", "\\xg0", "a\\"}) {
        qen::byte_set kept = qen::byte_set::of("k");
        EXPECT_FALSE(read_white_space(set, kept)) << set;
        EXPECT_EQ(kept, qen::byte_set::of("k")) << set;
    }
}

}  // namespace
}  // namespace qen_command
