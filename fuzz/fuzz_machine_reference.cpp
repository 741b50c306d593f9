// Fuzz target: the matching machine against the reference operations. The
// input is a grammar, a zero byte, one byte of options and a text; both
// parses must give the same tree (names, bytes, spans), the same reports,
// the same failure and the same work, or the target stops.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "qen_parse_driver.h"

namespace {

// Every node in preorder, with its depth, byte and span.
std::string walk_of(const qen::node& root) {
    std::string lines;
    const qen::node* current = &root;
    int depth = 0;
    while (current != nullptr) {
        lines += std::to_string(depth) + " " + current->name() + " " + std::to_string(current->character()) + " " +
                 std::to_string(current->span_begin()) + " " + std::to_string(current->span_end()) + "\n";
        if (const qen::node* child = current->first_child()) {
            current = child;
            ++depth;
            continue;
        }
        while (current != &root && current->next_sibling() == nullptr) {
            current = current->parent();
            --depth;
        }
        current = current == &root ? nullptr : current->next_sibling();
    }
    return lines;
}

// Everything one parse gives back, as text.
std::string observe(bool on_machine, const qen::book& grammar, const std::string& text, qen::parse_options options) {
    qen::report_list sink;
    options.sink = &sink;
    const qen::parse_result result =
        on_machine ? grammar.parse(text, options) : qen::detail::reference_parse(grammar, text, options);
    std::string seen;
    if (result.tree != nullptr) {
        qen::printer out(0, nullptr, &seen);
        result.tree->print_tree(out);
        seen += walk_of(*result.tree);
    }
    for (const qen::report& item : sink.reports)
        seen += qen::printed_form(item) + "@" + std::to_string(item.where.offset) + "\n";
    const qen::parse_error& error = result.error;
    seen += std::to_string(static_cast<int>(error.failure)) + " " + std::to_string(error.where.offset) + " " +
            std::to_string(error.found) + " " + error.message + "\n";
    for (const std::string& item : error.expected) seen += item + "\n";
    return seen + "work " + std::to_string(result.work) + "\n";
}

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
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t grammar_size = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
    std::size_t text_start = zero != nullptr ? grammar_size + 1 : size;
    const unsigned char bits = text_start < size ? data[text_start++] : 0;

    qen::book grammar;
    qen::report_list ignored;
    grammar.make(qen::fuzz::as_text(data, grammar_size), ignored);
    const std::string text = qen::fuzz::as_text(data + text_start, size - text_start);
    const qen::parse_options options = options_of(bits);
    const std::string machine = observe(true, grammar, text, options);
    const std::string reference = observe(false, grammar, text, options);
    if (machine != reference) {
        std::fprintf(stderr, "the machine and the reference differ\n--- machine:\n%s--- reference:\n%s",
                     machine.c_str(), reference.c_str());
        std::abort();
    }
    return 0;
}
