// qen: the grammar author's command. It reads the command line, then runs
// `parse`, `check`, `dump`, `format` or `playground`; usage errors, help and version are told here.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "standard_output.h"

namespace {

// Help and version go to standard output, like every other output.
int print(const std::string& text) {
    qen_command::standard_output output;
    if (output.write(text) && output.flush()) return qen_command::status_ok;
    qen_command::write_error_output(output.failure_text());
    return qen_command::status_trouble;
}

int run(int argc, char** argv) {
    using namespace qen_command;
    const command_line line = read_command_line(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.what) {
        case action::usage_error:
            write_error_output(usage_error_text(line));
            return status_trouble;
        case action::help:
            return print(help_text(line.command));
        case action::version:
            return print("qen " QEN_VERSION "\n");
        case action::parse:
            return run_parse(line);
        case action::check:
            return run_check(line);
        case action::dump:
            return run_dump(line);
        case action::format:
            return run_format(line);
        case action::playground:
            return run_playground(line);
    }
    return status_trouble;
}

}  // namespace

// A closed pipe shows as a write error with its reason and status 2 rather
// than end the command unseen, so SIGPIPE is ignored. Memory that runs out
// outside a parse (which answers it itself) ends the command the same way.
int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        qen_command::write_error_output("qen: error: out of memory\n");
        return qen_command::status_trouble;
    }
}
