// json_check: parses 256 random JSON documents with the grammar "json.def.txt"
// and counts those that parse. Each document goes through a temporary file,
// so the parser reads exactly the bytes the writer produced; a document whose
// file could not be made, written or read back whole fails, and standard
// error says why.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "../program_support.h"
#include "qen/book.h"
#include "qen/json.h"
#include "qen/text.h"

namespace {

constexpr const char* program_name = "json_check";

// The grammar, read from the working directory.
constexpr const char* grammar_file = "json.def.txt";

// Documents checked in one run; also the total printed on every line.
constexpr int iteration_count = 256;

// Container levels below each document's top object.
constexpr int document_depth = 8;

// "json_check: document ROUND: WHAT[: REASON]" on standard error.
void complain_about(int round, const std::string& what, int error_number = 0) {
    qen::programs::complain(program_name, ("document " + std::to_string(round) + ": " + what).c_str(), error_number);
}

}  // namespace

// Writes the document to the temporary file and reads the file back into
// `text`. False, after saying why, when a write or read failed or fewer bytes
// came back than went in. The file stays open.
bool round_trip(const qen::json_value& document, std::FILE* temporary, int round, std::string& text) {
    errno = 0;
    qen::write_json(document, true, 0, temporary);
    int error_number = 0;
    if (!qen::programs::flushed(temporary, error_number)) {
        complain_about(round, "cannot write its temporary file", error_number);
        return false;
    }
    const long written = std::ftell(temporary);
    std::rewind(temporary);
    errno = 0;
    text = qen::read_all(temporary);
    const int read_errno = errno;
    if (std::ferror(temporary)) {
        complain_about(round, "cannot read its temporary file back", read_errno);
        return false;
    }
    if (written < 0 || text.size() != static_cast<std::size_t>(written)) {
        complain_about(round, "read back " + std::to_string(text.size()) + " of " + std::to_string(written) +
                                  " bytes from its temporary file");
        return false;
    }
    return true;
}

// One iteration after its document is made: the line's prefix, then true when
// the document went through its temporary file whole and parsed.
// `memory_ran_out` is set when the parse ran out of memory.
bool check_document(const qen::book& grammar, const qen::json_value& document, int round, bool& memory_ran_out) {
    errno = 0;
    std::FILE* temporary = std::tmpfile();
    const int create_errno = errno;
    if (temporary == nullptr) complain_about(round, "cannot create a temporary file", create_errno);
    std::printf("[%4d/%4d] ", round, iteration_count);
    if (temporary == nullptr) return false;
    std::string text;
    const bool whole = round_trip(document, temporary, round, text);
    std::fclose(temporary);
    return whole && qen::programs::parse_tree(grammar, text, memory_ran_out) != nullptr;
}

#ifndef QEN_JSON_CHECK_WITHOUT_MAIN
int main() {
    return qen::programs::run_program(program_name, [] {
        qen::book grammar;
        grammar.make(qen::programs::read_or_complain(program_name, grammar_file));
        qen::json_random random;
        int passed = 0;
        bool memory_ran_out = false;
        for (int round = 0; round < iteration_count; ++round) {
            const qen::json_value document = qen::random_object(random, document_depth);
            const bool ok = check_document(grammar, document, round, memory_ran_out);
            if (ok) ++passed;
            std::printf("%s\n", ok ? "OK" : "NG");
        }
        std::printf("%4d/%4d passed.\n", passed, iteration_count);
        return memory_ran_out ? qen::programs::memory_ran_out_status(program_name) : 0;
    });
}
#endif
