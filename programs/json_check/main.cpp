// json_check: parses 256 random JSON documents with the grammar "json.def.txt"
// and counts those that parse. Each document goes through a temporary file,
// so the parser reads exactly the bytes the writer produced.
#include <cstdio>
#include <memory>
#include <string>

#include "qen/book.h"
#include "qen/json.h"
#include "qen/text.h"

namespace {

// Documents checked in one run; also the total printed on every line.
constexpr int iteration_count = 256;

// Container levels below each document's top object.
constexpr int document_depth = 8;

// Writes the document to a temporary file, reads it back and parses it;
// true when a tree came back.
bool parses_after_round_trip(const qen::book& grammar, const qen::json_value& document, std::FILE* temporary) {
    qen::write_json(document, true, 0, temporary);
    std::rewind(temporary);
    std::string text = qen::read_all(temporary);
    std::fclose(temporary);
    std::unique_ptr<qen::node> tree = grammar.parse(text);
    return tree != nullptr;
}

}  // namespace

int main() {
    qen::book grammar;
    grammar.make(qen::load_file("json.def.txt"));
    qen::json_random random;
    int passed = 0;
    for (int round = 0; round < iteration_count; ++round) {
        qen::json_value document = qen::random_object(random, document_depth);
        std::FILE* temporary = std::tmpfile();
        std::printf("[%4d/%4d] ", round, iteration_count);
        bool ok = temporary != nullptr && parses_after_round_trip(grammar, document, temporary);
        if (ok) ++passed;
        std::printf("%s\n", ok ? "OK" : "NG");
    }
    std::printf("%4d/%4d passed.\n", passed, iteration_count);
    return 0;
}
