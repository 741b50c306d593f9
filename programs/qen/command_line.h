// The qen command line: the commands, their options and operands, checked
// and turned into settings; usage errors as values, and the help texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qen/parse.h"

namespace qen_command {

enum class tree_format { none, text, json };

// What `parse` may change about each parse and its output.
struct parse_settings {
    // A command-line user expects a file the grammar does not match whole to
    // fail, so the command is strict unless --lenient asks otherwise.
    bool strict = true;
    bool single = false;
    qen::byte_set white_space = qen::byte_set::c_white_space();
    tree_format tree = tree_format::none;
    // The tree print has no file name in it, so over several files each tree
    // (or the line saying there is none) follows a line naming its file.
    bool tree_headers = false;
    qen::tree_shape shape = qen::tree_shape::full;
    unsigned jobs = 0;  // 0: one thread per core
    std::uint64_t budget = qen::work_per_text_byte;
    int max_depth = qen::max_nesting_depth;
};

// Threads a parse may use at most, and the deepest nesting it may allow: each
// level holds a frame of the matcher (160 bytes) on the heap, so the bound
// keeps the frames of one parse within 160 MB.
inline constexpr unsigned max_jobs = 256;
inline constexpr int max_depth_limit = 1000000;

enum class action { usage_error, help, version, parse, check, dump, format, playground };

struct command_line {
    action what = action::usage_error;
    std::string command;  // "parse", "check", "dump", "format" or "playground"; empty for the program as a whole
    std::string error;    // what is wrong, for a usage error
    std::string grammar;
    std::vector<std::string> files;
    std::string directory;  // where `playground` writes the page
    bool svg = false;       // `dump --svg`: railroad diagrams instead of the book dump
    bool program = false;   // `dump --program`: the compiled program instead of the book dump
    parse_settings settings;
};

// Reads the arguments after the program name. Options may stand anywhere
// before "--"; a value follows its long option after '=' or as the next
// argument; "-" is an operand (standard input); the last of a repeated
// option counts. "-j N" and "-jN" are short for "--jobs=N".
command_line read_command_line(const std::vector<std::string>& arguments);

// A white-space set: its bytes, with the escapes \t \n \r \v \f \\ and \xHH.
// False for an unknown escape or a \x without two hexadecimal digits.
bool read_white_space(std::string_view set, qen::byte_set& bytes);

// The usage lines of one command, or of all for the empty command.
std::string usage_text(const std::string& command);
// The full help of one command, or of the program for the empty command.
std::string help_text(const std::string& command);
// What a usage error prints: the error, the usage lines and where help is.
std::string usage_error_text(const command_line& line);

}  // namespace qen_command
