// json_sample: writes one random JSON object to "sample.json". The optional
// argument is the nesting depth, read as strtol reads base 10 and clamped to
// 0..INT32_MAX, so no argument can make generation run without end or wrap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "qen/json.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    int depth = depth_from(argc, argv);
    std::FILE* file = std::fopen(sample_path, "wb");
    if (file == nullptr) return 0;
    qen::json_random random;
    qen::json_value document = qen::random_object(random, depth);
    qen::write_json(document, true, 0, file);
    std::fclose(file);
    return 0;
}
