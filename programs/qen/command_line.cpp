// Reading the qen command line. Each option is one row of a table with its
// handler, so what the help promises and what is accepted stay side by side.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

namespace qen_command {

namespace {

// Reads a whole decimal number within [low, high]; false for anything else.
template <typename Number>
bool read_number(std::string_view text, Number low, Number high, Number& value) {
    // A leading sign is refused before from_chars is asked, so "+3" and "-3" fail alike whether
    // Number is signed or unsigned; an empty text fails here too, since from_chars would find no
    // digits in it.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    Number read{};
    // from_chars reads digits as far as they go and reports result_out_of_range when they overflow
    // Number; `end` stops at the first byte that is not a digit.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    // Requiring `end` at the text's end refuses trailing bytes: "12x" would read 12 but fails. The
    // bounds come after, so "0" for --jobs, with low 1, is a whole number and still fails.
    if (error != std::errc() || end != text.data() + text.size() || read < low || read > high) return false;
    // `value` is written only on success, so a refused value leaves the setting an earlier option
    // gave it.
    value = read;
    return true;
}

// The value of one hexadecimal digit in either case, or -1, which read_escape tests for both
// digits before it combines them.
int hex_value(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// One escape after the backslash at `at`: its byte, and `at` moved past it.
bool read_escape(std::string_view set, std::size_t& at, unsigned char& byte) {
    // The pre-increment steps past the backslash; a backslash as the set's last byte has no escape
    // letter and fails.
    if (++at >= set.size()) return false;
    // The post-increment steps past the escape letter, so on success `at` is left on the first
    // byte after the escape.
    switch (set[at++]) {
        case 't':
            // The comma operator stores the byte and then gives true.
            return byte = '\t', true;
        case 'n':
            return byte = '\n', true;
        case 'r':
            return byte = '\r', true;
        case 'v':
            return byte = '\v', true;
        case 'f':
            return byte = '\f', true;
        case '\\':
            return byte = '\\', true;
        case 'x': {
            // Two more bytes must follow, both hexadecimal digits: "\x4" at the end fails, while
            // "\x41" gives 4 * 16 + 1 = 65.
            if (set.size() - at < 2 || hex_value(set[at]) < 0 || hex_value(set[at + 1]) < 0) return false;
            byte = static_cast<unsigned char>(hex_value(set[at]) * 16 + hex_value(set[at + 1]));
            // `at` skips the two digits, leaving it past the whole four-byte escape.
            at += 2;
            return true;
        }
        default:
            // Any other letter, such as \s or \0, is an unknown escape; `byte` is left unwritten
            // and read_white_space gives false.
            return false;
    }
}

using option_handler = std::function<std::string(command_line&, std::string_view value)>;

// A row of an option table: `name` is compared exactly with the text between "--" and the first
// '=', and `apply` is called with the value.
struct option {
    const char* name;  // without the leading "--"
    bool takes_value;
    option_handler apply;  // gives the error, or an empty text
};

// The value must match one of the three words exactly and in lower case; anything else leaves the
// setting as it was and gives the error naming the value.
std::string set_tree(command_line& line, std::string_view value) {
    if (value == "none") {
        line.settings.tree = tree_format::none;
    } else if (value == "text") {
        line.settings.tree = tree_format::text;
    } else if (value == "json") {
        line.settings.tree = tree_format::json;
    } else {
        return "--tree takes none, text or json, not '" + std::string(value) + "'";
    }
    return {};
}

// Bounds are 1 to max_jobs, so the 0 that means one thread per core cannot be asked for; it stays
// only when no --jobs or -j is given.
std::string set_jobs(command_line& line, std::string_view value) {
    return read_number(value, 1u, max_jobs, line.settings.jobs)
               ? std::string()
               : "--jobs takes a number from 1 to " + std::to_string(max_jobs) + ", not '" + std::string(value) + "'";
}

// Same exact matching as set_tree, for the three tree shapes.
std::string set_shape(command_line& line, std::string_view value) {
    if (value == "full") {
        line.settings.shape = qen::tree_shape::full;
    } else if (value == "tokens") {
        line.settings.shape = qen::tree_shape::tokens;
    } else if (value == "compact") {
        line.settings.shape = qen::tree_shape::compact;
    } else {
        return "--shape takes full, tokens or compact, not '" + std::string(value) + "'";
    }
    return {};
}

// read_white_space stores nothing on failure, so a bad set leaves the white space as it was, by
// default the C set.
std::string set_space(command_line& line, std::string_view value) {
    return read_white_space(value, line.settings.white_space)
               ? std::string()
               : "--space takes bytes and the escapes \\t \\n \\r \\v \\f \\\\ \\xHH, not '" + std::string(value) + "'";
}

// The table is built once, on the first call, and kept. Each handler overwrites its field, so the
// last of a repeated option counts; --strict and --lenient write the same field, so the later of
// the two wins.
const std::vector<option>& parse_options() {
    static const std::vector<option> options = {
        {"strict", false,
         [](command_line& line, std::string_view) { return line.settings.strict = true, std::string(); }},
        {"lenient", false,
         [](command_line& line, std::string_view) { return line.settings.strict = false, std::string(); }},
        {"single", false,
         [](command_line& line, std::string_view) { return line.settings.single = true, std::string(); }},
        {"space", true, set_space},
        {"tree", true, set_tree},
        {"shape", true, set_shape},
        {"jobs", true, set_jobs},
        {"budget", true,
         [](command_line& line, std::string_view value) {
             // Any unsigned 64-bit number is taken, 0 included.
             return read_number(value, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(),
                                line.settings.budget)
                        ? std::string()
                        : "--budget takes a number of steps per byte, not '" + std::string(value) + "'";
         }},
        {"max-depth", true,
         [](command_line& line, std::string_view value) {
             // The literal 1 and max_depth_limit are int, so read_number is instantiated for int,
             // the type of settings.max_depth; a value above the limit fails as out of range.
             return read_number(value, 1, max_depth_limit, line.settings.max_depth)
                        ? std::string()
                        : "--max-depth takes a number from 1 to " + std::to_string(max_depth_limit) + ", not '" +
                              std::string(value) + "'";
         }},
    };
    return options;
}

// Both flags may be given together; run_dump tests svg first, so then the diagrams are printed.
const std::vector<option>& dump_options() {
    static const std::vector<option> options = {
        {"svg", false, [](command_line& line, std::string_view) { return line.svg = true, std::string(); }},
        {"program", false, [](command_line& line, std::string_view) { return line.program = true, std::string(); }},
    };
    return options;
}

// The check judges white-space literals under the set the parses will use.
const std::vector<option>& check_command_options() {
    // The only option of check, sharing set_space with parse.
    static const std::vector<option> options = {{"space", true, set_space}};
    return options;
}

// format and playground get the empty table, so every long option given to them is reported as
// unknown.
const std::vector<option>& options_of(const std::string& command) {
    static const std::vector<option> none;
    if (command == "parse") return parse_options();
    if (command == "check") return check_command_options();
    return command == "dump" ? dump_options() : none;
}

// The line is taken by value and handed back with its action and error set; its command stays, so
// the usage text and the help hint name it.
command_line usage_error(command_line line, std::string error) {
    line.what = action::usage_error;
    line.error = std::move(error);
    return line;
}

// Applies the option at arguments[at] (which starts with "--"), taking the
// next argument as its value when it needs one and has no '='.
std::string apply_option(command_line& line, const std::vector<std::string>& arguments, std::size_t& at) {
    // The caller has made sure the argument starts with "--".
    const std::string& argument = arguments[at];
    const std::size_t equals = argument.find('=');
    // The name runs from after "--" to the first '=' or the end: for "--tree=json", equals is 6
    // and the name is substr(2, 4), "tree". "--=x" gives an empty name, which no row has.
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::vector<option>& options = options_of(line.command);
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const option& candidate) { return name == candidate.name; });
    // The name is looked up only in the table of the current command, so --svg under parse is
    // unknown.
    if (found == options.end()) return "unknown option '--" + name + "'";
    if (!found->takes_value) {
        if (equals != std::string::npos) return "option '--" + name + "' takes no value";
        // A flag's handler is called with an empty value it ignores.
        return found->apply(line, {});
    }
    // The value is everything after the first '=', further '=' included; "--space=" gives an empty
    // set, which set_space accepts.
    if (equals != std::string::npos) return found->apply(line, std::string_view(argument).substr(equals + 1));
    // A value-taking option as the last argument has nothing to take.
    if (at + 1 >= arguments.size()) return "option '--" + name + "' needs a value";
    // The next argument is taken as the value whatever it is, so "--tree --strict" gives set_tree
    // the text "--strict" and fails; the increment makes the caller's loop skip the value.
    return found->apply(line, arguments[++at]);
}

// Applies "-j N" or "-jN" at arguments[at] as "--jobs=N".
std::string apply_short_jobs(command_line& line, const std::vector<std::string>& arguments, std::size_t& at) {
    // With bytes after "-j", they are the value: "-j4" gives "4", and "-jx" fails in set_jobs with
    // its own message.
    const std::string& argument = arguments[at];
    if (argument.size() > 2) return set_jobs(line, std::string_view(argument).substr(2));
    if (at + 1 >= arguments.size()) return "option '-j' needs a value";
    // Otherwise the next argument is the value, consumed by moving `at`.
    return set_jobs(line, arguments[++at]);
}

// The operands a command needs: parse a grammar and files, check, dump and
// format a grammar, playground a folder.
command_line with_operands(command_line line, const std::vector<std::string>& operands) {
    // playground takes exactly one operand, the folder.
    if (line.command == "playground") {
        if (operands.empty()) return usage_error(std::move(line), "missing DIR");
        if (operands.size() > 1) return usage_error(std::move(line), "unexpected argument '" + operands[1] + "'");
        line.directory = operands.front();
        return line;
    }
    // Every other command takes the grammar first; parse takes files after it.
    if (operands.empty()) return usage_error(std::move(line), "missing GRAMMAR");
    line.grammar = operands.front();
    line.files.assign(operands.begin() + 1, operands.end());
    // A parse without a file has nothing to parse.
    if (line.command == "parse" && line.files.empty()) return usage_error(std::move(line), "missing FILE to parse");
    // Set after all options are read, so --tree anywhere on the line counts; headers are written
    // only for the text format over more than one file.
    line.settings.tree_headers = line.settings.tree == tree_format::text && line.files.size() > 1;
    // Standard input can be read only once, so "-" may not be both the grammar and a file.
    if (line.grammar == "-" && std::find(line.files.begin(), line.files.end(), "-") != line.files.end())
        return usage_error(std::move(line), "standard input cannot be both the grammar and a file");
    // check, dump and format take the grammar alone; the first extra operand is the one named.
    if (line.command != "parse" && !line.files.empty())
        return usage_error(std::move(line), "unexpected argument '" + line.files.front() + "'");
    return line;
}

}  // namespace

