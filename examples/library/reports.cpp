// Runs a user's grammar on a text and explains, in English and at its place,
// what the library reported while reading the grammar and parsing the text;
// the kind of a report tells what to add, its details say which name.
#include <qen/book.h>
#include <qen/report.h>

#include <cstdio>
#include <string>

namespace {

void explain(const char* source, const qen::report_list& reports) {
    for (const qen::report& item : reports.reports) {
        if (item.kind == qen::report_kind::mismatch) continue;  // the parse error tells it
        std::printf("%s", source);
        if (item.where.known()) std::printf(":%zu:%zu", item.where.line, item.where.column);
        std::printf(": %s\n", qen::describe(item).c_str());
        if (item.kind == qen::report_kind::name_not_found)
            std::printf("  hint: define '%s' or correct its spelling\n", item.name.c_str());
    }
}

}  // namespace

int main() {
    const std::string grammar_text =
        "setting = key, '=', value;\n"
        "solid key = *CTYPE_alpha;\n"
        "value = *CTYPE_digit | bolean, ';';\n"
        "boolean = \"on\" | \"off\";\n";
    qen::book grammar;
    qen::report_list reading;
    grammar.make(grammar_text, reading);
    explain("grammar", reading);

    qen::report_list parsing;
    qen::parse_options options;
    options.sink = &parsing;
    const qen::parse_result result = grammar.parse("width=80\ndebug=on\n", options);
    explain("text", parsing);
    if (!result.ok()) std::printf("text:%s\n", result.error.message.c_str());
    return 0;
}
