// What every fuzz target shares: standard output, where the library prints
// its reports, trees and dumps, goes to a sink once at start-up, and the
// shipped grammars are read once from the project's data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qen/book.h"
#include "qen/text.h"

namespace qen::fuzz {

// Sends standard output to the null device: the library keeps printing every
// byte it would, but the fuzzer spends no time on a terminal or a log.
inline void silence_stdout() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::fprintf(stderr, "cannot send standard output to /dev/null\n");
        std::abort();
    }
}

// A shipped grammar made into a book; a missing file stops the fuzzer at
// once, since an empty book would test nothing.
inline void load_shipped_book(book& grammar, const char* file_name) {
    const std::string path = std::string(QEN_DATA_DIR) + "/" + file_name;
    const std::string text = load_file(path.c_str());
    if (text.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    grammar.make(text);
}

// The fuzzer's bytes as a text; zero bytes stay in it, so the library's
// stop at the first zero byte is exercised too.
inline std::string as_text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// An input made of a grammar, a zero byte and what follows it; without a
// zero byte, all of it is the grammar.
struct grammar_input {
    std::string grammar;
    const std::uint8_t* rest;
    std::size_t rest_size;
};

inline grammar_input split_at_zero(const std::uint8_t* data, std::size_t size) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t grammar_size = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
    const std::size_t rest_start = zero != nullptr ? grammar_size + 1 : size;
    return {as_text(data, grammar_size), data + rest_start, size - rest_start};
}

}  // namespace qen::fuzz
