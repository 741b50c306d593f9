// Runs one golden case: a folder with a `command` file (the program's name on
// the first line, one argument per further line), an optional `workdir` file
// (the working directory, relative to the case folder; the folder itself by
// default) and the expected standard output in `stdout`. The program must exit
// with status 0 and write exactly those bytes. With QEN_UPDATE_GOLDEN=1 in the
// environment the runner writes `stdout` instead: golden files change only by
// that deliberate command.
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

// Runs the program in the working directory and gives its standard output;
// `status` receives the wait status.
std::string run(const std::string& program, const std::vector<std::string>& arguments, const std::string& workdir,
                int& status) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::exit(2);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        if (chdir(workdir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string output;
    char buffer[65536];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    close(pipe_ends[0]);
    waitpid(child, &status, 0);
    return output;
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

    int status = 0;
    std::string actual = run(program_dir + "/" + command[0], {command.begin() + 1, command.end()}, workdir, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with wait status %d, not exit status 0\n", command[0].c_str(), status);
        return 1;
    }

    const char* update = std::getenv("QEN_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(case_dir + "/stdout", std::ios::binary) << actual;
        std::printf("wrote %zu bytes to %s/stdout\n", actual.size(), case_dir.c_str());
        return 0;
    }

    std::string expected = read_file(case_dir + "/stdout");
    if (actual == expected) return 0;
    std::size_t offset =
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin())
            .first -
        actual.begin();
    std::fprintf(stderr, "output differs at byte %zu (actual %zu bytes, expected %zu)\n", offset, actual.size(),
                 expected.size());
    std::fprintf(stderr, "actual:   %s\n", excerpt(actual, offset).c_str());
    std::fprintf(stderr, "expected: %s\n", excerpt(expected, offset).c_str());
    return 1;
}
