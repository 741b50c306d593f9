// Makes the benchmark inputs: one fresh json_random starts from the fixed
// seed, so the 256 documents are json_check's and the large input continues
// the same sequence; each document ends with a line feed.
#include "bench_inputs.h"

#include <cstdio>
#include <cstdlib>

#include "qen/json.h"
#include "qen/text.h"

namespace qen_bench {

namespace {

// json_check's document count and depth.
constexpr int check_document_count = 256;
constexpr int document_depth = 8;

std::string generate_documents(qen::json_random& random, int count) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) std::abort();
    for (int i = 0; i < count; ++i) {
        qen::json_value document = qen::random_object(random, document_depth);
        qen::write_json(document, true, 0, stream);
        std::fputc('\n', stream);
    }
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string grammar_file(const char* name) {
    return qen::load_file((std::string(QEN_SOURCE_DIR) + "/data/" + name).c_str());
}

}  // namespace

const inputs& bench_inputs() {
    static const inputs made = [] {
        inputs result;
        qen::json_random random;
        result.documents = generate_documents(random, check_document_count);
        result.large = generate_documents(random, large_document_count);
        result.json_grammar = grammar_file("json.def.txt");
        result.json2_grammar = grammar_file("json2.def.txt");
        result.qenfmt_grammar = grammar_file("qenfmt.def.txt");
        return result;
    }();
    return made;
}

std::string dense_array() {
    std::string text = "[";
    text.reserve(2 * dense_array_length + 1);
    for (std::size_t i = 0; i < dense_array_length; ++i) text += i == 0 ? "1" : ",1";
    return text + "]";
}

}  // namespace qen_bench