// The bytes are gathered in a local set and stored only once the whole text has been read, so a
// failed read leaves `bytes` untouched.
bool read_white_space(std::string_view set, qen::byte_set& bytes) {
    qen::byte_set read;
    for (std::size_t at = 0; at < set.size();) {
        // Any byte that is not a backslash stands for itself, bytes above 127 included.
        unsigned char byte = static_cast<unsigned char>(set[at]);
        if (byte == '\\') {
            // read_escape moves `at` past the escape and replaces `byte` with its value.
            if (!read_escape(set, at, byte)) return false;
        } else {
            ++at;
        }
        read.add(byte);
    }
    bytes = read;
    return true;
}

// The first argument must be a command, --help, -h or --version; options come after the command.
command_line read_command_line(const std::vector<std::string>& arguments) {
    command_line line;
    if (arguments.empty()) return usage_error(std::move(line), "missing command");
    const std::string& first = arguments.front();
    // Help and version are recognised as the first argument only; the comma operator sets the
    // action and gives back the line.
    if (first == "--help" || first == "-h") return line.what = action::help, line;
    if (first == "--version") return line.what = action::version, line;
    if (first != "parse" && first != "check" && first != "dump" && first != "format" && first != "playground") {
        // A first argument with a leading dash, other than "-" alone, is called an unknown option
        // rather than an unknown command, e.g. "-x".
        if (first.rfind("-", 0) == 0 && first != "-")
            return usage_error(std::move(line), "unknown option '" + first + "'");
        return usage_error(std::move(line), "unknown command '" + first + "'");
    }
    line.command = first;
    line.what = first == "parse"    ? action::parse
                : first == "check"  ? action::check
                : first == "dump"   ? action::dump
                : first == "format" ? action::format
                                    : action::playground;

    std::vector<std::string> operands;
    bool options_ended = false;
    // `at` can also be moved inside the loop, by options that take the next argument as their
    // value.
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // After "--", everything is an operand, even "--help"; "-" and an empty argument are
        // operands anywhere.
        if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
            operands.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            line.what = action::help;
            return line;
        } else if (argument.rfind("-j", 0) == 0 && line.command == "parse") {
            if (std::string error = apply_short_jobs(line, arguments, at); !error.empty())
                return usage_error(std::move(line), std::move(error));
        } else if (argument.rfind("--", 0) != 0) {
            return usage_error(std::move(line), "unknown option '" + argument + "'");
        } else if (std::string error = apply_option(line, arguments, at); !error.empty()) {
            return usage_error(std::move(line), std::move(error));
        }
    }
    // Operands are checked only after every option, so an option error is reported before a
    // missing operand.
    return with_operands(std::move(line), operands);
}

