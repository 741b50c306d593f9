// The DOM peer: RapidJSON's in-memory document, one per JSON text of the
// input, parsed from one stream that stops after each text.
#include "peer_dom.h"

#include <rapidjson/document.h>
#include <rapidjson/stream.h>

#include <vector>

namespace qen_bench::dom_peer {

namespace {

// Counts every value of one document, the top one included, with an explicit stack, so deep
// nesting does not deepen the call stack; member names are not counted, e.g. [1,{"a":2}] gives 4:
// the array, 1, the object and 2.
std::size_t count_values(const rapidjson::Value& top) {
    std::size_t count = 0;
    std::vector<const rapidjson::Value*> pending{&top};
    while (!pending.empty()) {
        const rapidjson::Value* value = pending.back();
        pending.pop_back();
        ++count;
        if (value->IsArray()) {
            for (const rapidjson::Value& element : value->GetArray()) pending.push_back(&element);
        } else if (value->IsObject()) {
            for (const auto& member : value->GetObject()) pending.push_back(&member.value);
        }
    }
    return count;
}

// The four JSON white-space bytes; skipping them before each text lets the line feed after the
// last document reach the end test instead of starting an empty document.
bool is_blank(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

}  // namespace

bool parse_documents(const std::string& text, std::size_t* value_count) {
    std::vector<rapidjson::Document> documents;
    rapidjson::StringStream stream(text.c_str());
    while (true) {
        while (is_blank(stream.Peek())) stream.Take();
        // The NUL that c_str puts after the text ends the loop once only blanks remain.
        if (stream.Peek() == '\0') break;
        documents.emplace_back();
        // The stop flag ends the parse after one complete value instead of failing on the next
        // text, so the same stream moves on to the following document.
        documents.back().ParseStream<rapidjson::kParseStopWhenDoneFlag>(stream);
        if (documents.back().HasParseError()) return false;
    }
    if (value_count != nullptr) {
        *value_count = 0;
        for (const rapidjson::Document& document : documents) *value_count += count_values(document);
    }
    return true;
}

}  // namespace qen_bench::dom_peer
