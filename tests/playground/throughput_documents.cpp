// Writes the 256 documents json_check parses (the same generator, seed and
// depth) into a folder as 0.json ... 255.json, then times the playground's
// parse of all of them natively, the same function the page runs in
// WebAssembly, and prints {"bytes":B,"seconds":S,"library_seconds":L} (the
// best of five rounds; L for the library's parse alone, without the tree's
// JSON) for the browser test to compare its own figures against.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playground_session.h"
#include "qen/book.h"
#include "qen/json.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: throughput_documents GRAMMAR FOLDER\n");
        return 2;
    }
    std::ifstream grammar_file(argv[1], std::ios::binary);
    const std::string grammar((std::istreambuf_iterator<char>(grammar_file)), std::istreambuf_iterator<char>());
    qen::json_random random;
    std::vector<std::string> documents;
    std::size_t bytes = 0;
    for (int round = 0; round < 256; ++round) {
        const std::string path = std::string(argv[2]) + "/" + std::to_string(round) + ".json";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 2;
        qen::write_json(qen::random_object(random, 8), true, 0, file);
        if (std::fclose(file) != 0) return 2;
        std::ifstream written(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        bytes += text.size();
        documents.push_back(std::move(text));
    }
    // Options as the JSON example of the page sets them.
    qen_command::playground_options options;
    options.strict = true;
    options.single = true;
    options.white_space = qen::byte_set::json_white_space();
    qen::book book;
    qen::report_list reports;
    book.make(grammar, reports);
    qen::parse_options library;
    library.sink = &reports;
    library.strict = true;
    library.single = true;
    library.white_space = options.white_space;
    double library_best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& text : documents)
            if (!book.parse(text, library)) return 1;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        library_best = std::min(library_best, took.count());
    }
    // The grammar read once, as the page keeps it between parses.
    const qen_command::playground_grammar kept(grammar);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t answered = 0;
        for (const std::string& text : documents)
            answered += qen_command::playground_parse_json(kept, text, options).size();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (answered == 0) return 1;
        best = std::min(best, took.count());
    }
    std::printf("{\"bytes\":%zu,\"seconds\":%.6f,\"library_seconds\":%.6f}\n", bytes, best, library_best);
    return 0;
}
