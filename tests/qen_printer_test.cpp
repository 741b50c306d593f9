// Tests of the printer: indentation, formatted, text and character writes, and
// its two targets. Every case runs with both targets at once and checks that the
// stream and the string receive the same exact bytes.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "qen/text.h"
#include "test_support.h"

namespace {

using qen::printer;

// Everything written to a stream so far, read back from its start.
std::string stream_bytes(std::FILE* stream) {
    // Flushing first pushes any buffered bytes into the file, so rewinding and reading back sees
    // everything written so far.
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    char buffer[512];
    // Reads in 512-byte chunks until fread returns 0, at end of file or on an error.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, got);
    return bytes;
}

// What each target received, kept apart so every case can check the stream and the string against
// the same expected bytes.
struct written {
    std::string to_stream;
    std::string to_string;
};

// Runs the job on a printer at the level with both a stream and a string target.
written write_both(int level, const std::function<void(printer&)>& job) {
    // EXPECT_NE rather than ASSERT_NE, because a gtest ASSERT returns void and so cannot be used
    // in a function that returns a value.
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    std::string output;
    printer out(level, stream, &output);
    job(out);
    // The stream is read back before fclose, since a std::tmpfile stream is removed once it is
    // closed.
    written result{stream_bytes(stream), output};
    std::fclose(stream);
    return result;
}

// One table row: the printer's starting level, the writes done on it, and the exact bytes both
// targets must hold afterwards.
struct write_case {
    const char* name;
    int level;
    std::function<void(printer&)> job;
    std::string expected;
};

// 300 bytes cycling through a to z, so index 26 is 'a' again; long enough to pass the 255-byte cut
// of a formatted write.
const std::string letters_300 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}();

TEST(Printer, WritesExactBytesToBothTargets) {
    // The rows pin the cut of write_format: a 255-byte result stays whole, while 256 or 300 bytes
    // keep only their first 255; at level 1 the two spaces of indentation come on top of those
    // 255.
    const write_case cases[] = {
        {"format at level 0", 0, [](printer& p) { p.write_format("%d-%s|%%", 42, "x"); }, "42-x|%"},
        {"format at level 1", 1, [](printer& p) { p.write_format("%s", "a\nb"); }, "  a\nb"},
        {"two formats at level 2 each indented", 2,
         [](printer& p) {
             p.write_format("a");
             p.write_format("b");
         },
         "    a    b"},
        {"%c of zero ends the text", 0, [](printer& p) { p.write_format("'%c'", 0); }, "'"},
        {"result of 255 bytes is kept whole", 0,
         [](printer& p) { p.write_format("%s", letters_300.substr(0, 255).c_str()); }, letters_300.substr(0, 255)},
        {"result of 256 bytes loses its last byte", 0,
         [](printer& p) { p.write_format("%s", letters_300.substr(0, 256).c_str()); }, letters_300.substr(0, 255)},
        {"result of 300 bytes is cut to 255", 0, [](printer& p) { p.write_format("%s", letters_300.c_str()); },
         letters_300.substr(0, 255)},
        {"cut applies after the indentation", 1, [](printer& p) { p.write_format("%s", letters_300.c_str()); },
         "  " + letters_300.substr(0, 255)},
        {"empty text at level 1 is the indentation", 1, [](printer& p) { p.write_text(""); }, "  "},
        {"text is indented once, not after its line feeds", 1, [](printer& p) { p.write_text("x\ny\n"); }, "  x\ny\n"},
        {"text bytes above 0x7F pass unchanged", 0, [](printer& p) { p.write_text("\xE3\x81\x82\xFF"); },
         "\xE3\x81\x82\xFF"},
        {"raw line feed is never indented", 3, [](printer& p) { p.write_char('\n', true); }, "\n"},
        {"raw zero byte is written", 1, [](printer& p) { p.write_char(0, true); }, std::string(1, '\0')},
        {"raw high byte", 0, [](printer& p) { p.write_char(0xE3, true); }, "\xE3"},
        {"raw tab and space stay themselves", 0,
         [](printer& p) {
             p.write_char('\t', true);
             p.write_char(' ', true);
         },
         "\t "},
        {"raw bytes are every byte, zero included, never indented", 2,
         [](printer& p) { p.write_bytes("a\0\n\xE3z", 5); }, std::string("a\0\n\xE3z", 5)},
        {"no raw bytes write nothing", 2, [](printer& p) { p.write_bytes("", 0); }, ""},
        {"visible zero", 2, [](printer& p) { p.write_char(0, false); }, "(null)"},
        {"visible tab", 0, [](printer& p) { p.write_char('\t', false); }, "(tab)"},
        {"visible line feed", 1, [](printer& p) { p.write_char('\n', false); }, "(newline)"},
        {"visible space", 0, [](printer& p) { p.write_char(' ', false); }, "(space)"},
        {"visible letter is itself", 1, [](printer& p) { p.write_char('q', false); }, "q"},
        {"visible carriage return is itself", 0, [](printer& p) { p.write_char('\r', false); }, "\r"},
        {"indent and dedent change the indentation", 0,
         [](printer& p) {
             p.indent();
             p.write_text("a");
             p.indent();
             p.write_indent();
             p.dedent();
             p.dedent();
             p.write_text("b");
         },
         "  a    b"},
        {"negative level writes no indentation", 0,
         [](printer& p) {
             p.dedent();
             p.write_text("a");
             p.write_format("b");
             p.write_indent();
         },
         "ab"},
        {"negative starting level", -3, [](printer& p) { p.write_text("x"); }, "x"},
    };
    // SCOPED_TRACE adds the row's name to any failure reported inside this iteration.
    for (const write_case& row : cases) {
        SCOPED_TRACE(row.name);
        const written result = write_both(row.level, row.job);
        EXPECT_EQ(result.to_stream, row.expected);
        EXPECT_EQ(result.to_string, row.expected);
    }
}

