// Fuzz target: the matching machine against the reference operations. The
// input is a grammar, a zero byte, one byte of options and a text; both
// parses must give the same tree (names, bytes, spans), the same reports,
// the same failure and the same work, or the target stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "parse_observation.h"

namespace {

// The options byte: strict, single, the JSON white-space set, and a nesting
// limit low enough for the reference's recursion on this stack.
qen::parse_options options_of(unsigned char bits) {
    qen::parse_options options;
    options.strict = (bits & 1) != 0;
    options.single = (bits & 2) != 0;
    if ((bits & 4) != 0) options.white_space = qen::byte_set::json_white_space();
    static const int depths[] = {1000, 3, 1, 0};
    options.max_depth = depths[(bits >> 3) & 3];
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qen::fuzz::grammar_input input = qen::fuzz::split_at_zero(data, size);
    const bool has_options = input.rest_size != 0;
    const unsigned char bits = has_options ? input.rest[0] : 0;

    qen::book grammar;
    qen::report_list ignored;
    grammar.make(input.grammar, ignored);
    const std::string text = qen::fuzz::as_text(input.rest + has_options, input.rest_size - has_options);
    const qen::parse_options options = options_of(bits);
    using namespace qen::observation;
    const observed machine = observe(machine_parse, grammar, text, options);
    const observed reference = observe(qen::detail::reference_parse, grammar, text, options);
    if (!(machine == reference)) {
        std::fprintf(stderr, "the machine and the reference differ\n--- machine:\n%s%s%s\nwork %llu\n",
                     machine.tree.c_str(), machine.reports.c_str(), machine.error.c_str(),
                     static_cast<unsigned long long>(machine.work));
        std::fprintf(stderr, "--- reference:\n%s%s%s\nwork %llu\n", reference.tree.c_str(), reference.reports.c_str(),
                     reference.error.c_str(), static_cast<unsigned long long>(reference.work));
        std::abort();
    }
    return 0;
}