// The indent of seven blanks before the later lines matches the length of "usage: ", lining up the
// forms.
std::string usage_text(const std::string& command) {
    const std::string parse = "qen parse [OPTIONS] GRAMMAR FILE...\n";
    const std::string check = "qen check [--space=SET] GRAMMAR\n";
    const std::string dump = "qen dump [--svg | --program] GRAMMAR\n";
    const std::string format = "qen format GRAMMAR\n";
    const std::string playground = "qen playground DIR\n";
    if (command == "parse") return "usage: " + parse;
    if (command == "check") return "usage: " + check;
    if (command == "dump") return "usage: " + dump;
    if (command == "format") return "usage: " + format;
    if (command == "playground") return "usage: " + playground;
    // Any command without its own line, the empty one included, gets every form and the help and
    // version forms.
    return "usage: " + parse + "       " + check + "       " + dump + "       " + format + "       " + playground +
           "       qen --help | qen COMMAND --help | qen --version\n";
}

std::string usage_error_text(const command_line& line) {
    // The hint names the command's help when the command was read, else the program's.
    const std::string help = line.command.empty() ? "qen --help" : "qen " + line.command + " --help";
    return "qen: " + line.error + "\n" + usage_text(line.command) + "Try '" + help + "' for more information.\n";
}

// Each help starts with the command's usage lines; an unknown or empty command gets the program's
// help.
std::string help_text(const std::string& command) {
    if (command == "parse")
        return usage_text(command) +
               "Parse each FILE with the grammar in GRAMMAR ('-' reads standard input, shown as <stdin>).\n"
               "Diagnostics go to standard error as FILE:LINE:COLUMN: error: MESSAGE, with the line and a caret;\n"
               "standard output carries only the trees, in the order of the files.\n"
               "\n"
               "Options:\n"
               "  --lenient        the end of a text ends every open sequence, and a zero byte ends the text\n"
               "  --strict         a text may not end inside a sequence, and a zero byte is an error where it\n"
               "                   stands (the default)\n"
               "  --single         each text must be exactly one match of the main definition\n"
               "  --space=SET      the white-space bytes (default: space \\t \\n \\v \\f \\r); SET takes the\n"
               "                   escapes \\t \\n \\r \\v \\f \\\\ \\xHH; an empty SET skips no white space\n"
               "  --tree=FORMAT    none (default), text (the tree print format) or json (one object a line:\n"
               "                   {\"file\":F,\"tree\":NODE}, each NODE with \"name\", \"begin\", \"end\" and either\n"
               "                   \"children\" or a leaf's \"character\"; \"tree\" is null for a file that failed);\n"
               "                   over several files, text writes '==> FILE <==' before each tree, and\n"
               "                   '(no tree: the file did not parse)' in place of a failed file's tree\n"
               "  --shape=SHAPE    full (default: every matched byte a leaf), tokens (a solid definition\n"
               "                   entered from a non-solid one is one leaf) or compact (tokens without\n"
               "                   literal leaves and without chains of single children)\n"
               "  -j N, --jobs=N   parse on N threads (default: one per core); the output is the same for any N\n"
               "  --budget=N       steps of work allowed per byte of text (default: 1000)\n"
               "  --max-depth=N    deepest nesting of sub definitions (default: 500000, at most 1000000)\n"
               "\n"
               "Exit status: 0 when every file parsed, 1 when a file did not parse or the grammar has faults,\n"
               "2 for a usage error, an unreadable file or an output that cannot be written.\n";
    if (command == "check")
        return usage_text(command) +
               "Read GRAMMAR and report what is wrong in it (errors) and what may be unintended (warnings):\n"
               "faults of the definition text, names that name nothing, left recursion, a main definition that\n"
               "can match empty text, unused and repeated definitions, repetitions of empty matches, and the\n"
               "traps of the format.\n"
               "\n"
               "Options:\n"
               "  --space=SET      the white-space bytes the parses will skip (default: space \\t \\n \\v \\f \\r),\n"
               "                   as qen parse takes them: a literal that begins with one of them, in a\n"
               "                   definition that is not solid, is never matched\n"
               "\n"
               "Exit status: 0 when there is no error (warnings alone give 0), 1 when there is one,\n"
               "2 for a usage error or an unreadable grammar.\n";
    if (command == "dump")
        return usage_text(command) +
               "Print the book read from GRAMMAR in the book dump format; faults of the text go to standard error.\n"
               "\n"
               "Options:\n"
               "  --svg      print every definition as a railroad diagram instead, all in one SVG document\n"
               "  --program  print the program a parse runs instead: each rule with its elements' steps\n"
               "\n"
               "Exit status: 0 for a grammar without faults, 1 with faults (the dump is printed all the same),\n"
               "2 for a usage error, an unreadable grammar or an output that cannot be written.\n";
    if (command == "format")
        return usage_text(command) +
               "Print the book read from GRAMMAR as a definition text in one canonical form, which reads back\n"
               "to the same book: one definition a line, one blank around '=' and '|' and after ',' and ':',\n"
               "the marks as ?*, and only the escapes \\' \\\" \\\\ \\n \\t \\0 in literals, where they are\n"
               "needed. Faults of the text go to standard error.\n"
               "\n"
               "Exit status: 0 for a grammar without faults, 1 with faults (the text is printed all the same),\n"
               "2 for a usage error, an unreadable grammar or an output that cannot be written.\n";
    if (command == "playground")
        return usage_text(command) +
               "Write the playground page, DIR/index.html: one self-contained file (open it in a browser, from\n"
               "the file or any static host) to edit a grammar and a text and see the tree as you type.\n"
               "DIR is made when it does not exist.\n"
               "\n"
               "Exit status: 0 when the page is written, 2 for a usage error or when it cannot be written.\n";
    return usage_text(command) +
           "A grammar author's tool for qen definition texts.\n"
           "\n"
           "Commands:\n"
           "  parse    parse files with a grammar and print their trees\n"
           "  check    report what is wrong or suspicious in a grammar\n"
           "  dump     print the book a grammar makes, or its railroad diagrams\n"
           "  format   print a grammar as a definition text in canonical form\n"
           "  playground\n"
           "           write the playground page (a grammar editor in the browser) into a folder\n"
           "\n"
           "Run 'qen COMMAND --help' for the options of a command.\n";
}

}  // namespace qen_command
