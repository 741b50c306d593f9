// Facts about a grammar that follow from its definitions alone, read by the
// compiler of the matching machine and by the reference operations.
#include "qen_grammar_analysis.h"

namespace qen {

namespace {

// The bytes a literal element can begin a match with; false for any other element.
bool add_literal_start(const element& item, byte_set& starts) {
    switch (item.kind()) {
        case element_kind::character:  // a zero byte is the end of the text and never matches
            if (item.character() != 0) starts.add(static_cast<unsigned char>(item.character()));
            return true;
        case element_kind::string:  // the empty string matches everywhere
            if (item.length() == 0) return false;
            starts.add(static_cast<unsigned char>(item.text()[0]));
            return true;
        case element_kind::identifier:
            if (int class_number = class_of_name(item.text()); class_number != 0) {
                for (int byte = 1; byte < 256; ++byte)
                    if (is_class(byte, class_number)) starts.add(static_cast<unsigned char>(byte));
                return true;
            }
            if (std::int32_t code = code_of_name(item.text()); code != 0) {
                starts.add(static_cast<unsigned char>(code));
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

bool literal_starts(const definition& rule, byte_set& starts) {
    starts = {};
    if (!rule.is_alternatives()) {
        if (rule.elements().empty() || rule.elements().front().is_omittable()) return false;
        return add_literal_start(rule.elements().front(), starts);
    }
    for (const element& item : rule.elements())
        if (!add_literal_start(item, starts)) return false;
    return true;
}

}  // namespace qen
