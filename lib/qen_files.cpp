// Whole-file and stream helpers, and the white-space skipper of text cursors.
// Files are always opened in binary mode so every byte comes back unchanged;
// none of these operations prints anything or reports failure.
#include "qen/text.h"
#include "qen_character_table.h"

namespace qen {

std::string load_file(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {};
    std::string bytes = read_all(file);
    std::fclose(file);
    return bytes;
}

void save_file(const char* path, const std::string& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// fgetc gives EOF only at end of file or on a read error; every other value is a byte.
std::string read_all(std::FILE* stream) {
    std::string bytes;
    for (int byte = std::fgetc(stream); byte != EOF; byte = std::fgetc(stream))
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// A read error on either stream answers false, so the comparison ends even
// when a stream never reaches end of file.
bool same_contents(std::FILE* first, std::FILE* second) {
    for (;;) {
        const int first_byte = std::fgetc(first);
        const int second_byte = std::fgetc(second);
        if (first_byte == EOF || second_byte == EOF)
            return first_byte == second_byte && !std::ferror(first) && !std::ferror(second);
        if (first_byte != second_byte) return false;
    }
}

// The table lookup stands for std::isspace in the "C" locale; the terminating
// zero and the bytes 0x80 to 0xFF are not white space, so the cursor stops there.
void skip_spaces(const char*& cursor) {
    while (detail::is_space_byte(static_cast<unsigned char>(*cursor))) ++cursor;
}

}  // namespace qen
