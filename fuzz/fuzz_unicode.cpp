// Fuzz target: the UTF-8 and UTF-16 conversions. Bytes go to UTF-16 units
// and back, and the sequences of the bytes and of the round trip are counted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qen::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = qen::fuzz::as_text(data, size);
    const std::u16string units = qen::to_u16string(bytes);
    const std::string back = qen::from_u16string(units);
    volatile int counted = qen::utf8_count(bytes.c_str()) + qen::utf8_count(back.c_str());
    volatile std::size_t unit_count = qen::u16_length(units.c_str());
    (void)counted;
    (void)unit_count;
    return 0;
}
