// json_sample: writes one random JSON object to "sample.json". The optional
// argument is the nesting depth, read as strtol reads base 10 and clamped to
// 0..INT32_MAX, so no argument can make generation run without end or wrap.
// sample.json is the program's whole output: when it cannot be opened or
// written, standard error says why and the status is non-zero.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../program_support.h"
#include "qen/json.h"

namespace {

constexpr const char* program_name = "json_sample";

// Depth used without an argument, or when more than one is given.
constexpr long default_depth = 5;

// Where the document goes, in the working directory.
constexpr const char* sample_path = "sample.json";

int depth_from(int argc, char** argv) {
    long depth = argc == 2 ? std::strtol(argv[1], nullptr, 10) : default_depth;
    if (depth < 0) return 0;
    if (depth > INT32_MAX) return INT32_MAX;
    return static_cast<int>(depth);
}

// Writes the document and closes the file; false, after saying why, when any
// write, the flush or the close failed.
bool write_sample(const qen::json_value& document, std::FILE* file) {
    errno = 0;
    qen::write_json(document, true, 0, file);
    int error_number = 0;
    bool written = qen::programs::flushed(file, error_number);
    errno = 0;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error_number = errno;
    }
    if (!written) qen::programs::complain(program_name, "write error on sample.json", error_number);
    return written;
}

int write_sample_file(int argc, char** argv) {
    const int depth = depth_from(argc, argv);
    errno = 0;
    std::FILE* file = std::fopen(sample_path, "wb");
    if (file == nullptr) {
        qen::programs::complain(program_name, "cannot open sample.json for writing", errno);
        return qen::programs::failure_status;
    }
    qen::json_random random;
    const qen::json_value document = qen::random_object(random, depth);
    return write_sample(document, file) ? 0 : qen::programs::failure_status;
}

}  // namespace

int main(int argc, char** argv) {
    return qen::programs::run_program(program_name, [&] { return write_sample_file(argc, argv); });
}
