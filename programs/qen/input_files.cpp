// Whole-file reading through the library's read_stream: a regular file
// larger than the limit is refused by its size before it is read, any other
// source once it passes the limit, and running out of memory is a failure
// like any other.
#include "input_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "qen/text.h"
#include "source_excerpt.h"

namespace qen_command {

std::string display_name(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

std::string diagnostic_name(const std::string& path) {
    return path == "-" ? "<stdin>" : shown_name(path);
}

namespace {

// The diagnostic line, or a fixed one when even building it runs out of memory.
template <typename Build>
void set_failure(std::string& failure, Build&& build) noexcept {
    try {
        failure = build();
    } catch (const std::bad_alloc&) {
        failure = "qen: error: out of memory\n";
    }
}

}  // namespace

bool read_input(const std::string& path, std::string& content, std::string& failure) {
    const bool standard_input = path == "-";
    errno = 0;
    std::FILE* stream = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        const int open_errno = errno;
        set_failure(failure, [&] {
            return "qen: error: cannot read " + diagnostic_name(path) + ": " + std::strerror(open_errno) + "\n";
        });
        return false;
    }
    std::string error;
    const bool read = qen::read_stream(stream, diagnostic_name(path).c_str(), content, error);
    if (!standard_input) std::fclose(stream);
    if (!read) set_failure(failure, [&] { return "qen: error: " + error + "\n"; });
    return read;
}

}  // namespace qen_command
