// What the four programs share: messages on standard error, reading a named
// file, and the guard around main. Output that could not be written and
// running out of memory end a program with a message and a non-zero status,
// never with a silent success or an abort.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "qen/book.h"
#include "qen/text.h"

namespace qen::programs {

// The status of a run whose output could not be written or that ran out of memory.
constexpr int failure_status = EXIT_FAILURE;

// "PROGRAM: WHAT" on standard error, followed by ": REASON" when the C library
// left an errno value. Formats nothing on the heap, so it works after an
// allocation failed.
inline void complain(const char* program, const char* what, int error_number = 0) {
    if (error_number == 0) {
        std::fprintf(stderr, "%s: %s\n", program, what);
    } else {
        std::fprintf(stderr, "%s: %s: %s\n", program, what, std::strerror(error_number));
    }
}

// Flushes the stream and tells whether every write to it so far succeeded;
// `error_number` receives the reason the C library gave, or 0. A write that
// failed before the flush may have left nothing to flush: its reason is then
// the errno it left, which callers clear before they start writing.
inline bool flushed(std::FILE* stream, int& error_number) {
    const int earlier_error = errno;
    errno = 0;
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    error_number = written ? 0 : errno != 0 ? errno : earlier_error;
    return written;
}

// The whole file. A file that cannot be read is named on standard error with
// the reason and reads as empty text, as the programs have always treated it.
inline std::string read_or_complain(const char* program, const char* path) {
    std::string bytes;
    std::string error;
    if (!read_file(path, bytes, error)) complain(program, error.c_str());
    return bytes;
}

// Flushes standard output; false after saying on standard error that it could
// not be written (a full device, a closed pipe).
inline bool standard_output_written(const char* program) {
    int error_number = 0;
    if (flushed(stdout, error_number)) return true;
    complain(program, "write error on standard output", error_number);
    return false;
}

// The tree of a parse with the book's defaults, as book::parse gives it. A
// parse that ran out of memory has printed its report like any other failed
// parse and the program goes on as before; `memory_ran_out` is then set, so
// that the program ends with the failure status instead of a success.
inline std::unique_ptr<node> parse_tree(const book& grammar, const std::string& text, bool& memory_ran_out) {
    parse_result result = grammar.parse(text, parse_options{});
    if (result.error.failure == parse_failure::out_of_memory) memory_ran_out = true;
    return std::move(result.tree);
}

// The status of a body that went on after a parse ran out of memory: the
// failure status, after the same line as for memory that ran out anywhere
// else (what was printed so far flushed first).
inline int memory_ran_out_status(const char* program) {
    std::fflush(stdout);
    complain(program, "out of memory");
    return failure_status;
}

// A standard stream the program was started without (closed) is opened on
// /dev/null before the program opens any file, so that no file takes its
// number: a temporary file on descriptor 1 would silently take the output
// meant for standard output. Standard output is opened for reading only, so
// that every write to it fails as it would on the closed stream and the
// program fails with its reason; standard error drops what it is given. The
// system gives the lowest free number, so each lands on its own.
inline void hold_standard_streams() {
    const int modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) open("/dev/null", modes[descriptor]);
    }
}

// Runs the program's body and gives main its exit status: the body's own,
// unless standard output could not be written or memory ran out. A closed pipe
// must show as a write error rather than end the process unseen, so SIGPIPE is
// ignored (here in the programs only; the library leaves signals alone).
template <typename Body>
int run_program(const char* program, Body&& body) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    hold_standard_streams();
    int status = failure_status;
    try {
        status = body();
    } catch (const std::bad_alloc&) {
        status = memory_ran_out_status(program);
    }
    return standard_output_written(program) ? status : failure_status;
}

}  // namespace qen::programs
