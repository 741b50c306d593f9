// Reads "name = value;" settings with a grammar, pulls the values out of
// the tree by name and span, and tells where a faulty text goes wrong.
#include <cstdio>
#include <string>

#include <qen/book.h>

int main() {
    qen::book grammar;
    qen::report_list grammar_reports;
    if (!grammar.make("setting = key, '=', value, ';';\n"
                      "solid key = *CTYPE_alpha;\n"
                      "value = number | \"on\" | \"off\";\n"
                      "solid number = ?'-', *CTYPE_digit;\n",
                      grammar_reports))
        return 1;

    qen::report_list reports;  // keeps reports off standard output
    qen::parse_options options;
    options.sink = &reports;
    options.strict = true;

    const std::string good = "width = 80;\ndebug = on;\n";
    const qen::parse_result parsed = grammar.parse(good, options);
    if (!parsed) return 1;
    for (const qen::node& setting : parsed.tree->children()) {
        const qen::node* key = setting.find_child("key");
        const qen::node* value = setting.find_child("value");
        std::printf("%.*s -> %.*s\n", static_cast<int>(key->matched_text(good).size()), key->matched_text(good).data(),
                    static_cast<int>(value->matched_text(good).size()), value->matched_text(good).data());
    }

    const std::string bad = "width = 80;\nport = = 8080;\n";
    const qen::parse_result failed = grammar.parse(bad, options);
    if (!failed) std::printf("%s\n", failed.error.message.c_str());
    return 0;
}