TEST(Printer, LevelFollowsIndentAndDedent) {
    // Level arithmetic: indent adds one and each dedent takes one, so 5 becomes 6, then 4.
    printer out(5);
    EXPECT_EQ(out.level(), 5);
    out.indent();
    EXPECT_EQ(out.level(), 6);
    out.dedent();
    out.dedent();
    EXPECT_EQ(out.level(), 4);
}

TEST(Printer, StringTargetKeepsItsContentsAndOnlyGrows) {
    // The target is appended to, never cleared: "before|" stays and the level 1 write adds two
    // spaces and "x".
    std::string output = "before|";
    printer out(1, nullptr, &output);
    out.write_text("x");
    EXPECT_EQ(output, "before|  x");
}

// A limit lets writes through while they fit; the first that would pass it
// is dropped whole, every later one too, and the printer then says it failed.
TEST(Printer, ALimitDropsTheWritePastItAndEveryLaterOne) {
    std::string output;
    printer out(1, nullptr, &output);
    // Trace against the limit of 7: "  ab" makes 4, 'c' makes 5, "de" makes exactly 7, and 'f'
    // would make 8, so it is dropped.
    out.set_limit(7);
    out.write_text("ab");  // "  ab": 4 bytes
    out.write_char('c', true);
    EXPECT_FALSE(out.write_failed());
    out.write_bytes("de", 2);  // would make 7: still fits
    EXPECT_FALSE(out.write_failed());
    out.write_char('f', true);  // the eighth byte
    EXPECT_TRUE(out.write_failed());
    // Dropping a level changes nothing once the limit has been passed; the write that follows
    // still adds no bytes.
    out.dedent();
    out.write_text("");  // even an empty write after the cut adds nothing
    out.write_char('g', true);
    EXPECT_EQ(output, "  abcde");
    EXPECT_TRUE(out.write_failed());
}

TEST(Printer, WritesGoOnlyToTheTargetsPresentAtTheTime) {
    std::string first;
    std::string second;
    // A printer made with no arguments has neither a stream nor a string, so this first write
    // lands nowhere.
    printer out;
    out.write_text("lost");
    out.set_output_string(&first);
    out.write_text("one");
    out.set_output_string(&second);
    out.write_char('2', true);
    // With the string target taken away and no stream ever set, the next write again reaches no
    // target.
    out.set_output_string(nullptr);
    out.write_text("lost");
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "2");
}

TEST(Printer, SetFileReplacesTheStreamTarget) {
    std::FILE* first = std::tmpfile();
    std::FILE* second = std::tmpfile();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    printer out(0, first);
    out.write_text("one");
    // Only writes made after set_file reach the second stream; what the first stream already got
    // stays there.
    out.set_file(second);
    out.write_format("%s", "two");
    // Passing nullptr leaves the printer with no stream target, so "lost" reaches neither file.
    out.set_file(nullptr);
    out.write_text("lost");
    EXPECT_EQ(stream_bytes(first), "one");
    EXPECT_EQ(stream_bytes(second), "two");
    std::fclose(first);
    std::fclose(second);
}

// close_file must leave no stream target behind: a second call or a later
// write must not touch the closed stream (the sanitizers catch that).
TEST(Printer, CloseFileClosesTheStreamOnce) {
    // A random number in the name keeps separate runs from writing to the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qen_printer_test_" + std::to_string(std::random_device{}()) + ".txt");
    std::FILE* stream = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    std::string output;
    printer out(0, stream, &output);
    out.write_text("kept");
    out.close_file();
    // The second call must find no stream left to close.
    out.close_file();
    // After close_file only the string target remains, so this text appears in output but not in
    // the file.
    out.write_text("+string only");
    // load_file reads the file back from disk, which shows that the bytes written before
    // close_file reached it.
    EXPECT_EQ(qen::load_file(path.string().c_str()), "kept");
    EXPECT_EQ(output, "kept+string only");
    std::filesystem::remove(path);
}

TEST(Printer, CloseFileWithoutStreamDoesNothing) {
    std::string output;
    printer out(0, nullptr, &output);
    // With no stream set, close_file leaves the string target in place, and later writes still
    // reach it.
    out.close_file();
    out.write_text("still");
    EXPECT_EQ(output, "still");
}

}  // namespace
