// Runs one golden case: a folder with a `command` file (the program's name on
// the first line, one argument per further line), an optional `workdir` file
// (the working directory, relative to the case folder; the folder itself by
// default) and the expected standard output in `stdout`. The program must exit
// with status 0 and write exactly those bytes. A case may also hold `stdin`
// (the bytes given as standard input), `stderr` (the expected standard error,
// compared like standard output) and `status` (the expected exit status
// instead of 0). With QEN_UPDATE_GOLDEN=1 in the environment the runner writes
// `stdout`, and `stderr` and `status` where the case has them, instead:
// golden files change only by that deliberate command.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// What a run gave: standard output, standard error when it was kept, and
// the wait status.
struct run_result {
    std::string output;
    std::string errors;
    int status = 0;
};

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Reads the rest of a stream from its start.
std::string read_stream(std::FILE* stream) {
    std::string bytes;
    std::rewind(stream);
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, got);
    return bytes;
}

// Runs the program in the working directory with standard output in a pipe;
// standard input comes from `input` when it is not empty, and standard error
// goes to a temporary file when `keep_errors` (else it is the runner's own).
run_result run(const std::string& program, const std::vector<std::string>& arguments, const std::string& workdir,
               const std::string& input, bool keep_errors) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::exit(2);
    std::FILE* errors = keep_errors ? std::tmpfile() : nullptr;
    if (keep_errors && errors == nullptr) std::exit(2);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        if (errors != nullptr) dup2(fileno(errors), STDERR_FILENO);
        if (!input.empty()) {
            std::FILE* in = std::fopen(input.c_str(), "rb");
            if (in == nullptr) _exit(126);
            dup2(fileno(in), STDIN_FILENO);
        }
        if (chdir(workdir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    run_result result;
    char buffer[65536];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, got);
    close(pipe_ends[0]);
    waitpid(child, &result.status, 0);
    if (errors != nullptr) {
        result.errors = read_stream(errors);
        std::fclose(errors);
    }
    return result;
}

// A few bytes around an offset, with control and high bytes escaped.
std::string excerpt(const std::string& bytes, std::size_t offset) {
    std::size_t begin = offset < 40 ? 0 : offset - 40;
    std::size_t end = std::min(bytes.size(), offset + 40);
    std::string shown;
    for (std::size_t i = begin; i < end; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (i == offset) shown += "<<HERE>>";
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

// Compares one output with its golden file; tells the first difference.
bool same_as_golden(const std::string& what, const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    std::size_t offset =
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin())
            .first -
        actual.begin();
    std::fprintf(stderr, "%s differs at byte %zu (actual %zu bytes, expected %zu)\n", what.c_str(), offset,
                 actual.size(), expected.size());
    std::fprintf(stderr, "actual:   %s\n", excerpt(actual, offset).c_str());
    std::fprintf(stderr, "expected: %s\n", excerpt(expected, offset).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: golden_runner PROGRAM_DIR CASE_DIR\n");
        return 2;
    }
    const std::string program_dir = argv[1];
    const std::string case_dir = argv[2];
    std::vector<std::string> command = read_lines(case_dir + "/command");
    if (command.empty()) {
        std::fprintf(stderr, "%s/command names no program\n", case_dir.c_str());
        return 2;
    }
    std::vector<std::string> workdir_lines = read_lines(case_dir + "/workdir");
    std::string workdir = case_dir + (workdir_lines.empty() ? "" : "/" + workdir_lines[0]);

    const std::string input = exists(case_dir + "/stdin") ? case_dir + "/stdin" : "";
    const bool keeps_errors = exists(case_dir + "/stderr");
    const bool keeps_status = exists(case_dir + "/status");
    const run_result actual =
        run(program_dir + "/" + command[0], {command.begin() + 1, command.end()}, workdir, input, keeps_errors);
    if (!WIFEXITED(actual.status)) {
        std::fprintf(stderr, "%s ended with wait status %d, not an exit status\n", command[0].c_str(), actual.status);
        return 1;
    }
    const std::string status_text = std::to_string(WEXITSTATUS(actual.status)) + "\n";

    const char* update = std::getenv("QEN_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(case_dir + "/stdout", std::ios::binary) << actual.output;
        if (keeps_errors) std::ofstream(case_dir + "/stderr", std::ios::binary) << actual.errors;
        if (keeps_status) std::ofstream(case_dir + "/status", std::ios::binary) << status_text;
        std::printf("wrote %zu bytes to %s/stdout\n", actual.output.size(), case_dir.c_str());
        return 0;
    }

    const std::string expected_status = keeps_status ? read_file(case_dir + "/status") : "0\n";
    if (status_text != expected_status) {
        std::fprintf(stderr, "%s ended with exit status %s, not %s", command[0].c_str(), status_text.c_str(),
                     expected_status.c_str());
        return 1;
    }
    bool same = same_as_golden("output", actual.output, read_file(case_dir + "/stdout"));
    if (keeps_errors) same = same_as_golden("standard error", actual.errors, read_file(case_dir + "/stderr")) && same;
    return same ? 0 : 1;
}
