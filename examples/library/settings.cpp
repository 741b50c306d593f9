// Reads "name = value;" settings with a grammar, pulls the values out of
// the tree by name, with their lines, and tells where a faulty text goes
// wrong.
#include <qen/book.h>

#include <cstdio>
#include <string>
#include <string_view>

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
    // parsed.value is the tree as an immutable value: node_refs read it in
    // place, allocating nothing, from any number of threads.
    for (const qen::node_ref setting : parsed.value.root().children("setting")) {
        const std::string_view key = setting.find_child("key").text();
        const std::string_view value = setting.find_child("value").text();
        std::printf("line %zu: %.*s -> %.*s\n", parsed.value.position(setting.begin()).line,
                    static_cast<int>(key.size()), key.data(), static_cast<int>(value.size()), value.data());
    }

    const std::string bad = "width = 80;\nport = = 8080;\n";
    const qen::parse_result failed = grammar.parse(bad, options);
    if (!failed) std::printf("%s\n", failed.error.message.c_str());
    return 0;
}
