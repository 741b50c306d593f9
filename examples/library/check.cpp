// Checks a grammar given by a user before using it, and explains each finding
// in the form compilers use.
#include <qen/check.h>

#include <cstdio>
#include <string>

int main() {
    const std::string grammar =
        "settings = *setting;\n"
        "setting = key, '=', valeu, ';';\n"
        "solid key = *CTYPE_alpha;\n"
        "value = *CTYPE_digit | \"on\" | \"off\";\n";
    bool usable = true;
    for (const qen::diagnostic& finding : qen::check_grammar(grammar)) {
        std::printf("%zu:%zu: %s: %s\n", finding.line, finding.column, qen::severity_name(finding.level),
                    finding.message.c_str());
        for (const qen::diagnostic& note : finding.notes)
            std::printf("  %zu:%zu: note: %s\n", note.line, note.column, note.message.c_str());
        if (finding.level == qen::severity::error) usable = false;
    }
    std::printf(usable ? "usable\n" : "not usable\n");
    return 0;
}
